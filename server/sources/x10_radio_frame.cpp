#include "x10_radio_frame.h"

#include "power_line_addressing.h"

#include <bit>
#include <cstdio>
#include <string_view>

namespace telvorin {
namespace {

constexpr std::uint8_t kStandardFrame = 0x20;
constexpr std::uint8_t kCameraFrame = 0x14;
constexpr std::uint8_t kSecurityFrame = 0x29;

struct Named {
    std::uint8_t code;
    std::string_view name;
};

// Security sensors and remotes (17-bit addresses, 0x29 frames).
constexpr Named kSensorEvents[] = {
    {0x0C, "Motion_alert_MS10A"},
    {0x8C, "Motion_normal_MS10A"},
    {0x0D, "Motion_alert_low_MS10A"},
    {0x8D, "Motion_normal_low_MS10A"},
    {0x04, "Contact_alert_min_DS10A"},
    {0x84, "Contact_normal_min_DS10A"},
    {0x44, "Contact_alert_min_tamper_DS12A"},
    {0xC4, "Contact_normal_min_tamper_DS12A"},
    {0x00, "Contact_alert_max_DS10A"},
    {0x80, "Contact_normal_max_DS10A"},
    {0x40, "Contact_alert_max_tamper_DS12A"},
    {0xC0, "Contact_normal_max_tamper_DS12A"},
    {0x01, "Contact_alert_min_low_DS10A"},
    {0x81, "Contact_normal_min_low_DS10A"},
    {0x05, "Contact_alert_max_low_DS10A"},
    {0x85, "Contact_normal_max_low_DS10A"},
    {0x06, "Arm_KR10A"},
    {0x86, "Disarm_KR10A"},
    {0x46, "Lights_On_KR10A"},
    {0xC6, "Lights_Off_KR10A"},
    {0x26, "Panic_KR10A"},
    {0x03, "Panic_KR15A"},
};

// Security remotes with 8-bit addresses (SH624), which send standard frames.
constexpr Named kSecurityRemoteKeys[] = {
    {0x0E, "Arm_Home_min_SH624"},
    {0x06, "Arm_Away_min_SH624"},
    {0x0A, "Arm_Home_max_SH624"},
    {0x02, "Arm_Away_max_SH624"},
    {0x82, "Disarm_SH624"},
    {0x22, "Panic_SH624"},
    {0x42, "Lights_On_SH624"},
    {0xC2, "Lights_Off_SH624"},
    {0x04, "Motion_alert_SP554A"},
    {0x84, "Motion_normal_SP554A"},
    {0x0C, "Motion_alert_Home_Away_SP554A"},
    {0x8C, "Motion_normal_Home_Away_SP554A"},
};

// Camera remotes (CR12A, CR14A): keys 0x54 to 0x6E.
constexpr std::uint8_t kFirstCameraKey = 0x54;
constexpr std::string_view kCameraKeys[] = {"CAMPRESET5", "CAMEDITPRESET5",
                                            "CAMPRESET6", "CAMEDITPRESET6",
                                            "CAMPRESET7", "CAMEDITPRESET7",
                                            "CAMPRESET8", "CAMEDITPRESET8",
                                            "CAMPRESET9", "CAMEDITPRESET9",
                                            "",           "",
                                            "CAMLEFT",    "CAMRIGHT",
                                            "CAMUP",      "CAMDOWN",
                                            "CAMPRESET1", "CAMEDITPRESET1",
                                            "CAMPRESET2", "CAMEDITPRESET2",
                                            "CAMPRESET3", "CAMEDITPRESET3",
                                            "CAMPRESET4", "CAMEDITPRESET4",
                                            "CAMCENTER",  "",
                                            "CAMSWEEP"};

// House-wide functions of standard frames (bit 7 of the function byte set), by their
// power-line function code.
constexpr std::uint8_t kRadioBright = 0x88;
constexpr std::uint8_t kRadioDim = 0x98;
constexpr std::uint8_t kRadioAllLightsOn = 0x90;
constexpr std::uint8_t kRadioAllUnitsOff = 0x80;

std::string hexByte(std::uint8_t byte, const char* format) {
    char text[8];
    std::snprintf(text, sizeof text, format, byte);
    return text;
}

// A table's name for `code`, else the code itself, so that an unknown event still
// has a name to put in a table.
std::string nameOf(std::span<const Named> table, std::uint8_t code) {
    for (const auto& entry : table) {
        if (entry.code == code)
            return std::string(entry.name);
    }
    return hexByte(code, "0x%02X");
}

// The radio house code is the power-line one with its four bits in reverse order.
char radioHouse(std::uint8_t nibble) {
    const std::uint8_t reversed = static_cast<std::uint8_t>(
        ((nibble & 1) << 3) | ((nibble & 2) << 1) | ((nibble & 4) >> 1) | ((nibble & 8) >> 3));
    return powerLineHouse(reversed);
}

std::optional<RadioKey> standardFrame(std::span<const std::uint8_t> frame) {
    const std::uint8_t house = frame[1];
    const std::uint8_t function = frame[3];
    const std::uint8_t functionCheck = function ^ frame[4];
    if ((house ^ frame[2]) == 0x0F) {
        if (functionCheck != 0xFF)
            return std::nullopt;
        return RadioKey{hexByte(house, "0x%02X"), nameOf(kSecurityRemoteKeys, function)};
    }
    // The CM15A reports units 9 to 16 with the function's complement off by bit 2.
    const bool highUnit = (house & 0x04) != 0;
    if ((house ^ frame[2]) != 0xFF ||
        !(functionCheck == 0xFF || (highUnit && functionCheck == 0xFB)))
        return std::nullopt;
    const std::string letter(1, radioHouse(house >> 4));
    if (function & 0x80) {
        std::uint8_t code = 0;
        switch (function) {
        case kRadioBright:
            code = kPowerLineBright;
            break;
        case kRadioDim:
            code = kPowerLineDim;
            break;
        case kRadioAllLightsOn:
            code = 0x1;
            break;
        case kRadioAllUnitsOff:
            code = 0x0;
            break;
        default:
            return std::nullopt;
        }
        return RadioKey{letter, std::string(powerLineFunction(code))};
    }
    const int unit = 1 + (highUnit ? 8 : 0) + ((function & 0x40) ? 4 : 0) +
                     ((function & 0x08) ? 2 : 0) + ((function & 0x10) ? 1 : 0);
    return RadioKey{letter + std::to_string(unit), (function & 0x20) ? "Off" : "On"};
}

std::optional<RadioKey> cameraFrame(std::span<const std::uint8_t> frame) {
    const std::uint8_t check = frame[1];
    const std::uint8_t key = frame[2];
    const std::uint8_t house = frame[3];
    if ((house & 0x0F) != 0 || static_cast<std::uint8_t>(key + house + 0xD5) != check)
        return std::nullopt;
    if (key < kFirstCameraKey || key - kFirstCameraKey >= static_cast<int>(std::size(kCameraKeys)))
        return std::nullopt;
    const auto name = kCameraKeys[key - kFirstCameraKey];
    if (name.empty())
        return std::nullopt;
    return RadioKey{std::string(1, radioHouse(house >> 4)), std::string(name)};
}

std::optional<RadioKey> securityFrame(std::span<const std::uint8_t> frame) {
    if ((frame[1] ^ frame[2]) != 0x0F || (frame[3] ^ frame[4]) != 0xFF)
        return std::nullopt;
    // The last two address bytes carry even parity between them.
    if (std::popcount(static_cast<unsigned>(frame[5] ^ frame[6])) % 2 != 0)
        return std::nullopt;
    return RadioKey{hexByte(frame[1], "%02X") + ":" + hexByte(frame[5], "%02X") + ":" +
                        hexByte(frame[6], "%02X"),
                    nameOf(kSensorEvents, frame[3])};
}

} // namespace

std::optional<RadioKey> decodeRadioFrame(std::span<const std::uint8_t> frame) {
    if (frame.empty())
        return std::nullopt;
    switch (frame[0]) {
    case kStandardFrame:
        return frame.size() >= 5 ? standardFrame(frame) : std::nullopt;
    case kCameraFrame:
        return frame.size() >= 4 ? cameraFrame(frame) : std::nullopt;
    case kSecurityFrame:
        return frame.size() >= 7 ? securityFrame(frame) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace telvorin
