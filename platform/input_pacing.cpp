#include "input_pacing.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <charconv>
#include <thread>

namespace telvorin {
namespace {

// Reads the XSETTINGS wire format: CARD32s in the byte order its first byte names.
class SettingsReader {
public:
    explicit SettingsReader(std::span<const unsigned char> data) : m_data(data) {}

    bool skip(std::size_t count) {
        if (count > m_data.size() - m_at)
            return false;
        m_at += count;
        return true;
    }
    std::optional<std::uint32_t> card(std::size_t size) {
        if (size > m_data.size() - m_at)
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t byte = m_mostSignificantFirst ? i : size - 1 - i;
            value = (value << 8) | m_data[m_at + byte];
        }
        m_at += size;
        return value;
    }
    std::optional<std::string_view> text(std::size_t length) {
        const std::size_t padded = (length + 3) / 4 * 4;
        if (padded > m_data.size() - m_at)
            return std::nullopt;
        std::string_view text(reinterpret_cast<const char*>(m_data.data() + m_at), length);
        m_at += padded;
        return text;
    }
    void setMostSignificantFirst(bool value) { m_mostSignificantFirst = value; }

private:
    std::span<const unsigned char> m_data;
    std::size_t m_at = 0;
    bool m_mostSignificantFirst = false;
};

std::optional<std::int32_t> settingsDoubleClickTime(Display* display) {
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    const Atom selectionAtom = XInternAtom(display, selection.c_str(), False);
    const Window owner = XGetSelectionOwner(display, selectionAtom);
    if (owner == None)
        return std::nullopt;
    const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    std::optional<std::int32_t> time;
    // Bounded: the settings of a desktop are a few kilobytes.
    if (XGetWindowProperty(display, owner, property, 0, 64 * 1024, False, AnyPropertyType, &type,
                           &format, &items, &after, &value) == Success &&
        value && format == 8)
        time = xsettingsInteger({value, items}, "Net/DoubleClickTime");
    if (value)
        XFree(value);
    return time;
}

std::optional<std::int32_t> resourceDoubleClickTime(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (!resources)
        return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    std::optional<std::int32_t> time;
    if (database &&
        XrmGetResource(database, "velmar.multiClickTime", "Velmar.MultiClickTime", &type, &value) &&
        value.addr) {
        const std::string_view text(value.addr, value.size > 0 ? value.size - 1 : 0);
        std::int32_t parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc{} && end == text.data() + text.size())
            time = parsed;
    }
    if (database)
        XrmDestroyDatabase(database);
    return time;
}

} // namespace

void playChord(InputBackend& input, std::span<const KeyStroke> strokes) {
    bool first = true;
    for (const KeyStroke& stroke : strokes) {
        if (!first)
            std::this_thread::sleep_for(kChordPause);
        first = false;
        if (stroke.press)
            input.pressKey(stroke.virtualKey);
        else
            input.releaseKey(stroke.virtualKey);
    }
}

std::optional<std::int32_t> xsettingsInteger(std::span<const unsigned char> data,
                                             std::string_view name) {
    SettingsReader reader(data);
    const auto order = reader.card(1);
    if (!order || *order > 1 || !reader.skip(3))
        return std::nullopt;
    reader.setMostSignificantFirst(*order == MSBFirst);
    const auto serial = reader.card(4);
    const auto count = reader.card(4);
    if (!serial || !count)
        return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = reader.card(1);
        const auto nameLength = reader.skip(1) ? reader.card(2) : std::nullopt;
        const auto settingName = nameLength ? reader.text(*nameLength) : std::nullopt;
        if (!type || !settingName || !reader.skip(4)) // last-change serial
            return std::nullopt;
        switch (*type) {
        case 0: { // integer
            const auto value = reader.card(4);
            if (!value)
                return std::nullopt;
            if (*settingName == name)
                return static_cast<std::int32_t>(*value);
            break;
        }
        case 1: { // string
            const auto length = reader.card(4);
            if (!length || !reader.text(*length))
                return std::nullopt;
            break;
        }
        case 2: // colour: four CARD16
            if (!reader.skip(8))
                return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::chrono::milliseconds desktopDoubleClickTime(const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return kDefaultDoubleClickTime;
    auto time = settingsDoubleClickTime(display);
    if (!time || *time <= 0)
        time = resourceDoubleClickTime(display);
    XCloseDisplay(display);
    return time && *time > 0 ? std::chrono::milliseconds(*time) : kDefaultDoubleClickTime;
}

ClickPacing clickPacing(std::chrono::milliseconds doubleClickTime) {
    // A quarter of the time from press to press, as a brisk person's, and never slower.
    const auto period = std::clamp(doubleClickTime / 4, std::chrono::milliseconds(2),
                                   std::chrono::milliseconds(120));
    const auto hold = period / 2;
    return {hold, period - hold};
}

void playButton(InputBackend& input, MouseButton button, bool press, bool release, int times) {
    const ClickPacing pacing = times > 1 ? clickPacing(desktopDoubleClickTime()) : ClickPacing{};
    for (int round = 0; round < times; ++round) {
        if (round > 0)
            std::this_thread::sleep_for(pacing.gap);
        if (press)
            input.pressButton(button);
        if (press && release && times > 1)
            std::this_thread::sleep_for(pacing.hold);
        if (release)
            input.releaseButton(button);
    }
}

} // namespace telvorin
