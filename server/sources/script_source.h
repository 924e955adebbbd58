#pragma once

#include "base/worker.h"
#include "server/event_source.h"
#include "server/notice_sink.h"

#include <string>

namespace telvorin {

// Events written as text: one event a line, up to seven TAB-separated parameters with the
// action text first. Reads a file, a FIFO (kept open across writers) or standard input
// ("-"), on its own thread.
class ScriptSource final : public EventSource {
public:
    explicit ScriptSource(std::string path, NoticeSink& notices = standardNotices())
        : m_path(std::move(path)), m_notices(notices) {}

    void start(EventSink& sink) override;
    void stop() override { m_worker.stop(); }

    // One script line as the seven parameters; false for a blank line.
    static bool parseLine(std::string_view line, EventParams& params);

private:
    void run(EventSink& sink);

    std::string m_path;
    NoticeSink& m_notices;
    Worker m_worker;
};

} // namespace telvorin
