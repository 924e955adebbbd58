// clang-format off
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>
// clang-format on

#include "platform/input_factory.h"
#include "platform/virtual_keys.h"
#include "platform/xlib_display.h"
#include "platform/xtest_input.h"
#include "support/desktop_services.h"
#include "support/x_receiver.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace telvorin {
namespace {

using namespace std::chrono_literals;

using Lines = std::vector<std::string>;

class XTestOnXvfb : public testing::Test {
protected:
    void SetUp() override {
        if (!m_server.ready())
            GTEST_SKIP() << "no Xvfb";
        m_receiver = std::make_unique<test::XReceiver>(m_server.name());
        ASSERT_TRUE(m_receiver->ready());
        auto display = XlibDisplay::open(m_server.name());
        ASSERT_TRUE(display);
        m_input = std::make_unique<XTestInput>(std::move(display));
    }

    test::PrivateXServer m_server;
    std::unique_ptr<test::XReceiver> m_receiver;
    std::unique_ptr<InputBackend> m_input;
};

TEST_F(XTestOnXvfb, ControlC) {
    m_input->pressKey(0x11);
    m_input->pressKey(0x43);
    m_input->releaseKey(0x43);
    m_input->releaseKey(0x11);
    EXPECT_EQ(m_receiver->take(4), (Lines{"press Control_L", "press c +ctrl", "release c +ctrl",
                                          "release Control_L +ctrl"}));
    EXPECT_EQ(m_receiver->rest(), Lines{});
}

// Whether the device's auto-repeat would repeat `keycode`.
bool repeats(Display* display, int device, KeyCode keycode) {
    XkbDescPtr keyboard = XkbAllocKeyboard();
    keyboard->device_spec = static_cast<unsigned short>(device);
    const unsigned mask = XkbPerKeyRepeatMask | XkbControlsEnabledMask;
    const bool repeats = XkbGetControls(display, mask, keyboard) == Success &&
                         (keyboard->ctrls->enabled_ctrls & XkbRepeatKeysMask) &&
                         (keyboard->ctrls->per_key_repeat[keycode / 8] & (1 << (keycode % 8)));
    XkbFreeKeyboard(keyboard, 0, True);
    return repeats;
}

// The server's keyboards by name: "Xvfb keyboard", "Virtual core XTEST keyboard".
int keyboardNamed(Display* display, const std::string& name) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    int found = 0;
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XISlaveKeyboard && devices[i].name == name)
            found = devices[i].deviceid;
    }
    XIFreeDeviceInfo(devices);
    return found;
}

// A key held down by a sequence is pressed once, as on Windows: the X server's
// auto-repeat (made quick here) does not fire for it, while the user's keyboard keeps
// repeating as set.
TEST_F(XTestOnXvfb, AHeldKeyIsPressedOnceWithoutAutoRepeat) {
    Display* display = XOpenDisplay(m_server.name().c_str());
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 50, 20));
    XSync(display, False);
    const int xtest = keyboardNamed(display, "Virtual core XTEST keyboard");
    const int user = keyboardNamed(display, "Xvfb keyboard");
    ASSERT_NE(xtest, 0);
    ASSERT_NE(user, 0);
    const KeyCode a = XKeysymToKeycode(display, XK_a);
    const KeyCode b = XKeysymToKeycode(display, XK_b);

    m_input->pressKey(0x41);
    EXPECT_EQ(m_receiver->take(1), Lines{"press a"});
    std::this_thread::sleep_for(500ms); // some twenty repeats' time
    EXPECT_EQ(m_receiver->rest(), Lines{});
    EXPECT_TRUE(repeats(display, user, a));
    m_input->releaseKey(0x41);
    EXPECT_EQ(m_receiver->take(1), Lines{"release a"});
    EXPECT_TRUE(repeats(display, xtest, a)) << "others' XTEST presses repeat as before";

    m_input->pressKey(0x42); // left down when the back end goes
    m_input.reset();
    EXPECT_TRUE(repeats(display, xtest, b));
    EXPECT_EQ(m_receiver->take(1), Lines{"press b"});
    XCloseDisplay(display);
}

