/*
 * Runs one connection attempt on a QTcpSocket it owns. start() creates, wires and connects the
 * socket; HandleConnected sends the password block in CP1250; readLines feeds bytes through the
 * LineReader and emits each line. Every way out meets in finish(), which emits
 * connectionChanged(false) and then runEnded. Any receiver may call stop() or delete this object,
 * so a QPointer and m_ended are checked after each emit, and m_handling lets the destructor leave
 * a busy socket to deleteLater.
 */
#include "server_connection.h"

#include "platform/qt_codepage.h"
#include "protocol/wire.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>

#include <utility>

namespace telvorin {

TCPThread::TCPThread(QString host, std::uint16_t port, QString password)
    : m_host(std::move(host)), m_port(port), m_password(std::move(password)) {}

TCPThread::~TCPThread() {
    stop();
    // A socket deleted inside its own signal would be used after its end.
    if (m_socket && m_handling > 0)
        m_socket.release()->deleteLater();
}

// The guard captures a QPointer rather than this, so a guard that outlives a deleted object skips
// the decrement.
auto TCPThread::handling() {
    ++m_handling;
    return qScopeGuard([self = QPointer(this)] {
        if (self)
            --self->m_handling;
    });
}

void TCPThread::start() {
    if (m_socket || m_ended)
        return;
    m_socket = std::make_unique<QTcpSocket>();
    // The server is on the local network: no proxy stands between.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket.get(), &QTcpSocket::connected, this, &TCPThread::HandleConnected);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &TCPThread::readLines);
    connect(m_socket.get(), &QTcpSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState state) {
                if (state == QAbstractSocket::UnconnectedState)
                    socketClosed();
            });
    // A numeric address may fail within the call.
    const auto inHandler = handling();
    m_socket->connectToHost(m_host, m_port);
}

void TCPThread::stop() {
    if (m_ended)
        return;
    // Only an attempt still under way becomes Stopped. Without a socket, stop() still emits both
    // end signals.
    if (m_socket && !m_connected)
        m_failure = ConnectFailure::Stopped;
    finish();
}

void TCPThread::HandleConnected() {
    const auto inHandler = handling();
    const QPointer self(this);
    m_connected = true;
    emit connectionChanged(true);
    if (!self || m_ended)
        return;
    const QByteArray password = toCp1250(m_password);
    const auto block =
        wire::makePasswordBlock({password.constData(), static_cast<std::size_t>(password.size())});
    m_socket->write(block.data(), static_cast<qint64>(block.size()));
}

template <typename Feed> bool TCPThread::deliver(Feed feed) {
    const QPointer self(this);
    bool ended = false;
    feed([&](std::string_view line) {
        // Once an empty line, a stop or this object's deletion is seen, the rest of the chunk is
        // dropped. Greeting lines are skipped without ending the reading.
        ended = ended || line.empty() || !self || m_ended;
        if (ended || line.starts_with(wire::kGreetingMark))
            return;
        emit lineReceived(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    });
    return self && !ended && !m_ended;
}

void TCPThread::readLines() {
    const auto inHandler = handling();
    const QPointer self(this);
    char chunk[2048];
    while (m_socket->bytesAvailable() > 0) {
        const qint64 got = m_socket->read(chunk, sizeof chunk);
        if (got <= 0)
            return;
        const std::string_view bytes(chunk, static_cast<std::size_t>(got));
        if (!deliver([&](auto handle) { m_lines.feed(bytes, handle); })) {
            if (self && !m_ended)
                finish();
            return;
        }
    }
}

void TCPThread::socketClosed() {
    const auto inHandler = handling();
    const QPointer self(this);
    if (!m_connected) {
        // When no connection was made, a failed name lookup counts as HostUnknown and any other
        // close as NoServer.
        m_failure = m_socket->error() == QAbstractSocket::HostNotFoundError
                        ? ConnectFailure::HostUnknown
                        : ConnectFailure::NoServer;
    } else {
        // What arrived before the close still counts, a last line without its end too.
        readLines();
        if (!self || m_ended)
            return;
        deliver([&](auto handle) { m_lines.finish(handle); });
        if (!self || m_ended)
            return;
    }
    finish();
}

void TCPThread::finish() {
    m_ended = true;
    if (m_socket) {
        // Detaching before abort keeps the abort's stateChanged from re-entering socketClosed.
        // m_ended, already set, makes a stop() from a receiver return at once.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    m_connected = false;
    const QPointer self(this);
    emit connectionChanged(false);
    if (self)
        emit runEnded();
}

} // namespace telvorin
