/*
 * Manages the on-disk cache of announced buttons and the one-shot withdrawal of a node's Home
 * Assistant configurations. KnownButtons loads a tab-separated file at construction, accepting it
 * only when its header matches, and rewrites it through a temporary file on every add.
 * withdrawDiscovery runs a client of its own, reads retained configurations until the broker falls
 * quiet, and merges them with the topics the cache implies. It then publishes an empty retained
 * payload for each, plus a forget message, and clears the cache only once all of them are
 * acknowledged.
 */
#include "discovery.h"

#include "ha_layout.h"
#include "mqtt_client.h"
#include "mqtt_settings.h"
#include "mqtt_topics.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace telvorin {
namespace {

// How long the broker stays silent after the last retained configuration it sends.
constexpr auto kReadBackQuiet = std::chrono::milliseconds(500);

// An unset, empty or relative value gives an empty path, which the caller treats as unusable.
std::filesystem::path absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    std::filesystem::path path = value ? value : "";
    return path.is_absolute() ? path : std::filesystem::path();
}

} // namespace

std::filesystem::path norrikDataFolder() {
    std::filesystem::path base = absoluteEnv("XDG_CONFIG_HOME");
    if (base.empty()) {
        base = absoluteEnv("HOME");
        if (base.empty())
            return {};
        base /= ".config";
    }
    const auto folder = base / "Vorsk" / "Telvorin";
    std::error_code error;
    // Errors here are ignored; the is_directory check below decides whether the folder can be
    // used.
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

KnownButtons::KnownButtons(const MqttSettings& settings)
    : KnownButtons(settings, [&settings] {
          const auto folder = norrikDataFolder();
          // The node name is part of the file name, so several nodes on one machine keep separate
          // lists.
          return folder.empty() ? folder : folder / ("norrik-discovery-" + settings.node + ".txt");
      }()) {}

KnownButtons::KnownButtons(const MqttSettings& settings, std::filesystem::path file)
    : m_file(std::move(file)), m_header("# Home Assistant triggers announced under " +
                                        settings.discoveryPrefix + " on " + settings.address()) {
    load();
}

void KnownButtons::load() {
    if (m_file.empty())
        return;
    std::ifstream in(m_file);
    std::string line;
    // A missing file or a different header leaves the set empty.
    if (!std::getline(in, line) || line != m_header)
        return;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const auto tab = line.find('\t');
        // "abc\tlirc" gives id "abc" with source "lirc". A line without a tab is all id, with no
        // source recorded.
        const std::string id = line.substr(0, tab);
        m_ids.insert(id);
        if (tab != std::string::npos)
            m_sources[id] = line.substr(tab + 1);
    }
}

std::string KnownButtons::sourceOf(const std::string& objectId) const {
    const auto found = m_sources.find(objectId);
    return found == m_sources.end() ? std::string() : found->second;
}

bool KnownButtons::save() const {
    if (m_file.empty())
        return false;
    // Written aside and moved over the old one, so that a crash leaves one or the other.
    auto temporary = m_file;
    // ".new" is appended to the full file name, so the temporary file sits in the same folder.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << m_header << '\n';
        for (const auto& id : m_ids) {
            const std::string source = sourceOf(id);
            // A source is written only when known, matching what load() reads back.
            out << id << (source.empty() ? "" : "\t" + source) << '\n';
        }
        // On failure the in-memory changes stay; only the file is behind.
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, m_file, error);
    return !error;
}

bool KnownButtons::add(const std::string& objectId, const std::string& source) {
    return add(std::map<std::string, std::string>{{objectId, source}});
}

bool KnownButtons::add(const std::map<std::string, std::string>& sourcesByObjectId) {
    for (const auto& [id, source] : sourcesByObjectId) {
        m_ids.insert(id);
        // An empty source never overwrites one already known.
        if (!source.empty())
            m_sources[id] = source;
    }
    return save();
}

void KnownButtons::clear() {
    m_ids.clear();
    m_sources.clear();
    std::error_code error;
    // A failure to remove the file is ignored; the in-memory lists are empty either way.
    if (!m_file.empty())
        std::filesystem::remove(m_file, error);
}

