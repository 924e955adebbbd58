/*
 * Converts between stored events and broker payloads. describeEvent formats an event's line and
 * splits it again, then eventJson writes the result as JSON with a source and a UTC time.
 * decodeEventMessage goes the other way: it takes JSON or one TAB-separated line and fills
 * EventParams. Both directions look up kTagForms, whose tags carry a trailing colon, to learn the
 * action text and the field count.
 */
#include "mqtt_messages.h"

#include "mqtt_topics.h"
#include "protocol/codepage.h"
#include "protocol/wire.h"
#include "server/sources/script_source.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace telvorin {
namespace {

// nlohmann's ordered form keeps the keys in the order written, as people read them.
using Json = nlohmann::ordered_json;

// The tags of the event lines, the action text that gives each and how many fields it
// carries.
struct TagForm {
    std::string_view tag;
    std::string_view action;
    std::size_t fields;
    bool hasButton;
};
constexpr std::array<TagForm, 4> kTagForms{{
    {wire::kTagRfc4, "recvrf", 4, true},
    {wire::kTagPlc2, "recvplc", 2, true},
    {wire::kTagPlc3, "recvplc", 3, true},
    // Any other action text; it does not reach the line.
    {wire::kTagErr5, "", 5, false},
}};

// Expects a non-empty tag that ends in its colon and cuts off that last character.
std::string_view withoutColon(std::string_view tag) {
    return tag.substr(0, tag.size() - 1);
}

// Compares against the tag without its colon, because JSON payloads carry the tag as eventJson
// wrote it, for example "RFC4".
const TagForm* formOf(std::string_view tagWithoutColon) {
    for (const auto& form : kTagForms) {
        if (withoutColon(form.tag) == tagWithoutColon)
            return &form;
    }
    return nullptr;
}

// Accepts only plain decimal digits that fill the whole text: "12" gives 12, while "", "-1", "12x"
// and values too large for unsigned give nullopt.
std::optional<unsigned> wholeNumber(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Formats as UTC with milliseconds: a time 1234 ms past a whole second ends in ".234Z".
std::string isoTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    std::array<char, 40> text{};
    const auto length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text.data() + length, text.size() - length, ".%03dZ",
                  static_cast<int>(millis % 1000));
    return text.data();
}

bool decodeJson(std::string_view payload, EventParams& params, std::string& error) {
    // Parses without exceptions, so malformed input yields a discarded value instead of throwing.
    const Json message = Json::parse(payload, nullptr, false);
    if (message.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    const auto tag = message.find("tag");
    const auto fields = message.find("params");
    // This also rejects a top-level array, which the caller routes here too.
    if (!message.is_object() || tag == message.end() || !tag->is_string() ||
        fields == message.end() || !fields->is_array()) {
        error = "JSON without a \"tag\" text and a \"params\" list";
        return false;
    }
    const TagForm* form = formOf(tag->get_ref<const std::string&>());
    if (!form) {
        error = "unknown tag '" + tag->get<std::string>() + "'";
        return false;
    }
    // The count must match the tag exactly, for example 2 for PLC2 and 3 for PLC3.
    if (fields->size() != form->fields) {
        error = std::string(withoutColon(form->tag)) + " needs " + std::to_string(form->fields) +
                " params";
        return false;
    }
    // The action text goes into slot 0 and the JSON fields into slots 1 to n, as a parsed script
    // line would lay them out.
    params = EventParams{};
    params[0] = form->action;
    for (std::size_t i = 0; i < fields->size(); ++i) {
        const auto& field = (*fields)[i];
        // Whole numbers become their decimal text, while floats, booleans, null and nested values
        // are refused.
        if (field.is_string())
            params[i + 1] = field.get<std::string>();
        else if (field.is_number_integer())
            params[i + 1] = field.dump();
        else {
            error = "a param that is neither text nor a whole number";
            return false;
        }
    }
    return true;
}

} // namespace

PublishedEvent describeEvent(const EventParams& params) {
    // Starting from the formatted line, without its line end, keeps the published fields identical
    // to what clients receive.
    const std::string line = formatEventLine(params);
    const auto fields =
        splitEventLine(std::string_view(line).substr(0, line.size() - wire::kLineEnd.size()));

    PublishedEvent event;
    const TagForm* form = nullptr;
    // An unknown tag leaves form null, so the event carries only its tag and no params.
    for (const auto& candidate : kTagForms) {
        if (fields[0] == candidate.tag)
            form = &candidate;
    }
    event.tag = withoutColon(fields[0]);
    const std::size_t count = form ? form->fields : 0;
    for (std::size_t i = 1; i <= count; ++i)
        event.params.push_back(cp1250ToUtf8(fields[i]));
    // Tags with a button carry the device in their first field and the button in their second.
    if (form && form->hasButton) {
        event.device = event.params[0];
        event.button = event.params[1];
    }
    // For RFC4 the third field is the repeat count; a field that is not a whole number leaves
    // repeat empty.
    if (form && form->tag == wire::kTagRfc4)
        event.repeat = wholeNumber(event.params[2]);
    return event;
}

std::string eventJson(const PublishedEvent& event, std::string_view source,
                      std::chrono::system_clock::time_point time) {
    Json json;
    json["tag"] = event.tag;
    json["params"] = event.params;
    if (event.device)
        json["device"] = *event.device;
    if (event.button)
        json["button"] = *event.button;
    if (event.repeat)
        json["repeat"] = *event.repeat;
    json["source"] = source;
    json["time"] = isoTime(time);
    // The replace handler substitutes invalid UTF-8 instead of throwing during dump.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool decodeEventMessage(std::string_view payload, EventParams& params, std::string& error) {
    // The size is checked before the UTF-8 scan, so oversized payloads are never scanned.
    if (payload.size() > kMaxEventMessageBytes) {
        error = "longer than " + std::to_string(kMaxEventMessageBytes / 1024) + " KiB";
        return false;
    }
    if (!isValidUtf8(payload)) {
        error = "not valid UTF-8";
        return false;
    }
    // Leading whitespace is skipped before checking for '{' or '['; an all-blank payload falls
    // through to the line form.
    const auto start = payload.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && (payload[start] == '{' || payload[start] == '['))
        return decodeJson(payload, params, error);

    // Strips at most one trailing "\n" and then one "\r": "a\tb\r\n" becomes "a\tb", but a line
    // break left inside is refused below.
    if (payload.ends_with('\n'))
        payload.remove_suffix(1);
    if (payload.ends_with('\r'))
        payload.remove_suffix(1);
    if (payload.find_first_of("\r\n") != std::string_view::npos) {
        error = "more than one line";
        return false;
    }
    // Any false from parseLine is reported as an empty line.
    if (!ScriptSource::parseLine(payload, params)) {
        error = "an empty line";
        return false;
    }
    return true;
}

} // namespace telvorin
