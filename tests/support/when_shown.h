#pragma once

#include "qt_wait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace telvorin::test {

// Runs `drive` on the next modal dialog of type `Dialog` once it shows, from inside its
// event loop; a dialog the test left open is cancelled, so that a failure never hangs.
template <typename Dialog> void whenShown(std::function<void(Dialog&)> drive) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QDeadlineTimer>(kPatience.count());
    QObject::connect(timer, &QTimer::timeout, [timer, drive, started] {
        QPointer<Dialog> dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (started->hasExpired()) {
                timer->deleteLater();
                timer->stop();
                ADD_FAILURE() << "no dialog showed";
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        drive(*dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start(5);
}

} // namespace telvorin::test
