#include "worker.h"

#include <pthread.h>
#include <signal.h>

namespace telvorin {

void Worker::start(std::function<void()> job) {
    if (m_thread.joinable())
        return;
    // Stop signals are the main thread's to take (it may block them only later): the new
    // thread starts with every signal blocked.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        m_thread = std::jthread([job = std::move(job)] { job(); });
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void Worker::stop() {
    m_stop.signal();
    if (m_thread.joinable())
        m_thread.join();
}

bool Worker::sleepUnlessStopped(std::chrono::milliseconds delay) const {
    return m_stop.waitSignalled(static_cast<int>(delay.count()));
}

} // namespace telvorin
