#pragma once

#include "client/engine/osd_display.h"
#include "osd_image.h"

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <memory>

class QWidget;

namespace telvorin {

class DesktopNotifications;
class OverlaySurface;

// The on-screen display: a text in large translucent letters near the bottom right corner
// of the primary screen for one second, in a window that takes no focus, has no taskbar
// button and lets the mouse through. "Klawisze.cfg" in the data folder maps texts to
// display texts and colours; it is read once, here.
//
// Its windows on native Wayland are never ordinary ones, which would tile and take the focus:
// the image goes onto the compositor's overlay layer where it offers a layer shell, else the
// text into a brief desktop notification; with neither nothing is shown, and it says why once.
//
// Needs a QApplication; without one (or without a screen) it stays inert and shows nothing.
class TLayeredWindow : public OsdDisplay {
public:
    static constexpr int kShowMs = 1000;

    // Reads "Klawisze.cfg" from the data folder.
    TLayeredWindow();
    // Reads "Klawisze.cfg" from `folder` (ending in '/').
    explicit TLayeredWindow(const QString& folder);
    ~TLayeredWindow() override;
    TLayeredWindow(const TLayeredWindow&) = delete;
    TLayeredWindow& operator=(const TLayeredWindow&) = delete;

    // Maps, renders and shows `text`, replacing what is shown; hidden a full second later.
    void ShowText(const QString& text) override;
    // Hides the window at once.
    void HideOsd();

    bool inert() const { return !m_window && !m_overlay && !m_notifications; }
    bool shown() const;
    // The window, for tests and the start-up code; null when inert or on native Wayland.
    QWidget* window() const;
    // What the window shows or last showed.
    const QImage& image() const { return m_image; }
    const QStringList& textMap() const { return m_textMap; }

private:
    OsdColourTable m_colours = kOsdColours;
    QStringList m_textMap;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<OverlaySurface> m_overlay;
    std::unique_ptr<DesktopNotifications> m_notifications;
    bool m_notificationShown = false;
    bool m_toldNothingShows = false;
    QImage m_image;
    QTimer m_hideTimer;
};

} // namespace telvorin