// The numeric pad's codes give digits and operators whatever the NumLock state, as on
// Windows, where the code already says which.
TEST_F(XTestOnXvfb, NumpadCodesGiveDigitsAndOperatorsWhateverTheNumLock) {
    const std::vector<std::pair<std::uint8_t, std::string>> keys = {
        {0x60, "KP_0"},         {0x61, "KP_1"},        {0x62, "KP_2"},        {0x63, "KP_3"},
        {0x64, "KP_4"},         {0x65, "KP_5"},        {0x66, "KP_6"},        {0x67, "KP_7"},
        {0x68, "KP_8"},         {0x69, "KP_9"},        {0x6A, "KP_Multiply"}, {0x6B, "KP_Add"},
        {0x6C, "KP_Separator"}, {0x6D, "KP_Subtract"}, {0x6E, "KP_Decimal"},  {0x6F, "KP_Divide"},
    };
    for (const bool numLock : {false, true}) {
        if (numLock) {
            m_input->pressKey(0x90);
            m_input->releaseKey(0x90);
            ASSERT_EQ(m_receiver->take(2), (Lines{"press Num_Lock", "release Num_Lock"}));
        }
        for (const auto& [code, keysym] : keys) {
            m_input->pressKey(code);
            m_input->releaseKey(code);
            EXPECT_EQ(m_receiver->take(2), (Lines{"press " + keysym, "release " + keysym}))
                << "NumLock " << (numLock ? "on" : "off");
        }
    }
}

TEST_F(XTestOnXvfb, LeftClickExtraButtonsAndTheLeftButtonAsAKeyToken) {
    m_input->pressButton(MouseButton::Left);
    m_input->releaseButton(MouseButton::Left);
    m_input->pressButton(MouseButton::Extra1);
    m_input->releaseButton(MouseButton::Extra1);
    m_input->pressButton(MouseButton::Extra2);
    m_input->releaseButton(MouseButton::Extra2);
    m_input->pressKey(0x01);
    m_input->releaseKey(0x01);
    EXPECT_EQ(m_receiver->take(8),
              (Lines{"button press 1", "button release 1", "button press 8", "button release 8",
                     "button press 9", "button release 9", "button press 1", "button release 1"}));
}

TEST_F(XTestOnXvfb, WheelNotchesAddUp) {
    m_input->turnWheel(120);
    m_input->turnWheel(-40);
    m_input->turnWheel(-40);
    EXPECT_EQ(m_receiver->take(2), (Lines{"button press 4", "button release 4"}));
    EXPECT_EQ(m_receiver->rest(), Lines{}); // two thirds of a notch turn nothing yet
    m_input->turnWheel(-40);
    m_input->turnWheel(-40);
    EXPECT_EQ(m_receiver->take(2), (Lines{"button press 5", "button release 5"}));
}

TEST_F(XTestOnXvfb, RelativeMove) {
    m_input->move(3, -2);
    EXPECT_EQ(m_receiver->take(1), Lines{"motion 103 98"});
}

// A keysym the server's keyboard lacks is put on a spare key before it is pressed.
TEST_F(XTestOnXvfb, KeysTheKeymapLacksArriveAsTheirKeysym) {
    m_input->pressKey(0xF6); // 3270_Attn
    m_input->releaseKey(0xF6);
    EXPECT_EQ(m_receiver->take(2), (Lines{"press 3270_Attn", "release 3270_Attn"}));
}

// On an evdev keymap the X keycode is the evdev code plus 8: the two tables must agree.
TEST_F(XTestOnXvfb, KeysymAndEvdevTablesNameTheSameKeys) {
    Display* display = XOpenDisplay(m_server.name().c_str());
    ASSERT_NE(display, nullptr);
    int checked = 0;
    for (const auto& m : virtualKeyMappings()) {
        if (m.keysym == 0 || m.evdevCode == 0 || m.evdevCode + 8 > 255)
            continue;
        KeyCode keycode = XKeysymToKeycode(display, m.keysym);
        if (keycode == 0)
            continue; // not on this keyboard
        // A keysym on several keys is found on one of them; accept any key that carries it.
        int perKeycode = 0;
        KeySym* syms =
            XGetKeyboardMapping(display, static_cast<KeyCode>(m.evdevCode + 8), 1, &perKeycode);
        bool carries = false;
        for (int i = 0; i < perKeycode; ++i)
            carries = carries || syms[i] == m.keysym;
        XFree(syms);
        EXPECT_TRUE(carries) << std::hex << "VK 0x" << int(m.virtualKey) << " keysym 0x" << m.keysym
                             << " evdev " << std::dec << m.evdevCode;
        ++checked;
    }
    XCloseDisplay(display);
    EXPECT_GT(checked, 100);
}

TEST_F(XTestOnXvfb, FactoryTakesXTestWhenThereIsNoUinput) {
    InputBackendOptions options;
    options.uinputPath = "/nonexistent/uinput";
    options.display = m_server.name();
    for (auto kind : {InputBackendKind::Automatic, InputBackendKind::XTest}) {
        options.requested = kind;
        auto input = createInputBackend(options);
        EXPECT_NE(dynamic_cast<XTestInput*>(input.get()), nullptr) << inputBackendKindName(kind);
    }
}

} // namespace
} // namespace telvorin
