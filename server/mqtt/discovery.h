#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace telvorin {

struct MqttSettings;

// The buttons this node has seen since discovery began, with the kind of source that
// reported each, kept in the data folder so that a restart can announce them again to a
// broker that lost them. Only a cache: what the broker holds counts as well. A file made
// for another broker or discovery prefix counts as empty.
class KnownButtons {
public:
    explicit KnownButtons(const MqttSettings& settings);
    // Stored in `file` (for tests); no file: remembered while the program runs.
    KnownButtons(const MqttSettings& settings, std::filesystem::path file);

    // By their discoveryObjectId().
    const std::set<std::string>& objectIds() const { return m_ids; }
    bool contains(const std::string& objectId) const { return m_ids.contains(objectId); }
    // "lirc", "evdev", ...; empty when not known.
    std::string sourceOf(const std::string& objectId) const;
    // False when it could not be saved (it is remembered all the same).
    bool add(const std::string& objectId, const std::string& source = {});
    bool add(const std::map<std::string, std::string>& sourcesByObjectId);
    // Forgets them all and removes the file.
    void clear();

    const std::filesystem::path& file() const { return m_file; }

private:
    void load();
    bool save() const;

    std::filesystem::path m_file;
    std::string m_header;
    std::set<std::string> m_ids;
    std::map<std::string, std::string> m_sources;
};

// The folder of norrik's files: $XDG_CONFIG_HOME/Vorsk/Telvorin/, or
// ~/.config/Vorsk/Telvorin/ when that variable is not an absolute path; empty when
// neither can be had.
std::filesystem::path norrikDataFolder();

// Withdraws every Home Assistant configuration of the node (devices, entities and
// triggers, in this layout and the one before it), whether `known` names it or the broker
// holds it, tells a running norrik of the node to forget its buttons, and forgets them
// here. Returns how many buttons were withdrawn, or -1 when the broker could not be
// reached within `patience`.
int withdrawDiscovery(const MqttSettings& settings, KnownButtons& known,
                      std::chrono::milliseconds patience);

} // namespace telvorin
