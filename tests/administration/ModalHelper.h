#pragma once

// Answers a modal screen in the user's place: `action` runs on the first modal dialog of type
// T as soon as it is shown (its exec() loop is running).
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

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
        action(screen);
    });
    timer->start();
}
