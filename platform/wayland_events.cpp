#include "wayland_events.h"

#include <poll.h>
#include <wayland-client.h>

namespace telvorin {

bool sendAndTakeEvents(wl_display* display) {
    while (wl_display_prepare_read(display) != 0)
        wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd readable{wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&readable, 1, 0) > 0)
        wl_display_read_events(display);
    else
        wl_display_cancel_read(display);
    wl_display_dispatch_pending(display);
    return wl_display_get_error(display) == 0;
}

} // namespace telvorin
