// A stand-in for libusb-1.0 (the calls norrik makes), loaded in its place through
// LD_LIBRARY_PATH, that plays X10 USB interfaces from a script instead of hardware.
//
// TELVORIN_FAKE_USB names the script: a file, or a FIFO that a test keeps writing to;
// TELVORIN_FAKE_USB_SETUP a file of commands run before it (the devices plugged in at start).
// One command a line ('#' starts a comment):
//   plug BUS ADDR cm15a|cm19a [port P.P...] [driver] [busy] [denied] [mute]
//       driver: a kernel driver holds it; busy: another program has claimed it;
//       denied: no permission to open it; mute: writes get no one-byte answer
//   unplug BUS ADDR          free BUS ADDR (the other program lets it go)
//   report BUS ADDR HEX...   one report on its interrupt IN endpoint
//   wait MS                  the commands after it wait this long
// TELVORIN_FAKE_USB_LOG names a file that gets one line per thing done to a device:
//   open, claim, detach, write HEX..., release, attach, close, each with "BUS:ADDR".
// A real device is recorded in this form by norrik itself: run it with
// NORRIK_X10USB_RECORD=FILE, then play FILE back as the script.

#include <libusb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

struct libusb_device {
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    std::uint16_t product = 0;
    std::vector<std::uint8_t> ports;
    bool plugged = true;
    bool driver = false;   // a kernel driver is bound
    bool detached = false; // ... and was detached for a claim
    bool busy = false;
    bool denied = false;
    bool mute = false;
    bool claimed = false;
    std::deque<std::vector<std::uint8_t>> reports;
};

struct libusb_device_handle {
    libusb_device* device = nullptr;
    bool autoDetach = false;
    bool claimed = false;
};

struct libusb_context {
    int wakeup = -1;
};

