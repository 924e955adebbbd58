#include "x11_focus_tracker.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace telvorin {
namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

// Bounds what a client can make us read of its properties.
constexpr std::uint32_t kMaxPropertyWords = 4096;

// `name` of `window` as `type`, at most `words` 32-bit words of it; null when unreadable.
Reply<xcb_get_property_reply_t> readProperty(xcb_connection_t* connection, std::uint32_t window,
                                             std::uint32_t name, std::uint32_t type,
                                             std::uint32_t words = kMaxPropertyWords) {
    return own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, words), nullptr));
}

} // namespace

std::unique_ptr<X11FocusTracker> X11FocusTracker::create(const std::string& display) {
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11FocusTracker>(new X11FocusTracker(connection));
}

X11FocusTracker::X11FocusTracker(xcb_connection_t* connection)
    : FocusTracker(FocusSource::X11), m_connection(connection) {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_activeWindowAtom = atom("_NET_ACTIVE_WINDOW");
    m_clientListAtom = atom("_NET_CLIENT_LIST");
    m_supportedAtom = atom("_NET_SUPPORTED");
    m_nameAtom = atom("_NET_WM_NAME");
    m_utf8Atom = atom("UTF8_STRING");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11FocusTracker::readEvents);
    refresh();
    readEvents();
}

X11FocusTracker::~X11FocusTracker() {
    m_notifier.reset();
    xcb_disconnect(m_connection);
}

std::uint32_t X11FocusTracker::atom(const char* name) const {
    const auto reply = own(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

void X11FocusTracker::readEvents() {
    // Replies read meanwhile may have queued events without the socket becoming readable
    // again, so everything queued is taken, also after a refresh.
    for (;;) {
        bool changed = false;
        while (auto event = own(xcb_poll_for_event(m_connection))) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (notify->window == m_root &&
                (notify->atom == m_activeWindowAtom || notify->atom == m_supportedAtom))
                changed = true;
        }
        if (xcb_connection_has_error(m_connection)) {
            m_notifier->setEnabled(false);
            setFocused(FocusedApplication::unknown());
            return;
        }
        if (!changed)
            return;
        refresh();
    }
}

void X11FocusTracker::refresh() {
    const auto reply = readProperty(m_connection, m_root, m_activeWindowAtom, XCB_ATOM_WINDOW, 1);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4) {
        // A window manager that tells may set it only once it has focused a window.
        setFocused(activeWindowSupported() ? FocusedApplication::nothing()
                                           : FocusedApplication::unknown());
        return;
    }
    const std::uint32_t window =
        *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    if (window == XCB_WINDOW_NONE) {
        setFocused(FocusedApplication::nothing());
        return;
    }
    setFocused(FocusedApplication::window(windowClass(window), windowTitle(window)));
}

bool X11FocusTracker::activeWindowSupported() const {
    const auto reply = readProperty(m_connection, m_root, m_supportedAtom, XCB_ATOM_ATOM);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, m_activeWindowAtom) != atoms + count;
}

QStringList X11FocusTracker::windowClass(std::uint32_t window) const {
    const auto reply = readProperty(m_connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!reply || reply->format != 8)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    // Two NUL-ended strings in ISO 8859-1.
    QStringList parts;
    for (const QByteArray& part : QByteArray(bytes, length).split('\0')) {
        if (parts.size() < 2)
            parts << QString::fromLatin1(part);
    }
    return parts;
}

QString X11FocusTracker::windowTitle(std::uint32_t window) const {
    for (const auto& [name, type] :
         {std::pair{m_nameAtom, m_utf8Atom},
          std::pair<std::uint32_t, std::uint32_t>{XCB_ATOM_WM_NAME, XCB_ATOM_STRING}}) {
        const auto reply = readProperty(m_connection, window, name, type);
        if (!reply || reply->format != 8 || xcb_get_property_value_length(reply.get()) == 0)
            continue;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const int length = xcb_get_property_value_length(reply.get());
        return type == m_utf8Atom ? QString::fromUtf8(bytes, length)
                                  : QString::fromLatin1(bytes, length);
    }
    return {};
}

std::vector<OpenApplication> X11FocusTracker::openApplications() {
    const auto reply = readProperty(m_connection, m_root, m_clientListAtom, XCB_ATOM_WINDOW);
    std::vector<OpenApplication> windows;
    if (reply && reply->format == 32) {
        const auto* ids = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i) {
            const QStringList parts = windowClass(ids[i]);
            if (!parts.isEmpty())
                windows.push_back({parts.value(1, parts[0]), windowTitle(ids[i])});
        }
    }
    readEvents();
    return uniqueApplications(windows);
}

} // namespace telvorin
