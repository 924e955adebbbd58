/*
 * Tests editing the event list in the main window through its tool buttons, set list and file
 * dialogs. It uses the EditorsFixture's window, engine table and scripted MessageBox and
 * TFileDialog answers. Each test writes row files into the data folder, starts the window with
 * start() and drives it as a user would. It then compares the on-screen table, the set list
 * entries and the files on disk, often after m_form.reset() to see what the shutdown writes. The
 * checks show what each button does: 4 and 5 move the selected row up and down, 2 deletes it, 9
 * empties the table, 6 loads a file and 7 saves one.
 */
#include "editors_fixture.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QToolTip>

namespace telvorin {
namespace {

using velmar::ListView1InfoTip;

using test::click;

// The set list's entry for the default file rather than a named set.
const QString kDefaultEntry = QString::fromUtf8("(konfiguracja domyślna)");

class ListEditing : public test::EditorsFixture {
protected:
    // The settings name a free port, and the data folder must exist before tests write set files
    // into it.
    void SetUp() override {
        writeSettings(test::freePort());
        QDir().mkpath(data());
    }

    // Starts the window over a default file holding these rows.
    void start(const std::vector<EventRow>& rows) {
        // With no rows no default file is written, so the window starts over an empty table.
        if (!rows.empty())
            writeRows(defaultFile(), rows);
        create();
    }

