#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

class QSocketNotifier;
struct wl_buffer;
struct wl_compositor;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace telvorin {

class WaylandConnection;

// Premultiplied ARGB pixels, each a native 32-bit 0xAARRGGBB (QImage's ARGB32_Premultiplied).
struct ArgbPixels {
    const std::uint32_t* rows = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};

// An image on the compositor's overlay layer (wlr-layer-shell: sway, KWin and the other
// wlroots compositors), anchored at the bottom right corner of the output the compositor
// picks: no keyboard focus, no input at all, never moving or tiling a window. It keeps a
// Wayland connection of its own, served from the Qt event loop.
class OverlaySurface : public QObject {
public:
    // Null when no compositor answers on `display` (empty: WAYLAND_DISPLAY) or it offers no
    // layer shell.
    static std::unique_ptr<OverlaySurface> create(const std::string& display = {});
    ~OverlaySurface() override;
    OverlaySurface(const OverlaySurface&) = delete;
    OverlaySurface& operator=(const OverlaySurface&) = delete;

    // Shows `image` (copied) `right` and `bottom` pixels from the output's edges, in place of
    // what is shown. On an output of a `scale` above 1, `image` has that many pixels to each
    // of the output's (logical) pixels, and the distances are in the latter.
    void show(const ArgbPixels& image, int right, int bottom, int scale = 1);
    void hide();
    // Shown or on its way; false once the compositor has closed it or gone.
    bool shown() const { return m_layerSurface != nullptr; }
    // The compositor has placed the surface and been handed the image.
    bool placed() const { return m_configured && !m_pending; }

private:
    OverlaySurface();
    bool setUp(const std::string& display);
    void dispatch();
    wl_buffer* makeBuffer(const ArgbPixels& image, int width, int height);
    void attach(wl_buffer* buffer, int width, int height);
    void configured(std::uint32_t serial);
    void destroySurface();
    void flush();

    // First, so that it goes after everything bound through it.
    std::unique_ptr<WaylandConnection> m_connection;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    std::uint32_t m_compositorVersion = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;

    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    bool m_configured = false;
    // The image waiting for the surface's first configure, and its size.
    wl_buffer* m_pending = nullptr;
    int m_pendingWidth = 0;
    int m_pendingHeight = 0;
    // Every buffer not yet released by the compositor.
    std::set<wl_buffer*> m_buffers;
};

} // namespace telvorin
