#include "xlib_display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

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
    if (m_keyboard)
        XkbFreeKeyboard(m_keyboard, 0, True);
    XCloseDisplay(m_display);
}

_XkbDesc* XlibDisplay::keyboard() {
    // Xlib's copy of the mapping goes stale unless told of changes, ours as well.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            if (m_keyboard)
                XkbFreeKeyboard(m_keyboard, 0, True);
            m_keyboard = nullptr;
        }
    }
    if (!m_keyboard)
        m_keyboard = XkbGetMap(m_display, XkbAllClientInfoMask, XkbUseCoreKbd);
    return m_keyboard;
}

int XlibDisplay::group() {
    XkbStateRec state{};
    return XkbGetState(m_display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
}

unsigned XlibDisplay::levelThreeMask() {
    XkbDescPtr xkb = keyboard();
    if (!xkb)
        return 0;
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        if (XkbKeyNumGroups(xkb, keycode) > 0 &&
            XkbKeySymEntry(xkb, keycode, 0, 0) == XK_ISO_Level3_Shift && xkb->map->modmap[keycode])
            return xkb->map->modmap[keycode];
    }
    return 0;
}

std::optional<unsigned> XlibDisplay::modifiersForLevel(unsigned keycode, int group, int level) {
    if (level == 0)
        return 0u;
    XkbDescPtr xkb = keyboard();
    const unsigned reachable = ShiftMask | levelThreeMask();
    const XkbKeyTypePtr type = XkbKeyKeyType(xkb, keycode, group);
    std::optional<unsigned> fewest;
    for (int i = 0; i < type->map_count; ++i) {
        const XkbKTMapEntryRec& entry = type->map[i];
        const unsigned mask = entry.mods.mask;
        if (!entry.active || entry.level != level || mask == 0 || (mask & ~reachable) != 0)
            continue;
        if (!fewest || __builtin_popcount(mask) < __builtin_popcount(*fewest))
            fewest = mask;
    }
    return fewest;
}

KeyPlace XlibDisplay::placeOf(std::uint32_t keysym) {
    XkbDescPtr xkb = keyboard();
    if (!xkb)
        return {XKeysymToKeycode(m_display, keysym)};
    const int current = group();
    KeyPlace best;
    int bestCount = 3;
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        const int groups = XkbKeyNumGroups(xkb, keycode);
        if (groups == 0)
            continue;
        const int keyGroup = current < groups ? current : 0;
        const int levels = XkbKeyGroupWidth(xkb, keycode, keyGroup);
        for (int level = 0; level < levels; ++level) {
            if (XkbKeySymEntry(xkb, keycode, level, keyGroup) != keysym)
                continue;
            const auto mask = modifiersForLevel(keycode, keyGroup, level);
            if (!mask || __builtin_popcount(*mask) >= bestCount)
                continue;
            bestCount = __builtin_popcount(*mask);
            best = {static_cast<unsigned>(keycode), (*mask & ShiftMask) != 0,
                    (*mask & ~ShiftMask) != 0};
        }
    }
    return best;
}

std::uint32_t XlibDisplay::levelThreeKeysym(unsigned keycode) {
    XkbDescPtr xkb = keyboard();
    const unsigned altGr = levelThreeMask();
    if (!xkb || altGr == 0 || keycode < xkb->min_key_code || keycode > xkb->max_key_code ||
        XkbKeyNumGroups(xkb, keycode) == 0)
        return 0;
    const int current = group();
    const int keyGroup = current < XkbKeyNumGroups(xkb, keycode) ? current : 0;
    const XkbKeyTypePtr type = XkbKeyKeyType(xkb, keycode, keyGroup);
    for (int i = 0; i < type->map_count; ++i) {
        const XkbKTMapEntryRec& entry = type->map[i];
        if (!entry.active || entry.mods.mask != altGr)
            continue;
        const KeySym plain = XkbKeySymEntry(xkb, keycode, 0, keyGroup);
        const KeySym shifted = XkbKeySymEntry(xkb, keycode, entry.level, keyGroup);
        return shifted != plain ? static_cast<std::uint32_t>(shifted) : 0;
    }
    return 0;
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
    // The server marks XTEST's devices with a property; there is one such keyboard for each
    // master keyboard.
    const Atom xtestMark = XInternAtom(m_display, "XTEST Device", True);
    if (xtestMark == None)
        return m_xtestKeyboard;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(m_display, XIAllDevices, &count);
    std::vector<const XIDeviceInfo*> marked;
    for (int i = 0; i < count; ++i) {
        if (devices[i].use != XISlaveKeyboard)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XIGetProperty(m_display, devices[i].deviceid, xtestMark, 0, 1, False, AnyPropertyType,
                          &type, &format, &items, &after, &value) == Success &&
            items > 0 && format == 8 && value[0] != 0)
            marked.push_back(&devices[i]);
        if (value)
            XFree(value);
    }
    if (marked.size() == 1) {
        m_xtestKeyboard = marked.front()->deviceid;
    } else if (!marked.empty()) {
        // Several master keyboards: XTEST presses through the one paired with our client
        // pointer, which the server picks only once a request of ours needs a pointer.
        Window root = 0, child = 0;
        int x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &x, &y,
                      &mask);
        int pointer = 0;
        int masterKeyboard = 0;
        if (XIGetClientPointer(m_display, None, &pointer)) {
            for (int i = 0; i < count; ++i) {
                if (devices[i].deviceid == pointer)
                    masterKeyboard = devices[i].attachment;
            }
        }
        for (const XIDeviceInfo* device : marked) {
            if (device->attachment == masterKeyboard)
                m_xtestKeyboard = device->deviceid;
        }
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
