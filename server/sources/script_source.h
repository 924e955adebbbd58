#pragma once

#include "base/wakeup.h"
#include "server/event_source.h"

#include <string>
#include <thread>

namespace telvorin {

// Events written as text: one event a line, up to seven TAB-separated parameters with the
// action text first. Reads a file, a FIFO (kept open across writers) or standard input
// ("-"), on its own thread.
class ScriptSource final : public EventSource {
public:
    explicit ScriptSource(std::string path) : m_path(std::move(path)) {}
    ~ScriptSource() override { stop(); }

    void start(EventSink& sink) override;
    void stop() override;

    // One script line as the seven parameters; false for a blank line.
    static bool parseLine(std::string_view line, EventParams& params);

private:
    void run(EventSink& sink);

    std::string m_path;
    Wakeup m_stop;
    std::thread m_thread;
};

} // namespace telvorin
