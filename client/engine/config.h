#pragma once

#include "protocol/wire.h"
#include "switches.h"

#include <QString>

#include <cstdint>

namespace telvorin {

// The client's settings, kept in "Konfiguracja.cfg" in the data folder.
struct TConfig {
    bool BalloonHints = true; // balloons at the tray icon on connection changes
    bool AutoConnect = true;  // connect at start-up
    bool ShowOsd = true;      // show every pressed button's name
    std::uint16_t Port = wire::kDefaultPort;
    QString Address = QStringLiteral("localhost");
    QString Password;
    SwitchNames switchNames = defaultSwitchNames();

    // A missing file, key or number leaves the default.
    void LoadSettings(const QString& path);
    // The file holds the password as its format requires, so only its owner may read it.
    // Returns false when it could not be written; any older file then stays as it was.
    bool SaveSettings(const QString& path) const;
    // Writes the on-screen display setting alone into the file as it is now, for a client
    // that must leave everything else in it as others left it.
    bool SaveShowOsd(const QString& path) const;

    static QString settingsPath(); // data folder + "Konfiguracja.cfg"
};

// The start of the client at logon: the autostart entry "Telvorin", which runs
// `program` with " -autorun".
bool IsAutorunEnabled();
bool SetAutorun(bool on, const QString& program);

} // namespace telvorin
