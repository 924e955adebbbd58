#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <string>

struct _XDisplay;

namespace telvorin::test {

// Looks at the X server from outside the application, as the desktop sees it, and plays
// the user's mouse and keyboard through XTEST. Opens $DISPLAY.
class XProbe {
public:
    using WindowId = unsigned long;

    XProbe();
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool ready() const { return m_display != nullptr; }
    WindowId root() const;

    struct Placement {
        bool viewable = false;
        QRect geometry; // on the screen
        int depth = 0;
        bool overrideRedirect = false;
    };
    Placement placement(WindowId window);

    // The topmost window of the screen at `at`; 0 for the root.
    WindowId windowAt(QPoint at);
    // The first window of the screen named `name`, mapped or not; 0 when there is none.
    WindowId windowNamed(const std::string& wanted);
    std::string name(WindowId window);
    WindowId focus();

    QColor screenPixel(QPoint at);
    // What the screen shows in `area`, as a user's screenshot would.
    QImage screenshot(const QRect& area);

    void movePointer(QPoint to);
    void click(QPoint at, unsigned button);
    // A key by its name ("Return", "a", "Right"), pressed or released.
    void key(const char* keysym, bool press);
    // Pressed and released.
    void tap(const char* keysym);

    // A plain window of ours over the whole screen in `colour`, with the focus, that
    // notes the button presses reaching it.
    WindowId coverScreen(QColor colour);
    // Whether a button press has reached a window of ours, waiting up to 5 s.
    bool buttonPressArrived();

private:
    _XDisplay* m_display;
};

} // namespace telvorin::test
