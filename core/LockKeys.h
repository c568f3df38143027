#pragma once

class QKeyEvent;

// State of the Caps Lock, Num Lock and Scroll Lock lamps.
// Inferred from the key events the program sees (a lock key toggles it), unless the shell
// installed the windowing platform's own reader (on X11 the XKB indicator state,
// app/X11LockLamps). Tests install a double through setInstance().
class LockKeys
{
public:
    virtual ~LockKeys();

    virtual bool capsLock() const;
    virtual bool numLock() const;
    virtual bool scrollLock() const;

    // Lets the inferred state follow the lock keys the typing box receives. The platform's
    // reader keeps it only for when its server does not answer: the server is the authority.
    virtual void observeKey(const QKeyEvent& event);

    // The program's service; the platform one unless a replacement was installed.
    static LockKeys& instance();
    // Installs a replacement (not owned; nullptr restores the platform service).
    static void setInstance(LockKeys* replacement);
    // The platform service: the shell installs the windowing platform's reader at start (not
    // owned; it lives as long as the process). Without one, the inferred state.
    static void setPlatformService(LockKeys* service);

protected:
    bool inferredCaps_ = false;
    bool inferredNum_ = false;
    bool inferredScroll_ = false;
};
