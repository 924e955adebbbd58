#pragma once

struct wl_display;

namespace telvorin {

// Sends what was asked and takes in what came meanwhile, without waiting. False once the
// compositor has ended the connection.
bool sendAndTakeEvents(wl_display* display);

} // namespace telvorin
