// Every window, menu, tip and message of velmar and dastrel under English: each text a user
// can see is a translation from the English file (its %1 standing for any text) or a name
// no language translates. A text the sources do not mark for translation, or one marked
// but not translated, shows here in Polish and fails.
#include "client/engine/action_codec.h"
#include "client/engine/key_names.h"
#include "client/engine/switches.h"
#include "client/trayicon/recording_tray_shell.h"
#include "client/trayicon/tray_icon.h"
#include "client/widgets/event_wizard.h"
#include "client/widgets/file_dialog.h"
#include "client/widgets/list_editing.h"
#include "client/widgets/main_window.h"
#include "client/widgets/message_box.h"
#include "client/widgets/options_dialog.h"
#include "configurator/configurator_form.h"
#include "platform/recording_input.h"
#include "platform/ui_translations.h"
#include "support/norrik_server.h"
#include "support/qt_print.h"
#include "support/qt_wait.h"
#include "support/scoped_env.h"
#include "ts_file.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace telvorin {
namespace {

// What the English file lets a window show.
class EnglishTexts {
public:
    // Messages with a type set or an empty translation are skipped, so their texts are not
    // accepted.
    EnglishTexts() {
        for (const test::Message& message :
             test::readMessages(QString(TELVORIN_TS_FOLDER) + "/telvorin_en.ts")) {
            if (!message.type.isEmpty() || message.translation.isEmpty())
                continue;
            // A translation without % is accepted only as the exact text.
            if (!message.translation.contains(u'%')) {
                m_exact.insert(message.translation);
                continue;
            }
            // The translation is split at each %digit, each piece is escaped and the pieces are
            // joined by .*. "Switch %1 [%2] - active" becomes an anchored pattern that matches
            // "Switch C [Night] - active". DotMatchesEverythingOption lets a placeholder stand for
            // text with line breaks.
            QStringList pieces = message.translation.split(QRegularExpression(R"(%\d)"));
            for (QString& piece : pieces)
                piece = QRegularExpression::escape(piece);
            m_patterns.emplace_back(QRegularExpression::anchoredPattern(pieces.join(".*")),
                                    QRegularExpression::DotMatchesEverythingOption);
        }
    }

    // An empty text passes, so widgets without a tip or placeholder add no failures. Patterns are
    // tried only after the exact set and the names.
    bool accepts(const QString& text) const {
        // Names, symbols and the switches' letters: the same in every language.
        static const QSet<QString> kNames = {"Telvorin", " Telvorin", "X", "?", "...", "A", "B",
                                             "C",        "D",         "E", "F", "G",   "H"};
        if (text.isEmpty() || m_exact.contains(text) || kNames.contains(text))
            return true;
        return std::ranges::any_of(m_patterns, [&](const QRegularExpression& pattern) {
            return pattern.match(text).hasMatch();
        });
    }

private:
    QSet<QString> m_exact;
    std::vector<QRegularExpression> m_patterns;
};

// The texts a window shows, each with where it stands, and those of them not in English.
class Walk {
public:
    explicit Walk(const EnglishTexts& english) : m_english(english) {}

    // Every call is counted, and a rejected text is kept as "where: text" for TearDown's report.
    void check(const QString& where, const QString& text) {
        ++m_checked;
        if (!m_english.accepts(text))
            m_foreign << where + ": " + text;
    }

