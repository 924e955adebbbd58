#pragma once

#include <QString>
#include <QStringList>

namespace telvorin {

// What a launch starts.
struct LaunchPlan {
    QString program;
    QStringList arguments;
    QString workingFolder; // empty: the client's own
    bool opener = false;   // the program is xdg-open, opening the file

    bool operator==(const LaunchPlan&) const = default;
};

// Starts programs and opens files the way the shell's "open" does, without waiting.
class Launcher {
public:
    // A program, an executable file that is an ELF binary or a "#!" script, or a bare
    // name found in PATH, is started directly, its parameters split into words as a
    // program on Windows receives them (splitWindowsArguments), never by shell rules and
    // never through a shell. Anything else, other files, folders and URLs, goes to
    // xdg-open and the parameters are not used. The working folder is the file's folder
    // part, up to its last '/', where that is a folder.
    static LaunchPlan plan(const QString& file, const QString& parameters);
    // False, with a warning on standard error, when nothing could be started.
    static bool launch(const QString& file, const QString& parameters);
};

// The words of a command line as the C runtime of a Windows program splits it: blanks
// and tabs separate words, double quotes group (a doubled one inside quotes is a quote),
// and backslashes are literal except before a double quote, where each pair gives one
// backslash and an odd one out makes the quote literal. Nothing else is special, and
// a quote left open runs to the end.
QStringList splitWindowsArguments(const QString& text);

} // namespace telvorin
