#include "event_line.h"

#include "codepage.h"
#include "wire.h"

#include <initializer_list>

namespace telvorin {
namespace {

// A NUL ends a parameter's text, as it always did for the zero-terminated buffers of the
// original server: for the choice of the tag as much as for the fields.
std::string_view textOf(std::string_view param) {
    return param.substr(0, param.find('\0'));
}

// A field must not carry the line's own separators: a CR, LF or TAB inside a parameter
// would let an event source forge fields or whole lines at every client.
std::string fieldText(std::string_view utf8) {
    std::string field = utf8ToCp1250(textOf(utf8));
    for (char& c : field) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return field;
}

std::string buildLine(std::string_view tag, const EventParams& params,
                      std::initializer_list<int> fields) {
    std::string line(tag);
    for (int index : fields) {
        line += '\t';
        line += fieldText(params[index]);
    }
    constexpr std::size_t kMaxBody = wire::kMaxLineBytes - wire::kLineEnd.size();
    if (line.size() > kMaxBody)
        line.resize(kMaxBody);
    line += wire::kLineEnd;
    return line;
}

} // namespace

std::string formatEventLine(const EventParams& params) {
    const std::string_view action = textOf(params[0]);
    if (action == "recvplc") {
        const std::string_view function = textOf(params[2]);
        if (function == "Dim" || function == "Bright")
            return buildLine(wire::kTagPlc3, params, {1, 2, 3});
        return buildLine(wire::kTagPlc2, params, {1, 2});
    }
    if (action == "recvrf")
        return buildLine(wire::kTagRfc4, params, {1, 2, 3, 4});
    return buildLine(wire::kTagErr5, params, {1, 2, 3, 4, 5});
}

LineFields splitEventLine(std::string_view line) {
    LineFields fields{};
    std::size_t index = 0;
    while (index + 1 < fields.size()) {
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos)
            break;
        fields[index++] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[index] = line;
    return fields;
}

} // namespace telvorin
