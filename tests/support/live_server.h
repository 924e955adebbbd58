#pragma once

#include "server/event_slot.h"
#include "server/notify.h"
#include "server/server.h"

#include <gtest/gtest.h>

#include <string>

namespace telvorin::test {

// A real norrik server in the test's own process, fed by send().
class LiveServer {
public:
    explicit LiveServer(std::string password = "", std::uint16_t port = 0)
        : m_server(m_slot, std::move(password)) {
        EXPECT_TRUE(m_server.listen(port));
        m_server.start();
    }
    std::uint16_t port() const { return m_server.boundPort(); }
    void send(const EventParams& params) { m_sink.onEvent(params); }

private:
    EventSlot m_slot;
    CNotify m_sink{m_slot};
    Server m_server;
};

} // namespace telvorin::test
