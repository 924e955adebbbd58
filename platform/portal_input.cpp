#include "portal_input.h"

// Before any Qt header, which defines "emit".
#include "platform/uinput_input.h"
#include "platform/virtual_keys.h"

#include "platform/atomic_file.h"
#include "platform/data_folder.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QVariantMap>

#include <map>
#include <set>

namespace telvorin {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

constexpr std::uint32_t kKeyboard = 1;
constexpr std::uint32_t kPointer = 2;
// The first version that keeps a permission between runs.
constexpr std::uint32_t kRestoreVersion = 2;
constexpr std::uint32_t kPersistUntilRevoked = 2;
constexpr std::uint32_t kUserCancelled = 1;
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kVerticalScroll = 0;
// A portal that is started on demand answers its first call only once it runs.
constexpr int kProbeTimeoutMs = 5000;
// Far more than any portal's token; the file is ours, but bounded all the same.
constexpr qint64 kTokenLimit = 4096;
// Enough for the last keys to go out before the session ends with the program.
constexpr int kCloseTimeoutMs = 1000;

QVariantMap variantMap(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// Object paths arrive as either type, whatever the documentation says.
QString pathText(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// A fresh handle token: unique, not guessable, and a valid object path element.
QString handleToken() {
    return QStringLiteral("telvorin%1")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

class PortalInput::Session : public QObject {
    Q_OBJECT

public:
    Session(const QDBusConnection& bus, const QString& tokenFile, Fallback fallback,
            std::uint32_t version, std::uint32_t deviceTypes);
    ~Session() override;

    // The input, while the portal takes it; else null.
    InputBackend* fallback() const { return m_fallback.get(); }
    State state() const { return m_state; }

    void key(std::uint16_t code, bool press);
    void button(MouseButton which, bool press);
    void move(int dx, int dy);
    void turnWheel(int amount);

private slots:
    void onResponse(const QDBusMessage& message);
    void onSessionClosed();

private:
    using Answer = std::function<void(std::uint32_t response, const QVariantMap& results)>;

    void request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer);
    void listen(const QString& requestPath, bool on);
    void createSession();
    void selectDevices();
    void startSession();
    void keepToken(const QVariantMap& results);
    void giveUp(State state, const char* why);
    void closeSession(bool wait);
    // Whether input for the device may go to the portal now; says once why not.
    bool ready(std::uint32_t device);
    void notify(const QString& method, QVariantList arguments);

    QDBusConnection m_bus;
    QString m_tokenFile;
    Fallback m_makeFallback;
    std::unique_ptr<InputBackend> m_fallback;
    std::uint32_t m_version;
    std::uint32_t m_offeredDevices;
    std::uint32_t m_grantedDevices = 0;
    State m_state = State::Starting;
    QString m_sender; // our unique name as the portal's object paths carry it
    QString m_session;
    std::map<QString, Answer> m_requests;
    std::set<std::uint16_t> m_keysDown;
    std::set<std::uint16_t> m_buttonsDown;
    WheelAccumulator m_wheel;
    bool m_toldDropped = false;
    bool m_toldNoPointer = false;
    QDBusServiceWatcher m_portalWatcher;
};

QString portalTokenFile() {
    return dataFolder() + QStringLiteral("remote-desktop-token");
}

std::unique_ptr<PortalInput> PortalInput::create(const QDBusConnection& bus,
                                                 const QString& tokenFile, Fallback fallback) {
    if (!bus.isConnected())
        return nullptr;
    QDBusMessage getAll = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    getAll << kRemoteDesktop;
    const QDBusMessage reply = QDBusConnection(bus).call(getAll, QDBus::Block, kProbeTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nullptr;
    const QVariantMap properties = variantMap(reply.arguments().constFirst());
    const std::uint32_t deviceTypes =
        properties.value(QStringLiteral("AvailableDeviceTypes")).toUInt();
    if (!(deviceTypes & kKeyboard))
        return nullptr;
    const std::uint32_t version = properties.value(QStringLiteral("version")).toUInt();
    return std::unique_ptr<PortalInput>(new PortalInput(
        std::make_unique<Session>(bus, tokenFile, std::move(fallback), version, deviceTypes)));
}

PortalInput::PortalInput(std::unique_ptr<Session> session) : m_session(std::move(session)) {}

PortalInput::~PortalInput() = default;

PortalInput::State PortalInput::state() const {
    return m_session->state();
}

PortalInput::Session::Session(const QDBusConnection& bus, const QString& tokenFile,
                              Fallback fallback, std::uint32_t version, std::uint32_t deviceTypes)
    : m_bus(bus), m_tokenFile(tokenFile), m_makeFallback(std::move(fallback)), m_version(version),
      m_offeredDevices(deviceTypes),
      m_portalWatcher(kService, m_bus, QDBusServiceWatcher::WatchForUnregistration) {
    m_sender = m_bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    // A portal that goes away takes its sessions with it.
    connect(&m_portalWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &Session::onSessionClosed);
    createSession();
}

PortalInput::Session::~Session() {
    if (m_state == State::Started) {
        for (std::uint16_t code : std::set(m_keysDown))
            key(code, false);
        for (std::uint16_t code : std::set(m_buttonsDown))
            notify(QStringLiteral("NotifyPointerButton"), {int(code), kReleased});
    }
    closeSession(true);
}

void PortalInput::Session::request(const QString& method, QVariantList arguments,
                                   QVariantMap options, Answer answer) {
    // Listening before the call, on the path the token makes, so no answer slips by.
    const QString token = handleToken();
    const QString expected = kPath + QStringLiteral("/request/") + m_sender + '/' + token;
    options.insert(QStringLiteral("handle_token"), token);
    m_requests[expected] = answer;
    listen(expected, true);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, expected, answer = std::move(answer)] {
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    listen(expected, false);
                    m_requests.erase(expected);
                    if (m_state == State::Starting)
                        giveUp(State::Failed, "The remote desktop portal did not take the request");
                    return;
                }
                // Portals older than the path convention pick their own.
                const QString handle = pathText(reply.arguments().constFirst());
                if (handle != expected && m_requests.erase(expected)) {
                    listen(expected, false);
                    m_requests[handle] = answer;
                    listen(handle, true);
                }
            });
}

void PortalInput::Session::listen(const QString& requestPath, bool on) {
    if (on)
        m_bus.connect(kService, requestPath, kRequest, QStringLiteral("Response"), this,
                      SLOT(onResponse(QDBusMessage)));
    else
        m_bus.disconnect(kService, requestPath, kRequest, QStringLiteral("Response"), this,
                         SLOT(onResponse(QDBusMessage)));
}

void PortalInput::Session::onResponse(const QDBusMessage& message) {
    const auto found = m_requests.find(message.path());
    const QVariantList arguments = message.arguments();
    if (found == m_requests.end() || arguments.size() < 2)
        return;
    const Answer answer = std::move(found->second);
    m_requests.erase(found);
    listen(message.path(), false);
    if (m_state == State::Starting)
        answer(arguments[0].toUInt(), variantMap(arguments[1]));
}

void PortalInput::Session::createSession() {
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), handleToken()}},
            [this](std::uint32_t response, const QVariantMap& results) {
                m_session = pathText(results.value(QStringLiteral("session_handle")));
                if (response != 0 || m_session.isEmpty())
                    return giveUp(State::Failed,
                                  "The remote desktop portal could not create a session");
                m_bus.connect(kService, m_session, kSession, QStringLiteral("Closed"), this,
                              SLOT(onSessionClosed()));
                selectDevices();
            });
}

