#pragma once

#include "host_lookup.h"
#include "unique_fd.h"

namespace telvorin {

// Why no connection was made.
enum class ConnectFailure { None, HostUnknown, NoServer, Stopped };

// Looks the host up and connects to the first of its addresses that takes a TCP
// connection. The lookup and every connect give way as soon as `stopFd` becomes readable
// (-1: nothing stops them), so that a host that does not answer never holds up a stop.
// The socket is non-blocking and closed on exec; `failure` says why there is none.
UniqueFd connectToHost(HostLookup& lookup, int stopFd, ConnectFailure* failure = nullptr);

} // namespace telvorin
