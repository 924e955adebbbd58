/*
 * Checks how the client picks, matches and lists its interface languages, and how a UiTranslation
 * object translates Qt's own dialogs and the program's windows while it lives. The language
 * functions get fixed lists and a temporary folder of empty files. The UiTranslation cases load
 * the real translations from the build tree, so they need the built .qm files and Qt's own Polish
 * translations. Each UiTranslation sits in braces so its translations are gone before the next one
 * is made.
 */
#include "platform/ui_translations.h"
#include "support/qt_print.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

// Where the build puts the translations: beside the programs' bin/ folder.
QString builtTranslations() {
    // translationsFolder takes the bin folder with a trailing slash, as /usr/bin/ gives
    // /usr/share/telvorin/translations/, hence the appended slash.
    return translationsFolder(qEnvironmentVariable("TELVORIN_BIN_DIR") + u'/');
}

TEST(UiLanguages, TheDesktopsFirstLanguageWithATranslationElseEnglish) {
    const QStringList available = {"en", "pl", "pt_BR"};
    // The desktop list is in LANGUAGE's order. A region such as pl-PL falls back to its language
    // and pt-BR finds the pt_BR file, but a bare pt never takes pt_BR. Anything unmatched ends at
    // en.
    const struct {
        QStringList desktop;
        const char* chosen;
    } cases[] = {
        {{"pl-PL", "pl"}, "pl"},
        {{"pl"}, "pl"},
        {{"en-GB", "en"}, "en"},
        {{"de-DE", "de"}, "en"},
        // LANGUAGE's list: a language without a translation gives way to the next.
        {{"de", "pl"}, "pl"},
        {{"fr-CA", "en-US", "pl"}, "en"},
        {{"pt-BR"}, "pt_BR"},
        {{"pt"}, "en"},
        {{"C"}, "en"},
        {{}, "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickUiLanguage(c.desktop, available), c.chosen) << c.desktop.join(':');
    // Without any translation installed the texts stay as they are written.
    EXPECT_EQ(pickUiLanguage({"de"}, {"pl"}), "pl");
}

TEST(UiLanguages, ACommandLineNamesALanguageInAnyOfItsSpellings) {
    const QStringList available = {"en", "pl", "pt_BR"};
    // Letter case, an encoding suffix and a region with no file of its own are ignored, so en_GB
    // gives en. A language alone never picks a regional file, as with pt. An empty result means no
    // match.
    const struct {
        const char* wanted;
        const char* matched;
    } cases[] = {
        {"pl", "pl"},
        {"en", "en"},
        {"EN", "en"},
        {"en_GB", "en"},
        {"pl_PL.UTF-8", "pl"},
        {"pt-BR", "pt_BR"},
        {"pt_br", "pt_BR"},
        {"de", ""},
        {"", ""},
        {"english", ""},
        {"pt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchUiLanguage(c.wanted, available), c.matched) << c.wanted;
}

TEST(UiLanguages, AreTheSourceLanguageAndEveryInstalledTranslation) {
    QTemporaryDir folder;
    // The files are empty, so only their names count: telvorin_*.qm files are listed, while Qt's
    // qtbase file and an uncompiled .ts are not. pl, the source language, is listed even for a
    // missing folder.
    for (const char* name :
         {"telvorin_en.qm", "telvorin_pt_BR.qm", "qtbase_de.qm", "telvorin_fr.ts"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(uiLanguages(folder.path()), QStringList({"en", "pl", "pt_BR"}));
    EXPECT_EQ(uiLanguages(folder.filePath("missing")), QStringList({"pl"}));

    // Installed as in the build tree: share/telvorin/translations beside bin/.
    EXPECT_EQ(translationsFolder("/usr/bin/"), "/usr/share/telvorin/translations/");
    EXPECT_TRUE(uiLanguages(builtTranslations()).contains("en")) << builtTranslations();
}

// Qt's own parts of the windows speak the windows' language.
TEST(UiTranslation, GivesMessageBoxesAndFileDialogsTheSameLanguage) {
    // A fresh box is built on each call, so its button texts come from whichever translations are
    // installed at that moment.
    const auto buttons = [] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Telvorin"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return QStringList{box.button(QMessageBox::Yes)->text(),
                           box.button(QMessageBox::No)->text(),
                           box.button(QMessageBox::Cancel)->text()};
    };
    {
        const UiTranslation polish("pl", builtTranslations());
        ASSERT_TRUE(polish.complete());
        EXPECT_EQ(buttons(), QStringList({"&Tak", "&Nie", "Anuluj"}))
            << "Qt's translations (qt6-translations-l10n) are missing";

        QFileDialog dialog;
        // This asks for Qt's own widget dialog rather than the desktop's, so its labels can be
        // found by object name.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto label = [&](const char* name) {
            const auto* found = dialog.findChild<QLabel*>(QLatin1String(name));
            return found ? found->text() : QString();
        };
        EXPECT_EQ(label("lookInLabel"), "Szukaj w:");
        EXPECT_EQ(label("fileNameLabel"), "Nazwa &pliku:");
        EXPECT_EQ(QCoreApplication::translate("QFileDialog",
                                              "%1 already exists.\nDo you want to replace it?")
                      .arg("a.ini"),
                  QString::fromUtf8("a.ini już istnieje.\nCzy chcesz go zastąpić?"));
        // Polish is what the windows are written in: nothing of ours to translate.
        EXPECT_EQ(QCoreApplication::translate("telvorin::velmar::TForm2", "Dalej >"), "Dalej >");
    }
    {
        const UiTranslation english("en", builtTranslations());
        ASSERT_TRUE(english.complete());
        EXPECT_EQ(buttons(), QStringList({"&Yes", "&No", "Cancel"}));
        // The program's texts are keyed by their Polish source in the form's context, so only a
        // non-Polish translation changes them.
        EXPECT_EQ(QCoreApplication::translate("telvorin::velmar::TForm2", "Dalej >"), "Next >");
    }
    // Gone with the object.
    EXPECT_EQ(QCoreApplication::translate("telvorin::velmar::TForm2", "Dalej >"), "Dalej >");

    // The folder does not exist, so complete() is false and nothing is installed: the Polish
    // source text comes back unchanged.
    const UiTranslation missing("en", builtTranslations() + "missing/");
    EXPECT_FALSE(missing.complete());
    EXPECT_EQ(QCoreApplication::translate("telvorin::velmar::TForm2", "Dalej >"), "Dalej >");
}

} // namespace
} // namespace telvorin
