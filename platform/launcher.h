#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace telvorin {

// What a launch starts.
struct LaunchPlan {
    QString program;
    QStringList arguments;
    QString workingFolder; // empty: the client's own

    bool operator==(const LaunchPlan&) const = default;
};

// Starts programs and opens files the way the shell's "open" does, without waiting.
class Launcher {
public:
    // A program, an executable file that is an ELF binary or a "#!" script, or a bare
    // name found in PATH, is started directly, its parameters split into words as a
    // shell splits them (quotes and backslashes) but never expanded or handed to a shell.
    // Anything else, other files, folders and URLs, goes to xdg-open and the parameters
    // are not used. The working folder is the file's folder part, up to its last '/',
    // where that is a folder. Null when the parameters do not split (a quote left open).
    static std::optional<LaunchPlan> plan(const QString& file, const QString& parameters);
    // False when nothing could be started.
    static bool launch(const QString& file, const QString& parameters);
};

// Shell word splitting without expansion; null for a quote left open.
std::optional<QStringList> splitShellWords(const QString& text);

} // namespace telvorin