void PortalInput::Session::selectDevices() {
    QVariantMap options{{QStringLiteral("types"), m_offeredDevices & (kKeyboard | kPointer)}};
    if (m_version >= kRestoreVersion) {
        options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        QFile stored(m_tokenFile);
        if (stored.open(QIODevice::ReadOnly)) {
            if (const QString token = QString::fromUtf8(stored.read(kTokenLimit)).trimmed();
                !token.isEmpty())
                options.insert(QStringLiteral("restore_token"), token);
        }
    }
    request(QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(m_session))},
            options, [this](std::uint32_t response, const QVariantMap&) {
                if (response != 0)
                    return giveUp(State::Failed,
                                  "The remote desktop portal did not offer keyboard and mouse");
                startSession();
            });
}

void PortalInput::Session::startSession() {
    request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(m_session)), QString()},
            {}, [this](std::uint32_t response, const QVariantMap& results) {
                if (m_version >= kRestoreVersion)
                    keepToken(response == 0 ? results : QVariantMap());
                if (response == kUserCancelled)
                    return giveUp(
                        State::Refused,
                        "Keyboard and mouse control was not allowed on the desktop; it is asked "
                        "for again at the next start");
                m_grantedDevices =
                    results.value(QStringLiteral("devices"), m_offeredDevices).toUInt();
                if (response != 0 || !(m_grantedDevices & kKeyboard))
                    return giveUp(State::Failed,
                                  "The remote desktop portal did not give keyboard control");
                m_state = State::Started;
            });
}

void PortalInput::Session::keepToken(const QVariantMap& results) {
    // A token works once; the one the portal hands back replaces it.
    const QByteArray token = results.value(QStringLiteral("restore_token")).toString().toUtf8();
    if (token.isEmpty())
        QFile::remove(m_tokenFile);
    else if (!writeFileAtomically(m_tokenFile, token + '\n', FileMode::OwnerOnly))
        qWarning("Cannot keep the remote desktop permission in %s", qPrintable(m_tokenFile));
}