namespace {

using Clock = std::chrono::steady_clock;

struct Submitted {
    libusb_transfer* transfer;
    bool cancelled = false;
};

struct State {
    std::mutex lock;
    bool started = false;
    int script = -1;
    std::string scriptBytes;
    std::deque<std::string> commands;
    Clock::time_point resumeAt{};
    std::FILE* log = nullptr;
    std::vector<std::unique_ptr<libusb_device>> devices; // kept: handles may outlive a plug
    std::vector<Submitted> submitted;
};

State& state() {
    static State s;
    return s;
}

std::string place(const libusb_device* device) {
    char text[16];
    std::snprintf(text, sizeof text, "%u:%u", device->bus, device->address);
    return text;
}

void logLine(State& s, const std::string& what, const libusb_device* device,
             const std::string& more = {}) {
    if (!s.log)
        return;
    std::fprintf(s.log, "%s %s%s\n", what.c_str(), place(device).c_str(), more.c_str());
    std::fflush(s.log);
}

libusb_device* findDevice(State& s, unsigned bus, unsigned address) {
    for (auto it = s.devices.rbegin(); it != s.devices.rend(); ++it) {
        if ((*it)->plugged && (*it)->bus == bus && (*it)->address == address)
            return it->get();
    }
    return nullptr;
}

void startOnce(State& s) {
    if (s.started)
        return;
    s.started = true;
    if (const char* path = std::getenv("TELVORIN_FAKE_USB_LOG"); path && *path)
        s.log = std::fopen(path, "ae");
    if (const char* setup = std::getenv("TELVORIN_FAKE_USB_SETUP"); setup && *setup) {
        if (std::FILE* file = std::fopen(setup, "re")) {
            char line[1024];
            while (std::fgets(line, sizeof line, file))
                s.commands.push_back(std::string(line).substr(0, std::strcspn(line, "\n")));
            std::fclose(file);
        }
    }
    const char* path = std::getenv("TELVORIN_FAKE_USB");
    if (!path || !*path)
        return;
    struct stat info {};
    // A FIFO is opened for writing too, so that it never reads as ended between writers.
    const bool fifo = ::stat(path, &info) == 0 && S_ISFIFO(info.st_mode);
    s.script = ::open(path, (fifo ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
}

void runCommand(State& s, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb.empty() || verb[0] == '#')
        return;
    if (verb == "wait") {
        long ms = 0;
        words >> ms;
        s.resumeAt = Clock::now() + std::chrono::milliseconds(ms);
        return;
    }
    unsigned bus = 0, address = 0;
    words >> bus >> address;
    if (verb == "plug") {
        auto device = std::make_unique<libusb_device>();
        device->bus = static_cast<std::uint8_t>(bus);
        device->address = static_cast<std::uint8_t>(address);
        std::string word;
        words >> word;
        device->product = word == "cm15a" ? 0x0001 : 0x0002;
        device->ports = {static_cast<std::uint8_t>(address)};
        while (words >> word) {
            if (word == "driver") {
                device->driver = true;
            } else if (word == "busy") {
                device->busy = true;
            } else if (word == "denied") {
                device->denied = true;
            } else if (word == "mute") {
                device->mute = true;
            } else if (word == "port" && words >> word) {
                device->ports.clear();
                std::istringstream numbers(word);
                for (std::string n; std::getline(numbers, n, '.');)
                    device->ports.push_back(static_cast<std::uint8_t>(std::atoi(n.c_str())));
            }
        }
        s.devices.push_back(std::move(device));
        return;
    }
    libusb_device* device = findDevice(s, bus, address);
    if (!device)
        return;
    if (verb == "unplug") {
        device->plugged = false;
    } else if (verb == "free") {
        device->busy = false;
    } else if (verb == "report") {
        std::vector<std::uint8_t> report;
        for (std::string hex; words >> hex;)
            report.push_back(static_cast<std::uint8_t>(std::strtoul(hex.c_str(), nullptr, 16)));
        device->reports.push_back(std::move(report));
    }
}

// Takes in what the script has so far and runs the commands whose time has come.
void pump(State& s) {
    if (s.script >= 0) {
        char chunk[4096];
        ssize_t got;
        while ((got = ::read(s.script, chunk, sizeof chunk)) > 0)
            s.scriptBytes.append(chunk, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = s.scriptBytes.find('\n')) != std::string::npos) {
            s.commands.push_back(s.scriptBytes.substr(0, end));
            s.scriptBytes.erase(0, end + 1);
        }
    }
    while (!s.commands.empty() && Clock::now() >= s.resumeAt) {
        const std::string line = s.commands.front();
        s.commands.pop_front();
        runCommand(s, line);
    }
}

// The transfers that are done, taken off the list with their outcome set.
std::vector<libusb_transfer*> finished(State& s) {
    std::vector<libusb_transfer*> done;
    for (auto it = s.submitted.begin(); it != s.submitted.end();) {
        libusb_transfer* transfer = it->transfer;
        libusb_device* device = transfer->dev_handle->device;
        const bool in = (transfer->endpoint & LIBUSB_ENDPOINT_IN) != 0;
        if (it->cancelled) {
            transfer->status = LIBUSB_TRANSFER_CANCELLED;
            transfer->actual_length = 0;
        } else if (!device->plugged) {
            transfer->status = LIBUSB_TRANSFER_NO_DEVICE;
            transfer->actual_length = 0;
        } else if (!in) {
            std::string bytes;
            for (int i = 0; i < transfer->length; ++i) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", transfer->buffer[i]);
                bytes += hex;
            }
            logLine(s, "write", device, bytes);
            transfer->status = LIBUSB_TRANSFER_COMPLETED;
            transfer->actual_length = transfer->length;
            if (!device->mute)
                device->reports.push_back(
                    {device->product == 0x0001 ? std::uint8_t(0x55) : std::uint8_t(0xFF)});
        } else if (!device->reports.empty()) {
            const auto report = device->reports.front();
            device->reports.pop_front();
            const int size = std::min<int>(static_cast<int>(report.size()), transfer->length);
            std::memcpy(transfer->buffer, report.data(), static_cast<std::size_t>(size));
            transfer->status = LIBUSB_TRANSFER_COMPLETED;
            transfer->actual_length = size;
        } else {
            ++it;
            continue;
        }
        done.push_back(transfer);
        it = s.submitted.erase(it);
    }
    return done;
}

// One report a round, as a device gives one per interval.
void complete(std::vector<libusb_transfer*> done) {
    for (auto* transfer : done)
        transfer->callback(transfer);
}

} // namespace

