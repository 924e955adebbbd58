#pragma once

#include "platform/atomic_file.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace telvorin {

// Programs started at logon, one desktop file per value name in the XDG autostart folder,
// standing in for the per-user Run values of Windows ("Telvorin", "Telvorin - serwer").
class AutostartEntries {
public:
    // $XDG_CONFIG_HOME/autostart/ (default ~/.config/autostart/).
    AutostartEntries();
    explicit AutostartEntries(QString folder);

    const QString& folder() const { return m_folder; }
    // The desktop file that holds `valueName`; the name is escaped so that any text gives
    // a plain file name of its own.
    QString filePath(const QString& valueName) const;

    // An entry the desktop would start: it has an Exec line and is not switched off
    // (Hidden=true, X-GNOME-Autostart-enabled=false).
    bool exists(const QString& valueName) const;
    // The command line, arguments joined by single blanks as a Run value holds it, quoted
    // or not in the file.
    std::optional<QString> read(const QString& valueName) const;
    std::optional<QStringList> readArguments(const QString& valueName) const;
    // `arguments` starts with the program; creates the folder when missing.
    bool write(const QString& valueName, const QStringList& arguments,
               FileMode mode = FileMode::Default) const;
    // A missing entry is not an error.
    bool remove(const QString& valueName) const;

private:
    QString m_folder;
};

} // namespace telvorin
