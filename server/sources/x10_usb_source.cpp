/*
 * Reads X10 USB interfaces on a worker thread. run waits in libusb event handling, and every retry
 * delay lookForInterfaces lists the bus, then opens and claims each device the choice selects and
 * wraps it in an X10UsbLink. A link keeps one read transfer submitted at all times, passes each
 * report through its X10UsbDecoder and sends the events to the sink. It sends queued writes one at
 * a time, each held until its one-byte answer comes or a timeout passes. Links marked gone are
 * dropped and looked for again, and say reports a problem for each place only when the message
 * changes.
 */
#include "x10_usb_source.h"

#include "server/notice_sink.h"

#include <libusb.h>

#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <vector>

namespace telvorin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kInterface = 0;
// Transfers of exactly one packet, so that a full 8-byte report is not run together with
// the next one.
constexpr int kReportSize = 8;
// The fallback when the descriptors name no interrupt endpoints.
constexpr unsigned char kReadEndpoint = 0x81;
constexpr unsigned char kWriteEndpoint = 0x02;
// A write is answered by one byte; without it, the next write goes out after this.
constexpr std::chrono::seconds kAnswerTimeout{2};
// Bounds the wait for cancelled transfers when an interface is let go.
constexpr std::chrono::seconds kCancelTimeout{1};

// Tells the CM19A which radio frame types to report: standard, camera, security and two
// undecoded ones. Never a 0x20 frame, which the CM19A would send on the air.
constexpr std::array<std::uint8_t, 8> kCm19aSetup{0x80, 0x01, 0x00, 0x14, 0x20, 0x24, 0x28, 0x29};

// Negative durations clamp to zero, so an overdue deadline polls without waiting; 1.5 s gives {1,
// 500000}.
timeval timevalOf(Clock::duration duration) {
    const auto micros = std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
    return {static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
}

// Each field keeps its fallback unless the descriptor names an interrupt endpoint of that
// direction.
struct Endpoints {
    unsigned char read = kReadEndpoint;
    unsigned char write = kWriteEndpoint;
};

// Newer CM19A units are said to use other endpoint addresses: take them from the
// interface's descriptor.
Endpoints endpointsOf(libusb_device* device) {
    Endpoints found;
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS || !config)
        return found;
    // Only the first alternate setting of interface 0 is read. The IN bit of the address tells the
    // direction, and when several interrupt endpoints share a direction, the last one listed wins.
    if (config->bNumInterfaces > kInterface && config->interface[kInterface].num_altsetting > 0) {
        const auto& setting = config->interface[kInterface].altsetting[0];
        for (int i = 0; i < setting.bNumEndpoints; ++i) {
            const auto& endpoint = setting.endpoint[i];
            if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) !=
                LIBUSB_ENDPOINT_TRANSFER_TYPE_INTERRUPT)
                continue;
            if (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN)
                found.read = endpoint.bEndpointAddress;
            else
                found.write = endpoint.bEndpointAddress;
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

// Names the socket, which stays the same across replugs while the address changes: bus 1 behind
// ports 2 and then 3 gives "1-2.3". The result is empty when libusb gives no port numbers, and
// such a device is never followed by its port.
std::string portOf(libusb_device* device) {
    std::array<std::uint8_t, 8> ports{};
    const int count = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
    std::string text = std::to_string(libusb_get_bus_number(device)) + "-";
    for (int i = 0; i < count; ++i)
        text += (i ? "." : "") + std::to_string(ports[i]);
    return count > 0 ? text : std::string();
}

} // namespace

// Every report norrik reads, written down as the tests' stand-in libusb plays them back
// (NORRIK_X10USB_RECORD): a device of one's own, recorded for a test or a fault report.
class X10UsbRecording {
public:
    // Opens in append mode, so several runs add to one file. When the file cannot be opened,
    // m_file stays null and every write below is skipped.
    explicit X10UsbRecording(const char* path) : m_file(std::fopen(path, "ae")) {}
    ~X10UsbRecording() {
        if (m_file)
            std::fclose(m_file);
    }
    X10UsbRecording(const X10UsbRecording&) = delete;
    X10UsbRecording& operator=(const X10UsbRecording&) = delete;

