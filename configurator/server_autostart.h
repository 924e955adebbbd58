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
// the configurator's own folder with a port and a password.
class ServerAutostart {
public:
    static const QString kEntryName;

    // `programFolder` ends in '/'; the entries default to the user's autostart folder.
    explicit ServerAutostart(QString programFolder, AutostartEntries entries = {});

    // The server this configurator starts: norrik in its own folder.
    QString serverPath() const;

    // Only an entry whose command line starts with serverPath(), while that file exists,
    // counts; any other is treated as absent. Entries with the path quoted or bare are
    // both read.
    std::optional<ServerStartSettings> read() const;

    // The password goes in as one argument, blanks and all, so the server gets all of it;
    // the file is private to the user since it holds the password.
    bool write(const QString& port, const QString& password) const;
    // A missing entry is not an error.
    bool remove() const;

    const AutostartEntries& entries() const { return m_entries; }

private:
    QString m_programFolder;
    AutostartEntries m_entries;
};

} // namespace telvorin
