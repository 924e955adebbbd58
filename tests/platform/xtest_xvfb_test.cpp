// clang-format off
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>
// clang-format on

#include "platform/input_factory.h"
#include "platform/virtual_keys.h"
#include "platform/xlib_display.h"
#include "platform/xtest_input.h"
#include "private_services.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <string>
#include <vector>

namespace telvorin {
namespace {

using namespace std::chrono_literals;

// A window of its own that grabs keyboard and pointer, and reports what reaches it as
// text: "press Control_L", "release c", "button press 1", "motion 110 95".
class XReceiver {
public:
    explicit XReceiver(const std::string& display) {
        m_display = XOpenDisplay(display.c_str());
        if (!m_display)
            return;
        const Window root = DefaultRootWindow(m_display);
        m_window = XCreateSimpleWindow(m_display, root, 0, 0, 400, 400, 0, 0, 0);
        XSelectInput(m_display, m_window, StructureNotifyMask | KeyPressMask | KeyReleaseMask);
        XMapWindow(m_display, m_window);
        XEvent event;
        do
            XNextEvent(m_display, &event);
        while (event.type != MapNotify);
        m_grabbed =
            XGrabKeyboard(m_display, m_window, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                GrabSuccess &&
            XGrabPointer(m_display, m_window, False,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        XWarpPointer(m_display, None, root, 0, 0, 0, 0, 100, 100);
        XSync(m_display, False);
        drain();
    }
    ~XReceiver() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ready() const { return m_display && m_grabbed; }

    // The next `count` input events, waiting as long as it takes them to come.
    std::vector<std::string> take(std::size_t count) {
        std::vector<std::string> seen;
        test::waitUntil(
            [&] {
                while (XPending(m_display) > 0 && seen.size() < count) {
                    XEvent event;
                    XNextEvent(m_display, &event);
                    if (auto text = describe(event); !text.empty())
                        seen.push_back(text);
                }
                return seen.size() >= count;
            },
            5s);
        return seen;
    }
    // Whatever else has come in the meantime.
    std::vector<std::string> rest() {
        XSync(m_display, False);
        pollfd ready{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&ready, 1, 200);
        std::vector<std::string> seen;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (auto text = describe(event); !text.empty())
                seen.push_back(text);
        }
        return seen;
    }

private:
    void drain() {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    std::string describe(XEvent& event) {
        switch (event.type) {
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            return {};
        case KeyPress:
        case KeyRelease: {
            const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
            std::string text =
                std::string(event.type == KeyPress ? "press " : "release ") + (name ? name : "?");
            if (event.xkey.state & ControlMask)
                text += " +ctrl";
            return text;
        }
        case ButtonPress:
        case ButtonRelease:
            return std::string(event.type == ButtonPress ? "button press " : "button release ") +
                   std::to_string(event.xbutton.button);
        case MotionNotify:
            return "motion " + std::to_string(event.xmotion.x_root) + " " +
                   std::to_string(event.xmotion.y_root);
        default:
            return {};
        }
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    bool m_grabbed = false;
};

using Lines = std::vector<std::string>;

class XTestOnXvfb : public testing::Test {
protected:
    void SetUp() override {
        if (!m_server.ready())
            GTEST_SKIP() << "no Xvfb";
        m_receiver = std::make_unique<XReceiver>(m_server.name());
        ASSERT_TRUE(m_receiver->ready());
        auto display = XlibDisplay::open(m_server.name());
        ASSERT_TRUE(display);
        m_input = std::make_unique<XTestInput>(std::move(display));
    }

    test::PrivateXServer m_server;
    std::unique_ptr<XReceiver> m_receiver;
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