extern "C" {

int LIBUSB_CALL libusb_init(libusb_context** context) {
    State& s = state();
    std::lock_guard guard(s.lock);
    startOnce(s);
    auto* created = new libusb_context;
    created->wakeup = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    *context = created;
    return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_exit(libusb_context* context) {
    if (!context)
        return;
    ::close(context->wakeup);
    delete context;
}

ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context*, libusb_device*** list) {
    State& s = state();
    std::lock_guard guard(s.lock);
    pump(s);
    std::vector<libusb_device*> plugged;
    for (auto& device : s.devices) {
        if (device->plugged)
            plugged.push_back(device.get());
    }
    auto** array = new libusb_device*[plugged.size() + 1];
    std::copy(plugged.begin(), plugged.end(), array);
    array[plugged.size()] = nullptr;
    *list = array;
    return static_cast<ssize_t>(plugged.size());
}

void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int) {
    delete[] list;
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* device,
                                             libusb_device_descriptor* descriptor) {
    *descriptor = {};
    descriptor->bLength = LIBUSB_DT_DEVICE_SIZE;
    descriptor->bDescriptorType = LIBUSB_DT_DEVICE;
    descriptor->bcdUSB = 0x0110;
    descriptor->bMaxPacketSize0 = 8;
    descriptor->idVendor = 0x0bc7;
    descriptor->idProduct = device->product;
    descriptor->bNumConfigurations = 1;
    return LIBUSB_SUCCESS;
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device* device) {
    return device->bus;
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* device) {
    return device->address;
}

int LIBUSB_CALL libusb_get_port_numbers(libusb_device* device, uint8_t* ports, int length) {
    const int count = static_cast<int>(device->ports.size());
    if (count > length)
        return LIBUSB_ERROR_OVERFLOW;
    std::copy(device->ports.begin(), device->ports.end(), ports);
    return count;
}

