#include "input_device_list.h"

#include "base/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace telvorin {
namespace {

namespace fs = std::filesystem;

// The number of an "eventN" node; nullopt for any other name.
std::optional<unsigned> eventNumber(const std::string& name) {
    constexpr std::string_view kPrefix = "event";
    if (name.size() <= kPrefix.size() || !name.starts_with(kPrefix))
        return std::nullopt;
    unsigned number = 0;
    const char* first = name.data() + kPrefix.size();
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return number;
}

// Whether two paths lead to one file (std::filesystem::equivalent refuses device nodes).
bool sameFile(const fs::path& a, const fs::path& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The first link in `links` (sorted) that leads to `node`.
std::optional<fs::path> linkTo(const fs::path& node, const fs::path& links) {
    std::error_code error;
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(links, error)) {
        std::error_code ignored;
        if (entry.is_symlink(ignored) && sameFile(entry.path(), node))
            found.push_back(entry.path());
    }
    if (found.empty())
        return std::nullopt;
    return *std::min_element(found.begin(), found.end());
}

const char* keysText(InputKeys keys) {
    switch (keys) {
    case InputKeys::Keys:
        return "keys";
    case InputKeys::ButtonsOnly:
        return "buttons only";
    case InputKeys::None:
        break;
    }
    return "no keys";
}

} // namespace

int listInputDevices(const fs::path& folder, std::FILE* out, const InputDeviceProbe& probe) {
    std::vector<std::pair<unsigned, fs::path>> nodes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (const auto number = eventNumber(entry.path().filename().string()))
            nodes.emplace_back(*number, entry.path());
    }
    std::sort(nodes.begin(), nodes.end());

    int listed = 0;
    int forbidden = 0;
    for (const auto& [number, node] : nodes) {
        const UniqueFd device(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!device) {
            if (errno == EACCES || errno == EPERM)
                ++forbidden;
            continue;
        }
        const auto facts = probe(device.get());
        if (!facts)
            continue;
        if (listed++ == 0)
            std::fprintf(out, "Input devices (give one to norrik as -source evdev:PATH):\n");
        const auto link = linkTo(node, folder / "by-id");
        const auto path = link ? *link : linkTo(node, folder / "by-path").value_or(node);
        std::fprintf(out, "  evdev:%s\n      \"%s\", %s\n", path.c_str(), facts->name.c_str(),
                     keysText(facts->keys));
    }

    if (forbidden > 0) {
        if (listed > 0)
            std::fprintf(out, "%d more input device%s in %s cannot be read: permission denied.\n",
                         forbidden, forbidden == 1 ? "" : "s", folder.c_str());
        else if (forbidden == 1)
            std::fprintf(out, "The input device in %s cannot be read: permission denied.\n",
                         folder.c_str());
        else
            std::fprintf(out,
                         "None of the %d input devices in %s can be read: permission denied.\n",
                         forbidden, folder.c_str());
        std::fprintf(out, "Join the input group (sudo adduser $USER input, then log in again), or\n"
                          "let a udev rule give you the remote alone: see man norrik.\n");
    } else if (listed == 0) {
        std::fprintf(out, "No input devices in %s.\n", folder.c_str());
    }
    return listed > 0 ? 0 : 1;
}

} // namespace telvorin
