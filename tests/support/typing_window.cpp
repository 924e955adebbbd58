// A native window for input tests on a Wayland session: full screen, it writes the text of
// every key it is typed to FILE, byte for byte, and one line per mouse press, release and
// wheel turn to FILE.mouse; FILE.ready appears once it has the keyboard's focus.
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QWheelEvent>

namespace {

QString buttonName(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("left");
    case Qt::MiddleButton:
        return QStringLiteral("middle");
    case Qt::RightButton:
        return QStringLiteral("right");
    case Qt::BackButton:
        return QStringLiteral("extra1");
    case Qt::ForwardButton:
        return QStringLiteral("extra2");
    default:
        return QStringLiteral("other");
    }
}

class TypingWindow : public QRasterWindow {
public:
    explicit TypingWindow(const QString& path)
        : m_path(path), m_text(path), m_mouse(path + QStringLiteral(".mouse")) {
        m_text.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_mouse.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white);
        tellWhenReady();
    }
    void focusInEvent(QFocusEvent*) override { tellWhenReady(); }
    void resizeEvent(QResizeEvent*) override { tellWhenReady(); }
    void keyPressEvent(QKeyEvent* event) override { m_text.write(event->text().toUtf8()); }
    void mousePressEvent(QMouseEvent* event) override { mouse("press", event); }
    void mouseReleaseEvent(QMouseEvent* event) override { mouse("release", event); }
    void wheelEvent(QWheelEvent* event) override {
        m_mouse.write(QStringLiteral("wheel %1\n").arg(event->angleDelta().y()).toUtf8());
    }

private:
    // Once it covers the screen and has the focus, wherever the pointer goes is in it.
    void tellWhenReady() {
        if (m_ready || !isActive() || !isExposed() || size() != screen()->size())
            return;
        m_ready = true;
        QFile ready(m_path + QStringLiteral(".ready"));
        ready.open(QIODevice::WriteOnly);
    }

    void mouse(const char* what, QMouseEvent* event) {
        const QPoint at = event->position().toPoint();
        m_mouse.write(QStringLiteral("%1 %2 %3 %4\n")
                          .arg(QLatin1String(what), buttonName(event->button()))
                          .arg(at.x())
                          .arg(at.y())
                          .toUtf8());
    }

    QString m_path;
    QFile m_text;
    QFile m_mouse;
    bool m_ready = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    TypingWindow window(arguments.at(1));
    window.showFullScreen();
    return app.exec();
}
