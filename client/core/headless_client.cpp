#include "headless_client.h"

#include "platform/data_folder.h"

#include <cstdio>

namespace telvorin {

HeadlessClient::HeadlessClient(ClientEngine& engine, QObject* parent)
    : QObject(parent), m_engine(engine) {
    m_engine.setOsd(this);
    m_reconnect.setSingleShot(true);
    m_reconnect.setInterval(TCPThread::kRetryMs);
    connect(&m_reconnect, &QTimer::timeout, this, &HeadlessClient::connectToServer);
    m_passwordCheck.setSingleShot(true);
    m_passwordCheck.setInterval(kPasswordCheckMs);
    connect(&m_passwordCheck, &QTimer::timeout, this, &HeadlessClient::passwordTaken);
    connect(&m_engine.executor(), &ActionExecutor::showOsdChanged, this,
            [this] { m_engine.config().SaveShowOsd(TConfig::settingsPath()); });
}

HeadlessClient::~HeadlessClient() {
    finish();
    m_engine.setOsd(nullptr);
}

void HeadlessClient::start() {
    m_engine.config().LoadSettings(TConfig::settingsPath());
    m_engine.table().LoadEventFile(dataFolder() + QString::fromUtf8(kDefaultEventFile), true);
    std::printf("velmar: %d events loaded from %s\n", m_engine.table().size(),
                qPrintable(dataFolder()));
    std::fflush(stdout);
    connectToServer();
}

void HeadlessClient::finish() {
    if (m_finishing)
        return;
    m_finishing = true;
    m_reconnect.stop();
    m_passwordCheck.stop();
    m_thread.reset();
}

void HeadlessClient::connectToServer() {
    if (m_finishing)
        return;
    m_thread.reset();
    m_socketOpen = false;
    m_passwordTaken = false;
    const TConfig& config = m_engine.config();
    m_thread = std::make_unique<TCPThread>(*this, config.Address, config.Port, config.Password);
    connect(m_thread.get(), &TCPThread::runEnded, this, &HeadlessClient::connectionEnded);
}

// Without anyone to press a button, a server that is not up yet, or goes away, is
// waited for.
void HeadlessClient::connectionEnded() {
    if (m_finishing || !m_thread)
        return;
    m_passwordCheck.stop();
    if (m_socketOpen)
        report(m_passwordTaken ? LinkState::Lost : LinkState::PasswordRefused);
    else
        report(m_thread->failure() == ConnectFailure::HostUnknown ? LinkState::HostUnknown
                                                                  : LinkState::NoServer);
    m_reconnect.start();
}

void HeadlessClient::passwordTaken() {
    if (!m_socketOpen || !m_thread || !m_thread->Connected())
        return;
    m_passwordCheck.stop();
    m_passwordTaken = true;
    report(LinkState::Connected);
}

void HeadlessClient::ShowConnectionState(bool connected) {
    // Only a connection made is told here; how an attempt ended is told when it has.
    if (connected && !m_finishing) {
        m_socketOpen = true;
        m_passwordCheck.start();
    }
}

void HeadlessClient::report(LinkState state) {
    if (state == m_shown)
        return;
    m_shown = state;
    const TConfig& config = m_engine.config();
    const QByteArray host = config.Address.toLocal8Bit();
    const unsigned port = config.Port;
    switch (state) {
    case LinkState::Unknown:
        return;
    case LinkState::Connected:
        std::printf("velmar: connected to %s port %u\n", host.constData(), port);
        break;
    case LinkState::PasswordRefused:
        std::printf("velmar: not connected: %s port %u refused the password\n", host.constData(),
                    port);
        break;
    case LinkState::NoServer:
        std::printf("velmar: not connected: no server at %s:%u\n", host.constData(), port);
        break;
    case LinkState::HostUnknown:
        std::printf("velmar: not connected: host %s unknown\n", host.constData());
        break;
    case LinkState::Lost:
        std::printf("velmar: not connected: %s port %u closed the connection\n", host.constData(),
                    port);
        break;
    }
    std::fflush(stdout);
}

void HeadlessClient::MatchEvent(const QString& device, const QString& button, int level,
                                const QString& value5, const QString& value6) {
    // An event line comes only once the password has been taken.
    passwordTaken();
    m_engine.MatchEvent(device, button, level, value5, value6);
}

void HeadlessClient::ShowText(const QString& text) {
    std::printf("osd %s\n", qPrintable(text));
    std::fflush(stdout);
}

} // namespace telvorin
