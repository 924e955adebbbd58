// The wizard's "Tylko w aplikacjach:" and the list's tip for a row limited to applications.
#include "client/widgets/event_wizard.h"
#include "client/widgets/list_editing.h"
#include "platform/focus_tracker.h"
#include "support/file_bytes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

// A desktop that tells, with the windows it has open.
class OpenWindows : public FocusTracker {
public:
    // The tracker registers itself with setSession before each test builds its wizard; the open
    // applications it reports are fixed when it is constructed.
    OpenWindows(FocusSource source, std::vector<OpenApplication> open)
        : FocusTracker(source), m_open(std::move(open)) {
        setSession(this);
    }
    std::vector<OpenApplication> openApplications() override { return m_open; }

private:
    std::vector<OpenApplication> m_open;
};

// Widgets are looked up by object name; nullptr means the wizard did not build that widget.
template <typename Widget> Widget* find(QWidget& parent, const char* name) {
    return parent.findChild<Widget*>(QString::fromLatin1(name));
}

TEST(ApplicationChooser, OffersTheOpenApplicationsAndKeepsTheTextAsWritten) {
    OpenWindows desktop(FocusSource::X11, {{"mpv", "film.mkv"}, {"firefox-esr", "Strona"}});
    velmar::TForm2 wizard(nullptr);
    auto* list = find<QComboBox>(wizard, "OpenApplicationsList");
    auto* field = find<QLineEdit>(wizard, "ApplicationsField");
    ASSERT_TRUE(list && field);
    EXPECT_EQ(find<QLabel>(wizard, "ApplicationsNote"), nullptr);
    // The list holds a leading entry plus one "id (title)" entry per open application, hence 3 for
    // two windows.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(1), "mpv (film.mkv)");

    QTest::keyClicks(field, "!kodi");
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a user's
    // pick would emit it.
    for (int pick : {1, 2}) {
        list->setCurrentIndex(pick);
        emit list->activated(pick);
    }
    // Each picked id is appended after the typed text with ", ", and the list returns to its first
    // entry.
    EXPECT_EQ(field->text(), "!kodi, mpv, firefox-esr");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(wizard.Row().applications.text(), "!kodi, mpv, firefox-esr");

    // Stored as typed, after the six keys.
    QTemporaryDir dir;
    EventTable table;
    table.append(wizard.Row());
    ASSERT_TRUE(table.SaveEventFile(dir.filePath("zestaw.ini")));
    // The applications key follows the name key and keeps the text exactly as it stands in the
    // field.
    EXPECT_TRUE(test::readBytes(dir.filePath("zestaw.ini"))
                    .endsWith("Nazwa=\r\nAplikacja=!kodi, mpv, firefox-esr\r\n"));

    // The tip joins its words with non-breaking spaces, so the expected text gets them too.
    const QString tip = velmar::ListView1InfoTip(&table.row(0), defaultSwitchNames());
    EXPECT_TRUE(tip.contains(
        QString("Tylko w aplikacjach: !kodi, mpv, firefox-esr").replace(u' ', QChar(0x00A0))))
        << tip.toStdString();
}

// Without a list of open applications, the wizard shows a note whose first words depend on what
// the desktop can report.
TEST(ApplicationChooser, SaysWhyThereIsNoList) {
    struct Case {
        std::optional<FocusSource> source; // none: no tracker at all
        const char* note;
    } cases[] = {
        {std::nullopt, "Ten pulpit nie podaje aktywnej aplikacji"},
        {FocusSource::None, "Ten pulpit nie podaje aktywnej aplikacji"},
        {FocusSource::GnomeExtension, "Włącz rozszerzenie GNOME Shell"},
        {FocusSource::Sway, "Żadne okno nie jest otwarte."},
    };
    for (const Case& c : cases) {
        // With no source the tracker is never created, which is the case of no tracker at all.
        std::unique_ptr<OpenWindows> desktop;
        if (c.source)
            desktop = std::make_unique<OpenWindows>(*c.source, std::vector<OpenApplication>{});
        velmar::TForm2 wizard(nullptr);
        EXPECT_EQ(find<QComboBox>(wizard, "OpenApplicationsList"), nullptr);
        auto* note = find<QLabel>(wizard, "ApplicationsNote");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->text().startsWith(QString::fromUtf8(c.note)))
            << note->text().toStdString();
        // Typed names are taken all the same.
        QTest::keyClicks(find<QLineEdit>(wizard, "ApplicationsField"), "mpv");
        EXPECT_EQ(wizard.Row().applications.text(), "mpv");
    }
}

} // namespace
} // namespace telvorin
