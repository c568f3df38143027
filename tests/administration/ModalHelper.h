#pragma once

// Answers a modal screen in the user's place.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `actions` once the screen's modal loop has started, with the screen as the active
// window so that focus moves (and the fields' leave handlers) happen.
inline void whenShown(const std::function<void()>& actions)
{
    QTimer::singleShot(0, [actions] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QApplication::setActiveWindow(modal);
        actions();
    });
}

// `action` runs on the first modal dialog of type T as soon as it is shown (its exec() loop is
// running).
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
