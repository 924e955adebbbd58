#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace telvorin::test {

// A file's whole text; empty when it cannot be read.
inline std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// How often `part` stands in `text`, overlaps included.
inline int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace telvorin::test