    void plugged(std::uint8_t bus, std::uint8_t address, X10UsbModel model) {
        if (!m_file)
            return;
        std::fprintf(m_file, "plug %u %u %s\n", bus, address,
                     model == X10UsbModel::Cm15a ? "cm15a" : "cm19a");
        std::fflush(m_file);
    }
    // Before each report except the first, a wait line gives the milliseconds since the previous
    // report: two reports 250 ms apart write "wait 250" between them. Each line is flushed at
    // once.
    void report(std::uint8_t bus, std::uint8_t address, std::span<const std::uint8_t> bytes) {
        if (!m_file)
            return;
        const auto now = Clock::now();
        if (m_last != Clock::time_point{})
            std::fprintf(
                m_file, "wait %lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - m_last).count()));
        m_last = now;
        std::fprintf(m_file, "report %u %u", bus, address);
        for (const auto byte : bytes)
            std::fprintf(m_file, " %02X", byte);
        std::fputc('\n', m_file);
        std::fflush(m_file);
    }

private:
    std::FILE* m_file;
    Clock::time_point m_last{};
};

// One interface, opened and claimed: a read always pending, and the writes it needs one
// at a time, each waiting for its one-byte answer.
class X10UsbLink {
public:
    X10UsbLink(libusb_context* usb, libusb_device_handle* handle, X10UsbModel model,
               std::string place, EventSink& sink, X10UsbRecording* recording)
        : m_usb(usb), m_handle(handle), m_model(model), m_place(std::move(place)), m_sink(sink),
          m_decoder(model), m_recording(recording) {}

    // m_closing keeps readDone from resubmitting, so the cancelled transfers can finish. Events
    // are pumped here for at most kCancelTimeout, until both callbacks have run.
    ~X10UsbLink() {
        m_closing = true;
        if (m_reading)
            libusb_cancel_transfer(m_read);
        if (m_writing)
            libusb_cancel_transfer(m_write);
        const auto until = Clock::now() + kCancelTimeout;
        while ((m_reading || m_writing) && Clock::now() < until) {
            timeval wait = timevalOf(until - Clock::now());
            libusb_handle_events_timeout_completed(m_usb, &wait, nullptr);
        }
        // Releasing gives the interface back to the kernel driver it was taken from.
        libusb_release_interface(m_handle, kInterface);
        libusb_close(m_handle);
        // A transfer libusb still holds after the wait is left to it, not freed under it.
        if (!m_reading)
            libusb_free_transfer(m_read);
        if (!m_writing)
            libusb_free_transfer(m_write);
    }

    X10UsbLink(const X10UsbLink&) = delete;
    X10UsbLink& operator=(const X10UsbLink&) = delete;

    const std::string& place() const { return m_place; }
    X10UsbModel model() const { return m_model; }
    bool gone() const { return m_gone; }

    // The endpoints, bus and address are set before the transfers are filled and before the
    // recording line is written. The read is submitted before any write, so a read is pending when
    // the answer comes. When start returns false, the caller drops the link, and its destructor
    // releases the interface and closes the handle.
    bool start(libusb_device* device) {
        const Endpoints endpoints = endpointsOf(device);
        m_writeEndpoint = endpoints.write;
        m_bus = libusb_get_bus_number(device);
        m_address = libusb_get_device_address(device);
        if (m_recording)
            m_recording->plugged(m_bus, m_address, m_model);
        m_read = libusb_alloc_transfer(0);
        m_write = libusb_alloc_transfer(0);
        if (!m_read || !m_write)
            return false;
        libusb_fill_interrupt_transfer(m_read, m_handle, endpoints.read, m_readBuffer.data(),
                                       kReportSize, &X10UsbLink::onRead, this, 0);
        m_reading = libusb_submit_transfer(m_read) == LIBUSB_SUCCESS;
        if (!m_reading)
            return false;
        // A CM19A's setup is its first write. A CM15A starts with nothing queued and writes only
        // clock replies.
        if (m_model == X10UsbModel::Cm19a)
            m_writes.emplace_back(kCm19aSetup.begin(), kCm19aSetup.end());
        writeNext();
        return true;
    }

    // When the answer to the last write is due, while one is awaited.
    std::optional<Clock::time_point> answerDue() const {
        return m_awaitingAnswer ? std::optional(m_answerDue) : std::nullopt;
    }

