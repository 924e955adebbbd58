/*
 * Runs a Qt file dialog from the settings kept in a TFileDialog and turns its Windows-style filter
 * string into Qt name filters. Execute first copies the whole request into a file-wide slot that
 * lastRequest() exposes. It then either takes and consumes an answer set in advance with
 * setNextAnswer(), or shows the dialog. Either way, a non-empty result is cleaned and stored back
 * into FileName, where the next opening finds it.
 */
#include "file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace telvorin {
namespace {

// "Pliki (*.ini)|*.ini" into Qt's "Pliki (*.ini)". "*.*" matches every file to Windows,
// names without a dot too; Qt's "*" does that.
QStringList qtFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Parts are taken in description/pattern pairs, and a trailing description with no pattern is
    // dropped; "Pliki (*.ini)|*.ini" splits into two parts and makes one pass.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString windows = parts[i + 1];
        QStringList patterns = windows.split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        const QString qt = patterns.join(u' ');
        QString description = parts[i];
        const QString shown = u'(' + windows + u')';
        // If the description already shows its patterns in parentheses, they are swapped for the
        // Qt form, so "All (*.*)|*.*" becomes "All (*)"; otherwise the Qt patterns are appended.
        if (description.contains(shown))
            description.replace(shown, u'(' + qt + u')');
        else
            description += QStringLiteral(" (") + qt + u')';
        filters << description;
    }
    return filters;
}

std::optional<TFileDialog> s_lastRequest;

} // namespace

const TFileDialog* TFileDialog::lastRequest() {
    return s_lastRequest ? &*s_lastRequest : nullptr;
}

bool TFileDialog::Execute(QWidget* owner) {
    // Copied before anything can cancel, so the request is kept even when the answer is a cancel.
    s_lastRequest = *this;
    QString chosen;
    if (s_nextAnswer) {
        chosen = *s_nextAnswer;
        s_nextAnswer.reset();
    } else {
        QFileDialog dialog(owner, Title, InitialDir);
        const QStringList filters = qtFilters(Filter);
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1; outside 1 to the filter count, Qt's default selection is left
        // alone.
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FilterIndex - 1]);
        dialog.setDefaultSuffix(DefaultExt);
        dialog.setAcceptMode(kind == Kind::Save ? QFileDialog::AcceptSave
                                                : QFileDialog::AcceptOpen);
        dialog.setFileMode(kind == Kind::Save || !FileMustExist ? QFileDialog::AnyFile
                                                                : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
        dialog.setOption(QFileDialog::ReadOnly, false);
        // A full path opens its own folder; a bare name is offered in InitialDir.
        if (!FileName.isEmpty() && !FileName.contains(u'*'))
            dialog.selectFile(FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = dialog.selectedFiles().constFirst();
    }
    // An empty preset answer ends here as a cancel, and FileName keeps its old value.
    if (chosen.isEmpty())
        return false;
    FileName = QDir::cleanPath(chosen);
    return true;
}

} // namespace telvorin
