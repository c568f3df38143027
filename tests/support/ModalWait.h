#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ModalWait {

// The test function running, and its row.
inline QByteArray currentTest()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
}

// Ends `modal` as a user's cancel would, whatever the screen's own checks on closing: a dialog
// by QDialog's own done(), any other window by its close.
inline void end(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->QDialog::done(QDialog::Rejected);
    else if (!modal->close())
        modal->hide();
}

} // namespace ModalWait

// From the moment the running test function has failed, every modal window is ended as soon as
// it shows, until that function is over. A failed check inside a modal's callback returns from
// the callback alone: the modal's exec() would wait for a click that never comes, and the test
// hang until CTest's bound instead of failing; so would a modal the callback was to answer but
// did not find yet. Nothing happens while the test has not failed.
inline void endModalsOnceFailed()
{
    if (!QTest::currentTestFailed())
        return;
    const QByteArray test = ModalWait::currentTest();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, test] {
        if (ModalWait::currentTest() != test) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            ModalWait::end(modal);
    });
    timer->start();
    // The modal waiting now, at once.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        ModalWait::end(modal);
}

// The same for a callback of the test's own that answers a modal (a timer's): declared first in
// it, it ends the modals on the callback's way out, however it leaves, once the test has failed.
class ModalsEndedOnFailure
{
public:
    ModalsEndedOnFailure() = default;
    ~ModalsEndedOnFailure() { endModalsOnceFailed(); }
    ModalsEndedOnFailure(const ModalsEndedOnFailure&) = delete;
    ModalsEndedOnFailure& operator=(const ModalsEndedOnFailure&) = delete;
};

// Runs `actions` once a modal screen other than the one active now is shown and its exec()
// loop runs, with that screen as the active window so that focus moves (and the fields' leave
// handlers) happen. Looked for by a timer, never by an event posted at once: a wait on a server
// longer than a tenth of a second keeps the windows alive and delivers posted events, though no
// timer (AnswerWait), so such an event could run the actions while the screen still loads,
// before it is shown, and its exec() would then wait for a click that never comes. Given up
// unused when the test function that asked has ended. A check of `actions` that fails ends the
// screen (endModalsOnceFailed).
inline void whenModalShown(const std::function<void()>& actions)
{
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    const QByteArray test = ModalWait::currentTest();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, actions, before, test] {
        if (ModalWait::currentTest() != test) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == before)
            return;
        timer->stop();
        timer->deleteLater();
        QApplication::setActiveWindow(modal);
        const ModalsEndedOnFailure ending;
        actions();
    });
    timer->start();
}
