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

private:
    UniqueFd m_fd;
};

} // namespace telvorin
