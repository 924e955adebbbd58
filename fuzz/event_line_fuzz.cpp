// The event line both ways: a client's split of whatever line arrives, and the server's
// line for whatever parameters a source hands it.

#include "fuzz_check.h"

#include "protocol/codepage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

using namespace telvorin;

namespace {

// A NUL ends a parameter's text.
std::string_view textOf(const std::string& param) {
    return std::string_view(param).substr(0, param.find('\0'));
}

void checkSplit(std::string_view line) {
    const LineFields fields = splitEventLine(line);
    const auto tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
    const std::size_t used = std::min<std::size_t>(tabs, fields.size() - 1) + 1;
    std::string joined(fields[0]);
    for (std::size_t i = 1; i < used; ++i)
        joined += '\t' + std::string(fields[i]);
    FUZZ_CHECK(joined == line);
    for (std::size_t i = used; i < fields.size(); ++i)
        FUZZ_CHECK(fields[i].empty());
}

void checkFormat(const EventParams& params) {
    const std::string line = formatEventLine(params);
    FUZZ_CHECK(line.size() <= wire::kMaxLineBytes);
    FUZZ_CHECK(line.ends_with(wire::kLineEnd));
    const std::string_view body = std::string_view(line).substr(0, line.size() - 2);
    FUZZ_CHECK(body.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);

    const LineFields fields = splitEventLine(body);
    const std::size_t carried = fields[0] == wire::kTagPlc2   ? 2
                                : fields[0] == wire::kTagPlc3 ? 3
                                : fields[0] == wire::kTagRfc4 ? 4
                                : fields[0] == wire::kTagErr5 ? 5
                                                              : 0;
    FUZZ_CHECK(carried != 0);
    // The action text chooses the tag, and for "recvplc" the function does.
    const std::string_view action = textOf(params[0]);
    const std::string_view function = textOf(params[2]);
    FUZZ_CHECK(fields[0] == (action == "recvrf"                          ? wire::kTagRfc4
                             : action != "recvplc"                       ? wire::kTagErr5
                             : function == "Dim" || function == "Bright" ? wire::kTagPlc3
                                                                         : wire::kTagPlc2));
    // Field i is parameter i in Windows-1250 up to a NUL, separators made blanks; only
    // the line's bound may cut the line short, and only its last field is then cut.
    const auto tabs = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\t'));
    const bool full = line.size() == wire::kMaxLineBytes;
    FUZZ_CHECK(tabs == carried || (full && tabs < carried));
    for (std::size_t i = 1; i <= tabs; ++i) {
        std::string expected = utf8ToCp1250(textOf(params[i]));
        std::replace_if(
            expected.begin(), expected.end(),
            [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
        FUZZ_CHECK(fields[i] == expected || (full && i == tabs && expected.starts_with(fields[i])));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkSplit(fuzz::bytesOf(data, size));

    FuzzedDataProvider input(data, size);
    EventParams params;
    static constexpr const char* kActions[] = {"recvrf", "recvplc", "recvplc", "other"};
    params[0] = kActions[input.ConsumeIntegralInRange<int>(0, 3)];
    for (std::size_t i = 1; i < params.size(); ++i)
        params[i] = input.ConsumeRandomLengthString(1200);
    if (params[0] == "recvplc" && input.ConsumeBool())
        params[2] = input.ConsumeBool() ? "Dim" : "Bright";
    // Whatever follows a NUL is no part of the text.
    if (input.ConsumeBool())
        params[0] += '\0' + input.ConsumeRandomLengthString(8);
    if (input.ConsumeBool())
        params[2] += '\0' + input.ConsumeRandomLengthString(8);
    checkFormat(params);
    return 0;
}
