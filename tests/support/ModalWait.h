#pragma once

#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `actions` once a modal screen other than the one active now is shown and its exec()
// loop runs, with that screen as the active window so that focus moves (and the fields' leave
// handlers) happen. Looked for by a timer, never by an event posted at once: a wait on a server
// longer than a tenth of a second keeps the windows alive and delivers posted events, though no
// timer (AnswerWait), so such an event could run the actions while the screen still loads,
// before it is shown, and its exec() would then wait for a click that never comes. Given up
// unused when the test function that asked has ended.
inline void whenModalShown(const std::function<void()>& actions)
{
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    const QByteArray test = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, actions, before, test] {
        if (QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag() != test) {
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
        actions();
    });
    timer->start();
}
