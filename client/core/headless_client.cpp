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
    m_thread.reset();
}

void HeadlessClient::connectToServer() {
    if (m_finishing)
        return;
    m_thread.reset();
    // Without anyone to press a button, a server that is not up yet, or goes away, is
    // waited for.
    m_unattended.store(true);
    const TConfig& config = m_engine.config();
    m_thread = std::make_unique<TCPThread>(*this, config.Address, config.Port, config.Password);
    connect(m_thread.get(), &TCPThread::runEnded, this, &HeadlessClient::connectionEnded);
}

void HeadlessClient::connectionEnded() {
    if (!m_finishing)
        m_reconnect.start();
}

void HeadlessClient::ShowConnectionState(bool connected) {
    if (m_shownState == static_cast<int>(connected))
        return;
    m_shownState = connected;
    const TConfig& config = m_engine.config();
    std::printf("velmar: %s %s port %u\n", connected ? "connected to" : "not connected to",
                qPrintable(config.Address), config.Port);
    std::fflush(stdout);
}

void HeadlessClient::MatchEvent(const QString& device, const QString& button, int level,
                                const QString& value5, const QString& value6) {
    m_engine.MatchEvent(device, button, level, value5, value6);
}

void HeadlessClient::ShowText(const QString& text) {
    std::printf("osd %s\n", qPrintable(text));
    std::fflush(stdout);
}

} // namespace telvorin
