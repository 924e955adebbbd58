#include "layered_window.h"

#include "platform/data_folder.h"
#include "x11_desktop.h"

#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace telvorin {
namespace {

const QLatin1String kTextMapFile("Klawisze.cfg");

// Paints the premultiplied image as it is, transparent where it is.
class OsdWindow : public QWidget {
public:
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
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

} // namespace

TLayeredWindow::TLayeredWindow() : TLayeredWindow(dataFolder()) {}

TLayeredWindow::TLayeredWindow(const QString& folder) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_window = std::make_unique<OsdWindow>();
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
    if (!m_window || !screen)
        return;
    const QRect area = screen->geometry();
    m_image = buildOsdImage(mapOsdText(m_textMap, text), osdFont(screen->logicalDotsPerInchY()),
                            area.width(), m_colours);
    auto* window = static_cast<OsdWindow*>(m_window.get());
    // Asked at every show: a compositor may start or stop while the program runs.
    window->setImage(m_image, compositingManagerRunning());
    window->setGeometry(QRect(osdPosition(area, m_image.size()), m_image.size()));
    window->show();
    window->raise();
    m_hideTimer.start();
}

void TLayeredWindow::HideOsd() {
    m_hideTimer.stop();
    if (m_window)
        m_window->hide();
}

bool TLayeredWindow::shown() const {
    return m_window && m_window->isVisible();
}

QWidget* TLayeredWindow::window() const {
    return m_window.get();
}

} // namespace telvorin
