/*
 * Shared fixture and helpers that drive velmar's main window and its editors through real widget
 * events. EditorsFixture gives each test its own data folder (m_home) and points XDG_CONFIG_DIRS
 * at a folder inside it before any other member is built. create() builds the window over a
 * RecordingTrayShell and keeps that shell's call list, which balloons() reads. Tests write
 * settings first, then call create(). After that they find controls by object name, click or type
 * into them, and check the engine's table or the event files read back with rowsOf().
 */
#pragma once

#include "client/trayicon/recording_tray_shell.h"
#include "client/trayicon/tray_icon.h"
#include "client/widgets/list_editing.h"
#include "client/widgets/main_window.h"
#include "client/widgets/message_box.h"
#include "platform/recording_input.h"
#include "support/qt_print.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"
#include "support/when_shown.h"
#include "velmar_home.h"

#include "support/live_server.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace telvorin {

// GoogleTest finds this printer by argument-dependent lookup because it sits in EventRow's
// namespace; a row of texts A1, empty, On prints as {A1, , On}.
inline void PrintTo(const EventRow& row, std::ostream* out) {
    *out << '{';
    for (std::size_t i = 0; i < row.texts.size(); ++i)
        *out << (i ? ", " : "") << row.texts[i];
    *out << '}';
}

} // namespace telvorin

namespace telvorin::test {

// A control of a form by its name; fails the test when there is none.
template <typename Widget> Widget* control(const QObject* form, const char* name) {
    // EXPECT rather than ASSERT lets the test go on after a missing name; the caller then gets
    // nullptr, which click() and typeText() stop on.
    auto* widget = form->findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A click on a widget, where the user would click it: on the box and caption of a check
// box or radio button, which may be narrower than the widget.
inline void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    QPoint at = widget->rect().center();
    const auto* check = qobject_cast<QCheckBox*>(widget);
    const auto* radio = qobject_cast<QRadioButton*>(widget);
    // The centre of a check box or radio button that is wider than its caption can lie past the
    // text, where a click does not toggle it, so the style's click rectangle is aimed at instead.
    if (check || radio) {
        QStyleOptionButton option;
        option.initFrom(widget);
        // The caption is put into the option so the click rectangle covers the text as well as the
        // indicator.
        option.text = static_cast<QAbstractButton*>(widget)->text();
        at = widget->style()
                 ->subElementRect(check ? QStyle::SE_CheckBoxClickRect
                                        : QStyle::SE_RadioButtonClickRect,
                                  &option, widget)
                 .center();
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// Typing any text, Polish letters included (QTest's own typing knows ASCII only).
inline void typeText(QWidget* widget, const QString& text) {
    ASSERT_NE(widget, nullptr);
    for (const QChar c : text) {
        // The key code is the upper-case code point while the event text keeps the typed
        // character, so 'a' goes as Qt::Key_A with text "a"; the text carries letters outside
        // ASCII.
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The main window with its editors, over a recording notification area, in a data folder
// and a system-wide defaults folder of its own.
class EditorsFixture : public testing::Test {
protected:
    // m_home is declared before m_configDirs, so it is already built when its path is read here.
    EditorsFixture()
        : m_configDirs("XDG_CONFIG_DIRS",
                       QFile::encodeName(m_home.path() + "/etc-xdg").constData()) {}

    QString data() const { return m_home.data(); }
    QString defaultFile() const { return data() + QString::fromUtf8("Domyślna konfiguracja.ini"); }

    void writeSettings(std::uint16_t port, QString address = "127.0.0.1",
                       bool autoConnect = false) {
        TConfig config = VelmarHome::serverAt(address, port);
        config.AutoConnect = autoConnect;
        ASSERT_TRUE(m_home.writeSettings(config));
    }

    // The call list is taken before the shell is moved into the tray icon, so balloons() can still
    // read it once the window owns the shell.
    void create(QStringList arguments = {"velmar"}) {
        auto shell = std::make_unique<RecordingTrayShell>();
        m_calls = shell->calls();
        m_form = std::make_unique<velmar::TForm1>(
            m_session, std::make_unique<TTrayIcon>(std::move(shell)), arguments);
        velmar::InstallEditors(*m_form);
        m_form->show();
    }

    // Controls by their names.
    QToolButton* toolButton(int number) const {
        return m_form->findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(number));
    }
    QComboBox* setList() const { return m_form->findChild<QComboBox*>("ComboBox1"); }
    QPushButton* connectButton() const { return m_form->findChild<QPushButton*>("Button4"); }
    bool connectedShown() const { return connectButton()->text() == QString::fromUtf8("Wyłącz"); }
    void connectNow() {
        // The caption may change only after the click returns, so it is polled, and the test stops
        // if it never shows connected.
        m_form->Button4Click();
        ASSERT_TRUE(waitUntil([&] { return connectedShown(); }));
    }

    // Balloons shown so far, by their text.
    QStringList balloons() const {
        QStringList shown;
        // A balloon's text is the second " | "-separated field of its call, so "balloon t |
        // Zapisano | 3" gives "Zapisano".
        for (const QString& call : *m_calls) {
            if (call.startsWith("balloon "))
                shown << call.section(" | ", 1, 1);
        }
        return shown;
    }

    static std::vector<EventRow> rowsOf(const QString& path) {
        EventTable table;
        // The returned problem is ignored; a file that cannot be loaded gives the fresh table's
        // rows, that is, none.
        table.LoadEventFile(path, true);
        return table.rows();
    }
    static void writeRows(const QString& path, const std::vector<EventRow>& rows) {
        EventTable table;
        table.appendRows(rows);
        ASSERT_TRUE(table.SaveEventFile(path));
    }
    static EventRow row(const char* id, const char* button = "On") {
        // The second and last texts are empty, so the row has no switch condition and no name.
        return {{id, "", button, "Symulacja klawiatury", "[+0D][-0D]", ""}};
    }

    VelmarHome m_home;
    ScopedEnv m_configDirs;
    RecordingInput m_input;
    ClientSession m_session{m_input, [](const QString&, const QString&) {}, [](SessionAction) {},
                            SessionPolicy::window()};
    ClientEngine& m_engine = m_session.engine();
    std::shared_ptr<const QStringList> m_calls;
    std::unique_ptr<velmar::TForm1> m_form;
};

} // namespace telvorin::test
