#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace telvorin {

// A file dialog that keeps its settings, and the file chosen, from one opening to the
// next. Tests answer it in advance with setNextAnswer(), as a native dialog cannot be
// driven without a display; the request is kept for them to look at.
class TFileDialog {
public:
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString Title;
    // "Description|pattern|Description|pattern", the patterns separated by ';'.
    QString Filter;
    int FilterIndex = 1; // the filter chosen at opening, counted from 1
    QString DefaultExt;  // without the dot; added to a name typed without one
    QString InitialDir;
    QString FileName; // offered at opening; the chosen file afterwards
    bool OverwritePrompt = false;
    bool FileMustExist = false;

    // Runs the dialog; false when the user cancelled.
    bool Execute(QWidget* owner);

    // The next Execute() answers `path` at once, cancelling for an empty one.
    static void setNextAnswer(const QString& path) { s_nextAnswer = path; }
    // A copy of the dialog as it was last run; null before the first.
    static const TFileDialog* lastRequest();

private:
    static inline std::optional<QString> s_nextAnswer;
};

} // namespace telvorin
