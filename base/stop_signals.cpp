#include "stop_signals.h"

#include <signal.h>
#include <sys/signalfd.h>

namespace telvorin {

UniqueFd blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return UniqueFd(::signalfd(-1, &stopSignals, SFD_CLOEXEC));
}

} // namespace telvorin