int LIBUSB_CALL libusb_get_active_config_descriptor(libusb_device*,
                                                    libusb_config_descriptor** config) {
    // One interface with an interrupt IN and an interrupt OUT endpoint of 8 bytes.
    auto* endpoints = new libusb_endpoint_descriptor[2]{};
    endpoints[0].bEndpointAddress = 0x81;
    endpoints[1].bEndpointAddress = 0x02;
    for (int i = 0; i < 2; ++i) {
        endpoints[i].bLength = LIBUSB_DT_ENDPOINT_SIZE;
        endpoints[i].bDescriptorType = LIBUSB_DT_ENDPOINT;
        endpoints[i].bmAttributes = LIBUSB_ENDPOINT_TRANSFER_TYPE_INTERRUPT;
        endpoints[i].wMaxPacketSize = 8;
        endpoints[i].bInterval = 10;
    }
    auto* setting = new libusb_interface_descriptor{};
    setting->bNumEndpoints = 2;
    setting->endpoint = endpoints;
    auto* interface = new libusb_interface{};
    interface->altsetting = setting;
    interface->num_altsetting = 1;
    auto* made = new libusb_config_descriptor{};
    made->bNumInterfaces = 1;
    made->bConfigurationValue = 1;
    made->interface = interface;
    *config = made;
    return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_free_config_descriptor(libusb_config_descriptor* config) {
    if (!config)
        return;
    delete[] config->interface->altsetting->endpoint;
    delete config->interface->altsetting;
    delete config->interface;
    delete config;
}

int LIBUSB_CALL libusb_open(libusb_device* device, libusb_device_handle** handle) {
    State& s = state();
    std::lock_guard guard(s.lock);
    if (!device->plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    if (device->denied)
        return LIBUSB_ERROR_ACCESS;
    logLine(s, "open", device);
    *handle = new libusb_device_handle{device, false, false};
    return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* handle) {
    State& s = state();
    std::lock_guard guard(s.lock);
    logLine(s, "close", handle->device);
    delete handle;
}

int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle* handle, int enable) {
    handle->autoDetach = enable != 0;
    return LIBUSB_SUCCESS;
}

int LIBUSB_CALL libusb_kernel_driver_active(libusb_device_handle* handle, int) {
    return handle->device->driver && !handle->device->detached ? 1 : 0;
}

int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* handle, int) {
    State& s = state();
    std::lock_guard guard(s.lock);
    libusb_device* device = handle->device;
    if (!device->plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    if (device->busy || (device->claimed && !handle->claimed))
        return LIBUSB_ERROR_BUSY;
    if (device->driver && !device->detached) {
        if (!handle->autoDetach)
            return LIBUSB_ERROR_BUSY;
        device->detached = true;
        logLine(s, "detach", device);
    }
    device->claimed = handle->claimed = true;
    logLine(s, "claim", device);
    return LIBUSB_SUCCESS;
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* handle, int) {
    State& s = state();
    std::lock_guard guard(s.lock);
    libusb_device* device = handle->device;
    if (!handle->claimed)
        return LIBUSB_ERROR_NOT_FOUND;
    handle->claimed = device->claimed = false;
    logLine(s, "release", device);
    if (device->detached) {
        device->detached = false;
        logLine(s, "attach", device);
    }
    return LIBUSB_SUCCESS;
}

libusb_transfer* LIBUSB_CALL libusb_alloc_transfer(int isoPackets) {
    const std::size_t size =
        sizeof(libusb_transfer) + sizeof(libusb_iso_packet_descriptor) * std::size_t(isoPackets);
    return static_cast<libusb_transfer*>(std::calloc(1, size));
}

void LIBUSB_CALL libusb_free_transfer(libusb_transfer* transfer) {
    std::free(transfer);
}

int LIBUSB_CALL libusb_submit_transfer(libusb_transfer* transfer) {
    State& s = state();
    std::lock_guard guard(s.lock);
    if (!transfer->dev_handle->device->plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    for (const auto& entry : s.submitted) {
        if (entry.transfer == transfer)
            return LIBUSB_ERROR_BUSY;
    }
    s.submitted.push_back({transfer});
    return LIBUSB_SUCCESS;
}

int LIBUSB_CALL libusb_cancel_transfer(libusb_transfer* transfer) {
    State& s = state();
    std::lock_guard guard(s.lock);
    for (auto& entry : s.submitted) {
        if (entry.transfer == transfer) {
            entry.cancelled = true;
            return LIBUSB_SUCCESS;
        }
    }
    return LIBUSB_ERROR_NOT_FOUND;
}

int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context* context, timeval* tv, int*) {
    State& s = state();
    std::vector<libusb_transfer*> done;
    int timeoutMs = tv ? static_cast<int>(tv->tv_sec * 1000 + tv->tv_usec / 1000) : -1;
    int script = -1;
    {
        std::lock_guard guard(s.lock);
        pump(s);
        done = finished(s);
        script = s.script;
        if (!s.commands.empty()) {
            const auto untilResume =
                std::chrono::duration_cast<std::chrono::milliseconds>(s.resumeAt - Clock::now())
                    .count() +
                1;
            timeoutMs =
                timeoutMs < 0 ? int(untilResume) : std::min<int>(timeoutMs, int(untilResume));
        }
    }
    if (!done.empty()) {
        complete(std::move(done));
        return LIBUSB_SUCCESS;
    }
    pollfd waits[2] = {{context->wakeup, POLLIN, 0}, {script, POLLIN, 0}};
    ::poll(waits, script >= 0 ? 2 : 1, std::max(timeoutMs, 0));
    std::uint64_t signals = 0;
    if (::read(context->wakeup, &signals, sizeof signals) > 0)
        return LIBUSB_ERROR_INTERRUPTED;
    {
        std::lock_guard guard(s.lock);
        pump(s);
        done = finished(s);
    }
    complete(std::move(done));
    return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_interrupt_event_handler(libusb_context* context) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(context->wakeup, &one, sizeof one);
}

const char* LIBUSB_CALL libusb_strerror(int code) {
    switch (code) {
    case LIBUSB_ERROR_ACCESS:
        return "Access denied (insufficient permissions)";
    case LIBUSB_ERROR_NO_DEVICE:
        return "No such device (it may have been disconnected)";
    case LIBUSB_ERROR_BUSY:
        return "Resource busy";
    default:
        return "Other error";
    }
}

} // extern "C"
