#pragma once

#include "platform/xtest_input.h"

#include <memory>
#include <string>

struct _XDisplay;

namespace telvorin {

// XDisplay on a real X server through Xlib and XTEST.
class XlibDisplay : public XDisplay {
public:
    // `name` as for XOpenDisplay; empty means $DISPLAY. Null when the server cannot be
    // reached or lacks XTEST.
    static std::unique_ptr<XlibDisplay> open(const std::string& name = {});
    ~XlibDisplay() override;
    XlibDisplay(const XlibDisplay&) = delete;
    XlibDisplay& operator=(const XlibDisplay&) = delete;

    unsigned keycodeForKeysym(std::uint32_t keysym) override;
    std::uint32_t plainKeysym(unsigned keycode) override;
    std::vector<unsigned> unusedKeycodes() override;
    void bindKeysym(unsigned keycode, std::uint32_t keysym) override;
    bool setKeyRepeat(unsigned keycode, bool repeat) override;
    void fakeKey(unsigned keycode, bool press) override;
    void fakeButton(unsigned button, bool press) override;
    void fakeMotion(int dx, int dy) override;
    void flush() override;

private:
    explicit XlibDisplay(_XDisplay* display) : m_display(display) {}
    // The input device through which XTEST presses keys, or 0.
    int xtestKeyboard();

    _XDisplay* m_display;
    int m_xtestKeyboard = -1; // not looked for yet
};

} // namespace telvorin
