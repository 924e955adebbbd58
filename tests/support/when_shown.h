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
// event loop; a dialog the test left open is cancelled, and so is one that shows only after
// the test gave up waiting, so that a failure never hangs.
template <typename Dialog> void whenShown(std::function<void(Dialog&)> drive) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(kPatience);
    auto gaveUp = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, drive, deadline, gaveUp] {
        QPointer<Dialog> dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (deadline->hasExpired()) {
                if (*gaveUp) {
                    timer->stop();
                    timer->deleteLater();
                    return;
                }
                ADD_FAILURE() << "no dialog showed";
                *gaveUp = true;
                deadline->setRemainingTime(kPatience);
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (!*gaveUp)
            drive(*dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start(5);
}

} // namespace telvorin::test
