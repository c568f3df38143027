/*
 * Lets every dialog be shown through one replaceable presenter, with plain exec() as the fallback.
 */
#include "analysis/ModalPresenter.h"

#include <QDialog>

namespace {

class ExecPresenter final : public ModalPresenter
{
public:
    void show(QDialog& dialog) override { dialog.exec(); }
};

ModalPresenter* installedPresenter = nullptr;

} // namespace

ModalPresenter::~ModalPresenter() = default;

ModalPresenter& ModalPresenter::current()
{
    // Lives until the program ends, so the returned reference stays valid.
    static ExecPresenter execPresenter;
    return installedPresenter ? *installedPresenter : execPresenter;
}

void ModalPresenter::install(ModalPresenter* presenter)
{
    installedPresenter = presenter;
}

void showModal(QDialog& dialog)
{
    ModalPresenter::current().show(dialog);
}

void RecordingModalPresenter::show(QDialog& dialog)
{
    // Recorded before the callback, so dialogs opened from within it are listed after this one.
    shown.append(dialog.objectName());
    if (onShow)
        onShow(dialog);
}
