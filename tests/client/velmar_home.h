#pragma once

#include "client/engine/config.h"
#include "client/engine/event_table.h"
#include "support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace telvorin::test {

// A home of velmar's own for a test: a temporary folder that is XDG_CONFIG_HOME while the
// object lives, with velmar's data folder and settings in it.
class VelmarHome {
public:
    // Untouched: the folder only, for a test that hands it to each program it starts.
    enum class Environment { Set, Untouched };

    explicit VelmarHome(Environment environment = Environment::Set) {
        if (environment == Environment::Set)
            m_env.emplace("XDG_CONFIG_HOME", QFile::encodeName(m_folder.path()).constData());
    }

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    QString data() const { return m_folder.path() + "/Vorsk/Telvorin/"; }
    QString settingsFile() const { return data() + "Konfiguracja.cfg"; }
    QString eventFile() const { return data() + QString::fromUtf8(kDefaultEventFile); }

    // The settings velmar reads at its start; the data folder is made for them.
    bool writeSettings(const TConfig& config) const {
        return QDir().mkpath(data()) && config.SaveSettings(settingsFile());
    }

    // Settings for a server at `address`.
    static TConfig serverAt(const QString& address, std::uint16_t port,
                            const QString& password = {}) {
        TConfig config;
        config.Address = address;
        config.Port = port;
        config.Password = password;
        return config;
    }

private:
    QTemporaryDir m_folder;
    std::optional<ScopedEnv> m_env;
};

} // namespace telvorin::test
