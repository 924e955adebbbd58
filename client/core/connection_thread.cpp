#include "connection_thread.h"

#include "base/thread_handover.h"
#include "protocol/codepage.h"
#include "protocol/event_line.h"
#include "protocol/wire.h"

#include <QEventLoop>
#include <QMetaObject>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <utility>

namespace telvorin {
namespace {

QString fromWire(std::string_view bytes) {
    return QString::fromStdString(cp1250ToUtf8(bytes));
}

} // namespace

TCPThread::TCPThread(ConnectionHost& host, QString host_, std::uint16_t port, QString password)
    : m_owner(host), m_host(std::move(host_)), m_port(port), m_password(std::move(password)) {
    start();
}

TCPThread::~TCPThread() {
    StopConnectionThread(*this);
    m_connected.store(false);
    m_owner.ShowConnectionState(false);
}

template <typename Call> void TCPThread::synchronize(Call call) {
    // Qt's hand-over both ways, made visible to ThreadSanitizer (thread_handover.h).
    handOver(this);
    giveToQt([&] {
        QMetaObject::invokeMethod(
            this,
            [this, &call] {
                takeOver(this);
                call();
                handOver(this);
            },
            Qt::BlockingQueuedConnection);
    });
    takeOver(this);
}

bool TCPThread::stopRequested() const {
    return m_stop.load() || isInterruptionRequested();
}

bool TCPThread::openConnection() {
    m_socket.reset();
    m_buffer.clear();
    m_overlong = false;
    m_ended = false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = m_host.toUtf8();
    const QByteArray port = QByteArray::number(m_port);
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0) {
        m_failure.store(ConnectFailure::HostUnknown);
        return false;
    }
    for (addrinfo* entry = found; entry != nullptr && !stopRequested(); entry = entry->ai_next) {
        UniqueFd socket(
            ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!socket)
            continue;
        if (::connect(socket.get(), entry->ai_addr, entry->ai_addrlen) != 0) {
            if (errno != EINPROGRESS ||
                !waitUnlessStopped(socket.get(), POLLOUT, m_stopWakeup.fd()))
                continue;
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0)
                continue;
        }
        m_socket = std::move(socket);
        break;
    }
    ::freeaddrinfo(found);
    m_failure.store(m_socket ? ConnectFailure::None : ConnectFailure::NoServer);
    return m_socket.valid();
}

void TCPThread::closeSocket() {
    m_socket.reset();
}

void TCPThread::HandleConnected() {
    m_connected.store(true);
    synchronize([this] { m_owner.ShowConnectionState(true); });
    synchronize([this] { m_owner.EnableOnOffButton(); });
    m_owner.ClearUnattended();
}

bool TCPThread::HandleSocketError() {
    // Unattended (started at logon, before the server may be up): keep trying. A loop, so
    // that any number of retries runs in bounded stack.
    while (!stopRequested() && m_owner.Unattended()) {
        closeSocket();
        if (m_stopWakeup.waitSignalled(kRetryMs) || stopRequested())
            break;
        if (openConnection()) {
            HandleConnected();
            return true;
        }
    }
    closeSocket();
    m_connected.store(false);
    synchronize([this] { m_owner.ShowConnectionState(false); });
    synchronize([this] { m_owner.EnableOnOffButton(); });
    m_stop.store(true);
    return false;
}

QByteArray TCPThread::receiveLine() {
    while (true) {
        if (const auto end = m_buffer.indexOf("\r\n"); end >= 0) {
            QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            if (std::exchange(m_overlong, false) || line.size() > qsizetype(kMaxLine))
                continue;
            return line;
        }
        if (m_buffer.size() > qsizetype(kMaxLine)) {
            // No event line is this long: drop it, keeping only a CR that may begin its
            // CR LF, so that the line's end is still found however the reads cut it.
            m_overlong = true;
            m_buffer = m_buffer.endsWith('\r') ? QByteArray(1, '\r') : QByteArray();
        }
        if (m_ended || !m_socket) {
            // The text received before the connection closed still counts as a line.
            QByteArray line;
            line.swap(m_buffer);
            return std::exchange(m_overlong, false) ? QByteArray() : line;
        }
        if (!waitUnlessStopped(m_socket.get(), POLLIN, m_stopWakeup.fd()))
            return {};
        char chunk[2048];
        const ssize_t got = ::recv(m_socket.get(), chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0) {
            m_ended = true;
            continue;
        }
        m_buffer.append(chunk, got);
    }
}

void TCPThread::run() {
    if (openConnection())
        HandleConnected();
    else
        HandleSocketError();

    if (m_socket) {
        const std::string password = utf8ToCp1250(m_password.toStdString());
        const auto block = wire::makePasswordBlock(password);
        if (::send(m_socket.get(), block.data(), block.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(block.size())) {
            while (!stopRequested()) {
                const QByteArray line = receiveLine();
                if (line.isEmpty())
                    break;
                if (!line.startsWith(wire::kGreetingMark.data()))
                    synchronize([this, &line] { DispatchLine(m_owner, line); });
            }
        }
    }
    closeSocket();
    m_connected.store(false);
    synchronize([this] { m_owner.ShowConnectionState(false); });
    m_runEnded.store(true);
    handOver(this);
    giveToQt(
        [this] { QMetaObject::invokeMethod(this, &TCPThread::runEnded, Qt::QueuedConnection); });
}

void TCPThread::DispatchLine(ConnectionHost& host, const QByteArray& line) {
    const auto fields = splitEventLine(std::string_view(line.constData(), line.size()));
    if (fields[0] == wire::kTagErr5)
        return;
    const QString device = fromWire(fields[1]);
    const QString button = fromWire(fields[2]);
    if (host.WizardOpen()) {
        host.FillWizard(device, button);
        return;
    }
    bool isNumber = false;
    int level = fromWire(fields[3]).toInt(&isNumber);
    if (!isNumber)
        level = -1;
    host.MatchEvent(device, button, level, fromWire(fields[4]), fromWire(fields[5]));
}

void StopConnectionThread(TCPThread& thread) {
    thread.m_stop.store(true);
    thread.requestInterruption();
    thread.m_stopWakeup.signal();
    QEventLoop loop;
    QObject::connect(&thread, &TCPThread::runEnded, &loop, &QEventLoop::quit);
    // The flag is set before the queued signal is posted, so either it shows here or the
    // signal reaches the loop.
    if (thread.isRunning() && !thread.m_runEnded.load())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread.wait();
    takeOver(&thread);
}

} // namespace telvorin
