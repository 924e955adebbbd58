/*
 * Asks the X server directly, through the display that Qt's X11 interface exposes; when there is
 * no such display, both calls fall back without touching X.
 */
#include "x11_desktop.h"

#include <QByteArray>
#include <QGuiApplication>

// Last: Xlib's macros would clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace telvorin {
namespace {

Display* x11Display() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool compositingManagerRunning() {
    Display* display = x11Display();
    if (!display)
        return true;
    // The compositing manager owns a selection named after the default screen's number, such as
    // "_NET_WM_CM_S0" for screen 0; any owner other than None means one is running.
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.constData(), False)) != 0;
}

void repeatOnlyKeyPresses() {
    if (Display* display = x11Display()) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
    }
}

} // namespace telvorin
