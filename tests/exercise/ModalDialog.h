#pragma once

// Acts in the user's place on a modal dialog: `action` runs on the first visible modal dialog
// of type T once its exec() loop is running.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename T>
void onModalDialog(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}
