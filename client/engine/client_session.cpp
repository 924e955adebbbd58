/*
 * Drives the client's run. start loads the settings and the default event table and may connect,
 * and stop writes back what the policy says. Each attempt is a TCPThread whose signals feed
 * threadConnectionChanged, dispatchLine and attemptEnded. A single-shot retry timer starts the
 * next attempt, and a password timer turns a connection that stays open into Connected.
 * stopConnection resets the shared thread, timer and flag state.
 */
#include "client_session.h"

#include "platform/data_folder.h"
#include "platform/integer_text.h"
#include "platform/qt_codepage.h"
#include "protocol/event_line.h"
#include "protocol/wire.h"

#include <utility>

namespace telvorin {

ClientSession::ClientSession(InputBackend& input, ActionExecutor::LaunchCall launch,
                             ActionExecutor::SessionCall session, SessionPolicy policy,
                             QObject* parent)
    : QObject(parent), m_engine(input, std::move(launch), std::move(session)), m_policy(policy) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(m_policy.retryMs);
    connect(&m_retry, &QTimer::timeout, this, &ClientSession::startAttempt);
    m_passwordCheck.setSingleShot(true);
    m_passwordCheck.setInterval(kPasswordCheckMs);
    connect(&m_passwordCheck, &QTimer::timeout, this, &ClientSession::passwordTaken);
    // The headless policy writes this one setting at once, into the file as it stands. The window
    // policy leaves it for stop to save.
    connect(&m_engine.executor(), &ActionExecutor::showOsdChanged, this, [this] {
        if (!m_policy.saveOnStop)
            config().SaveShowOsd(TConfig::settingsPath());
    });
}

ClientSession::~ClientSession() {
    // stop does nothing unless the session is running, so the connection is ended here too for a
    // session that was never started.
    stop();
    stopConnection();
}

std::optional<EventFileProblem> ClientSession::start() {
    m_running = true;
    config().LoadSettings(TConfig::settingsPath());
    const auto problem = table().LoadEventFile(defaultEventFile(), true);
    m_defaultFileUnloaded = problem.has_value();
    if (m_policy.keepConnected || config().AutoConnect)
        reconnect(true);
    return problem;
}

void ClientSession::stop() {
    if (!m_running)
        return;
    m_running = false;
    if (m_policy.saveOnStop) {
        if (!m_defaultFileUnloaded || table().size() > 0)
            saveDefaultEventFile();
        config().SaveSettings(TConfig::settingsPath());
    }
    // This makes the next start unattended, so a failed attempt is retried until a connection is
    // made.
    m_unattended = true;
    stopConnection();
}

void ClientSession::toggleConnection() {
    if (m_connected)
        stopConnection();
    else
        reconnect(true);
}

void ClientSession::reconnect(bool force) {
    // This is read before stopConnection clears it.
    const bool wasConnected = m_connected;
    stopConnection();
    if (wasConnected || force) {
        setConnecting(true);
        startAttempt();
    }
}

void ClientSession::startAttempt() {
    if (m_thread) {
        // The last attempt has ended; only its object is left.
        m_thread->disconnect(this);
        m_thread.reset();
    }
    // Both flags belong to the new attempt. attemptEnded reads them to tell a refused password
    // from a lost link.
    m_socketOpen = false;
    m_passwordTaken = false;
    const TConfig& settings = config();
    m_thread = std::make_unique<TCPThread>(settings.Address, settings.Port, settings.Password);
    connect(m_thread.get(), &TCPThread::connectionChanged, this,
            &ClientSession::threadConnectionChanged);
    connect(m_thread.get(), &TCPThread::lineReceived, this, &ClientSession::dispatchLine);
    connect(m_thread.get(), &TCPThread::runEnded, this, &ClientSession::attemptEnded);
    m_thread->start();
}

void ClientSession::stopConnection() {
    m_retry.stop();
    m_passwordCheck.stop();
    // Moving the thread out empties m_thread at once. Detaching before stop keeps runEnded from
    // reaching attemptEnded, which reads m_thread.
    if (auto thread = std::move(m_thread)) {
        // Whatever it still reports while it ends is of no more use.
        thread->disconnect(this);
        thread->stop();
    }
    setConnected(false);
    setConnecting(false);
}

