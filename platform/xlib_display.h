#pragma once

#include "platform/xtest_input.h"

#include <memory>
#include <optional>
#include <string>

struct _XDisplay;
struct _XkbDesc;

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

    KeyPlace placeOf(std::uint32_t keysym) override;
    std::uint32_t levelThreeKeysym(unsigned keycode) override;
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
    // The keyboard's types, keysyms and modifier map, fetched again once they change; null
    // when the server has no XKB.
    _XkbDesc* keyboard();
    // The modifier of the key giving ISO_Level3_Shift; 0 for none.
    unsigned levelThreeMask();
    // The group in use, and the modifiers that pick `level` of `keycode` in it with Shift
    // and AltGr alone; nullopt when those cannot.
    int group();
    std::optional<unsigned> modifiersForLevel(unsigned keycode, int group, int level);

    _XDisplay* m_display;
    _XkbDesc* m_keyboard = nullptr;
    int m_xtestKeyboard = -1; // not looked for yet
};

} // namespace telvorin
