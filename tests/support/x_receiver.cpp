/*
 * Opens its own X connection to the named display, maps a 400×400 window and grabs keyboard and
 * pointer to it, so all input on that display reaches this client. take and rest pull events and
 * turn them into text through describe, which also collects typed characters in m_typed. drain
 * drops what came in during setup. Methods other than ready() and the destructor need the display
 * to have opened.
 */
#include "x_receiver.h"

#include "qt_wait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <xkbcommon/xkbcommon.h>

namespace telvorin::test {
namespace {

using namespace std::chrono_literals;

} // namespace

// Events that give an empty string are not reported by take or rest.
std::string XReceiver::describe(XEvent& event) {
    switch (event.type) {
    case MappingNotify:
        // Refreshing the mapping keeps later XLookupString calls in step with a changed keymap.
        XRefreshKeyboardMapping(&event.xmapping);
        return {};
    case KeyPress:
    case KeyRelease: {
        // The keysym as an application reads it, with Shift and NumLock applied.
        KeySym keysym = NoSymbol;
        char characters[16];
        // Only the keysym is used; the characters buffer is ignored.
        XLookupString(&event.xkey, characters, sizeof characters, &keysym, nullptr);
        const char* name = XKeysymToString(keysym);
        std::string text =
            std::string(event.type == KeyPress ? "press " : "release ") + (name ? name : "?");
        if (event.xkey.state & ControlMask)
            text += " +ctrl";
        char utf8[8] = {};
        // xkb_keysym_to_utf8 counts the terminating NUL, so a result above 1 means at least one
        // character was written. The keysym a writes "a" and returns 2. Presses with Ctrl or Alt
        // add nothing.
        if (event.type == KeyPress && !(event.xkey.state & (ControlMask | Mod1Mask)) &&
            xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), utf8, sizeof utf8) > 1)
            m_typed += utf8;
        return text;
    }
    case ButtonPress:
    case ButtonRelease:
        return std::string(event.type == ButtonPress ? "button press " : "button release ") +
               std::to_string(event.xbutton.button);
    case MotionNotify:
        return "motion " + std::to_string(event.xmotion.x_root) + " " +
               std::to_string(event.xmotion.y_root);
    default:
        return {};
    }
}

XReceiver::XReceiver(const std::string& display) {
    m_display = XOpenDisplay(display.c_str());
    if (!m_display)
        return;
    const Window root = DefaultRootWindow(m_display);
    m_window = XCreateSimpleWindow(m_display, root, 0, 0, 400, 400, 0, 0, 0);
    XSelectInput(m_display, m_window, StructureNotifyMask | KeyPressMask | KeyReleaseMask);
    XMapWindow(m_display, m_window);
    XEvent event;
    do
        XNextEvent(m_display, &event);
    while (event.type != MapNotify);
    // && makes m_grabbed true only when both grabs succeed, and the pointer grab is not tried when
    // the keyboard grab fails.
    m_grabbed = XGrabKeyboard(m_display, m_window, False, GrabModeAsync, GrabModeAsync,
                              CurrentTime) == GrabSuccess &&
                XGrabPointer(m_display, m_window, False,
                             ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                             GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    // The pointer is warped to (100,100) on the root so that later motion starts from a known
    // place.
    XWarpPointer(m_display, None, root, 0, 0, 0, 0, 100, 100);
    // XSync gets the events of mapping, grabbing and warping delivered so that drain removes them
    // before any take.
    XSync(m_display, False);
    drain();
}

XReceiver::~XReceiver() {
    if (m_display)
        XCloseDisplay(m_display);
}

std::vector<std::string> XReceiver::take(std::size_t count) {
    std::vector<std::string> seen;
    waitUntil(
        [&] {
            // Reading stops at `count` so that later events stay queued for the next take or rest.
            // After 5 s fewer lines may be returned.
            while (XPending(m_display) > 0 && seen.size() < count) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (auto text = describe(event); !text.empty())
                    seen.push_back(text);
            }
            return seen.size() >= count;
        },
        5s);
    return seen;
}

std::vector<std::string> XReceiver::rest() {
    // XSync and then up to 200 ms of poll give events in flight time to arrive. The poll result is
    // not used; whatever is queued afterwards is read.
    XSync(m_display, False);
    pollfd ready{ConnectionNumber(m_display), POLLIN, 0};
    ::poll(&ready, 1, 200);
    std::vector<std::string> seen;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (auto text = describe(event); !text.empty())
            seen.push_back(text);
    }
    return seen;
}

void XReceiver::drain() {
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
    }
}

} // namespace telvorin::test
