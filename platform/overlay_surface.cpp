#include "overlay_surface.h"

#include "base/unique_fd.h"
#include "platform/wayland_connection.h"

// The generated C names an argument "namespace".
#define namespace surface_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <QSocketNotifier>
#include <algorithm>
#include <bit>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace telvorin {
namespace {

// What the compositor may show of the surface's purpose (sway's layer_surface criteria).
const char* const kNamespace = "telvorin-osd";

const wl_buffer_listener kBufferListener = {
    [](void* data, wl_buffer* buffer) {
        auto* buffers = static_cast<std::set<wl_buffer*>*>(data);
        buffers->erase(buffer);
        wl_buffer_destroy(buffer);
    },
};

} // namespace

OverlaySurface::OverlaySurface() = default;

std::unique_ptr<OverlaySurface> OverlaySurface::create(const std::string& display) {
    std::unique_ptr<OverlaySurface> overlay(new OverlaySurface);
    if (!overlay->setUp(display))
        return nullptr;
    return overlay;
}

OverlaySurface::~OverlaySurface() {
    m_notifier.reset();
    if (!m_connection)
        return;
    destroySurface();
    for (wl_buffer* buffer : m_buffers)
        wl_buffer_destroy(buffer);
    if (m_layerShell)
        zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
}

// A connection of its own rather than Qt's: Qt 6.4 hands its wl_display out only through
// private headers, and this one works whatever platform Qt's windows use.
bool OverlaySurface::setUp(const std::string& display) {
    m_connection = WaylandConnection::open(display);
    if (!m_connection)
        return false;
    const auto compositor = m_connection->bind<wl_compositor>(wl_compositor_interface, 4);
    m_compositor = compositor.proxy;
    m_compositorVersion = compositor.version;
    m_shm = m_connection->bind<wl_shm>(wl_shm_interface, 1).proxy;
    m_layerShell = m_connection->bind<zwlr_layer_shell_v1>(zwlr_layer_shell_v1_interface, 3).proxy;
    if (!m_compositor || !m_shm || !m_layerShell)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_connection->display()),
                                                   QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { dispatch(); });
    return true;
}

void OverlaySurface::dispatch() {
    if (wl_display_dispatch(m_connection->display()) >= 0) {
        flush();
        return;
    }
    // The compositor is gone: nothing more can be shown, and nothing is left to wait on.
    m_notifier->setEnabled(false);
    destroySurface();
}

void OverlaySurface::flush() {
    wl_display_flush(m_connection->display());
}

// A buffer of `width` by `height` with `image` at its top left, transparent elsewhere.
wl_buffer* OverlaySurface::makeBuffer(const ArgbPixels& image, int width, int height) {
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * height;
    const UniqueFd fd(::memfd_create("telvorin-osd", MFD_CLOEXEC));
    if (!fd || ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0)
        return nullptr;
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    // ARGB8888 is little-endian 32-bit words, the same as the image's on such machines. A
    // new file reads as zeros: transparent.
    auto* target = static_cast<std::uint32_t*>(mapped);
    const auto* source = reinterpret_cast<const unsigned char*>(image.rows);
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(source + y * image.bytesPerLine);
        std::uint32_t* into = target + static_cast<std::ptrdiff_t>(y) * width;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(into, row, static_cast<std::size_t>(image.width) * 4);
        else
            std::transform(row, row + image.width, into,
                           [](std::uint32_t pixel) { return __builtin_bswap32(pixel); });
    }
    ::munmap(mapped, size);
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd.get(), static_cast<std::int32_t>(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    m_buffers.insert(buffer);
    wl_buffer_add_listener(buffer, &kBufferListener, &m_buffers);
    return buffer;
}

void OverlaySurface::show(const ArgbPixels& image, int right, int bottom, int scale) {
    if (!m_notifier || !m_notifier->isEnabled() || image.width <= 0 || image.height <= 0)
        return;
    // Scaling needs wl_surface version 3; a buffer's size must be a multiple of its scale.
    scale = m_compositorVersion >= 3 ? std::max(scale, 1) : 1;
    const int width = (image.width + scale - 1) / scale;
    const int height = (image.height + scale - 1) / scale;
    wl_buffer* buffer = makeBuffer(image, width * scale, height * scale);
    if (!buffer)
        return;
    if (!m_layerSurface) {
        m_surface = wl_compositor_create_surface(m_compositor);
        // An empty input region: the mouse goes through to what lies below.
        wl_region* nothing = wl_compositor_create_region(m_compositor);
        wl_surface_set_input_region(m_surface, nothing);
        wl_region_destroy(nothing);
        m_layerSurface = zwlr_layer_shell_v1_get_layer_surface(
            m_layerShell, m_surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
        static const zwlr_layer_surface_v1_listener kLayerListener = {
            [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t,
               std::uint32_t) { static_cast<OverlaySurface*>(data)->configured(serial); },
            [](void* data, zwlr_layer_surface_v1*) {
                static_cast<OverlaySurface*>(data)->destroySurface();
            },
        };
        zwlr_layer_surface_v1_add_listener(m_layerSurface, &kLayerListener, this);
        zwlr_layer_surface_v1_set_anchor(m_layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            m_layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        // Placed against the output's edges as on X, over panels rather than pushed by them.
        zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, -1);
    }
    if (m_compositorVersion >= 3)
        wl_surface_set_buffer_scale(m_surface, scale);
    zwlr_layer_surface_v1_set_size(m_layerSurface, static_cast<std::uint32_t>(width),
                                   static_cast<std::uint32_t>(height));
    zwlr_layer_surface_v1_set_margin(m_layerSurface, 0, right, bottom, 0);
    if (m_configured) {
        attach(buffer, width * scale, height * scale);
    } else {
        // The first commit carries no buffer; the image follows the compositor's configure.
        if (m_pending) {
            m_buffers.erase(m_pending);
            wl_buffer_destroy(m_pending);
        } else {
            wl_surface_commit(m_surface);
        }
        m_pending = buffer;
        m_pendingWidth = width * scale;
        m_pendingHeight = height * scale;
    }
    flush();
}

void OverlaySurface::attach(wl_buffer* buffer, int width, int height) {
    wl_surface_attach(m_surface, buffer, 0, 0);
    if (m_compositorVersion >= 4)
        wl_surface_damage_buffer(m_surface, 0, 0, width, height);
    else
        wl_surface_damage(m_surface, 0, 0, width, height);
    wl_surface_commit(m_surface);
}

void OverlaySurface::configured(std::uint32_t serial) {
    zwlr_layer_surface_v1_ack_configure(m_layerSurface, serial);
    m_configured = true;
    if (m_pending) {
        attach(m_pending, m_pendingWidth, m_pendingHeight);
        m_pending = nullptr;
    }
}

void OverlaySurface::destroySurface() {
    if (m_pending) {
        m_buffers.erase(m_pending);
        wl_buffer_destroy(m_pending);
        m_pending = nullptr;
    }
    if (m_layerSurface)
        zwlr_layer_surface_v1_destroy(m_layerSurface);
    if (m_surface)
        wl_surface_destroy(m_surface);
    m_layerSurface = nullptr;
    m_surface = nullptr;
    m_configured = false;
}

void OverlaySurface::hide() {
    if (!m_layerSurface || !m_notifier->isEnabled())
        return;
    destroySurface();
    flush();
}

} // namespace telvorin