    // Gives up on an answer only once the write transfer itself has completed and the deadline has
    // passed; then the next queued write goes out.
    void checkAnswerDue(Clock::time_point now) {
        if (m_awaitingAnswer && !m_writing && now >= m_answerDue) {
            m_awaitingAnswer = false;
            writeNext();
        }
    }

private:
    // Called from libusb event handling on the worker thread; user_data is the link that was given
    // when the transfer was filled.
    static void LIBUSB_CALL onRead(libusb_transfer* transfer) {
        static_cast<X10UsbLink*>(transfer->user_data)->readDone();
    }
    static void LIBUSB_CALL onWritten(libusb_transfer* transfer) {
        static_cast<X10UsbLink*>(transfer->user_data)->writeDone();
    }

    void readDone() {
        m_reading = false;
        if (m_closing)
            return;
        // Any status other than completed, cancellation included, marks the link gone, and run
        // then drops it.
        if (m_read->status != LIBUSB_TRANSFER_COMPLETED) {
            // Unplugged, reset by a suspend, or cancelled because we let it go.
            m_gone = true;
            return;
        }
        const std::span report(m_readBuffer.data(),
                               static_cast<std::size_t>(m_read->actual_length));
        if (m_recording)
            m_recording->report(m_bus, m_address, report);
        X10UsbDecoder::Output out;
        // The report span points into m_readBuffer and is used only here, before the same buffer
        // is submitted again.
        m_decoder.feed(report, Clock::now(), out);
        m_reading = libusb_submit_transfer(m_read) == LIBUSB_SUCCESS;
        if (!m_reading)
            m_gone = true;
        // At most one clock reply waits in the queue: a request that repeats before the reply goes
        // out adds nothing.
        if (out.clockRequested && !m_clockQueued) {
            const std::time_t seconds = std::time(nullptr);
            std::tm now{};
            ::localtime_r(&seconds, &now);
            const auto reply = X10UsbDecoder::clockReply(now);
            m_writes.emplace_back(reply.begin(), reply.end());
            m_clockQueued = true;
        }
        // An acknowledgement ends the wait only once the write transfer has completed.
        if (out.acknowledged && !m_writing)
            m_awaitingAnswer = false;
        for (const auto& event : out.events)
            m_sink.onEvent(event);
        writeNext();
    }

    void writeDone() {
        m_writing = false;
        // After a completed write, m_awaitingAnswer stays set from writeNext, so the next write
        // waits for the answer. After a failed write, the next one goes at once.
        if (m_write->status != LIBUSB_TRANSFER_COMPLETED) {
            // A write the interface would not take is not worth losing its reports for.
            m_awaitingAnswer = false;
            if (m_write->status == LIBUSB_TRANSFER_NO_DEVICE)
                m_gone = true;
        }
        writeNext();
    }

    void writeNext() {
        if (m_gone || m_awaitingAnswer || m_writing || m_writes.empty())
            return;
        // The buffer must live until the transfer completes, so the link holds it until the next
        // write replaces it.
        m_writeBuffer = std::move(m_writes.front());
        m_writes.pop_front();
        // A clock request that comes again after this is answered again.
        m_clockQueued = false;
        libusb_fill_interrupt_transfer(m_write, m_handle, m_writeEndpoint, m_writeBuffer.data(),
                                       static_cast<int>(m_writeBuffer.size()),
                                       &X10UsbLink::onWritten, this,
                                       static_cast<unsigned>(kAnswerTimeout.count() * 1000));
        m_writing = libusb_submit_transfer(m_write) == LIBUSB_SUCCESS;
        // The answer deadline counts from the moment of submission, so a write the device is slow
        // to take uses up part of that time.
        m_awaitingAnswer = m_writing;
        m_answerDue = Clock::now() + kAnswerTimeout;
        // If submission fails, the link is marked gone, and nothing more is written to it.
        if (!m_writing)
            m_gone = true;
    }

