// velmar in Polish and in English on a real desktop: what the user reads follows the
// language, what the files keep does not.
#include "desktop_fixture.h"

#include "client/widgets/event_wizard.h"
#include "client/widgets/list_editing.h"
#include "platform/qt_codepage.h"
#include "platform/ui_translations.h"
#include "support/file_bytes.h"
#include "support/norrik_server.h"
#include "support/when_shown.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QToolButton>
#include <signal.h>
#include <unistd.h>

namespace telvorin {
namespace {

using test::centreOf;
using test::waitUntil;
using test::XProbe;

// What the user reads, in each language.
struct Language {
    // The code picks the translation to load and names each instantiated test; every other field
    // is the exact text one control shows in that language.
    const char* code;
    const char* connect;
    const char* addEvent;
    const char* wizardTitle;
    const char* buttonHeading;
    const char* actionHeading;
    const char* nameHeading;
    const char* next;
    const char* back;
    const char* cancel;
    const char* switchCActive;
    const char* mouseKind;
    const char* rightClick;
    const char* twice;
    const char* functionKind;
    const char* showSwitches;
    const char* switchKind;
    const char* allSwitches;
    const char* setState;
    const char* nameBox;
};

// The Polish texts are also the words the rows in the files are stored with.
const Language kPolish = {
    "pl",
    "Włącz",
    "Dodaj zdarzenie",
    "Definiowanie nowego zdarzenia",
    "Wybór przycisku na pilocie",
    "Wybór funkcji powiązanej z przyciskiem",
    "Wybór nazwy dla zdarzenia",
    "Dalej >",
    "< Wstecz",
    "Anuluj",
    "C - Aktywny",
    "Symulacja myszy",
    "Prawy przycisk myszy: kliknięcie",
    "Wykonaj zdarzenie dwukrotnie (nie dotyczy naciśnięcia, ani puszczenia przycisku)",
    "Użycie funkcji",
    "Pokazanie stanu przełączników",
    "Zmiana przełącznika",
    "Wszystkie",
    "Ustawiony",
    "Określ nazwę dla zdarzenia:",
};

const Language kEnglish = {
    "en",
    "Connect",
    "Add event",
    "Define a new event",
    "Choose a button on the remote",
    "Choose what the button does",
    "Name the event",
    "Next >",
    "< Back",
    "Cancel",
    "C - Active",
    "Mouse action",
    "Right button: click",
    "Do it twice (not for pressing or releasing a button)",
    "System function",
    "Show the switch states",
    "Switch change",
    "All",
    "Set",
    "Give the event a name:",
};

// All the texts here are UTF-8, and several Polish ones carry letters beyond ASCII.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The control of `root` that shows `text`; null when none does.
template <typename Widget> Widget* showing(QWidget* root, const char* text) {
    // Searches every descendant of root and returns the first match in findChildren order. For a
    // type that is neither a button nor a label, the text stays empty and never matches a
    // non-empty caption.
    for (Widget* widget : root->findChildren<Widget*>()) {
        QString shown;
        if constexpr (std::is_base_of_v<QAbstractButton, Widget>)
            shown = widget->text();
        else if constexpr (std::is_base_of_v<QLabel, Widget>)
            shown = widget->text();
        if (shown == u8(text))
            return widget;
    }
    return nullptr;
}

// The rows the three wizard runs below make, as the files keep them whatever the language.
const std::vector<EventRow> kMadeRows = {
    {{"A1", "C", "On", u8("Symulacja myszy"), u8("Prawy przycisk myszy: kliknięcie (x2)"), "kino"}},
    {{"A1", "", "On", u8("Użycie funkcji"), u8("Pokazanie stanu przełączników"), ""}},
    {{"A1", "", "On", u8("Zmiana przełącznika"), u8("Wszystkie (Ustaw)"), ""}},
};

// velmar's window in one language, connected to a norrik fed through a FIFO.
class VelmarInEachLanguage : public testing::TestWithParam<const Language*> {
protected:
    // The translation is loaded in the constructor, before SetUp builds the form, so every window
    // is made in the chosen language; the folder comes from the TELVORIN_BIN_DIR environment
    // variable.
    VelmarInEachLanguage()
        : m_translation(GetParam()->code,
                        translationsFolder(qEnvironmentVariable("TELVORIN_BIN_DIR") + u'/')) {}

