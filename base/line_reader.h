#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telvorin {

// Cuts a byte stream into lines. A line longer than the bound is dropped whole, so a peer
// that never sends a newline cannot grow our memory.
class LineReader {
public:
    explicit LineReader(std::size_t maxLine) : m_maxLine(maxLine) {}

    // Calls `onLine` with each complete line, without its LF (and CR).
    template <typename OnLine> void feed(std::string_view bytes, OnLine&& onLine) {
        while (!bytes.empty()) {
            const auto newline = bytes.find('\n');
            const auto piece = bytes.substr(0, newline);
            if (!m_overlong && m_line.size() + piece.size() <= m_maxLine)
                m_line += piece;
            else
                m_overlong = true;
            if (newline == std::string_view::npos)
                return;
            bytes.remove_prefix(newline + 1);
            if (!m_overlong) {
                std::string_view line = m_line;
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                onLine(line);
            }
            m_line.clear();
            m_overlong = false;
        }
    }

    // The input ended: a last line without its newline still counts.
    template <typename OnLine> void finish(OnLine&& onLine) {
        if (!m_overlong && !m_line.empty())
            feed("\n", onLine);
        reset();
    }

    // Forgets a partial line, as when the peer went away in the middle of one.
    void reset() {
        m_line.clear();
        m_overlong = false;
    }

private:
    std::size_t m_maxLine;
    std::string m_line;
    bool m_overlong = false;
};

} // namespace telvorin
