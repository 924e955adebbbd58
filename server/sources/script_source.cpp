#include "script_source.h"

#include "base/line_reader.h"
#include "base/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace telvorin {
namespace {

// Longer lines are dropped; no event of any source comes near it, and it keeps a writer
// that never sends a newline from growing our memory.
constexpr std::size_t kMaxScriptLine = 4096;

bool isFifo(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

UniqueFd openInput(const std::string& path) {
    if (path == "-")
        return UniqueFd(::dup(STDIN_FILENO));
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

} // namespace

bool ScriptSource::parseLine(std::string_view line, EventParams& params) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return false;
    params = EventParams{};
    for (std::size_t i = 0; i < params.size(); ++i) {
        const auto tab = line.find('\t');
        params[i] = line.substr(0, tab);
        if (tab == std::string_view::npos)
            break;
        line.remove_prefix(tab + 1);
    }
    return true;
}

void ScriptSource::start(EventSink& sink) {
    m_worker.start([this, &sink] { run(sink); });
}

void ScriptSource::run(EventSink& sink) {
    const bool fifo = m_path != "-" && isFifo(m_path);
    UniqueFd input = openInput(m_path);
    if (!input) {
        m_notices.notice("cannot read events from " + m_path);
        return;
    }
    LineReader reader(kMaxScriptLine);
    const auto deliver = [&sink](std::string_view line) {
        EventParams params;
        if (parseLine(line, params))
            sink.onEvent(params);
    };
    std::array<char, 4096> chunk;
    while (true) {
        if (!waitUnlessStopped(input.get(), POLLIN, m_worker.stopFd()))
            return;
        const ssize_t got = ::read(input.get(), chunk.data(), chunk.size());
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got > 0) {
            reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)), deliver);
            continue;
        }
        // End of input. A FIFO's writer went away: its last line counts, and the FIFO is
        // opened anew for the next writer (a fresh descriptor does not report the old
        // hang-up, so this waits instead of spinning).
        reader.finish(deliver);
        if (!fifo)
            return;
        input = openInput(m_path);
        if (!input)
            return;
    }
}

} // namespace telvorin
