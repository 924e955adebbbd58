/*
 * Reads and writes the client's settings as key-value pairs in one section of a profile file in
 * the data folder, and adds or removes the autostart entry that runs the client at logon.
 */
#include "config.h"

#include "platform/autostart.h"
#include "platform/data_folder.h"
#include "platform/profile_file.h"

namespace telvorin {
namespace {

const QString kSection = QStringLiteral("Konfiguracja");
const QString kAutorunValue = QStringLiteral("Telvorin");

// Several keys hold non-ASCII letters, so the literals are decoded as UTF-8.
QString key(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// Switch i gets the letter 'A' + i: 0 gives "Ustawiony_A" and 7 gives "Ustawiony_H".
QString setNameKey(int i) {
    return QStringLiteral("Ustawiony_") + QChar(u'A' + i);
}
QString resetNameKey(int i) {
    return QStringLiteral("Skasowany_") + QChar(u'A' + i);
}

} // namespace

QString TConfig::settingsPath() {
    return dataFolder() + QStringLiteral("Konfiguracja.cfg");
}

void TConfig::LoadSettings(const QString& path) {
    const ProfileFile file(path);
    // Missing keys fall back to a fresh TConfig's values, not to what this object held before.
    const TConfig defaults;
    BalloonHints = file.readBool(kSection, key("Podpowiedzi"), defaults.BalloonHints);
    AutoConnect = file.readBool(kSection, key("Połączenie"), defaults.AutoConnect);
    ShowOsd = file.readBool(kSection, key("Wyświetlanie"), defaults.ShowOsd);
    // Only the low 16 bits of the stored number count.
    Port = static_cast<std::uint16_t>(file.readInteger(kSection, key("Port"), defaults.Port));
    Address = file.readString(kSection, key("Adres"), defaults.Address);
    Password = file.readString(kSection, key("Hasło"), defaults.Password);
    for (std::size_t i = 0; i < switchNames.size(); ++i) {
        const int letter = static_cast<int>(i);
        switchNames[i].set =
            file.readString(kSection, setNameKey(letter), defaults.switchNames[i].set);
        switchNames[i].reset =
            file.readString(kSection, resetNameKey(letter), defaults.switchNames[i].reset);
    }
}

bool TConfig::SaveSettings(const QString& path) const {
    // This starts from an empty profile, so any key not written below is dropped from the file.
    ProfileFile file = ProfileFile::blank(path);
    file.writeBool(kSection, key("Podpowiedzi"), BalloonHints);
    file.writeBool(kSection, key("Połączenie"), AutoConnect);
    file.writeBool(kSection, key("Wyświetlanie"), ShowOsd);
    file.writeInteger(kSection, key("Port"), Port);
    file.writeString(kSection, key("Adres"), Address);
    file.writeString(kSection, key("Hasło"), Password);
    for (int i = 0; i < 8; ++i) {
        file.writeString(kSection, setNameKey(i), switchNames[i].set);
        file.writeString(kSection, resetNameKey(i), switchNames[i].reset);
    }
    return file.save(FileMode::OwnerOnly);
}

bool TConfig::SaveShowOsd(const QString& path) const {
    // This opens the file as it stands, so every other key in it is kept.
    ProfileFile file(path);
    file.writeBool(kSection, key("Wyświetlanie"), ShowOsd);
    return file.save(FileMode::OwnerOnly);
}

bool IsAutorunEnabled() {
    return AutostartEntries().exists(kAutorunValue);
}

bool SetAutorun(bool on, const QString& program) {
    const AutostartEntries entries;
    if (on)
        return entries.write(kAutorunValue, {program, QStringLiteral("-autorun")});
    return entries.remove(kAutorunValue);
}

} // namespace telvorin
