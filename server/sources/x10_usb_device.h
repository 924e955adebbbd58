#pragma once

#include "x10_usb_decoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvorin {

// The USB identity of the X10 interfaces.
constexpr std::uint16_t kX10UsbVendor = 0x0bc7;
constexpr std::uint16_t kCm15aProduct = 0x0001;
constexpr std::uint16_t kCm19aProduct = 0x0002;

std::optional<X10UsbModel> x10UsbModelOf(std::uint16_t vendor, std::uint16_t product);
const char* x10UsbModelName(X10UsbModel model); // "CM15A", "CM19A"

// Where a device sits, as lsusb shows it: "001:004".
std::string usbPlace(std::uint8_t bus, std::uint8_t address);

// Which interfaces one source reads: every CM15A and CM19A, or those of one model, or
// one device by its bus and address.
struct X10UsbChoice {
    std::optional<X10UsbModel> model;
    std::optional<std::uint8_t> bus;
    std::optional<std::uint8_t> address;
    bool matches(X10UsbModel found, std::uint8_t foundBus, std::uint8_t foundAddress) const;
    std::string describe() const; // "a CM19A", "the CM19A at 001:004", "an X10 USB interface"
};

// "cm15a", "cm19a", "x10usb", each with ":BUS:ADDR" or not; nullopt for other forms,
// and `error` set when the form is one of these but its place is not readable.
std::optional<X10UsbChoice> parseX10UsbChoice(std::string_view spec, std::string& error);

} // namespace telvorin
