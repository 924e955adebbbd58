#include "mochad_decoder.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace telvorin {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Takes one blank-separated word off the front of `text`.
std::string_view nextWord(std::string_view& text) {
    text = trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    const auto word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

bool madeOf(std::string_view word, char separator) {
    return !word.empty() && word.find(separator) != std::string_view::npos &&
           std::all_of(word.begin(), word.end(), [separator](char c) {
               return c == separator || std::isdigit(static_cast<unsigned char>(c));
           });
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// "A" to "P", in either case.
char houseLetter(std::string_view word) {
    if (word.size() != 1)
        return 0;
    const char house = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return house >= 'A' && house <= 'P' ? house : 0;
}

// "A1" to "P16"; false for anything else.
bool houseUnit(std::string_view word, char& house, int& unit) {
    if (word.size() < 2 || word.size() > 3 || !allDigits(word.substr(1)))
        return false;
    house = houseLetter(word.substr(0, 1));
    unit = std::stoi(std::string(word.substr(1)));
    return house != 0 && unit >= 1 && unit <= 16;
}

// "Dim(5)" is the function Dim at level 5.
void splitLevel(std::string_view text, std::string_view& name, std::string_view& level) {
    name = text;
    level = {};
    const auto open = text.find('(');
    if (open == std::string_view::npos || open == 0 || !text.ends_with(')'))
        return;
    const auto inner = text.substr(open + 1, text.size() - open - 2);
    if (!allDigits(inner))
        return;
    name = trimmed(text.substr(0, open));
    level = inner;
}

} // namespace

void MochadDecoder::reset() {
    m_addressing.reset();
    m_repeats.reset();
}

void MochadDecoder::decode(std::string_view line, Clock::time_point at,
                           std::vector<EventParams>& out) {
    std::string_view rest = line;
    auto word = nextWord(rest);
    if (madeOf(word, '/')) {
        if (!madeOf(nextWord(rest), ':'))
            return;
        word = nextWord(rest);
    }
    // Tx lines are commands on their way out, echoed to every client: no event.
    if (word != "Rx")
        return;
    const auto kind = nextWord(rest);
    if (kind == "PL") {
        powerLine(rest, out);
    } else if (kind == "RF") {
        const auto label = nextWord(rest);
        const auto device = nextWord(rest);
        if ((label == "HouseUnit:" || label == "House:") && nextWord(rest) == "Func:")
            radio(device, trimmed(rest), at, out);
    } else if (kind == "RFSEC") {
        const auto label = nextWord(rest);
        const auto device = nextWord(rest);
        if (label == "Addr:" && nextWord(rest) == "Func:")
            radio(device, trimmed(rest), at, out);
    } else if (kind == "RFCAM") {
        const auto house = nextWord(rest);
        radio(house, trimmed(rest), at, out);
    }
}

void MochadDecoder::radio(std::string_view device, std::string_view key, Clock::time_point at,
                          std::vector<EventParams>& out) {
    if (device.empty() || key.empty())
        return;
    const unsigned repeat = m_repeats.count(device, key, at);
    out.push_back(
        {"recvrf", std::string(device), std::string(key), std::to_string(repeat), "", "", ""});
}

void MochadDecoder::powerLine(std::string_view rest, std::vector<EventParams>& out) {
    const auto label = nextWord(rest);
    const auto target = nextWord(rest);
    if (label == "HouseUnit:") {
        char house = 0;
        int unit = 0;
        if (!houseUnit(target, house, unit))
            return;
        const auto func = nextWord(rest);
        if (func.empty()) {
            m_addressing.address(house, unit);
        } else if (func == "Func:" && !trimmed(rest).empty()) {
            // An extended code carries its own unit and data: one event, the whole text
            // after "Func:" as the function so that different commands stay apart.
            out.push_back({"recvplc", std::string(1, house) + std::to_string(unit),
                           std::string(trimmed(rest)), "", "", "", ""});
        }
        return;
    }
    const char house = houseLetter(target);
    if (label != "House:" || house == 0 || nextWord(rest) != "Func:")
        return;
    std::string_view name, level;
    splitLevel(trimmed(rest), name, level);
    if (!name.empty())
        m_addressing.function(house, name, level, out);
}

} // namespace telvorin