    // Every text of the window and its controls, shown or on a page not yet shown; Qt's
    // own parts ("qt_...") are Qt's translation's.
    void window(QWidget* root) {
        // findChildren returns all descendants, not only direct children. The root is added first
        // so that its own title and tips are checked too.
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* widget : widgets) {
            // Only the qt_ widget itself is skipped, and its descendants are still walked because
            // the list is flat.
            if (widget->objectName().startsWith("qt_"))
                continue;
            // For a QLabel named Header, `where` is "QLabel Header", as FindsAWindowLeftInPolish
            // expects.
            const QString where =
                QString(widget->metaObject()->className()) + u' ' + widget->objectName();
            // Only windows have their title checked, since a child widget's title is not shown.
            if (widget->isWindow())
                check(where + " title", widget->windowTitle());
            check(where + " tip", widget->toolTip());
            check(where + " status tip", widget->statusTip());
            check(where + " what's this", widget->whatsThis());
            if (auto* label = qobject_cast<QLabel*>(widget))
                check(where, label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                check(where, button->text());
            if (auto* group = qobject_cast<QGroupBox*>(widget))
                check(where, group->title());
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                check(where + " placeholder", edit->placeholderText());
            if (auto* list = qobject_cast<QComboBox*>(widget)) {
                for (int i = 0; i < list->count(); ++i)
                    check(where + " item", list->itemText(i));
            }
            if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
                for (int i = 0; i < tabs->count(); ++i)
                    check(where + " tab", tabs->tabText(i));
            }
            if (auto* menu = qobject_cast<QMenu*>(widget)) {
                check(where + " title", menu->title());
                for (const QAction* action : menu->actions())
                    check(where + " item", action->text());
            }
            // Every column's horizontal header text of the view's model is checked.
            if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
                for (int column = 0; column < view->model()->columnCount(); ++column)
                    check(where + " header",
                          view->model()->headerData(column, Qt::Horizontal).toString());
            }
        }
    }

    // A file dialog's title and the descriptions of its filters.
    void fileDialog(const QString& where, const TFileDialog* dialog) {
        // ASSERT_NE returns only from fileDialog, and the test goes on.
        ASSERT_NE(dialog, nullptr) << where;
        check(where + " title", dialog->Title);
        // Entries split at '|' alternate between description and pattern, and only the
        // descriptions (even indexes) are checked. For "Text|*.txt|All|*" those are "Text" and
        // "All".
        const QStringList filter = dialog->Filter.split(u'|');
        for (qsizetype i = 0; i < filter.size(); i += 2)
            check(where + " filter", filter[i]);
    }

    int checked() const { return m_checked; }
    const QStringList& foreign() const { return m_foreign; }

