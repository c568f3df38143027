#pragma once

// Answers a modal screen in the user's place.
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "support/ModalWait.h"

#include <functional>

// Runs `actions` on the next modal screen once it is shown (whenModalShown).
inline void whenShown(const std::function<void()>& actions)
{
    whenModalShown(actions);
}

// `action` runs on the first modal dialog of type T as soon as it is shown (its exec() loop is
// running). A check of `action` that fails ends the dialog (endModalsOnceFailed).
template <typename T>
void onModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* screen = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!screen || !screen->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        const ModalsEndedOnFailure ending;
        action(screen);
    });
    timer->start();
}
