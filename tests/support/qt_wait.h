#pragma once

#include "qt_print.h"
#include "tcp_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace telvorin::test {

// Runs the event loop until `condition` holds or the patience runs out.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds patience = kPatience) {
    QDeadlineTimer deadline(patience.count());
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace telvorin::test
