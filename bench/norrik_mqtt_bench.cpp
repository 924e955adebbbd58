// What the broker costs norrik's clients: runs of norrik without -mqtt and with it on a
// real mosquitto, taking turns so that the machine's other load falls on both alike, each
// fed the same presses through a script source. For every press, the delay from writing it
// to the source until its line reaches a TCP client, and (with -mqtt) until its JSON
// reaches a subscriber of the broker; then norrik's wake-ups while idle on the broker.
//
//   norrik-mqtt-bench [--rounds 3] [--events 300] [--gap-ms 5] [--idle-seconds 10]

#include "bench_support.h"

#include "protocol/wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace telvorin::bench;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Collects one delay in milliseconds per press that arrived. `expected` counts the presses that
// should have arrived. Both grow across rounds because each runOnce adds to the same Results, so
// print shows delivered against expected, e.g. (298/300) when two presses never came.
struct Delays {
    std::vector<double> ms;
    std::size_t expected = 0;

    void add(Clock::time_point from, Clock::time_point to) {
        ms.push_back(std::chrono::duration<double, std::milli>(to - from).count());
    }

    // `p` is a fraction, not a percent: 0.5 gives p50, 0.99 gives p99 and 1.0 the maximum.
    double at(double p) const { return percentile(ms, p); }
    void print(const char* path) {
        std::printf("  %-28s p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms  (%zu/%zu)\n", path, at(0.5),
                    at(0.99), at(1.0), ms.size(), expected);
    }
};

// A subscriber of norrik's events, noting when each press's JSON arrives.
class Subscriber {
public:
    // One slot per press number 0..events: 0 is the warm-up press and 1..events are the measured
    // ones. Slots start at zero, which arrived() turns into the epoch, meaning "not yet".
    Subscriber(std::uint16_t port, std::size_t events) : m_arrived(events + 1) {
        // `this` goes in as user data so the static callback can reach onMessage. That callback
        // runs on the thread started by mosquitto_loop_start, which is why the slots are atomic.
        m_mosq = ::mosquitto_new(nullptr, true, this);
        ::mosquitto_message_callback_set(
            m_mosq, [](mosquitto*, void* data, const mosquitto_message* message) {
                static_cast<Subscriber*>(data)->onMessage(*message);
            });
        // Any failure to connect, subscribe or start the loop ends the whole benchmark with exit
        // code 1. The '+' in the topic matches any single node name.
        if (::mosquitto_connect(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS ||
            ::mosquitto_subscribe(m_mosq, nullptr, "telvorin/+/event", 0) != MOSQ_ERR_SUCCESS ||
            ::mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS) {
            std::fprintf(stderr, "cannot subscribe on the broker\n");
            std::exit(1);
        }
    }
    // Disconnects before stopping the loop, so the non-forced mosquitto_loop_stop can wait for the
    // network thread to end.
    ~Subscriber() {
        ::mosquitto_disconnect(m_mosq);
        ::mosquitto_loop_stop(m_mosq, false);
        ::mosquitto_destroy(m_mosq);
    }
    // When press `number` arrived; the epoch when it did not (yet).
    Clock::time_point arrived(long number) const {
        // No bounds check: `number` must lie in 0..events, as it does for every caller here.
        return Clock::time_point(Clock::duration(m_arrived[number].load()));
    }

private:
    // The time is taken before parsing, so parsing is not counted in the delay. The press number
    // follows the marker. For a payload holding "params":["bench","key","0","42"…, strtol reads 42
    // and stops at the quote. Payloads without the marker, or with out-of-range numbers, are
    // ignored. A repeated number overwrites its slot.
    void onMessage(const mosquitto_message& message) {
        const auto now = Clock::now();
        const std::string payload(static_cast<const char*>(message.payload),
                                  static_cast<std::size_t>(message.payloadlen));
        constexpr std::string_view kMark = R"("params":["bench","key","0",")";
        const auto at = payload.find(kMark);
        if (at == std::string::npos)
            return;
        const long number = std::strtol(payload.c_str() + at + kMark.size(), nullptr, 10);
        if (number >= 0 && static_cast<std::size_t>(number) < m_arrived.size())
            m_arrived[number] = now.time_since_epoch().count();
    }