    void SetUp() override {
        ASSERT_TRUE(m_probe.ready());
        ASSERT_TRUE(m_translation.complete());
        // The server reads its input from an "events" FIFO in the temporary home, so the test can
        // feed presses by writing lines to it.
        m_norrik = std::make_unique<test::FedNorrik>(m_home.filePath("events").toStdString(),
                                                     std::vector<std::string>{"-password", "K4m"});
        ASSERT_TRUE(m_norrik->ready());

        TConfig config = test::VelmarHome::serverAt("127.0.0.1", m_norrik->port(), "K4m");
        // AutoConnect is off so that the test connects by clicking the translated "Connect"
        // button.
        config.AutoConnect = false;
        ASSERT_TRUE(m_home.writeSettings(config));
        m_form = std::make_unique<velmar::TForm1>(m_session, std::make_unique<TTrayIcon>(),
                                                  QStringList{"velmar"});
        velmar::InstallEditors(*m_form);
        m_form->show();
        m_form->raise();
        m_form->activateWindow();
        // Waits until X reports the form as the focused window, so the clicks and key taps from
        // the probe land on it.
        ASSERT_TRUE(waitUntil([&] { return m_probe.focus() == m_form->winId(); }));
    }

    void TearDown() override {
        // The form is destroyed before the server it is connected to.
        m_form.reset();
        m_norrik.reset();
    }

    QString data() const { return m_home.data(); }
    const Language& language() const { return *GetParam(); }

    void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(waitUntil([&] { return widget->isVisible() && widget->isEnabled(); }))
            << widget->objectName().toStdString();
        // Most controls take a click anywhere, so their centre is used by default.
        QPoint at = centreOf(widget);
        // A check box or radio button takes a click on its box and caption only.
        if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            // The click target is the style's click rectangle for that check box or radio button,
            // mapped to screen coordinates.
            QStyleOptionButton option;
            option.initFrom(widget);
            option.text = static_cast<QAbstractButton*>(widget)->text();
            const auto element = qobject_cast<QCheckBox*>(widget) ? QStyle::SE_CheckBoxClickRect
                                                                  : QStyle::SE_RadioButtonClickRect;
            at = widget->mapToGlobal(
                widget->style()->subElementRect(element, &option, widget).center());
        }
        m_probe.click(at, 1);
    }

    // Opens the list and clicks the entry that reads `text`.
    void choose(QComboBox* list, const char* text) {
        ASSERT_NE(list, nullptr);
        // The entry is looked up before the list is opened, so a text missing in this language
        // fails at once with the text in the message.
        const int entry = list->findText(u8(text));
        ASSERT_GE(entry, 0) << text;
        click(list);
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
        const QModelIndex index = view->model()->index(entry, list->modelColumn());
        // Scrolls the entry into view and lets the view settle, so that visualRect gives its
        // visible place.
        view->scrollTo(index);
        QApplication::processEvents();
        m_probe.click(view->viewport()->mapToGlobal(view->visualRect(index).center()), 1);
        // Done only when the entry is selected and the popup has closed, so the next step sees the
        // new choice.
        ASSERT_TRUE(waitUntil([&] { return list->currentIndex() == entry && !view->isVisible(); }))
            << text;
    }

    // Device and button from a press on the remote, repeated until the wizard has them.
    void pressOnTheRemote(velmar::TForm2& wizard) {
        auto* device = wizard.findChild<QLineEdit*>("Edit1");
        bool arrived = false;
        // Up to 50 attempts of 200 ms each, about ten seconds; each attempt writes one
        // tab-separated recvrf line to the FIFO and stops once Edit1 reads A1.
        for (int attempt = 0; attempt < 50 && !arrived; ++attempt) {
            const std::string press = "recvrf\tA1\tOn\t0\n";
            ASSERT_TRUE(m_norrik->write(press));
            arrived =
                waitUntil([&] { return device->text() == "A1"; }, std::chrono::milliseconds(200));
        }
        ASSERT_TRUE(arrived);
    }

    using Step = std::function<void(velmar::TForm2&)>;

