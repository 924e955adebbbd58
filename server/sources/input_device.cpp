#include "input_device.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/ioctl.h>

#include <array>
#include <cerrno>
#include <climits>
#include <ctime>
#include <string_view>

namespace telvorin {
namespace {

constexpr std::size_t kLongBits = sizeof(unsigned long) * CHAR_BIT;

// The kernel's bit sets are arrays of longs.
template <std::size_t Bits>
using BitSet = std::array<unsigned long, (Bits + kLongBits - 1) / kLongBits>;

template <std::size_t Bits> bool isSet(const BitSet<Bits>& bits, unsigned index) {
    return (bits[index / kLongBits] >> (index % kLongBits)) & 1UL;
}

InputKeys keysOf(int fd) {
    BitSet<EV_MAX + 1> types{};
    if (::ioctl(fd, EVIOCGBIT(0, sizeof types), types.data()) < 0 ||
        !isSet<EV_MAX + 1>(types, EV_KEY))
        return InputKeys::None;
    BitSet<KEY_MAX + 1> codes{};
    if (::ioctl(fd, EVIOCGBIT(EV_KEY, sizeof codes), codes.data()) < 0)
        return InputKeys::None;
    InputKeys found = InputKeys::None;
    for (unsigned code = 1; code <= KEY_MAX; ++code) {
        if (!isSet<KEY_MAX + 1>(codes, code))
            continue;
        // A mouse has buttons (BTN_*); a remote or keyboard has keys (KEY_*).
        const char* name = libevdev_event_code_get_name(EV_KEY, code);
        if (name && std::string_view(name).starts_with("KEY_"))
            return InputKeys::Keys;
        found = InputKeys::ButtonsOnly;
    }
    return found;
}

} // namespace

std::optional<InputDeviceFacts> probeInputDevice(int fd) {
    int version = 0;
    if (::ioctl(fd, EVIOCGVERSION, &version) < 0)
        return std::nullopt;
    std::array<char, 256> name{};
    InputDeviceFacts facts;
    if (::ioctl(fd, EVIOCGNAME(name.size() - 1), name.data()) >= 0)
        facts.name = name.data();
    facts.keys = keysOf(fd);
    return facts;
}

int grabInputDevice(int fd) {
    return ::ioctl(fd, EVIOCGRAB, 1) == 0 ? 0 : errno;
}

void useMonotonicTimestamps(int fd) {
    int clock = CLOCK_MONOTONIC;
    ::ioctl(fd, EVIOCSCLOCKID, &clock);
}

} // namespace telvorin
