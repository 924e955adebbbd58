/*
 * Holds one Xlib connection to $DISPLAY to inspect windows and screen pixels and to send input
 * through XTEST. Every method uses m_display, so callers check ready() first. The input methods
 * flush so that the server gets their events at once. coverScreen maps a window that selects
 * button presses on this same connection, and buttonPressArrived reads that connection's queue to
 * see whether one came.
 */
#include "x_probe.h"

#include "private_desktop.h"
#include "qt_wait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace telvorin::test {

// XOpenDisplay(nullptr) uses the DISPLAY variable and gives null on failure, which ready()
// reports.
XProbe::XProbe() : m_display(XOpenDisplay(nullptr)) {}

XProbe::~XProbe() {
    if (m_display)
        XCloseDisplay(m_display);
}

XProbe::WindowId XProbe::root() const {
    return DefaultRootWindow(m_display);
}

// If the attributes cannot be read, the default Placement is returned: not viewable, a null
// geometry and depth 0. The origin is translated to root coordinates because the attributes' x and
// y are relative to the parent.
XProbe::Placement XProbe::placement(WindowId window) {
    Placement result;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return result;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(m_display, window, root(), 0, 0, &x, &y, &child);
    result.viewable = attributes.map_state == IsViewable;
    result.geometry = QRect(x, y, attributes.width, attributes.height);
    result.depth = attributes.depth;
    result.overrideRedirect = attributes.override_redirect;
    return result;
}

XProbe::WindowId XProbe::windowAt(QPoint at) {
    int x = 0, y = 0;
    Window child = 0;
    // Translating from the root to itself sets `child` to the root's direct child that contains
    // the point, or to 0 when the point shows the root.
    XTranslateCoordinates(m_display, root(), root(), at.x(), at.y(), &x, &y, &child);
    return child;
}

XProbe::WindowId XProbe::windowNamed(const std::string& wanted) {
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only direct children of the root are searched. XQueryTree lists them bottom to top in
    // stacking order, so "first" is the lowest match. The list is freed with XFree.
    if (XQueryTree(m_display, root(), &rootReturn, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            if (name(children[i]) == wanted)
                found = children[i];
        XFree(children);
    }
    return found;
}

std::string XProbe::name(WindowId window) {
    char* text = nullptr;
    std::string result;
    // XFetchName sets text only when the window has a name, and that memory is freed with XFree.
    if (XFetchName(m_display, window, &text) && text)
        result = text;
    if (text)
        XFree(text);
    return result;
}

XProbe::WindowId XProbe::focus() {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(m_display, &window, &revert);
    return window;
}

QColor XProbe::screenPixel(QPoint at) {
    return screenshot(QRect(at, QSize(1, 1))).pixelColor(0, 0);
}

// Each pixel is read as red in bits 16–23, green in bits 8–15 and blue in bits 0–7. A failed
// XGetImage gives a null QImage.
QImage XProbe::screenshot(const QRect& area) {
    XImage* image =
        XGetImage(m_display, root(), area.x(), area.y(), static_cast<unsigned>(area.width()),
                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            result.setPixel(x, y, qRgb((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
        }
    }
    XDestroyImage(image);
    return result;
}

void XProbe::movePointer(QPoint to) {
    // Screen -1 means the current screen for XTestFakeMotionEvent.
    XTestFakeMotionEvent(m_display, -1, to.x(), to.y(), CurrentTime);
    XFlush(m_display);
}

// Buttons use X numbering: 1 is left, 2 is middle and 3 is right.
void XProbe::click(QPoint at, unsigned button) {
    XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XFlush(m_display);
}

void XProbe::key(const char* keysym, bool press) {
    // An unknown keysym name gives NoSymbol and so keycode 0.
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(m_display, code, press ? True : False, CurrentTime);
    XFlush(m_display);
}

void XProbe::tap(const char* keysym) {
    key(keysym, true);
    key(keysym, false);
}

XProbe::WindowId XProbe::coverScreen(QColor colour) {
    // QColor(255,0,0) becomes 0xFF0000, the same bit layout that screenshot reads.
    const unsigned long pixel = (colour.red() << 16) | (colour.green() << 8) | colour.blue();
    const Window window = XCreateSimpleWindow(m_display, root(), 0, 0, PrivateDesktop::kWidth,
                                              PrivateDesktop::kHeight, 0, 0, pixel);
    XSelectInput(m_display, window, StructureNotifyMask | ButtonPressMask);
    XMapWindow(m_display, window);
    XEvent event;
    // StructureNotifyMask makes the server send MapNotify. Waiting for it matters because X
    // refuses focus to a window that is not viewable.
    do
        XNextEvent(m_display, &event);
    while (event.type != MapNotify);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    // XSync makes sure the focus is set before the window id is returned.
    XSync(m_display, False);
    return window;
}

bool XProbe::buttonPressArrived() {
    // Each poll empties the queue and discards every event that is not a ButtonPress.
    return waitUntil(
        [&] {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == ButtonPress)
                    return true;
            }
            return false;
        },
        std::chrono::seconds(5));
}

} // namespace telvorin::test