    // One run of the wizard, from "Add event" to its last "Next >", with a step on each of
    // its pages.
    void defineEvent(const Step& onButtonPage, const Step& onActionPage, const Step& onNamePage) {
        const Language& text = language();
        bool finished = false;
        // The handler is set up before the click at the end opens the wizard; it drives all three
        // pages and sets finished once the wizard has closed.
        test::whenShown<velmar::TForm2>([&](velmar::TForm2& wizard) {
            EXPECT_EQ(wizard.findChild<QLabel*>("Header")->text(), u8(text.wizardTitle));
            auto* next = showing<QPushButton>(&wizard, text.next);
            ASSERT_NE(next, nullptr) << text.next;
            ASSERT_NE(showing<QPushButton>(&wizard, text.back), nullptr) << text.back;
            ASSERT_NE(showing<QPushButton>(&wizard, text.cancel), nullptr) << text.cancel;
            const auto headingShown = [&](const char* heading) {
                const QLabel* label = showing<QLabel>(&wizard, heading);
                return label && label->isVisible();
            };

            // Each page is recognised by its translated heading being visible, not by a page
            // index.
            EXPECT_TRUE(headingShown(text.buttonHeading)) << text.buttonHeading;
            pressOnTheRemote(wizard);
            onButtonPage(wizard);
            click(next);
            ASSERT_TRUE(waitUntil([&] { return headingShown(text.actionHeading); }))
                << text.actionHeading;
            onActionPage(wizard);
            click(next);
            ASSERT_TRUE(waitUntil([&] { return headingShown(text.nameHeading); }))
                << text.nameHeading;
            onNamePage(wizard);
            click(next);
            ASSERT_TRUE(waitUntil([&] { return !wizard.isVisible(); }));
            finished = true;
        });
        click(showingTool(text.addEvent));
        // Returns only after the handler has finished and no modal window is left, so the next run
        // starts from the main form.
        ASSERT_TRUE(waitUntil([&] { return finished && !QApplication::activeModalWidget(); }));
    }

    QToolButton* showingTool(const char* tip) {
        // Tool buttons have no caption, so they are found by their translated tooltip; none found
        // adds a failure and gives null, and click() then stops at its ASSERT_NE.
        for (QToolButton* tool : m_form->findChildren<QToolButton*>()) {
            if (tool->toolTip() == u8(tip))
                return tool;
        }
        ADD_FAILURE() << "no tool button " << tip;
        return nullptr;
    }

    XProbe m_probe;
    test::VelmarHome m_home;
    UiTranslation m_translation;
    std::unique_ptr<test::FedNorrik> m_norrik;
    RecordingInput m_input;
    // m_input is declared before m_session, which takes it as its input.
    ClientSession m_session{m_input, [](const QString&, const QString&) {}, [](SessionAction) {},
                            SessionPolicy::window()};
    std::unique_ptr<velmar::TForm1> m_form;
};

// The wizard speaks the language, and the rows it makes are the same bytes in the file.
TEST_P(VelmarInEachLanguage, TheWizardSpeaksItAndItsRowsAreStoredAlike) {
    const Language& text = language();
    // The connection button is found by its text in the current language.
    click(showing<QPushButton>(m_form.get(), text.connect));
    ASSERT_TRUE(waitUntil([&] { return m_session.connected(); }));

    const Step nothing = [](velmar::TForm2&) {};
    defineEvent(
        [&](velmar::TForm2& wizard) { click(showing<QCheckBox>(&wizard, text.switchCActive)); },
        [&](velmar::TForm2& wizard) {
            choose(wizard.findChild<QComboBox*>("ComboBox1"), text.mouseKind);
            choose(wizard.findChild<QComboBox*>("ComboBox4"), text.rightClick);
            // Ticking "twice" is what gives the stored action its " (x2)" suffix, and the C switch
            // gives the "C" column of the first row in kMadeRows.
            click(showing<QCheckBox>(&wizard, text.twice));
        },
        [&](velmar::TForm2& wizard) {
            click(showing<QCheckBox>(&wizard, text.nameBox));
            auto* name = wizard.findChild<QLineEdit*>("Edit6");
            click(name);
            ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
            // The user's own text, kept as typed.
            for (const char* key : {"k", "i", "n", "o"})
                m_probe.tap(key);
            ASSERT_TRUE(waitUntil([&] { return name->text() == "kino"; }));
        });
    defineEvent(
        nothing,
        [&](velmar::TForm2& wizard) {
            choose(wizard.findChild<QComboBox*>("ComboBox1"), text.functionKind);
            choose(wizard.findChild<QComboBox*>("ComboBox3"), text.showSwitches);
        },
        nothing);
    // This run also checks that the list of switches defaults to "all" before the set state is
    // picked; the row stores "Wszystkie (Ustaw)" under either language.
    defineEvent(
        nothing,
        [&](velmar::TForm2& wizard) {
            choose(wizard.findChild<QComboBox*>("ComboBox1"), text.switchKind);
            EXPECT_EQ(wizard.findChild<QComboBox*>("ComboBox2")->currentText(),
                      u8(text.allSwitches));
            click(showing<QRadioButton>(&wizard, text.setState));
        },
        nothing);

    // Each row becomes one line of its columns joined by '|', so a mismatch shows the whole row.
    const auto texts = [](const std::vector<EventRow>& rows) {
        QStringList lines;
        for (const EventRow& row : rows)
            lines << QStringList(row.texts.begin(), row.texts.end()).join(u'|');
        return lines;
    };
    EXPECT_EQ(texts(m_session.table().rows()), texts(kMadeRows));
    // The expected bytes come from saving kMadeRows through EventTable to a separate file, which
    // is then compared with the session's own event file byte for byte.
    const QString expected = m_home.filePath("expected.ini");
    EventTable made;
    made.appendRows(kMadeRows);
    ASSERT_TRUE(made.SaveEventFile(expected));
    EXPECT_EQ(test::readBytes(data() + u8(kDefaultEventFile)).toStdString(),
              test::readBytes(expected).toStdString());
}

