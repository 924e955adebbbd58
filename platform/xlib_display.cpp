#include "xlib_display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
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

std::uint32_t XlibDisplay::plainKeysym(unsigned keycode) {
    int perKeycode = 0;
    KeySym* keysyms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(keycode), 1, &perKeycode);
    if (!keysyms)
        return 0;
    const std::uint32_t plain = perKeycode > 0 ? static_cast<std::uint32_t>(keysyms[0]) : 0;
    XFree(keysyms);
    return plain;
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

int XlibDisplay::xtestKeyboard() {
    if (m_xtestKeyboard >= 0)
        return m_xtestKeyboard;
    m_xtestKeyboard = 0;
    // XTEST's keyboard is the one attached to the master keyboard that pairs with our
    // pointer; the server marks it with a device property.
    int pointer = 0;
    int count = 0;
    const Atom xtestMark = XInternAtom(m_display, "XTEST Device", True);
    if (xtestMark == None || !XIGetClientPointer(m_display, None, &pointer))
        return m_xtestKeyboard;
    XIDeviceInfo* devices = XIQueryDevice(m_display, XIAllDevices, &count);
    int master = 0;
    for (int i = 0; i < count; ++i) {
        if (devices[i].deviceid == pointer)
            master = devices[i].attachment;
    }
    for (int i = 0; i < count && m_xtestKeyboard == 0; ++i) {
        if (devices[i].use != XISlaveKeyboard || devices[i].attachment != master)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XIGetProperty(m_display, devices[i].deviceid, xtestMark, 0, 1, False, AnyPropertyType,
                          &type, &format, &items, &after, &value) == Success &&
            items > 0 && format == 8 && value[0] != 0)
            m_xtestKeyboard = devices[i].deviceid;
        if (value)
            XFree(value);
    }
    if (devices)
        XIFreeDeviceInfo(devices);
    return m_xtestKeyboard;
}

bool XlibDisplay::setKeyRepeat(unsigned keycode, bool repeat) {
    const int device = xtestKeyboard();
    if (device == 0 || keycode > 255)
        return false;
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return false;
    keyboard->device_spec = static_cast<unsigned short>(device);
    bool was = false;
    if (XkbGetControls(m_display, XkbPerKeyRepeatMask, keyboard) == Success) {
        unsigned char& bits = keyboard->ctrls->per_key_repeat[keycode / 8];
        const unsigned char bit = static_cast<unsigned char>(1u << (keycode % 8));
        was = (bits & bit) != 0;
        if (was != repeat) {
            bits = static_cast<unsigned char>(repeat ? bits | bit : bits & ~bit);
            XkbSetControls(m_display, XkbPerKeyRepeatMask, keyboard);
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return was;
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
