#pragma once

class QKeyEvent;

// State of the Caps Lock, Num Lock and Scroll Lock lamps.
// On X11 the XKB indicator state is read; elsewhere the state is inferred from the key events the
// program sees (a lock key toggles it). Tests install a double through setInstance().
class LockKeys
{
public:
    virtual ~LockKeys();

    virtual bool capsLock() const;
    virtual bool numLock() const;
    virtual bool scrollLock() const;

    // Lets the inferred state follow the lock keys the typing box receives. The X11 reader
    // ignores it: the server is the authority there.
    virtual void observeKey(const QKeyEvent& event);

    // The program's service; the platform one unless a replacement was installed.
    static LockKeys& instance();
    // Installs a replacement (not owned; nullptr restores the platform service).
    static void setInstance(LockKeys* replacement);

protected:
    bool inferredCaps_ = false;
    bool inferredNum_ = false;
    bool inferredScroll_ = false;
};