void PortalInput::Session::giveUp(State state, const char* why) {
    qWarning("%s.", why);
    m_state = state; // before the fallback is made, which may say more
    closeSession(false);
    m_keysDown.clear();
    m_buttonsDown.clear();
    if (m_makeFallback)
        m_fallback = m_makeFallback();
}

void PortalInput::Session::closeSession(bool wait) {
    if (m_session.isEmpty())
        return;
    m_bus.disconnect(kService, m_session, kSession, QStringLiteral("Closed"), this,
                     SLOT(onSessionClosed()));
    const QDBusMessage close =
        QDBusMessage::createMethodCall(kService, m_session, kSession, QStringLiteral("Close"));
    // Waited for as the program ends, so that what was sent before goes out.
    if (wait)
        m_bus.call(close, QDBus::Block, kCloseTimeoutMs);
    else
        m_bus.send(close);
    m_session.clear();
}

void PortalInput::Session::onSessionClosed() {
    m_session.clear(); // gone already
    if (m_state == State::Started || m_state == State::Starting)
        giveUp(State::Closed, "The desktop ended keyboard and mouse control");
}

bool PortalInput::Session::ready(std::uint32_t device) {
    if (m_state == State::Starting && !m_toldDropped) {
        m_toldDropped = true;
        qWarning("Keys and mouse are dropped until keyboard and mouse control is allowed on the "
                 "desktop");
    }
    if (m_state != State::Started)
        return false;
    if (device == kPointer && !(m_grantedDevices & kPointer)) {
        if (!m_toldNoPointer)
            qWarning("The desktop allowed no mouse control: mouse actions are dropped");
        m_toldNoPointer = true;
        return false;
    }
    return true;
}

void PortalInput::Session::notify(const QString& method, QVariantList arguments) {
    arguments.prepend(QVariantMap());
    arguments.prepend(QVariant::fromValue(QDBusObjectPath(m_session)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
    call.setArguments(arguments);
    m_bus.send(call);
}

void PortalInput::Session::key(std::uint16_t code, bool press) {
    if (code == 0 || !ready(kKeyboard))
        return;
    if (press)
        m_keysDown.insert(code);
    else
        m_keysDown.erase(code);
    notify(QStringLiteral("NotifyKeyboardKeycode"), {int(code), press ? kPressed : kReleased});
}

void PortalInput::Session::button(MouseButton which, bool press) {
    if (!ready(kPointer))
        return;
    const std::uint16_t code = evdevButtonCode(which);
    if (press)
        m_buttonsDown.insert(code);
    else
        m_buttonsDown.erase(code);
    notify(QStringLiteral("NotifyPointerButton"), {int(code), press ? kPressed : kReleased});
}

void PortalInput::Session::move(int dx, int dy) {
    if ((dx == 0 && dy == 0) || !ready(kPointer))
        return;
    notify(QStringLiteral("NotifyPointerMotion"), {double(dx), double(dy)});
}

void PortalInput::Session::turnWheel(int amount) {
    if (amount == 0 || !ready(kPointer))
        return;
    // Away from the user is up the page: negative steps.
    if (const int notches = m_wheel.add(amount))
        notify(QStringLiteral("NotifyPointerAxisDiscrete"), {kVerticalScroll, -notches});
}

void PortalInput::pressKey(std::uint8_t virtualKey) {
    if (InputBackend* fallback = m_session->fallback())
        return fallback->pressKey(virtualKey);
    // Windows lets the mouse-button codes travel as keys; here they press the button.
    if (const auto mouse = mouseButtonForVirtualKey(virtualKey))
        m_session->button(*mouse, true);
    else
        m_session->key(evdevCodeForVirtualKey(virtualKey), true);
}

void PortalInput::releaseKey(std::uint8_t virtualKey) {
    if (InputBackend* fallback = m_session->fallback())
        return fallback->releaseKey(virtualKey);
    if (const auto mouse = mouseButtonForVirtualKey(virtualKey))
        m_session->button(*mouse, false);
    else
        m_session->key(evdevCodeForVirtualKey(virtualKey), false);
}

void PortalInput::pressButton(MouseButton button) {
    if (InputBackend* fallback = m_session->fallback())
        return fallback->pressButton(button);
    m_session->button(button, true);
}

void PortalInput::releaseButton(MouseButton button) {
    if (InputBackend* fallback = m_session->fallback())
        return fallback->releaseButton(button);
    m_session->button(button, false);
}

void PortalInput::move(int dx, int dy) {
    if (InputBackend* fallback = m_session->fallback())
        return fallback->move(dx, dy);
    m_session->move(dx, dy);
}

void PortalInput::turnWheel(int amount) {
    if (InputBackend* fallback = m_session->fallback())
        return fallback->turnWheel(amount);
    m_session->turnWheel(amount);
}

} // namespace telvorin

#include "portal_input.moc"
