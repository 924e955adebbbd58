#pragma once

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace telvorin {

struct MqttSettings;

// The buttons whose Home Assistant triggers this node has announced on its broker, kept
// in the data folder so that a restart does not announce them again. A file made for
// another broker or discovery prefix counts as empty.
class KnownButtons {
public:
    explicit KnownButtons(const MqttSettings& settings);
    // Stored in `file` (for tests); no file: remembered while the program runs.
    KnownButtons(const MqttSettings& settings, std::filesystem::path file);

    const std::set<std::string>& objectIds() const { return m_ids; }
    bool contains(const std::string& objectId) const { return m_ids.contains(objectId); }
    // False when it could not be saved (it is remembered all the same).
    bool add(const std::string& objectId);
    // Forgets them all and removes the file.
    void clear();

    const std::filesystem::path& file() const { return m_file; }

private:
    void load();
    bool save() const;

    std::filesystem::path m_file;
    std::string m_header;
    std::set<std::string> m_ids;
};

// The folder of norrik's files: $XDG_CONFIG_HOME/Vorsk/Telvorin/, or
// ~/.config/Vorsk/Telvorin/ when that variable is not an absolute path; empty when
// neither can be had.
std::filesystem::path norrikDataFolder();

// The object id of a button's long press trigger beside its short press one.
std::string longPressObjectId(std::string_view objectId);

// Withdraws every trigger `known` names (empty retained configurations), then forgets
// them. Returns how many buttons were withdrawn, or -1 when the broker could not be
// reached within `patience`.
int withdrawDiscovery(const MqttSettings& settings, KnownButtons& known,
                      std::chrono::milliseconds patience);

} // namespace telvorin
