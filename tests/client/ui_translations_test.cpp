#include "platform/ui_translations.h"
#include "support/qt_print.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace telvorin {
namespace {

// Qt's own parts of the client's and the configurator's windows speak the system's
// language.
TEST(QtTexts, MessageBoxesAndFileDialogsSpeakPolish) {
    QTranslator* translator = installQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "Qt's translations (qt6-translations-l10n) are missing";

    QMessageBox box(QMessageBox::Question, QStringLiteral("Telvorin"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Tak");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Nie");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Anuluj");

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto label = [&](const char* name) {
        const auto* found = dialog.findChild<QLabel*>(QLatin1String(name));
        return found ? found->text() : QString();
    };
    EXPECT_EQ(label("lookInLabel"), "Szukaj w:");
    EXPECT_EQ(label("fileNameLabel"), "Nazwa &pliku:");
    EXPECT_EQ(
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg("a.ini"),
        QString::fromUtf8("a.ini już istnieje.\nCzy chcesz go zastąpić?"));

    QCoreApplication::removeTranslator(translator);
    delete translator;
}

} // namespace
} // namespace telvorin
