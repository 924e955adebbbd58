#include "evdev_source.h"

#include "input_device.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace telvorin {
namespace {

std::string grabProblem(int error) {
    switch (error) {
    case EBUSY:
        return "another program has grabbed it";
    case ENOTTY:
    case EINVAL:
        return "not an input device";
    default:
        return std::strerror(error);
    }
}

} // namespace

void EvdevSource::report(const std::string& problem) {
    if (problem == m_reported)
        return;
    m_reported = problem;
    if (!problem.empty())
        m_notices.notice(problem);
}

UniqueFd EvdevSource::openPeer([[maybe_unused]] int stopFd) {
    UniqueFd device(::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!device) {
        const int error = errno;
        // Not plugged in (yet, or any more): the next try will tell.
        if (error == ENOENT || error == ENODEV || error == ENXIO)
            return {};
        std::string problem = "cannot read " + m_path + ": " + std::strerror(error);
        if (error == EACCES || error == EPERM)
            problem += " (join the input group, or let a udev rule give you the device: "
                       "see man norrik)";
        report(problem);
        return {};
    }
    struct stat info {};
    if (::fstat(device.get(), &info) != 0)
        return {};
    // A folder cannot be read, and a file would be read from its start at every try.
    if (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)) {
        report(m_path + " is " + (S_ISDIR(info.st_mode) ? "a folder" : "a regular file") +
               ", not an input device (norrik -list-devices shows them)");
        return {};
    }

    const int grabError = grabInputDevice(device.get());
    report(grabError == 0 ? std::string()
                          : "cannot grab " + m_path + " (" + grabProblem(grabError) +
                                "): reading it anyway, so the desktop may act on its keys too");
    useMonotonicTimestamps(device.get());
    std::string name;
    if (const auto facts = probeInputDevice(device.get()))
        name = facts->name;
    if (name.empty())
        name = std::filesystem::path(m_path).filename().string();
    m_decoder.reset(name.empty() ? m_path : name);
    return device;
}

void EvdevSource::onBytes(int, std::string_view bytes, EventSink& sink) {
    std::vector<EventParams> events;
    m_decoder.feed(bytes, events);
    for (const auto& event : events)
        sink.onEvent(event);
}

} // namespace telvorin
