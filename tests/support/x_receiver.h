#pragma once

#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace telvorin::test {

// A window of its own that grabs keyboard and pointer, and reports what reaches it as
// text: "press Control_L", "release c +ctrl", "button press 1", "motion 110 95".
class XReceiver {
public:
    explicit XReceiver(const std::string& display);
    ~XReceiver();
    XReceiver(const XReceiver&) = delete;
    XReceiver& operator=(const XReceiver&) = delete;

    bool ready() const { return m_display && m_grabbed; }
    // The next `count` input events, waiting as long as it takes them to come.
    std::vector<std::string> take(std::size_t count);
    // Whatever else has come in the meantime.
    std::vector<std::string> rest();
    // The UTF-8 text of the key presses taken so far that an editor would insert: the
    // keysyms of the server's XKB translation, without Ctrl or Alt held.
    const std::string& typed() const { return m_typed; }

private:
    void drain();
    std::string describe(_XEvent& event);

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    bool m_grabbed = false;
    std::string m_typed;
};

} // namespace telvorin::test