int withdrawDiscovery(const MqttSettings& settings, KnownButtons& known,
                      std::chrono::milliseconds patience) {
    const HaLayout layout(settings);
    const MqttTopics& topics = layout.topics();
    const auto deadline = std::chrono::steady_clock::now() + patience;
    MqttClient::Options options;
    options.announce = false;
    MqttClient client(settings, options);

    // What the broker holds under the node's discovery topics comes in first; the local
    // list adds what a broker that lost it may still get back from another client.
    struct Found : MqttClient::Receiver {
        std::mutex lock;
        std::condition_variable changed;
        std::set<std::string> topics;
        // Starting at construction means the quiet spell is measured from the start if no message
        // arrives.
        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        bool connected = false;
        void onMessage(std::string_view topic, std::string_view payload, bool) override {
            std::lock_guard guard(lock);
            // Empty payloads are deletions already, so they are not withdrawn again. They still
            // count as activity for the quiet spell.
            if (!payload.empty())
                topics.insert(std::string(topic));
            last = std::chrono::steady_clock::now();
            changed.notify_all();
        }
    } found;
    client.addReceiver(topics.discoveryFilter, found);
    client.setOnConnected([&found] {
        std::lock_guard guard(found.lock);
        found.connected = true;
        found.last = std::chrono::steady_clock::now();
        found.changed.notify_all();
    });
    client.start();
    std::set<std::string> withdrawn;
    {
        std::unique_lock guard(found.lock);
        // If the client does not connect within patience, nothing is published and the cache is
        // kept.
        if (!found.changed.wait_until(guard, deadline, [&found] { return found.connected; })) {
            guard.unlock();
            client.stop();
            return -1;
        }
        // Retained messages follow the subscription at once; a quiet spell ends them.
        while (true) {
            // Each message pushes the end out: a last message at time t ends the read-back at t +
            // 500 ms, or at the deadline if that comes earlier.
            const auto quiet = std::min(found.last + kReadBackQuiet, deadline);
            if (std::chrono::steady_clock::now() >= quiet)
                break;
            found.changed.wait_until(guard, quiet);
        }
        withdrawn = found.topics;
    }
    // Collection stops before any withdrawal is published.
    client.removeReceiver(found);

    std::set<std::pair<std::string, std::string>> buttons;
    std::vector<HaButton> cached;
    for (const auto& id : known.objectIds()) {
        // Cached ids that do not map to a button of this layout are skipped.
        const auto button = layout.buttonOfConfig(topics.discoveryConfig(id));
        if (!button)
            continue;
        buttons.insert(*button);
        cached.push_back({button->first, button->second, known.sourceOf(id)});
        // The topics the previous layout used for this button are withdrawn too.
        for (const auto& topic : layout.formerConfigTopics(button->first, button->second))
            withdrawn.insert(topic);
    }
    // Also withdraws every topic the current layout would publish for the cached buttons,
    // including device and node configurations.
    for (const auto& [topic, config] : layout.configs(cached))
        withdrawn.insert(topic);
    // Buttons from the cache and from the broker are merged in a set, so one seen in both is
    // counted once in the returned number.
    for (const auto& topic : withdrawn) {
        if (const auto button = layout.buttonOfConfig(topic))
            buttons.insert(*button);
    }

    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    // The extra count is for the forget message. The promise is fulfilled by whichever
    // acknowledgement brings the count to zero.
    auto left = std::make_shared<std::size_t>(withdrawn.size() + 1);
    client.post([&, done, left] {
        const auto acknowledged = [done, left] {
            if (--*left == 0)
                done->set_value();
        };
        for (const auto& topic : withdrawn)
            client.publish(topic, "", 1, true, acknowledged);
        // Sent without retain, so only a norrik subscribed at that moment receives it;
        // DiscoveryKeeper ignores retained forgets anyway.
        client.publish(topics.forget, "forget", 1, false, acknowledged);
    });
    // Every acknowledgement must arrive before the deadline; otherwise the result is -1 and the
    // cache stays.
    const bool sent = finished.wait_until(deadline) == std::future_status::ready;
    client.stop();
    if (!sent)
        return -1;
    known.clear();
    return static_cast<int>(buttons.size());
}

} // namespace telvorin
