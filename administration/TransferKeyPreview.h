#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QThread;
class QTimer;

// The check code of a transfer key while it is being typed: the key is worked out on a worker
// thread a moment after the typing pauses (it takes a good part of a second), and only the
// code of the text typed last is told. The key itself can be taken for storing it, so that
// Aceptar does not work it out again.
class TransferKeyPreview : public QObject
{
    Q_OBJECT

public:
    explicit TransferKeyPreview(QObject* parent = nullptr);
    ~TransferKeyPreview() override;

    // The text now in the box; a text shorter than the least length, or empty, is not worked out.
    void setText(const QString& typed);
    // The key of `typed` when it is the one worked out last; empty otherwise.
    QByteArray keyFor(const QString& typed) const;

    // Pause after the last key press before the work starts.
    static constexpr int PauseMs = 300;

signals:
    // The check code of the text typed last.
    void codeReady(const QString& code);

private:
    void start();
    void finished();

    QTimer* pause_;
    QThread* worker_ = nullptr;
    QString wanted_;   // the text whose code is wanted
    QString working_;  // the text being worked out
    std::shared_ptr<QByteArray> result_;
    QString doneText_;
    QByteArray doneKey_;
};
