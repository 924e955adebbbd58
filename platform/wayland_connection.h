#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct wl_display;
struct wl_interface;
struct wl_registry;

namespace telvorin {

// A Wayland connection of the client's own and the globals its compositor offers. Its
// owner binds what it needs and destroys those proxies before the connection goes.
class WaylandConnection {
public:
    template <typename Proxy> struct Bound {
        Proxy* proxy = nullptr;
        std::uint32_t version = 0;
    };

    // Null when no compositor answers on `display` (empty: $WAYLAND_DISPLAY) or it ends the
    // connection before telling its globals.
    static std::unique_ptr<WaylandConnection> open(const std::string& display = {});
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return m_display; }

    // The first global of `interface`, bound at the version offered but at most
    // `maxVersion`; null when none is offered.
    template <typename Proxy>
    Bound<Proxy> bind(const wl_interface& interface, std::uint32_t maxVersion) {
        const Bound<void> bound = bindFirst(interface, maxVersion);
        return {static_cast<Proxy*>(bound.proxy), bound.version};
    }

    // The version of the first global of `interface`; 0 when none is offered.
    std::uint32_t offeredVersion(std::string_view interface) const;
    bool offersNameStartingWith(std::string_view prefix) const;

private:
    struct Global {
        std::uint32_t name;
        std::string interface;
        std::uint32_t version;
    };

    explicit WaylandConnection(wl_display* display);
    Bound<void> bindFirst(const wl_interface& interface, std::uint32_t maxVersion);
    const Global* first(std::string_view interface) const;

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    // In the order offered; one goes when the compositor withdraws it.
    std::vector<Global> m_globals;
};

} // namespace telvorin
