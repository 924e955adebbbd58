#pragma once

#include "base/worker.h"
#include "server/event_source.h"
#include "x10_usb_device.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>

struct libusb_context;

namespace telvorin {

class NoticeSink;
class X10UsbLink;
class X10UsbRecording;

// X10 from CM15A and CM19A interfaces read directly through libusb, receive only. Every
// interface the choice names is opened when it appears (looked for every few seconds),
// taken from a kernel driver that holds it (given back when norrik lets it go), and read
// until it goes away. Nothing is sent to it but the answers it needs to keep reporting:
// the CM15A's clock and the CM19A's choice of what to report.
class X10UsbSource final : public EventSource {
public:
    // `sayAbsent`: tell the user once when no interface of the choice is there.
    X10UsbSource(X10UsbChoice choice, bool sayAbsent, NoticeSink& notices,
                 std::chrono::milliseconds retryDelay = kRetryDelay);
    ~X10UsbSource() override;

    void start(EventSink& sink) override;
    void stop() override;

private:
    void run(EventSink& sink);
    void lookForInterfaces(EventSink& sink);
    // One notice for each thing the user can put right, not again while it
    // stays so; `about` names what it is about ("" for the source as a whole).
    void say(const std::string& about, const std::string& problem);
    // Records `problem` as said without saying it; true when it is news.
    bool rememberSaid(const std::string& about, const std::string& problem);
    std::string absentNotice() const;

    X10UsbChoice m_choice;
    bool m_sayAbsent;
    NoticeSink& m_notices;
    std::chrono::milliseconds m_retryDelay;
    std::unique_ptr<X10UsbRecording> m_recording;
    libusb_context* m_usb = nullptr;
    std::vector<std::unique_ptr<X10UsbLink>> m_links;
    std::vector<std::pair<std::string, std::string>> m_said;
    std::string m_followedPort; // bus and ports of the one named device, once seen
    // Set before libusb's wait is interrupted, so the job sees it however the two meet.
    std::atomic<bool> m_stopping{false};
    Worker m_worker;
};

} // namespace telvorin
