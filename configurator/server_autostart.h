#pragma once

#include "platform/autostart.h"

#include <QString>
#include <optional>

namespace telvorin {

// What the server's entry tells the dialog. Each value is missing when the command line
// does not give it.
struct ServerStartSettings {
    std::optional<QString> port;
    std::optional<QString> password;
};

// The start-at-logon entry "Telvorin - serwer", which starts the server norrik lying in
// the configurator's own folder with a port and a password. The password itself lies in
// a file of its own beside the entry, readable by the user alone, which the entry names
// (a command line can be read by every user of the machine).
class ServerAutostart {
public:
    static const QString kEntryName;

    // `programFolder` ends in '/'; the entries default to the user's autostart folder.
    explicit ServerAutostart(QString programFolder, AutostartEntries entries = {});

    // The server this configurator starts: norrik in its own folder.
    QString serverPath() const;

    // The password file beside the entry.
    QString passwordPath() const;

    // Only an entry whose command line starts with serverPath(), while that file exists,
    // counts; any other is treated as absent. Entries with the path quoted or bare are
    // both read, and so are older ones that hold the password themselves.
    std::optional<ServerStartSettings> read() const;

    // The password file first (every character of the password kept, blanks of any kind
    // included), then the entry that names it; false when either cannot be written.
    bool write(const QString& port, const QString& password) const;
    // Removes the entry and its password file; missing ones are not an error.
    bool remove() const;

    const AutostartEntries& entries() const { return m_entries; }

private:
    QString m_programFolder;
    AutostartEntries m_entries;
};

} // namespace telvorin
