#include "xlib_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace telvorin {
namespace {

// Xlib's default handler ends the process on any protocol error; a rejected mapping
// change or a vanished server must only lose the input.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

std::unique_ptr<XlibDisplay> XlibDisplay::open(const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    XSetErrorHandler(ignoreError);
    return std::unique_ptr<XlibDisplay>(new XlibDisplay(display));
}

XlibDisplay::~XlibDisplay() {
    XCloseDisplay(m_display);
}

unsigned XlibDisplay::keycodeForKeysym(std::uint32_t keysym) {
    // Xlib answers from its copy of the mapping, which goes stale unless told of changes.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
    }
    return XKeysymToKeycode(m_display, keysym);
}

std::vector<unsigned> XlibDisplay::unusedKeycodes() {
    int low = 0, high = 0, perKeycode = 0;
    XDisplayKeycodes(m_display, &low, &high);
    KeySym* keysyms =
        XGetKeyboardMapping(m_display, static_cast<KeyCode>(low), high - low + 1, &perKeycode);
    std::vector<unsigned> unused;
    if (!keysyms)
        return unused;
    for (int keycode = low; keycode <= high; ++keycode) {
        const KeySym* row = keysyms + (keycode - low) * perKeycode;
        bool empty = true;
        for (int i = 0; i < perKeycode; ++i)
            empty = empty && row[i] == NoSymbol;
        if (empty)
            unused.push_back(static_cast<unsigned>(keycode));
    }
    XFree(keysyms);
    return unused;
}

void XlibDisplay::bindKeysym(unsigned keycode, std::uint32_t keysym) {
    KeySym keysyms[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, static_cast<int>(keycode), 2, keysyms, 1);
    XSync(m_display, False);
}

void XlibDisplay::fakeKey(unsigned keycode, bool press) {
    XTestFakeKeyEvent(m_display, keycode, press ? True : False, CurrentTime);
}

void XlibDisplay::fakeButton(unsigned button, bool press) {
    XTestFakeButtonEvent(m_display, button, press ? True : False, CurrentTime);
}

void XlibDisplay::fakeMotion(int dx, int dy) {
    XTestFakeRelativeMotionEvent(m_display, dx, dy, CurrentTime);
}

void XlibDisplay::flush() {
    XSync(m_display, False);
}

} // namespace telvorin
