#include "server_connection.h"

#include "base/thread_handover.h"
#include "platform/qt_codepage.h"
#include "protocol/wire.h"

#include <QEventLoop>
#include <QMetaObject>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <utility>

namespace telvorin {

TCPThread::TCPThread(QString host, std::uint16_t port, QString password)
    : m_host(std::move(host)), m_port(port), m_password(std::move(password)) {}

TCPThread::~TCPThread() {
    StopConnectionThread(*this);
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

void TCPThread::HandleConnected() {
    m_connected.store(true);
    synchronize([this] { emit connectionChanged(true); });
}

void TCPThread::readLines() {
    bool ended = false;
    const auto handle = [&](std::string_view line) {
        // An empty line ends the reading, as the end of the connection does; so does a
        // stop asked for while the lines of one read are handed over.
        ended = ended || line.empty() || m_stopWakeup.waitSignalled(0);
        if (ended || line.starts_with(wire::kGreetingMark))
            return;
        const QByteArray bytes(line.data(), static_cast<qsizetype>(line.size()));
        synchronize([this, &bytes] { emit lineReceived(bytes); });
    };
    char chunk[2048];
    while (!ended && waitUnlessStopped(m_socket.get(), POLLIN, m_stopWakeup.fd())) {
        const ssize_t got = ::recv(m_socket.get(), chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0) {
            // The text received before the connection closed still counts as a line.
            m_lines.finish(handle);
            return;
        }
        m_lines.feed(std::string_view(chunk, static_cast<std::size_t>(got)), handle);
    }
}

void TCPThread::run() {
    HostLookup lookup(m_host.toStdString(), m_port);
    ConnectFailure failure = ConnectFailure::None;
    m_socket = connectToHost(lookup, m_stopWakeup.fd(), &failure);
    m_failure.store(failure);
    if (m_socket) {
        HandleConnected();
        const QByteArray password = toCp1250(m_password);
        const auto block = wire::makePasswordBlock(
            {password.constData(), static_cast<std::size_t>(password.size())});
        if (::send(m_socket.get(), block.data(), block.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(block.size()))
            readLines();
    }
    m_socket.reset();
    m_connected.store(false);
    synchronize([this] { emit connectionChanged(false); });
    m_runEnded.store(true);
    handOver(this);
    giveToQt(
        [this] { QMetaObject::invokeMethod(this, &TCPThread::runEnded, Qt::QueuedConnection); });
}

void StopConnectionThread(TCPThread& thread) {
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
