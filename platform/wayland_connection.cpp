#include "wayland_connection.h"

#include <algorithm>
#include <wayland-client.h>

namespace telvorin {

WaylandConnection::WaylandConnection(wl_display* display) : m_display(display) {}

std::unique_ptr<WaylandConnection> WaylandConnection::open(const std::string& display) {
    wl_display* connected = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (!connected)
        return nullptr;
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(connected));
    connection->m_registry = wl_display_get_registry(connected);
    if (!connection->m_registry)
        return nullptr;
    static const wl_registry_listener kRegistryListener = {
        [](void* data, wl_registry*, std::uint32_t name, const char* interface,
           std::uint32_t version) {
            static_cast<WaylandConnection*>(data)->m_globals.push_back({name, interface, version});
        },
        [](void* data, wl_registry*, std::uint32_t name) {
            std::erase_if(static_cast<WaylandConnection*>(data)->m_globals,
                          [name](const Global& global) { return global.name == name; });
        },
    };
    wl_registry_add_listener(connection->m_registry, &kRegistryListener, connection.get());
    if (wl_display_roundtrip(connected) < 0)
        return nullptr;
    return connection;
}

WaylandConnection::~WaylandConnection() {
    if (m_registry)
        wl_registry_destroy(m_registry);
    // What the owner destroyed reaches the compositor before the connection goes.
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

const WaylandConnection::Global* WaylandConnection::first(std::string_view interface) const {
    const auto found = std::find_if(m_globals.begin(), m_globals.end(), [&](const Global& global) {
        return global.interface == interface;
    });
    return found == m_globals.end() ? nullptr : &*found;
}

WaylandConnection::Bound<void> WaylandConnection::bindFirst(const wl_interface& interface,
                                                            std::uint32_t maxVersion) {
    const Global* global = first(interface.name);
    if (!global)
        return {};
    const std::uint32_t version = std::min(global->version, maxVersion);
    void* proxy = wl_registry_bind(m_registry, global->name, &interface, version);
    if (!proxy)
        return {};
    return {proxy, version};
}

std::uint32_t WaylandConnection::offeredVersion(std::string_view interface) const {
    const Global* global = first(interface);
    return global ? global->version : 0;
}

bool WaylandConnection::offersNameStartingWith(std::string_view prefix) const {
    return std::any_of(m_globals.begin(), m_globals.end(),
                       [&](const Global& global) { return global.interface.starts_with(prefix); });
}

} // namespace telvorin
