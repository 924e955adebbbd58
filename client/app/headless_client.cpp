#include "headless_client.h"

#include "platform/data_folder.h"

#include <cstdio>

namespace telvorin {

HeadlessClient::HeadlessClient(ClientSession& session, QObject* parent)
    : QObject(parent), m_session(session) {
    m_session.engine().setOsd(this);
    connect(&m_session, &ClientSession::linkStateChanged, this, &HeadlessClient::report);
}

HeadlessClient::~HeadlessClient() {
    m_session.engine().setOsd(nullptr);
}

void HeadlessClient::start() {
    m_session.start();
    std::printf("velmar: %d events loaded from %s\n", m_session.table().size(),
                qPrintable(dataFolder()));
    std::fflush(stdout);
}

void HeadlessClient::report(LinkState state) {
    const TConfig& config = m_session.config();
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

void HeadlessClient::ShowText(const QString& text) {
    std::printf("osd %s\n", qPrintable(text));
    std::fflush(stdout);
}

} // namespace telvorin
