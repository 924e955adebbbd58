#include "sway_focus_tracker.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace telvorin {
namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderSize = sizeof(kMagic) + 8;
// A tree of some thousand windows fits; a peer that claims more is not believed.
constexpr std::uint32_t kMaxPayload = 16u << 20;
constexpr int kReplyPatienceMs = 2000;

enum : std::uint32_t {
    kSubscribe = 2,
    kGetTree = 4,
    kWorkspaceEvent = 0x80000000u,
    kWindowEvent = 0x80000003u,
};

UniqueFd connectTo(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path))
        return {};
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid() ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return {};
    return fd;
}

bool sendMessage(int fd, std::uint32_t type, const QByteArray& payload) {
    QByteArray message(kMagic, sizeof(kMagic));
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message.append(payload);
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t n = ::send(fd, message.constData() + sent,
                                 static_cast<std::size_t>(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// One whole message off the front of `buffer`; nullopt while it is incomplete, and a type
// of 0 with no payload when the bytes are not the protocol's.
struct Message {
    std::uint32_t type = 0;
    QByteArray payload{};
    bool faulty = false;
};
std::optional<Message> takeMessage(QByteArray& buffer) {
    if (static_cast<std::size_t>(buffer.size()) < kHeaderSize)
        return std::nullopt;
    if (std::memcmp(buffer.constData(), kMagic, sizeof(kMagic)) != 0)
        return Message{.faulty = true};
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    std::memcpy(&length, buffer.constData() + sizeof(kMagic), 4);
    std::memcpy(&type, buffer.constData() + sizeof(kMagic) + 4, 4);
    if (length > kMaxPayload)
        return Message{.faulty = true};
    if (static_cast<std::size_t>(buffer.size()) < kHeaderSize + length)
        return std::nullopt;
    Message message{type, buffer.mid(kHeaderSize, length)};
    buffer.remove(0, static_cast<qsizetype>(kHeaderSize + length));
    return message;
}

// The reply to one request on a connection of its own.
std::optional<QByteArray> ask(const QString& path, std::uint32_t type) {
    const UniqueFd fd = connectTo(path);
    if (!fd.valid() || !sendMessage(fd.get(), type, {}))
        return std::nullopt;
    QByteArray buffer;
    char chunk[65536];
    for (;;) {
        if (auto message = takeMessage(buffer)) {
            if (message->faulty || message->type != type)
                return std::nullopt;
            return message->payload;
        }
        pollfd waiting{fd.get(), POLLIN, 0};
        if (::poll(&waiting, 1, kReplyPatienceMs) <= 0)
            return std::nullopt;
        const ssize_t n = ::recv(fd.get(), chunk, sizeof(chunk), 0);
        if (n <= 0)
            return std::nullopt;
        buffer.append(chunk, n);
    }
}

// A window's application ids: the Wayland app_id, else both parts of the X WM_CLASS.
QStringList windowIds(const QJsonObject& node) {
    QStringList ids;
    if (const QJsonValue appId = node.value(QLatin1String("app_id")); appId.isString())
        ids << appId.toString();
    const QJsonObject x = node.value(QLatin1String("window_properties")).toObject();
    ids << x.value(QLatin1String("instance")).toString()
        << x.value(QLatin1String("class")).toString();
    return ids;
}

bool isWindow(const QJsonObject& node) {
    const QString type = node.value(QLatin1String("type")).toString();
    return (type == QLatin1String("con") || type == QLatin1String("floating_con")) &&
           node.value(QLatin1String("nodes")).toArray().isEmpty() &&
           (node.contains(QLatin1String("app_id")) ||
            node.contains(QLatin1String("window_properties")));
}

template <typename Visit> void walk(const QJsonObject& node, const Visit& visit) {
    visit(node);
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
            walk(child.toObject(), visit);
    }
}

FocusedApplication focusOf(const QJsonObject& node) {
    return FocusedApplication::window(windowIds(node),
                                      node.value(QLatin1String("name")).toString());
}

} // namespace

std::unique_ptr<SwayFocusTracker> SwayFocusTracker::create(const QString& socketPath) {
    QString path = socketPath;
    if (path.isEmpty())
        path = qEnvironmentVariable("SWAYSOCK", qEnvironmentVariable("I3SOCK"));
    UniqueFd events = connectTo(path);
    if (!events.valid() || !sendMessage(events.get(), kSubscribe, R"(["window","workspace"])"))
        return nullptr;
    return std::unique_ptr<SwayFocusTracker>(new SwayFocusTracker(path, std::move(events)));
}

SwayFocusTracker::SwayFocusTracker(QString socketPath, UniqueFd events)
    : FocusTracker(FocusSource::Sway), m_socketPath(std::move(socketPath)),
      m_events(std::move(events)) {
    m_notifier = std::make_unique<QSocketNotifier>(m_events.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SwayFocusTracker::readEvents);
    refresh();
}

void SwayFocusTracker::readEvents() {
    char chunk[65536];
    const ssize_t n = ::recv(m_events.get(), chunk, sizeof(chunk), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n > 0) {
        m_pending.append(chunk, n);
        while (auto message = takeMessage(m_pending)) {
            if (message->faulty) {
                m_pending.clear();
                break;
            }
            handle(message->type, message->payload);
        }
        if (static_cast<std::size_t>(m_pending.size()) <= kHeaderSize + kMaxPayload)
            return;
    }
    // The compositor went away (or spoke nonsense): nothing tells the focus any more.
    m_notifier->setEnabled(false);
    m_events = {};
    setFocused(FocusedApplication::unknown());
}

void SwayFocusTracker::handle(std::uint32_t type, const QByteArray& payload) {
    if (type != kWindowEvent && type != kWorkspaceEvent)
        return;
    const QJsonObject event = QJsonDocument::fromJson(payload).object();
    if (type == kWindowEvent &&
        event.value(QLatin1String("change")).toString() == QLatin1String("focus")) {
        setFocused(focusOf(event.value(QLatin1String("container")).toObject()));
        return;
    }
    refresh();
}

std::optional<QJsonObject> SwayFocusTracker::tree() const {
    const auto reply = ask(m_socketPath, kGetTree);
    if (!reply)
        return std::nullopt;
    return QJsonDocument::fromJson(*reply).object();
}

void SwayFocusTracker::refresh() {
    const auto root = tree();
    if (!root) {
        setFocused(FocusedApplication::unknown());
        return;
    }
    // The focused node may be a workspace or an output with no window on it.
    FocusedApplication focus = FocusedApplication::nothing();
    walk(*root, [&](const QJsonObject& node) {
        if (node.value(QLatin1String("focused")).toBool() && isWindow(node))
            focus = focusOf(node);
    });
    setFocused(std::move(focus));
}

std::vector<OpenApplication> SwayFocusTracker::openApplications() {
    std::vector<OpenApplication> windows;
    if (const auto root = tree()) {
        walk(*root, [&](const QJsonObject& node) {
            if (!isWindow(node))
                return;
            // The app_id, else the X class.
            QString id = node.value(QLatin1String("app_id")).toString();
            if (id.isEmpty())
                id = node.value(QLatin1String("window_properties"))
                         .toObject()
                         .value(QLatin1String("class"))
                         .toString();
            windows.push_back({id, node.value(QLatin1String("name")).toString()});
        });
    }
    return uniqueApplications(windows);
}

} // namespace telvorin
