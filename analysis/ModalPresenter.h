#pragma once

#include <QList>
#include <QString>

#include <functional>

class QDialog;

// Shows a screen of this folder modally. The program's presenter runs the dialog's own event
// loop; tests install one that inspects (and drives) the filled screen instead of blocking.
class ModalPresenter
{
public:
    virtual ~ModalPresenter();
    // Returns once the user has closed the dialog.
    virtual void show(QDialog& dialog) = 0;

    // The installed presenter, or the one that calls exec() when none is.
    static ModalPresenter& current();
    // Installs `presenter` (not owned; nullptr restores the exec() one).
    static void install(ModalPresenter* presenter);
};

// Shows `dialog` through the current presenter.
void showModal(QDialog& dialog);

// Test double: installed while it lives; records the objectName of every dialog shown and hands
// the dialog to `onShow` (which may click its buttons) instead of running it.
class RecordingModalPresenter final : public ModalPresenter
{
public:
    RecordingModalPresenter() { ModalPresenter::install(this); }
    ~RecordingModalPresenter() override { ModalPresenter::install(nullptr); }
    RecordingModalPresenter(const RecordingModalPresenter&) = delete;
    RecordingModalPresenter& operator=(const RecordingModalPresenter&) = delete;

    void show(QDialog& dialog) override;

    QStringList shown;
    std::function<void(QDialog&)> onShow;
};
