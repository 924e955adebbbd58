#include "discovery.h"

#include "mqtt_client.h"
#include "mqtt_settings.h"
#include "mqtt_topics.h"

#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>

namespace telvorin {
namespace {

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
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

std::string longPressObjectId(std::string_view objectId) {
    // Names inside an id never hold a plain '_', so this cannot meet another button's id.
    return std::string(objectId) + "_long";
}

KnownButtons::KnownButtons(const MqttSettings& settings)
    : KnownButtons(settings, [&settings] {
          const auto folder = norrikDataFolder();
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
    if (!std::getline(in, line) || line != m_header)
        return;
    while (std::getline(in, line)) {
        if (!line.empty())
            m_ids.insert(line);
    }
}

bool KnownButtons::save() const {
    if (m_file.empty())
        return false;
    // Written aside and moved over the old one, so that a crash leaves one or the other.
    auto temporary = m_file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << m_header << '\n';
        for (const auto& id : m_ids)
            out << id << '\n';
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, m_file, error);
    return !error;
}

bool KnownButtons::add(const std::string& objectId) {
    m_ids.insert(objectId);
    return save();
}

void KnownButtons::clear() {
    m_ids.clear();
    std::error_code error;
    if (!m_file.empty())
        std::filesystem::remove(m_file, error);
}

int withdrawDiscovery(const MqttSettings& settings, KnownButtons& known,
                      std::chrono::milliseconds patience) {
    const auto ids = known.objectIds();
    if (ids.empty())
        return 0;
    const MqttTopics topics(settings);
    MqttClient::Options options;
    options.announce = false;
    MqttClient client(settings, options);

    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    auto left = std::make_shared<std::size_t>(ids.size() * 2);
    auto sent = std::make_shared<bool>(false);
    client.setOnConnected([&, done, left, sent] {
        if (*sent)
            return;
        *sent = true;
        const auto acknowledged = [done, left] {
            if (--*left == 0)
                done->set_value();
        };
        for (const auto& id : ids) {
            client.publish(topics.discoveryConfig(id), "", 1, true, acknowledged);
            client.publish(topics.discoveryConfig(longPressObjectId(id)), "", 1, true,
                           acknowledged);
        }
    });
    client.start();
    const bool withdrawn = finished.wait_for(patience) == std::future_status::ready;
    client.stop();
    if (!withdrawn)
        return -1;
    known.clear();
    return static_cast<int>(ids.size());
}

} // namespace telvorin
