#pragma once

// clang-format off
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>
// clang-format on

#include "client/engine/client_engine.h"
#include "client/engine/config.h"
#include "client/trayicon/tray_icon.h"
#include "client/widgets/main_window.h"
#include "platform/recording_input.h"
#include "support/private_desktop.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"
#include "support/x_probe.h"
#include "velmar_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace telvorin::test {

using Desktop = PrivateDesktop;

// A shown top-level widget of the application by its class, such as Qt's "QBalloonTip".
inline QWidget* topLevelOfClass(const char* className) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isWindow() && widget->isVisible() &&
            qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    return nullptr;
}

// The corner where trayer keeps its panel.
inline const QRect kTrayPanel(Desktop::kWidth - 200, Desktop::kHeight - 32, 200, 32);

// The tray icon's own window, once the tray host has taken it in and Qt knows where; null
// until then.
inline QWidget* embeddedTrayIcon(XProbe& probe) {
    QWidget* icon = topLevelOfClass("QSystemTrayIconSys");
    if (!icon)
        return nullptr;
    const XProbe::Placement placed = probe.placement(icon->winId());
    const QRect known(icon->mapToGlobal(QPoint(0, 0)), icon->size());
    return placed.viewable && kTrayPanel.contains(placed.geometry) && placed.geometry == known
               ? icon
               : nullptr;
}

// Qt's balloon, once the X server shows it where Qt put it; null when none comes.
inline QWidget* shownBalloon(XProbe& probe) {
    QWidget* balloon = nullptr;
    const bool shown = waitUntil([&] {
        balloon = topLevelOfClass("QBalloonTip");
        if (!balloon)
            return false;
        const XProbe::WindowId window = probe.windowAt(balloon->geometry().center());
        return window && probe.placement(window).geometry == balloon->geometry();
    });
    return shown ? balloon : nullptr;
}

// Where the user clicks a widget.
inline QPoint centreOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// The same for the tray icon, by where the X server has it: the tray host moves it about
// after taking it in, which Qt learns later.
inline QPoint centreOfIcon(XProbe& probe, const QWidget* icon) {
    return probe.placement(icon->winId()).geometry.center();
}

// velmar's main window as velmar makes it, with the desktop's real notification area,
// over a data folder of its own and not connected.
class VelmarWindowOnDesktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_probe.ready());
        // Qt keeps a balloon up while the mouse rests on it.
        m_probe.movePointer(QPoint(0, 0));
        TConfig config;
        config.AutoConnect = false;
        config.Port = 1;
        ASSERT_TRUE(m_home.writeSettings(config));
        m_form = std::make_unique<velmar::TForm1>(m_session, std::make_unique<TTrayIcon>(),
                                                  QStringList{"velmar"});
    }

    // Shown in front with the keyboard, as the tray icon's click leaves it. With the icon
    // embedded in trayer, Qt may count the window inactive all the same; the keys reach its
    // focused control either way.
    void bringUp() {
        m_form->show();
        m_form->raise();
        m_form->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return m_probe.focus() == m_form->winId(); }));
    }

    XProbe m_probe;
    VelmarHome m_home;
    RecordingInput m_input;
    ClientSession m_session{m_input, [](const QString&, const QString&) {}, [](SessionAction) {},
                            SessionPolicy::window()};
    ClientEngine& m_engine = m_session.engine();
    std::unique_ptr<velmar::TForm1> m_form;
};

} // namespace telvorin::test