    libusb_context* m_usb;
    libusb_device_handle* m_handle;
    X10UsbModel m_model;
    std::string m_place;
    EventSink& m_sink;
    X10UsbDecoder m_decoder;
    libusb_transfer* m_read = nullptr;
    libusb_transfer* m_write = nullptr;
    bool m_reading = false;
    bool m_writing = false;
    unsigned char m_writeEndpoint = kWriteEndpoint;
    std::array<unsigned char, kReportSize> m_readBuffer{};
    std::vector<unsigned char> m_writeBuffer;
    std::deque<std::vector<unsigned char>> m_writes;
    bool m_awaitingAnswer = false;
    bool m_clockQueued = false;
    Clock::time_point m_answerDue{};
    bool m_gone = false;
    bool m_closing = false;
    X10UsbRecording* m_recording;
    std::uint8_t m_bus = 0;
    std::uint8_t m_address = 0;
};

// sayAbsent decides whether problems of the whole source, kept under the empty place key, are ever
// noticed: USB not starting, the device list failing, or no matching interface.
X10UsbSource::X10UsbSource(X10UsbChoice choice, bool sayAbsent, NoticeSink& notices,
                           std::chrono::milliseconds retryDelay)
    : m_choice(choice), m_sayAbsent(sayAbsent), m_notices(notices), m_retryDelay(retryDelay) {}

X10UsbSource::~X10UsbSource() {
    stop();
}

// Does nothing while the worker runs. Once made, the recording is kept for later starts, while the
// libusb context lives only until stop. When libusb cannot start, no worker runs.
void X10UsbSource::start(EventSink& sink) {
    if (m_worker.started())
        return;
    if (const char* path = std::getenv("NORRIK_X10USB_RECORD"); path && *path && !m_recording)
        m_recording = std::make_unique<X10UsbRecording>(path);
    if (!m_usb) {
        const int result = libusb_init(&m_usb);
        if (result != LIBUSB_SUCCESS) {
            m_usb = nullptr;
            // A machine without USB has no interface to miss when any would do.
            if (m_sayAbsent)
                say("", std::string("cannot use USB: ") + libusb_strerror(result));
            return;
        }
    }
    // sink is captured by reference, so it must outlive the worker, until stop returns.
    m_worker.start([this, &sink] { run(sink); });
}

void X10UsbSource::stop() {
    // Interrupting the event handler wakes a run that is blocked waiting for events, so it sees
    // m_stopping. Links are destroyed only after the worker has been joined, and libusb_exit runs
    // only after every link has closed its handle.
    m_stopping = true;
    if (m_usb)
        libusb_interrupt_event_handler(m_usb);
    m_worker.stop();
    if (m_usb) {
        m_links.clear();
        libusb_exit(m_usb);
        m_usb = nullptr;
    }
}

// about is the key for the message: a place, or "" for the source as a whole. A repeated message
// is noticed once. An empty one only records that the problem is over, so the same problem is
// noticed again if it returns.
void X10UsbSource::say(const std::string& about, const std::string& problem) {
    if (rememberSaid(about, problem) && !problem.empty())
        m_notices.notice(problem);
}

// A new key starts with an empty message, so a first empty problem changes nothing and returns
// false.
bool X10UsbSource::rememberSaid(const std::string& about, const std::string& problem) {
    auto said = std::find_if(m_said.begin(), m_said.end(),
                             [&](const auto& entry) { return entry.first == about; });
    if (said == m_said.end())
        said = m_said.insert(m_said.end(), {about, std::string()});
    if (said->second == problem)
        return false;
    said->second = problem;
    return true;
}

std::string X10UsbSource::absentNotice() const {
    const std::string described = m_choice.describe();
    // Drops the article: "a CM19A" gives "no CM19A is plugged in ...", and "the CM19A at 001:004"
    // gives "no CM19A at 001:004 ...".
    return "no " + described.substr(described.find(' ') + 1) +
           " is plugged in (norrik -list-devices lists them); norrik reads it when it is";
}

void X10UsbSource::run(EventSink& sink) {
    // Starting at now makes the first pass look for interfaces at once.
    auto nextLook = Clock::now();
    while (!m_stopping) {
        auto now = Clock::now();
        if (now >= nextLook) {
            lookForInterfaces(sink);
            nextLook = now + m_retryDelay;
        }
        // Sleeps until the next look or the earliest answer deadline of any link, whichever comes
        // sooner.
        auto wakeAt = nextLook;
        for (const auto& link : m_links) {
            if (const auto due = link->answerDue())
                wakeAt = std::min(wakeAt, *due);
        }
        timeval wait = timevalOf(wakeAt - now);
        libusb_handle_events_timeout_completed(m_usb, &wait, nullptr);

        now = Clock::now();
        for (auto& link : m_links)
            link->checkAnswerDue(now);
        for (auto it = m_links.begin(); it != m_links.end();) {
            if (!(*it)->gone()) {
                ++it;
                continue;
            }
            // The notice is keyed by the place, so it is not repeated; a later successful open at
            // that place clears it with say(place, "").
            say((*it)->place(), std::string("the ") + x10UsbModelName((*it)->model()) + " at " +
                                    (*it)->place() +
                                    " went away; norrik reads it again when it is back");
            // That said it all: its absence at the next looks is no news.
            if (m_sayAbsent)
                rememberSaid("", absentNotice());
            it = m_links.erase(it);
            // Looked for again at the usual pace, so one that keeps failing costs nothing.
            nextLook = now + m_retryDelay;
        }
    }
}

void X10UsbSource::lookForInterfaces(EventSink& sink) {
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(m_usb, &devices);
    if (count < 0) {
        if (m_sayAbsent)
            say("", std::string("cannot list USB devices: ") +
                        libusb_strerror(static_cast<int>(count)));
        return;
    }
    // Any matching device counts as present, even one that then fails to open, and so does any
    // link that is already open.
    bool seen = !m_links.empty();
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = devices[i];
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
            continue;
        const auto model = x10UsbModelOf(descriptor.idVendor, descriptor.idProduct);
        if (!model)
            continue;
        const auto bus = libusb_get_bus_number(device);
        const auto address = libusb_get_device_address(device);
        const std::string port = portOf(device);
        // A device named by its place is followed to its new address when plugged in
        // again into the same socket.
        const bool followed = !m_followedPort.empty() && port == m_followedPort &&
                              (!m_choice.model || *m_choice.model == *model);
        // m_followedPort is set only when the choice names a bus and an address. After a replug,
        // the new address fails matches, and the same port lets the device through, as long as its
        // model agrees with any model named.
        if (!m_choice.matches(*model, bus, address) && !followed)
            continue;
        seen = true;
        const std::string place = usbPlace(bus, address);
        // A device that already has a link is skipped. The place includes the address, so a
        // replugged device at a new address is opened as a new one.
        if (std::any_of(m_links.begin(), m_links.end(),
                        [&](const auto& link) { return link->place() == place; }))
            continue;
        const std::string name = std::string("the ") + x10UsbModelName(*model) + " at " + place;

        libusb_device_handle* handle = nullptr;
        int result = libusb_open(device, &handle);
        if (result != LIBUSB_SUCCESS) {
            say(place, result == LIBUSB_ERROR_ACCESS
                           ? "no permission to open " + name +
                                 " (norrik's udev rule gives it to the user at the screen: "
                                 "see man norrik; plug it in again after installing the rule)"
                           : "cannot open " + name + ": " + libusb_strerror(result));
            continue;
        }
        // A CM19A is often bound to the ati_remote driver, which drops its X10 frames:
        // libusb detaches it for as long as we hold the interface.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        result = libusb_claim_interface(handle, kInterface);
        if (result != LIBUSB_SUCCESS) {
            // A driver still active after a failed claim means the detach did not succeed.
            if (libusb_kernel_driver_active(handle, kInterface) == 1)
                say(place, "the kernel's driver (ati_remote) holds " + name +
                               " and norrik cannot detach it (" + libusb_strerror(result) +
                               "): blacklist ati_remote, see man norrik");
            else if (result == LIBUSB_ERROR_BUSY)
                say(place, name + " is in use by another program: stop mochad (or whatever "
                                  "else reads it), and norrik takes it over within seconds");
            else
                say(place, "cannot take " + name + ": " + libusb_strerror(result));
            // No link owns this handle, so it is closed here, and the next look tries again.
            libusb_close(handle);
            continue;
        }
        auto link =
            std::make_unique<X10UsbLink>(m_usb, handle, *model, place, sink, m_recording.get());
        // If start fails, the link is destroyed at continue, which releases the interface and
        // closes the handle, with no notice. Its place is not in m_links, so the next look opens
        // it again.
        if (!link->start(device))
            continue;
        // Only the first link under a bus-and-address choice sets the port to follow.
        if (m_choice.bus && m_followedPort.empty())
            m_followedPort = port;
        // Clears any earlier problem for this place, so a new one is noticed.
        say(place, "");
        m_links.push_back(std::move(link));
    }
    libusb_free_device_list(devices, 1);
    // An empty message clears the absent notice without noticing anything.
    if (m_sayAbsent)
        say("", seen ? std::string() : absentNotice());
}

} // namespace telvorin