private:
    const EnglishTexts& m_english;
    QStringList m_foreign;
    int m_checked = 0;
};

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// velmar's and dastrel's windows in English, over a data folder of their own.
class EnglishWindows : public testing::Test {
protected:
    // Members are built in declaration order: m_home exists before m_configHome points
    // XDG_CONFIG_HOME at it, and m_input exists before m_session takes it.
    EnglishWindows()
        : m_configHome("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()).constData()),
          m_translation("en", translationsFolder(qEnvironmentVariable("TELVORIN_BIN_DIR") + u'/')) {
    }

    // A translation that is not complete would make every later check meaningless, so the test
    // stops here.
    void SetUp() override { ASSERT_TRUE(m_translation.complete()); }

    // The walk of every test is judged here, and the message lists each foreign text with where it
    // stood.
    void TearDown() override {
        EXPECT_EQ(m_walk.foreign(), QStringList()) << "texts not in English";
    }

    QString data() const { return m_home.path() + "/Vorsk/Telvorin/"; }

    // The settings file is written into data() before TForm1 is built, with AutoConnect off.
    void createVelmar(std::uint16_t port = 1) {
        QDir().mkpath(data());
        TConfig config;
        config.Address = "127.0.0.1";
        config.Port = port;
        config.AutoConnect = false;
        ASSERT_TRUE(config.SaveSettings(data() + "Konfiguracja.cfg"));
        m_form = std::make_unique<velmar::TForm1>(
            m_session, std::make_unique<TTrayIcon>(std::make_unique<RecordingTrayShell>()),
            QStringList{"velmar"});
        velmar::InstallEditors(*m_form);
    }

    velmar::TListEditing& editing() {
        // The result is dereferenced, so the form must have a TListEditing named "ListEditing".
        return *m_form->findChild<velmar::TListEditing*>("ListEditing");
    }

    // The text of the next message box, answered with `answers` in turn.
    template <typename Run>
    void messageBox(const QString& where, Run run,
                    std::initializer_list<QMessageBox::StandardButton> answers) {
        // ASSERT_GT fails when `run` showed no box. With several answers, only the text of the
        // last box shown is checked.
        const int before = MessageBox::shown();
        MessageBox::setNextAnswers(answers);
        run();
        ASSERT_GT(MessageBox::shown(), before) << where;
        m_walk.check(where, MessageBox::lastText());
    }

    QTemporaryDir m_home;
    test::ScopedEnv m_configHome;
    UiTranslation m_translation;
    EnglishTexts m_english;
    Walk m_walk{m_english};
    RecordingInput m_input;
    ClientSession m_session{m_input, [](const QString&, const QString&) {}, [](SessionAction) {},
                            SessionPolicy::window()};
    std::unique_ptr<velmar::TForm1> m_form;
};

TEST_F(EnglishWindows, MainWindowTrayIconAndAboutBox) {
    createVelmar();
    m_walk.window(m_form.get());
    TTrayIcon& tray = m_form->trayIcon();
    // Going false, true, false walks the texts of both states and of the return to disconnected.
    for (const bool connected : {false, true, false}) {
        m_form->ShowConnectionState(connected);
        m_walk.window(m_form.get());
        m_walk.check("tray tip", tray.Tip());
        m_walk.check("tray balloon", tray.Text());
    }
    EXPECT_EQ(m_form->findChild<QPushButton*>("Button4")->text(), "Connect");
    MessageBox::setNextAnswer(QMessageBox::Ok);
    // The queued Ok answers the about box that Button3Click shows.
    m_form->Button3Click();
    // One line each: the product, the version, the authors, the contact.
    for (const QString& line : MessageBox::lastText().split(u'\n'))
        m_walk.check("about box", line);
}

TEST_F(EnglishWindows, EventListShowsStoredActionsInEnglish) {
    createVelmar();
    // Rows are stored with Polish kinds and parameters, as a saved table holds them, and the list
    // must show them in English.
    m_session.table().append({{"A1", "Ab", "On", u8("Symulacja myszy"),
                               u8("Prawy przycisk myszy: kliknięcie (x2)"), ""}});
    m_session.table().append(
        {{"A1", "", "Off", u8("Zmiana przełącznika"), u8("Wszystkie (Zamień)"), ""}});
    m_session.table().append(
        {{"A2", "", "On", u8("Użycie funkcji"), u8("Zatrzymanie sprawdzenia zdarzeń"), ""}});
    m_session.table().append({{"A3", "", "On", u8("Symulacja klawiatury"), "[+0D][-0D]", "Enter"}});
    const EventTable& table = m_session.table();
    const auto shown = [&](int row, int column) {
        return table.data(table.index(row, column), Qt::DisplayRole).toString();
    };
    for (int row = 0; row < table.size(); ++row)
        m_walk.check("event list action", shown(row, EventRow::Action));
    // Parameters are stored texts put together: each piece in English.
    m_walk.check("event list parameter", shown(0, EventRow::Parameter).chopped(5));
    // Row 0's parameter was checked above without its last 5 characters, the length of " (x2)".
    // Here the whole text is compared.
    EXPECT_EQ(shown(0, EventRow::Parameter), "Right button: click (x2)");
    EXPECT_EQ(shown(1, EventRow::Parameter), "All (toggle)");
    m_walk.check("event list parameter", shown(2, EventRow::Parameter));
    m_walk.window(m_form.get());

    const QStringList tip = velmar::ListView1InfoTip(&table.row(0), m_session.config().switchNames)
                                .replace(QChar(0x00A0), u' ')
                                .split(u'\r');
    // The tip's non-breaking spaces become spaces before it is split at '\r' into 7 parts. Part 0
    // is not checked, and parts 1–4 are checked whole.
    ASSERT_EQ(tip.size(), 7) << tip.join(u'|');
    for (qsizetype i = 1; i < 5; ++i)
        m_walk.check("row tip", tip[i]);
    m_walk.check("row tip", tip[5].chopped(1)); // the kind, then ':'
    m_walk.check("row tip", tip[6].chopped(5)); // the command, then " (x2)"

    m_walk.check("switch state", SwitchState().describe(defaultSwitchNames()));
}

// Only the texts the wizard writes are shown translated; anything else is shown as stored,
// since a translation would say what it does not do.
TEST_F(EnglishWindows, StoredActionsShownTranslatedOnlyWhenTheyAreTheWizardsTexts) {
    const struct {
        const char* kind;
        const char* parameter;
        const char* shownKind;
        const char* shownParameter;
    } cases[] = {
        {"Symulacja myszy", "Lewy przycisk myszy: kliknięcie", "Mouse action",
         "Left button: click"},
        {"Symulacja myszy", "Ciągły ruch myszą: zatrzymanie (x2)", "Mouse action",
         "Glide pointer: stop (x2)"},
        {"Symulacja myszy", "Lewy przycisk myszy: klik", "Mouse action",
         "Lewy przycisk myszy: klik"},
        {"Symulacja myszy", "Lewy przycisk myszy: kliknięcie (x2) (x2)", "Mouse action",
         "Lewy przycisk myszy: kliknięcie (x2) (x2)"},
        {"Zmiana przełącznika", "C (Ustaw)", "Switch change", "C (set)"},
        {"Zmiana przełącznika", "Wszystkie (Skasuj)", "Switch change", "All (reset)"},
        {"Zmiana przełącznika", "X (Ustaw)", "Switch change", "X (Ustaw)"},
        {"Użycie funkcji", "Zamknięcie systemu", "System function", "Shut down the computer"},
        {"Użycie funkcji", "zamknięcie systemu", "System function", "zamknięcie systemu"},
        {"Symulacja klawiatury", "[+0D][-0D]", "Keystrokes", "[+0D][-0D]"},
        {"Uruchomienie aplikacji", "/usr/bin/vlc * Zamknięcie systemu", "Launch program",
         "/usr/bin/vlc * Zamknięcie systemu"},
        {"Symulacja Myszy", "Lewy przycisk myszy: kliknięcie", "Symulacja Myszy",
         "Lewy przycisk myszy: kliknięcie"},
    };
    // The cases show that a wrong word ("klik"), a doubled "(x2)", a lowercase parameter, an
    // unknown switch X and a differently capitalised kind are all shown as stored. SCOPED_TRACE
    // names the parameter of a failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        EXPECT_EQ(shownActionKind(u8(c.kind)), u8(c.shownKind));
        EXPECT_EQ(shownParameter(u8(c.kind), u8(c.parameter)), u8(c.shownParameter));
    }
}

