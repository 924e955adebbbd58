#pragma once

#include "unique_fd.h"

namespace telvorin {

// An eventfd that one thread waits on (with poll, beside its sockets) and others signal.
class Wakeup {
public:
    Wakeup();
    int fd() const { return m_fd.get(); }
    void signal() const;
    // Clears the signals received so far.
    void drain() const;
    // Sleeps until signalled, at most `timeoutMs` (-1: no limit); true when signalled.
    bool waitSignalled(int timeoutMs) const;

private:
    UniqueFd m_fd;
};

// Waits until `fd` is ready for `events` (or has hung up) unless `stopFd` becomes readable
// first; at most `timeoutMs` (-1: no limit). True only when `fd` is ready and no stop came.
bool waitUnlessStopped(int fd, short events, int stopFd, int timeoutMs = -1);

} // namespace telvorin
