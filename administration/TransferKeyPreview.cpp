/*
 * Derives the key of typed text on a worker thread once typing pauses, and announces its check
 * code. setText restarts the pause, whose timeout calls start; finished keeps the result for
 * keyFor and starts again if the text has changed since. One worker runs at a time.
 */
#include "administration/TransferKeyPreview.h"

#include "administration/TransferKey.h"

#include <QThread>
#include <QTimer>

TransferKeyPreview::TransferKeyPreview(QObject* parent) : QObject(parent), pause_(new QTimer(this))
{
    pause_->setSingleShot(true);
    pause_->setInterval(PauseMs);
    connect(pause_, &QTimer::timeout, this, &TransferKeyPreview::start);
}

TransferKeyPreview::~TransferKeyPreview()
{
    // The worker writes only into its own result; it is let finish, not cut off.
    if (worker_) {
        worker_->disconnect(this);
        worker_->wait();
        delete worker_;
    }
}

void TransferKeyPreview::setText(const QString& typed)
{
    wanted_ = typed.trimmed();
    pause_->stop();
    if (wanted_.size() >= TransferKey::MinLength)
        pause_->start();
}

QByteArray TransferKeyPreview::keyFor(const QString& typed) const
{
    return !doneText_.isEmpty() && doneText_ == typed.trimmed() ? doneKey_ : QByteArray();
}

void TransferKeyPreview::start()
{
    if (worker_ || wanted_.size() < TransferKey::MinLength)
        return; // one at a time: the text typed meanwhile follows when this one ends
    // Text changed and then typed back is announced again from the kept key, without another slow
    // derivation.
    if (wanted_ == doneText_) {
        emit codeReady(TransferKey::CheckCode(doneKey_));
        return;
    }
    working_ = wanted_;
    auto result = std::make_shared<QByteArray>();
    result_ = result;
    // The worker holds its own copy of the text and shares the result, so it touches no member.
    worker_ = QThread::create([result, text = working_] {
        try {
            *result = TransferKey::Derive(text);
        } catch (const std::exception&) {
            result->clear(); // out of memory: no code shown; Aceptar says so
        }
    });
    connect(worker_, &QThread::finished, this, &TransferKeyPreview::finished);
    worker_->start();
}

void TransferKeyPreview::finished()
{
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    if (!result_->isEmpty()) {
        doneText_ = working_;
        doneKey_ = *result_;
    }
    // A key for outdated text is kept but not announced; a failed derivation of unchanged text is
    // not retried, which would loop.
    if (working_ == wanted_ && !result_->isEmpty())
        emit codeReady(TransferKey::CheckCode(doneKey_));
    else if (wanted_.size() >= TransferKey::MinLength && wanted_ != working_)
        start();
}