TEST_F(EnglishWindows, EveryPageAndMenuOfTheWizard) {
    velmar::TForm2 wizard(nullptr);
    auto* menu = wizard.findChild<QMenu*>("PopupMenu1");
    ASSERT_NE(menu, nullptr);
    // The menu gets aboutToShow before the walk, and then 30 actions are expected.
    emit menu->aboutToShow();
    m_walk.window(&wizard);
    EXPECT_EQ(wizard.findChild<QPushButton*>("Button1")->text(), "Next >");
    EXPECT_EQ(menu->actions().size(), 16 + 1 + 13) << "groups, separator, keys of no group";

    // The answer is queued before the click, so the dialog request returns at once and can be read
    // back with lastRequest.
    TFileDialog::setNextAnswer(QString());
    wizard.findChild<QAbstractButton*>("SpeedButton1")->click();
    m_walk.fileDialog("program dialog", TFileDialog::lastRequest());
}

TEST_F(EnglishWindows, OptionsDialogAndDastrel) {
    velmar::TForm3 options(nullptr);
    m_walk.window(&options);

    QTemporaryDir folder;
    // dastrel's form is built over a temporary folder whose path ends in '/'.
    dastrel::TForm1 dastrel(ServerAutostart(folder.path() + u'/'));
    m_walk.window(&dastrel);
}