// A Windows copy's files, written as it writes them: Windows-1250, CRLF.
QByteArray windowsFile(const QStringList& lines) {
    // Every line ends in CRLF, the last one included, and the text is converted to Windows-1250.
    return toCp1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QByteArray windowsSettings() {
    // Seven lines of the configuration section, followed by sixteen state lines for the letters A
    // to H.
    QStringList lines = {"[Konfiguracja]",     "Podpowiedzi=1", u8("Połączenie=0"),
                         u8("Wyświetlanie=1"), "Port=10000",    "Adres=localhost",
                         u8("Hasło=Źdźbło")};
    for (int i = 0; i < 8; ++i) {
        // Only A gets Polish words ("Dzień" and "Noc"); for the other letters, such as B, the
        // lines read "Ustawiony_B=B" and "Skasowany_B=", with an empty value.
        const QChar letter(u'A' + i);
        lines << QStringLiteral("Ustawiony_%1=%2").arg(letter, i == 0 ? u8("Dzień") : letter)
              << QStringLiteral("Skasowany_%1=%2").arg(letter, i == 0 ? u8("Noc") : QString());
    }
    return windowsFile(lines);
}

QByteArray windowsEventTable() {
    const std::vector<EventRow> rows = {
        {{"A1", "Ab", "On", u8("Symulacja myszy"), u8("Środkowy przycisk myszy: kliknięcie (x2)"),
          u8("Środek")}},
        {{"A1", "", "Off", u8("Zmiana przełącznika"), u8("Wszystkie (Zamień)"), ""}},
        {{"B2", "", "On", u8("Użycie funkcji"), u8("Przełączenie wyświetlania komunikatów (OSD)"),
          "OSD"}},
        {{"B2", "", "Off", u8("Symulacja klawiatury"), "[+12][+73][-73][-12]", ""}},
    };
    QStringList lines;
    // Sections are numbered from 0, and each one has one key per column, named by
    // EventTable::fileKey.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        lines << QStringLiteral("[Zdarzenie %1]").arg(i);
        for (int column = 0; column < EventRow::ColumnCount; ++column)
            lines << EventTable::fileKey(column) + u'=' + rows[i].texts[column];
    }
    return windowsFile(lines);
}

// Whether the process blocks `signal`, as its status in /proc tells.
bool holdsBack(pid_t pid, int signal) {
    // Returns false when the status file can't be opened, for example once the process has ended,
    // or when it has no SigBlk line.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigBlk:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1u;
    }
    return false;
}

// The real program under either language loads a Windows copy's files and writes them
// back at its end byte for byte, so each language reads what the other wrote.
TEST(VelmarLanguagesOnDesktop, FilesFromAWindowsCopyStayAsTheyAreUnderEitherLanguage) {
    XProbe probe;
    ASSERT_TRUE(probe.ready());
    test::VelmarHome home;
    QDir().mkpath(home.data());
    const QString settings = home.settingsFile();
    const QString table = home.eventFile();
    test::writeBytes(settings, windowsSettings());
    test::writeBytes(table, windowsEventTable());

    // Each run starts from the files the run before it left, so English reads what Polish wrote
    // and the reverse.
    for (const char* language : {"en", "pl", "en"}) {
        SCOPED_TRACE(language);
        test::Process velmar("velmar", {"--lang", language, "--dry-run"});
        // Once it holds stop signals back, one ends it only after it has loaded the files.
        ASSERT_TRUE(waitUntil([&] { return holdsBack(velmar.pid(), SIGTERM); }));
        velmar.signal(SIGTERM);
        // A clean exit with status 0 is required before the files are compared with what was
        // written at the start.
        ASSERT_EQ(velmar.wait(), 0);
        EXPECT_EQ(test::readBytes(settings).toStdString(), windowsSettings().toStdString());
        EXPECT_EQ(test::readBytes(table).toStdString(), windowsEventTable().toStdString());
    }
}

// Each instance is named by its language code, so the two runs show up as "pl" and "en".
INSTANTIATE_TEST_SUITE_P(Languages, VelmarInEachLanguage, testing::Values(&kPolish, &kEnglish),
                         [](const auto& info) { return std::string(info.param->code); });

} // namespace
} // namespace telvorin
