#pragma once

#include <cstdio>

namespace telvorin {

// norrik -list-devices: every CM15A and CM19A plugged in, by the -source that reads it,
// and whether norrik can read it or what stands in the way; nothing when there is none.
// Returns 0 when at least one was listed.
int listX10UsbDevices(std::FILE* out);

} // namespace telvorin
