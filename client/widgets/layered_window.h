#pragma once

#include "client/engine/osd_display.h"
#include "osd_image.h"

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <memory>

class QWidget;

namespace telvorin {

// The on-screen display: a text in large translucent letters near the bottom right corner
// of the primary screen for one second, in a window that takes no focus, has no taskbar
// button and lets the mouse through. "Klawisze.cfg" in the data folder maps texts to
// display texts and colours; it is read once, here.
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

    bool inert() const { return !m_window; }
    bool shown() const;
    // The window, for tests and the start-up code; null when inert.
    QWidget* window() const;
    // What the window shows or last showed.
    const QImage& image() const { return m_image; }
    const QStringList& textMap() const { return m_textMap; }

private:
    OsdColourTable m_colours = kOsdColours;
    QStringList m_textMap;
    std::unique_ptr<QWidget> m_window;
    QImage m_image;
    QTimer m_hideTimer;
};

} // namespace telvorin