    // Selects a row the way the user does, by clicking it.
    void select(int row) {
        QTreeView* view = m_form->eventList();
        const QRect rect = view->visualRect(m_engine.table().index(row, 0));
        // Clicking the centre of the row's first cell goes through the view's own selection
        // handling, which is what enables and disables the tool buttons; the asserts then require
        // exactly that one row to be selected.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1);
        ASSERT_EQ(view->selectionModel()->selectedRows().first().row(), row);
    }
    int selected() const {
        const auto rows = m_form->eventList()->selectionModel()->selectedRows();
        // Returns -1 when nothing is selected, as after a delete.
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    QStringList ids() {
        QStringList list;
        for (const EventRow& r : m_engine.table().rows())
            list << r.id();
        return list;
    }
    // Reads the ids back from the file on disk, to tell what was saved apart from what is only on
    // screen.
    static QStringList idsOf(const QString& path) {
        QStringList list;
        for (const EventRow& r : rowsOf(path))
            list << r.id();
        return list;
    }
    QStringList setEntries() const {
        QStringList list;
        for (int i = 0; i < setList()->count(); ++i)
            list << setList()->itemText(i);
        return list;
    }
    bool enabled(int button) const { return toolButton(button)->isEnabled(); }
};

TEST_F(ListEditing, MovingSwapsRowsOnScreenAndTheSelectionFollows) {
    start({row("R1"), row("R2"), row("R3")});
    select(1);
    click(toolButton(4));
    // Button 4 moved the selected R2 above R1, and the selection followed it to row 0, where
    // moving up is no longer possible.
    EXPECT_EQ(ids(), (QStringList{"R2", "R1", "R3"}));
    EXPECT_EQ(selected(), 0);
    EXPECT_FALSE(enabled(4));
    EXPECT_TRUE(enabled(5));
    EXPECT_TRUE(enabled(2));

    // Two moves down carry R2 from row 0 to the last row, where button 5 is disabled.
    click(toolButton(5));
    click(toolButton(5));
    EXPECT_EQ(ids(), (QStringList{"R1", "R3", "R2"}));
    EXPECT_EQ(selected(), 2);
    EXPECT_TRUE(enabled(4));
    EXPECT_FALSE(enabled(5));

    EXPECT_EQ(idsOf(defaultFile()), (QStringList{"R1", "R2", "R3"})) << "a move saves nothing";
    // Destroying the form runs the shutdown, which writes the moved order to the default file.
    m_form.reset(); // shutdown
    EXPECT_EQ(idsOf(defaultFile()), (QStringList{"R1", "R3", "R2"}));
}

TEST_F(ListEditing, DeletingSavesAtOnceAndTheLastRowTakesTheFile) {
    start({row("R1"), row("R2")});
    select(0);
    // Deleting writes the default file at once and clears the selection, so delete stays disabled
    // until a row is chosen again.
    click(toolButton(2));
    EXPECT_EQ(ids(), QStringList{"R2"});
    EXPECT_EQ(idsOf(defaultFile()), QStringList{"R2"});
    EXPECT_EQ(selected(), -1);
    EXPECT_FALSE(enabled(2));

    select(0);
    // Deleting the last row removes the default file instead of writing an empty one.
    click(toolButton(2));
    EXPECT_EQ(m_engine.table().size(), 0);
    EXPECT_FALSE(QFile::exists(defaultFile()));
}

TEST_F(ListEditing, ANewTableAsksFirstAndRemovesTheDefaultFile) {
    const QString set = data() + "Kino.ini";
    writeRows(set, {row("K1")});
    start({row("R1")});
    // Index 1 is Kino.ini, the only set file in the data folder; choosing it loads its rows.
    setList()->setCurrentIndex(1);
    ASSERT_EQ(ids(), QStringList{"K1"});

    // Answering No to the question leaves the table as it was.
    MessageBox::setNextAnswer(QMessageBox::No);
    click(toolButton(9));
    EXPECT_EQ(MessageBox::lastText(),
              QString::fromUtf8("Nie zapisana konfiguracja zostanie utracona.\r\r"
                                "Czy utworzyć pustą listę zdarzeń?"));
    EXPECT_EQ(ids(), QStringList{"K1"});

    MessageBox::setNextAnswer(QMessageBox::Yes);
    click(toolButton(9));
    // After Yes the table is empty, the set list is back on the default entry and the default file
    // is gone.
    EXPECT_EQ(m_engine.table().size(), 0);
    EXPECT_EQ(setList()->currentText(), kDefaultEntry);
    EXPECT_FALSE(QFile::exists(defaultFile()));
    EXPECT_EQ(idsOf(set), QStringList{"K1"}) << "the set's own file stays";

    // With the table already empty button 9 asks nothing, so the count of boxes shown does not
    // change.
    const int asked = MessageBox::shown();
    click(toolButton(9));
    EXPECT_EQ(MessageBox::shown(), asked) << "an empty table asks nothing";
}

TEST_F(ListEditing, LoadingIntoAnEmptyTableReplacesWithoutAsking) {
    const QString set = data() + "Kino.ini";
    writeRows(set, {row("K1"), row("K2")});
    start({});
    const int asked = MessageBox::shown();
    // The dialog returns this path; no question is asked because an empty table has nothing to
    // append to.
    TFileDialog::setNextAnswer(set);
    click(toolButton(6));
    EXPECT_EQ(MessageBox::shown(), asked);
    EXPECT_EQ(ids(), (QStringList{"K1", "K2"}));
    EXPECT_EQ(setList()->currentText(), "Kino.ini");
    // Loading puts the file's name in the set list but writes no default file.
    EXPECT_FALSE(QFile::exists(defaultFile())) << "loading saves nothing";

    const TFileDialog* dialog = TFileDialog::lastRequest();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Title, QString::fromUtf8("Otwórz konfigurację"));
    EXPECT_EQ(dialog->InitialDir, data());
    EXPECT_EQ(dialog->Filter, "Pliki konfiguracji (*.ini)|*.ini");
    EXPECT_EQ(dialog->DefaultExt, "ini");
}

TEST_F(ListEditing, LoadingWithYesAppendsAndShowsTheDefaultEntry) {
    const QString set = data() + "Kino.ini";
    writeRows(set, {row("K1"), row("K2")});
    start({row("R1")});
    TFileDialog::setNextAnswer(set);
    // Yes to the append question adds the loaded rows after the existing ones. The set list then
    // shows the default entry, since the table no longer matches one file.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    click(toolButton(6));
    EXPECT_EQ(MessageBox::lastText(),
              QString::fromUtf8("Czy chcesz wczytane zdarzenia dodać do poprzedniej listy?"));
    EXPECT_EQ(ids(), (QStringList{"R1", "K1", "K2"}));
    EXPECT_EQ(setList()->currentText(), kDefaultEntry);
    EXPECT_EQ(idsOf(defaultFile()), QStringList{"R1"}) << "nothing saved until later";

    // The dialog offers the file chosen last time.
    TFileDialog::setNextAnswer("");
    click(toolButton(6));
    EXPECT_EQ(TFileDialog::lastRequest()->FileName, set);
    // An empty dialog answer acts as a cancel and leaves the table unchanged.
    EXPECT_EQ(ids(), (QStringList{"R1", "K1", "K2"})) << "cancelled";
}

TEST_F(ListEditing, LoadingWithNoReplacesAndAFileElsewhereShowsTheDefaultEntry) {
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + "/Kino.ini";
    writeRows(outside, {row("K1")});
    writeRows(data() + "Kino.ini", {row("D1")});
    start({row("R1")});
    TFileDialog::setNextAnswer(outside);
    MessageBox::setNextAnswer(QMessageBox::No);
    click(toolButton(6));
    // No replaces the table with the file's rows. Because that file lies outside the data folder,
    // the set list shows the default entry, even though a Kino.ini with other rows is listed
    // there.
    EXPECT_EQ(ids(), QStringList{"K1"});
    EXPECT_EQ(setList()->currentText(), kDefaultEntry);
}

// A file with a good first event and a second one without its name.
void writeFaultyFile(const QString& path) {
    // The first event is written through EventTable so it is well formed; the second section is
    // then appended after it as raw bytes.
    EventTable good;
    good.append({{"F1", "", "On", "Symulacja klawiatury", "[+0D][-0D]", ""}});
    ASSERT_TRUE(good.SaveEventFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("[Zdarzenie 1]\r\nID=F2\r\nPrze\xB3\xB9"
               "czniki=\r\nKlawisz=On\r\nAkcja=\r\nParametr=\r\n");
}

TEST_F(ListEditing, AFaultyFileLeavesTableAndSetListAsTheyWereAndSaysSo) {
    const QString faulty = data() + "Zepsuty.ini";
    writeFaultyFile(faulty);
    writeRows(data() + "Kino.ini", {row("K1")});
    start({row("R1"), row("R2")});
    setList()->setCurrentIndex(1); // Kino.ini
    ASSERT_EQ(ids(), QStringList{"K1"});
    const QStringList before = setEntries();

    const struct {
        const char* what;
        QMessageBox::StandardButton appendAnswer;
    } loads[] = {{"appended", QMessageBox::Yes}, {"replacing", QMessageBox::No}};
    // Both answers to the append question are tried; each load shows that question and then the
    // error box, which is answered Ok.
    for (const auto& load : loads) {
        SCOPED_TRACE(load.what);
        const int asked = MessageBox::shown();
        TFileDialog::setNextAnswer(faulty);
        MessageBox::setNextAnswers({load.appendAnswer, QMessageBox::Ok});
        click(toolButton(6));
        // Two boxes per load: the append question, then the error whose text begins with the
        // section name and the file's path.
        EXPECT_EQ(MessageBox::shown(), asked + 2);
        EXPECT_TRUE(MessageBox::lastText().startsWith(
            QString::fromUtf8("Błędnie zdefinowane zdarzenie [Zdarzenie 1] w pliku „") + faulty))
            << MessageBox::lastText();
        EXPECT_EQ(ids(), QStringList{"K1"});
        EXPECT_EQ(setList()->currentText(), "Kino.ini");
    }

    // Chosen from the set list, it leaves the list on the set the table still shows.
    const int asked = MessageBox::shown();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    // Picking the faulty set in the list shows only the error box. The list goes back to Kino.ini
    // without gaining or losing entries.
    setList()->setCurrentIndex(setEntries().indexOf("Zepsuty.ini"));
    EXPECT_EQ(MessageBox::shown(), asked + 1);
    EXPECT_EQ(ids(), QStringList{"K1"});
    EXPECT_EQ(setList()->currentText(), "Kino.ini");
    EXPECT_EQ(setEntries(), before);

    m_form.reset();
    EXPECT_EQ(idsOf(defaultFile()), QStringList{"K1"}) << "the shutdown saves the table shown";
}

TEST_F(ListEditing, AFaultyDefaultFileIsReportedAtStartAndKeptUntilTheTableGetsRows) {
    writeFaultyFile(defaultFile());
    // Keeps the faulty default file's bytes, to check later that the shutdown leaves them
    // untouched.
    const QByteArray faulty = [&] {
        QFile file(defaultFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const int asked = MessageBox::shown();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    // Starting over a faulty default file shows one box naming it, and the table starts empty.
    start({});
    EXPECT_EQ(MessageBox::shown(), asked + 1);
    EXPECT_TRUE(MessageBox::lastText().contains(QString::fromUtf8("Domyślna konfiguracja.ini")))
        << MessageBox::lastText();
    EXPECT_EQ(m_engine.table().size(), 0);
    m_form.reset();
    QFile file(defaultFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "an empty table does not take its place";
    EXPECT_EQ(file.readAll(), faulty);
    file.close();

    const QString set = data() + "Kino.ini";
    writeRows(set, {row("K1")});
    MessageBox::setNextAnswer(QMessageBox::Ok);
    // The second start reports the faulty file again. Loading Kino.ini then fills the table, and
    // the shutdown writes its row over the faulty default file.
    start({});
    TFileDialog::setNextAnswer(set);
    click(toolButton(6));
    m_form.reset();
    EXPECT_EQ(idsOf(defaultFile()), QStringList{"K1"});
}

TEST_F(ListEditing, ASaveThatCannotBeMadeIsReportedAndListsNothing) {
    start({row("R1")});
    // Index 0 puts the set list on the default entry before saving.
    setList()->setCurrentIndex(0);
    // A folder where the file would go.
    ASSERT_TRUE(QDir().mkpath(data() + "Zajęty.ini"));
    const QStringList before = setEntries();

    const int asked = MessageBox::shown();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    // The folder "Filmy" does not exist: the save reports it, creates no folder and adds nothing
    // to the set list.
    TFileDialog::setNextAnswer(data() + "Filmy/DVD.ini");
    click(toolButton(7));
    EXPECT_EQ(MessageBox::shown(), asked + 1);
    EXPECT_EQ(MessageBox::lastText(),
              QString::fromUtf8("Nie zapisano konfiguracji: folder „%1” nie istnieje.")
                  .arg(data() + "Filmy"));
    EXPECT_FALSE(QFile::exists(data() + "Filmy"));
    EXPECT_EQ(setEntries(), before);
    // Offered again in the data folder, where it can be saved.
    TFileDialog::setNextAnswer("");
    click(toolButton(7));
    // The next dialog offers only the file name, with no folder in front of it.
    EXPECT_EQ(TFileDialog::lastRequest()->FileName, "DVD.ini");

    MessageBox::setNextAnswer(QMessageBox::Ok);
    TFileDialog::setNextAnswer(data() + QString::fromUtf8("Zajęty.ini"));
    // Saving to a path taken by a folder fails; the box names the path, and the set list stays on
    // the default entry.
    click(toolButton(7));
    EXPECT_EQ(MessageBox::shown(), asked + 2);
    EXPECT_EQ(MessageBox::lastText(),
              QString::fromUtf8("Nie udało się zapisać konfiguracji w pliku „%1”.")
                  .arg(data() + QString::fromUtf8("Zajęty.ini")));
    EXPECT_EQ(setList()->currentText(), kDefaultEntry);
}

TEST_F(ListEditing, SavingUnderANameListsAndSelectsItAndLeavesTheDefaultFile) {
    start({row("R1"), row("R2")});
    const QString path = data() + "Nowa konfiguracja.ini";
    TFileDialog::setNextAnswer(path);
    click(toolButton(7));
    // Saving writes the table to the named file, adds the name to the set list and selects it; the
    // dialog asks before overwriting.
    EXPECT_EQ(idsOf(path), (QStringList{"R1", "R2"}));
    EXPECT_EQ(setEntries(), (QStringList{kDefaultEntry, "Nowa konfiguracja.ini"}));
    EXPECT_EQ(setList()->currentText(), "Nowa konfiguracja.ini");
    EXPECT_EQ(ids(), (QStringList{"R1", "R2"}));
    const TFileDialog* dialog = TFileDialog::lastRequest();
    EXPECT_EQ(dialog->Title, QString::fromUtf8("Zapisz konfigurację"));
    EXPECT_EQ(dialog->FileName, "Nowa konfiguracja.ini");
    EXPECT_TRUE(dialog->OverwritePrompt);

    select(0);
    click(toolButton(2)); // rewrites the default file, not the set
    EXPECT_EQ(idsOf(path), (QStringList{"R1", "R2"}));
}

TEST(RowTip, ShowsDeviceSwitchesAndActionOnSeparateLines) {
    const QChar nbsp(0x00A0);
    // The tip takes a row pointer and the switch names; defaultSwitchNames is used unless a case
    // passes its own.
    const auto tip = [](const EventRow& r, const SwitchNames& names = defaultSwitchNames()) {
        return ListView1InfoTip(&r, names);
    };
    // Expected lines are joined with carriage returns, and every space becomes a no-break space,
    // so a tip holds no plain spaces and no newlines.
    const auto lines = [nbsp](QStringList list) { return list.join(u'\r').replace(u' ', nbsp); };
    const EventRow example{{"A1", "Ab", "On", "Symulacja klawiatury", "[+0D][-0D]", ""}};
    // For the switches "Ab", the upper-case A gives an active line and the lower-case b an
    // inactive one; blank lines separate the id, the switches and the action.
    EXPECT_EQ(tip(example), lines({"(A1) On", "", QString::fromUtf8("Przełącznik A [A] - Aktywny"),
                                   QString::fromUtf8("Przełącznik B [] - Nieaktywny"), "",
                                   "Symulacja klawiatury:", "[+0D][-0D]"}));
    EXPECT_FALSE(tip(example).contains(u' '));
    EXPECT_FALSE(tip(example).contains(u'\n'));

    const EventRow free{{"B2", "", "Off", "Zmiana przełącznika", "A (Ustaw)", ""}};
    // With no switches, both the switch block and its blank line are left out.
    EXPECT_EQ(tip(free),
              lines({"(B2) Off", "", QString::fromUtf8("Zmiana przełącznika:"), "A (Ustaw)"}));
    const EventRow odd{{"B2", "x", "Off", "Symulacja myszy", "", ""}};
    // A switch string with no letter the tip knows leaves an empty line where the block would be.
    EXPECT_EQ(tip(odd), lines({"(B2) Off", "", "", "Symulacja myszy:", ""}));

    SwitchNames names = defaultSwitchNames();
    // Index 7 is H ('H' - 'A' = 7). The upper-case H takes the second name of the pair and shows
    // as active; the lower-case h takes the first and shows as inactive.
    names[7] = {"noc", "dzień"};
    const EventRow both{{"C3", "hH", "On", "", "", ""}};
    EXPECT_EQ(tip(both, names),
              lines({"(C3) On", "", QString::fromUtf8("Przełącznik H [dzień] - Aktywny"),
                     QString::fromUtf8("Przełącznik H [noc] - Nieaktywny"), "", ":", ""}));

    // A null row yields an empty tip.
    EXPECT_EQ(ListView1InfoTip(nullptr, names), "");
}

TEST_F(ListEditing, HoveringARowShowsItsTip) {
    start({{{"A1", "Ab", "On", "Symulacja klawiatury", "[+0D][-0D]", ""}}});
    QTreeView* view = m_form->eventList();
    // Hovers column 2 of row 0 by sending a ToolTip help event to the viewport, as Qt does on
    // hover.
    const QPoint at = view->visualRect(m_engine.table().index(0, 2)).center();
    QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &hover);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(
        QToolTip::text().contains(QString::fromUtf8("(A1)\u00A0On<br><br>Przełącznik\u00A0A")))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
}

} // namespace
} // namespace telvorin
