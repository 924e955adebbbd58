#pragma once

#include "unique_fd.h"

namespace telvorin {

// SIGTERM, SIGINT and SIGHUP end our programs through their normal shutdown. Blocks them
// for the calling thread and every thread it starts later, and returns a descriptor that
// becomes readable when one arrives. Call before starting any thread.
UniqueFd blockStopSignals();

} // namespace telvorin