TEST_F(EnglishWindows, QuestionsAndWarningsOfTheEventList) {
    createVelmar();
    messageBox("add while not connected", [&] { editing().ToolButton1Click(); }, {QMessageBox::Ok});

    const QString set = data() + "Zestaw.ini";
    EventTable rows;
    rows.append({{"A1", "", "On", u8("Symulacja klawiatury"), "[+0D][-0D]", ""}});
    ASSERT_TRUE(rows.SaveEventFile(set));
    // The saved row is also put into the session's table, so the table is not empty when the
    // buttons below run.
    m_session.table().appendRows(rows.rows());

    messageBox("new table", [&] { editing().ToolButton9Click(); }, {QMessageBox::No});
    TFileDialog::setNextAnswer(set);
    messageBox("load", [&] { editing().ToolButton6Click(); }, {QMessageBox::Yes});
    m_walk.fileDialog("load dialog", TFileDialog::lastRequest());

    QFile faulty(data() + "Błędny.ini");
    ASSERT_TRUE(faulty.open(QIODevice::WriteOnly));
    // The file holds a section with only an ID line.
    faulty.write("[Zdarzenie 0]\r\nID=A1\r\n");
    faulty.close();
    TFileDialog::setNextAnswer(faulty.fileName());
    messageBox("faulty file", [&] { editing().ToolButton6Click(); },
               {QMessageBox::No, QMessageBox::Ok});
    // A folder is there and cannot be read as a file.
    QDir().mkpath(data() + "Folder.ini");
    TFileDialog::setNextAnswer(data() + "Folder.ini");
    messageBox("unreadable file", [&] { editing().ToolButton6Click(); },
               {QMessageBox::No, QMessageBox::Ok});

    TFileDialog::setNextAnswer(data() + "missing/Zestaw.ini");
    messageBox("save into a missing folder", [&] { editing().ToolButton7Click(); },
               {QMessageBox::Ok});
    const TFileDialog* saved = TFileDialog::lastRequest();
    m_walk.fileDialog("save dialog", saved);
    // The suggested file name must end in ".ini". chopped(4) strips it, so only the name itself is
    // checked as English.
    ASSERT_TRUE(saved->FileName.endsWith(".ini"));
    m_walk.check("save dialog file name", saved->FileName.chopped(4));
    TFileDialog::setNextAnswer(data() + "Folder.ini");
    messageBox("failed save", [&] { editing().ToolButton7Click(); }, {QMessageBox::Ok});
}

TEST_F(EnglishWindows, TheQuestionBeforeEndingWhileConnected) {
    // The server and the client use the same password, "K4m", so Button4Click can connect and
    // waitUntil can see the session connected.
    test::NorrikServer norrik({"-password", "K4m"});
    createVelmar(norrik.port());
    TConfig settings = m_session.config();
    settings.Password = "K4m";
    m_session.applySettings(settings);
    m_form->Button4Click();
    ASSERT_TRUE(test::waitUntil([&] { return m_session.connected(); }));
    // Answering No keeps the form open and connected, so the walk and the "Disconnect" check below
    // see the connected state.
    messageBox("end while connected", [&] { m_form->Button2Click(); }, {QMessageBox::No});
    m_walk.window(m_form.get());
    EXPECT_EQ(m_form->findChild<QPushButton*>("Button4")->text(), "Disconnect");
}

// The walk itself: a window left in Polish does not pass.
TEST(EnglishWindowsWalk, FindsAWindowLeftInPolish) {
    // A plain TEST installs no translation, so TForm3 keeps its Polish texts and the walk must
    // report them.
    const EnglishTexts english;
    Walk walk(english);
    velmar::TForm3 options(nullptr); // no translation installed
    walk.window(&options);
    EXPECT_TRUE(walk.foreign().contains("QLabel Header: Opcje programu"))
        << walk.foreign().join('\n');
    EXPECT_TRUE(english.accepts("Options"));
    EXPECT_TRUE(english.accepts("Switch %1 [%2] - active"));
    EXPECT_TRUE(english.accepts("Switch C [Night] - active"));
    EXPECT_FALSE(english.accepts(u8("Przełącznik C [Noc] - Aktywny")));
}

} // namespace
} // namespace telvorin
