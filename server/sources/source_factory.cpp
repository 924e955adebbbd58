#include "demo_source.h"
#include "script_source.h"

namespace telvorin {

std::unique_ptr<EventSource> makeEventSource(std::string_view spec, std::string& error) {
    constexpr std::string_view kScript = "script:";
    if (spec.starts_with(kScript) && spec.size() > kScript.size())
        return std::make_unique<ScriptSource>(std::string(spec.substr(kScript.size())));
    if (spec == "demo")
        return std::make_unique<DemoSource>();
    error = "unknown event source '" + std::string(spec) + "'";
    return nullptr;
}

} // namespace telvorin
