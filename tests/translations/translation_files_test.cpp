// The translation files against the sources, as lupdate reads them: every marked text is in
// every file, translated, and nothing is left of texts the sources no longer have.
#include "support/qt_print.h"
#include "ts_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

using test::Message;
using test::readMessages;

// The %1 ... %9 of a text, each once.
QStringList placeholders(const QString& text) {
    QStringList found;
    for (const auto& match : QRegularExpression(R"(%\d)").globalMatch(text))
        found << match.captured();
    found.removeDuplicates();
    found.sort();
    return found;
}

QStringList translationFiles() {
    const QDir folder(TELVORIN_TS_FOLDER);
    QStringList files;
    for (const QString& name : folder.entryList({"telvorin_*.ts"}, QDir::Files))
        files << folder.filePath(name);
    return files;
}

TEST(TranslationFiles, ThereIsAnEnglishOne) {
    EXPECT_TRUE(translationFiles().contains(QString(TELVORIN_TS_FOLDER) + "/telvorin_en.ts"));
}

TEST(TranslationFiles, HoldEveryTextOfTheSourcesTranslated) {
    for (const QString& committed : translationFiles()) {
        SCOPED_TRACE(committed.toStdString());
        QTemporaryDir scratch;
        const QString updated = scratch.filePath(QFileInfo(committed).fileName());
        ASSERT_TRUE(QFile::copy(committed, updated));
        QProcess lupdate;
        QStringList arguments = QString(TELVORIN_LUPDATE_OPTIONS).split(u' ', Qt::SkipEmptyParts);
        arguments << "-silent"
                  << "@" TELVORIN_LUPDATE_SOURCES << "-ts" << updated;
        lupdate.start(TELVORIN_LUPDATE, arguments);
        ASSERT_TRUE(lupdate.waitForFinished(120000));
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
        // A text lupdate cannot place (a tr() outside any class that declares it) is told
        // here and would be looked up under the wrong name.
        EXPECT_EQ(lupdate.readAllStandardError().toStdString(), "");

        QStringList untranslated;
        QStringList gone;
        QStringList mismatched;
        for (const Message& message : readMessages(updated)) {
            if (message.type == u"vanished" || message.type == u"obsolete")
                gone << message.describe();
            else if (message.type == u"unfinished" || message.translation.isEmpty())
                untranslated << message.describe();
            else if (placeholders(message.source) != placeholders(message.translation))
                mismatched << message.describe() + " -> " + message.translation;
        }
        EXPECT_EQ(untranslated, QStringList()) << "texts without a translation";
        EXPECT_EQ(gone, QStringList()) << "translations of texts the sources no longer have";
        EXPECT_EQ(mismatched, QStringList()) << "translations that lose or add a %1";
        if (untranslated.isEmpty() && gone.isEmpty()) {
            QFile before(committed);
            QFile after(updated);
            ASSERT_TRUE(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
            EXPECT_TRUE(before.readAll() == after.readAll())
                << "not as lupdate writes it: build the target update_translations and commit "
                   "the file";
        }
    }
}

} // namespace
} // namespace telvorin