    mosquitto* m_mosq = nullptr;
    std::vector<std::atomic<Clock::rep>> m_arrived;
};

class Broker {
public:
    // Returns only once connectWhenListening has reached the broker's port. That probe connection
    // is closed right away.
    explicit Broker(const std::string& dir) : m_port(freePort()) {
        const std::string config = dir + "/mosquitto.conf";
        std::ofstream out(config);
        out << "listener " << m_port << " 127.0.0.1\nallow_anonymous true\npersistence false\n"
            << "log_dest none\n";
        if (const passwd* self = ::getpwuid(::geteuid()))
            out << "user " << self->pw_name << "\n";
        out.close();
        m_pid = spawn({"/usr/sbin/mosquitto", "-c", config}, "/dev/null");
        ::close(connectWhenListening(m_port));
    }
    // main holds the broker in an inner block, so the process is stopped before brokerDir is
    // removed.
    ~Broker() { stop(m_pid); }
    std::uint16_t port() const { return m_port; }

private:
    std::uint16_t m_port;
    pid_t m_pid;
};

struct Options {
    int rounds = 3;
    long events = 300;
    int gapMs = 5;
    int idleSeconds = 10;
};

struct Results {
    Delays tcp;
    Delays mqtt;
};

// False when norrik never got going.
bool runOnce(const Options& options, const Broker* broker, Results& results, bool idle) {
    // Each run gets its own directory and FIFO, which norrik reads as its script source.
    char dirTemplate[] = "/tmp/norrik-mqtt-bench-XXXXXX";
    const std::string dir = ::mkdtemp(dirTemplate);
    const std::string fifo = dir + "/events";
    ::mkfifo(fifo.c_str(), 0600);
    const std::uint16_t port = freePort();
    std::vector<std::string> args{siblingPath("norrik"), "-port", std::to_string(port), "-source",
                                  "script:" + fifo};
    if (broker) {
        args.insert(args.end(), {"-mqtt", "mqtt://127.0.0.1:" + std::to_string(broker->port()),
                                 "-mqtt-node", "bench"});
    }
    // Its standard error would only tell how things go.
    const pid_t norrik = spawn(args, "/dev/null");
    // Opening a FIFO for writing blocks until a reader opens it. Norrik must therefore already be
    // spawned, or this would wait forever.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    std::unique_ptr<Subscriber> subscriber;
    if (broker)
        subscriber = std::make_unique<Subscriber>(broker->port(), options.events);

    const int client = connectWhenListening(port);
    // The password is empty because norrik is started here without -password.
    const auto block = telvorin::wire::makePasswordBlock("");
    ::send(client, block.data(), block.size(), MSG_NOSIGNAL);
    std::string pending;
    // The number of the next event line, or -1 when nothing came in time.
    const auto nextLine = [&](std::chrono::milliseconds patience) -> long {
        while (true) {
            const auto end = pending.find("\r\n");
            if (end != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                if (line.starts_with("RFC4:"))
                    return std::strtol(line.c_str() + line.rfind('\t') + 1, nullptr, 10);
                continue;
            }
            pollfd wait{client, POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(patience.count())) <= 0)
                return -1;
            char chunk[4096];
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0)
                return -1;
            pending.append(chunk, static_cast<std::size_t>(got));
        }
    };
    // Indexed by press number, like the subscriber's slots.
    std::vector<Clock::time_point> written(options.events + 1);
    const auto store = [&](long number) {
        // The fields bench, key and 0 are the ones the subscriber's marker looks for. The clock is
        // read before the write, so the write's own cost is part of the delay.
        const std::string line = "recvrf\tbench\tkey\t0\t" + std::to_string(number) + "\n";
        written[number] = Clock::now();
        [[maybe_unused]] auto w = ::write(writer, line.data(), line.size());
    };
    // Until the client is past its password check and norrik is on the broker, a press
    // may reach only one of them.
    const auto bothSaw = [&] {
        // The TCP client must see press 0 within 200 ms. The subscriber then gets about 200 polls
        // 1 ms apart. Without a broker the loop is skipped and the check passes on TCP alone.
        if (nextLine(200ms) != 0)
            return false;
        for (int wait = 0; subscriber && wait < 200; ++wait) {
            if (subscriber->arrived(0) != Clock::time_point())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return !subscriber;
    };
    bool going = false;
    // Up to 100 warm-up presses, all numbered 0, until both paths have delivered one.
    for (int warmup = 0; warmup < 100 && !going; ++warmup) {
        store(0);
        going = bothSaw();
    }

    results.tcp.expected += static_cast<std::size_t>(options.events);
    for (long number = 1; going && number <= options.events; ++number) {
        store(number);
        long seen;
        // Lines for other numbers are dropped, such as a late warm-up 0 or an earlier press. A
        // press not seen within 2 s of the last line counts only in `expected`.
        while ((seen = nextLine(2s)) >= 0 && seen != number) {
        }
        if (seen == number)
            results.tcp.add(written[number], Clock::now());
        // Paces the presses `gapMs` apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(options.gapMs));
    }
    if (subscriber && going) {
        // Grace time for MQTT messages still in flight before the arrival slots are read.
        std::this_thread::sleep_for(200ms);
        results.mqtt.expected += static_cast<std::size_t>(options.events);
        for (long number = 1; number <= options.events; ++number) {
            const auto arrived = subscriber->arrived(number);
            if (arrived != Clock::time_point())
                results.mqtt.add(written[number], arrived);
        }
        if (idle && options.idleSeconds > 0) {
            // Counts norrik's voluntary context switches over the idle period. For example, 50
            // switches over 10 s prints 5.00 wake-ups/s.
            const long before = voluntarySwitches(norrik);
            std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
            std::printf("  norrik idle on the broker: %.2f wake-ups/s\n",
                        static_cast<double>(voluntarySwitches(norrik) - before) /
                            options.idleSeconds);
        }
    }
    // The subscriber is torn down first, while the broker and norrik are still running.
    subscriber.reset();
    ::close(client);
    ::close(writer);
    stop(norrik);
    std::filesystem::remove_all(dir);
    if (!going)
        std::fprintf(stderr, "norrik never got going\n");
    return going;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // Options are read in pairs. Unknown names are skipped along with their value, and a trailing
    // lone argument is ignored. Non-numeric values become 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds")
            options.rounds = std::atoi(argv[i + 1]);
        else if (option == "--events")
            options.events = std::atol(argv[i + 1]);
        else if (option == "--gap-ms")
            options.gapMs = std::atoi(argv[i + 1]);
        else if (option == "--idle-seconds")
            options.idleSeconds = std::atoi(argv[i + 1]);
    }
    ::signal(SIGPIPE, SIG_IGN);
    ::mosquitto_lib_init();
    char dirTemplate[] = "/tmp/norrik-mqtt-broker-XXXXXX";
    const std::string brokerDir = ::mkdtemp(dirTemplate);
    std::printf("norrik on an MQTT broker: %d rounds of %ld presses, %d ms apart\n", options.rounds,
                options.events, options.gapMs);
    Results without;
    Results with;
    bool ok = true;
    {
        Broker broker(brokerDir);
        // Rounds alternate between norrik without and with the broker. A failure stops further
        // rounds, and by short-circuit a failed run without the broker skips the one with it. Idle
        // wake-ups are measured only in the last round.
        for (int round = 0; ok && round < options.rounds; ++round) {
            ok = runOnce(options, nullptr, without, false) &&
                 runOnce(options, &broker, with, round + 1 == options.rounds);
        }
    }
    // Runs after the inner block, so the broker has already been stopped.
    std::filesystem::remove_all(brokerDir);
    if (!ok)
        return 1;
    std::printf("without -mqtt:\n");
    without.tcp.print("press -> TCP client");
    std::printf("with -mqtt:\n");
    with.tcp.print("press -> TCP client");
    with.mqtt.print("press -> MQTT subscriber");
    return 0;
}
