/*
 * Recognises the two interfaces by their USB vendor and product ids, formats a device's place the
 * way lsusb prints it, and turns a -source spec into an X10UsbChoice. parseX10UsbChoice fills only
 * the fields the spec names. matches then treats each empty field as matching anything, and
 * describe words the same choice for notices.
 */
#include "x10_usb_device.h"

#include <charconv>
#include <cstdio>

namespace telvorin {
namespace {

// Takes the whole text as a decimal number from 0 to 255: "004" gives 4, while "", "4x" and "300"
// fail and leave value untouched.
bool parseNumber(std::string_view text, std::uint8_t& value) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number > 255)
        return false;
    value = static_cast<std::uint8_t>(number);
    return true;
}

} // namespace

std::optional<X10UsbModel> x10UsbModelOf(std::uint16_t vendor, std::uint16_t product) {
    if (vendor != kX10UsbVendor)
        return std::nullopt;
    if (product == kCm15aProduct)
        return X10UsbModel::Cm15a;
    if (product == kCm19aProduct)
        return X10UsbModel::Cm19a;
    return std::nullopt;
}

const char* x10UsbModelName(X10UsbModel model) {
    return model == X10UsbModel::Cm15a ? "CM15A" : "CM19A";
}

std::string usbPlace(std::uint8_t bus, std::uint8_t address) {
    char text[16];
    // Three zero-padded digits each: bus 1, address 4 gives "001:004"; the buffer holds the
    // widest, "255:255".
    std::snprintf(text, sizeof text, "%03u:%03u", bus, address);
    return text;
}

bool X10UsbChoice::matches(X10UsbModel found, std::uint8_t foundBus,
                           std::uint8_t foundAddress) const {
    return (!model || *model == found) && (!bus || *bus == foundBus) &&
           (!address || *address == foundAddress);
}

std::string X10UsbChoice::describe() const {
    const std::string what = model ? x10UsbModelName(*model) : "X10 USB interface";
    if (bus && address)
        return "the " + what + " at " + usbPlace(*bus, *address);
    return (model ? "a " : "an ") + what;
}

std::optional<X10UsbChoice> parseX10UsbChoice(std::string_view spec, std::string& error) {
    X10UsbChoice choice;
    // The name is what comes before the first colon, or all of spec when there is none:
    // "cm19a:001:004" splits into "cm19a" and the place "001:004".
    std::string_view name = spec.substr(0, spec.find(':'));
    if (name == "cm15a")
        choice.model = X10UsbModel::Cm15a;
    else if (name == "cm19a")
        choice.model = X10UsbModel::Cm19a;
    else if (name != "x10usb")
        return std::nullopt;
    if (name.size() == spec.size())
        return choice;

    const std::string_view place = spec.substr(name.size() + 1);
    const auto colon = place.find(':');
    std::uint8_t bus = 0, address = 0;
    // Needs exactly two numbers, neither of them zero: "cm19a:001" has no second colon, and
    // "cm19a:1:2:3" fails on "2:3".
    if (colon == std::string_view::npos || !parseNumber(place.substr(0, colon), bus) ||
        !parseNumber(place.substr(colon + 1), address) || bus == 0 || address == 0) {
        error = "bad USB place '" + std::string(place) + "' in '" + std::string(spec) +
                "' (BUS:ADDR as lsusb shows them, as in " + std::string(name) +
                ":001:004; norrik -list-devices lists them)";
        return std::nullopt;
    }
    choice.bus = bus;
    choice.address = address;
    return choice;
}

} // namespace telvorin