void ClientSession::threadConnectionChanged(bool connected) {
    // A drop only clears the flag here; the link state and any retry are left to attemptEnded.
    if (!connected) {
        setConnected(false);
        return;
    }
    m_socketOpen = true;
    m_passwordCheck.start();
    setConnected(true);
    setConnecting(false);
    // From now on a failed connection is not retried, and changes show balloons.
    m_unattended = false;
}

void ClientSession::attemptEnded() {
    m_passwordCheck.stop();
    // A socket that opened and was kept means Lost, and one that opened but was never taken means
    // PasswordRefused. Without a socket, the thread's failure picks the state.
    if (m_socketOpen)
        setLinkState(m_passwordTaken ? LinkState::Lost : LinkState::PasswordRefused);
    else
        setLinkState(m_thread->failure() == ConnectFailure::HostUnknown ? LinkState::HostUnknown
                                                                        : LinkState::NoServer);
    setConnected(false);
    // Unattended, at logon, the server may not be up yet.
    if (m_policy.keepConnected || m_unattended) {
        setConnecting(true);
        m_retry.start();
    } else {
        setConnecting(false);
    }
}

void ClientSession::passwordTaken() {
    // This is called from the timer and from every line, so later calls only repeat the state,
    // which setLinkState does not signal again. A thread that is no longer connected proves
    // nothing.
    if (!m_socketOpen || !m_thread || !m_thread->Connected())
        return;
    m_passwordCheck.stop();
    m_passwordTaken = true;
    setLinkState(LinkState::Connected);
}

void ClientSession::applySettings(const TConfig& settings) {
    config() = settings;
    m_unattended = false;
    // reconnect(false) starts a new attempt only when connected; otherwise it just ends the
    // attempt or the pending retry.
    if (m_thread && (m_thread->Host() != settings.Address || m_thread->Port() != settings.Port ||
                     m_thread->Password() != settings.Password))
        reconnect(false);
}

void ClientSession::setConnected(bool connected) {
    // std::exchange hands back the old value, so the signal fires only on a real change; the two
    // setters below work the same way.
    if (std::exchange(m_connected, connected) != connected)
        emit connectionChanged(connected);
}

void ClientSession::setConnecting(bool connecting) {
    if (std::exchange(m_connecting, connecting) != connecting)
        emit connectingChanged(connecting);
}

void ClientSession::setLinkState(LinkState state) {
    if (std::exchange(m_linkState, state) != state)
        emit linkStateChanged(state);
}

QString ClientSession::defaultEventFile() const {
    return dataFolder() + QString::fromUtf8(kDefaultEventFile);
}

std::optional<EventFileProblem> ClientSession::loadEventFile(const QString& path, bool replace) {
    return table().LoadEventFile(path, replace);
}

bool ClientSession::saveDefaultEventFile() const {
    return table().SaveEventFile(defaultEventFile());
}

ConfigSetList ClientSession::configSets(const QString& path) const {
    return FillConfigSetList(dataFolder(), path);
}

QString ClientSession::configSetFile(int entry, const QString& text) const {
    // Entry 0, or any lower, is the default file. Others are names in the data folder, e.g. entry
    // 2 with "a.ini" gives the data folder + "a.ini".
    return entry <= 0 ? defaultEventFile() : dataFolder() + text;
}

void ClientSession::dispatchLine(const QByteArray& line) {
    // The server sends lines only once it has taken the password.
    passwordTaken();
    const auto fields = splitEventLine(std::string_view(line.constData(), line.size()));
    // A line with this tag carries no event and is dropped, even while capturing.
    if (fields[0] == wire::kTagErr5)
        return;
    const QString device = fromCp1250(fields[1]);
    const QString button = fromCp1250(fields[2]);
    if (m_capture) {
        m_capture->CaptureEvent(device, button);
        return;
    }
    // An event without a number runs nothing.
    const int level = parseInteger(fromCp1250(fields[3])).value_or(-1);
    m_engine.matchEvent(device, button, level, fromCp1250(fields[4]), fromCp1250(fields[5]));
}

} // namespace telvorin
