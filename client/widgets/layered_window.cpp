/*
 * Shows the on-screen display text through whichever of three outputs the constructor could set
 * up: a frameless OsdWindow outside Wayland, a compositor overlay surface on Wayland, or desktop
 * notifications when no overlay can be made. ShowText maps the text through the table read from
 * Klawisze.cfg, then renders or sends it. It then starts a single-shot timer whose timeout calls
 * HideOsd, so each new text restarts the full period. Without a QApplication none of the outputs
 * is created and every call does nothing.
 */
#include "layered_window.h"

#include "client/trayicon/desktop_notifications.h"
#include "platform/data_folder.h"
#include "platform/overlay_surface.h"
#include "x11_desktop.h"

#include <QApplication>
#include <QBitmap>
#include <QDBusConnection>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtMath>

namespace telvorin {
namespace {

const QLatin1String kTextMapFile("Klawisze.cfg");

// Paints the premultiplied image as it is, transparent where it is.
class OsdWindow : public QWidget {
public:
    // Tool, frameless, stay-on-top and bypass flags keep the window undecorated, out of the
    // taskbar and above the rest; the no-focus and input-transparent flags pass clicks and focus
    // to the windows beneath.
    OsdWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput) {
        setObjectName(QStringLiteral("TForm5"));
        setWindowTitle(QStringLiteral("Telvorin [OSD]"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setFocusPolicy(Qt::NoFocus);
        resize(100, 100);
    }

    // Blended as it is over what lies below, or else cut to its letters, which are shown
    // in full colour.
    void setImage(const QImage& image, bool blended) {
        if (blended) {
            m_image = image;
            clearMask();
        } else {
            // Without blending, translucency cannot show, so the image is made opaque and the
            // window is clipped to the letters' shape instead.
            m_image = image.convertToFormat(QImage::Format_RGB32);
            QRegion letters(QBitmap::fromImage(osdShape(image)));
            // An empty region would take the mask away; one outside the window keeps it
            // empty.
            setMask(letters.isEmpty() ? QRegion(-1, -1, 1, 1) : letters);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Source mode copies the pixels, alpha included, instead of blending them over what the
        // painter already holds.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

} // namespace

TLayeredWindow::TLayeredWindow() : TLayeredWindow(dataFolder()) {}

TLayeredWindow::TLayeredWindow(const QString& folder) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Any platform other than Wayland gets the window; on Wayland the overlay is tried first,
        // and notifications are set up only when it cannot be created.
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            m_window = std::make_unique<OsdWindow>();
        else if (!(m_overlay = OverlaySurface::create()))
            m_notifications = std::make_unique<DesktopNotifications>(QDBusConnection::sessionBus());
    }
    if (m_notifications) {
        // On a notification failure the shown flag is cleared and the warning is printed only the
        // first time, because std::exchange returns the earlier value of m_toldNothingShows.
        QObject::connect(
            m_notifications.get(), &DesktopNotifications::failed, [this](const QString& why) {
                m_notificationShown = false;
                if (std::exchange(m_toldNothingShows, true))
                    return;
                qWarning("The on-screen display shows nothing here: the compositor offers no "
                         "layer shell and no desktop notification service answers (%s)",
                         qPrintable(why));
            });
    }
    m_textMap = loadOsdTextMap(folder + kTextMapFile);
    m_hideTimer.setSingleShot(true);
    // A coarse timer may fire early; the text stays its full second.
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    m_hideTimer.setInterval(kShowMs);
    QObject::connect(&m_hideTimer, &QTimer::timeout, [this] { HideOsd(); });
}

TLayeredWindow::~TLayeredWindow() = default;

void TLayeredWindow::ShowText(const QString& text) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (inert() || !screen)
        return;
    const QString displayText = mapOsdText(m_textMap, text);
    if (m_notifications) {
        // A notification carries only the looked-up text, not the rendered image.
        m_notifications->showTransient(osdLook(displayText, m_colours).text, kShowMs);
        m_notificationShown = true;
        m_hideTimer.start();
        return;
    }
    const QRect area = screen->geometry();
    if (m_overlay) {
        // Drawn in the output's own pixels where it has several to each of the desktop's.
        const int scale = std::max(1, qCeil(screen->devicePixelRatio()));
        m_image = buildOsdImage(displayText, osdFont(screen->logicalDotsPerInchY() * scale),
                                area.width() * scale, m_colours);
        m_image.convertTo(QImage::Format_ARGB32_Premultiplied);
        // The logical size is the pixel size divided by the scale, rounded up: a 301-pixel-wide
        // image at scale 2 takes 151 desktop pixels.
        const QSize size((m_image.width() + scale - 1) / scale,
                         (m_image.height() + scale - 1) / scale);
        const QRect placed(osdPosition(area, size), size);
        // The overlay is placed by its margins from the screen's right and bottom edges, taken
        // from where osdPosition puts a rectangle of the logical size.
        m_overlay->show({reinterpret_cast<const std::uint32_t*>(m_image.constBits()),
                         m_image.width(), m_image.height(),
                         static_cast<int>(m_image.bytesPerLine())},
                        area.right() - placed.right(), area.bottom() - placed.bottom(), scale);
        m_hideTimer.start();
        return;
    }
    m_image =
        buildOsdImage(displayText, osdFont(screen->logicalDotsPerInchY()), area.width(), m_colours);
    const QRect placed(osdPosition(area, m_image.size()), m_image.size());
    // Here the window must exist: inert() returned earlier, and the notification and overlay cases
    // have already returned.
    auto* window = static_cast<OsdWindow*>(m_window.get());
    // Asked at every show: a compositor may start or stop while the program runs.
    window->setImage(m_image, compositingManagerRunning());
    window->setGeometry(placed);
    window->show();
    window->raise();
    m_hideTimer.start();
}

void TLayeredWindow::HideOsd() {
    m_hideTimer.stop();
    if (m_window)
        m_window->hide();
    if (m_overlay)
        m_overlay->hide();
    // Closes a notification only while one is marked as shown, so a second hide, or one after a
    // failure, sends nothing.
    if (m_notifications && std::exchange(m_notificationShown, false))
        m_notifications->close();
}

bool TLayeredWindow::shown() const {
    return (m_window && m_window->isVisible()) || (m_overlay && m_overlay->shown()) ||
           m_notificationShown;
}

QWidget* TLayeredWindow::window() const {
    return m_window.get();
}

} // namespace telvorin
