// clang-format off
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>
// clang-format on

#include "platform/input_pacing.h"
#include "platform/xlib_display.h"
#include "platform/xtest_input.h"
#include "support/desktop_services.h"
#include "support/scoped_env.h"
#include "support/x_receiver.h"

#include <QStandardPaths>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace telvorin {
namespace {

using namespace std::chrono_literals;

// A program of the desktop by name; empty when it is not installed.
std::string installed(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

// Runs `setxkbmap LAYOUT` on the display and waits for it.
bool setLayout(const std::string& display, const std::string& layout) {
    const std::string program = installed("setxkbmap");
    if (program.empty())
        return false;
    test::Process process(program, {"-display", display, layout});
    return process.wait(10s) == 0;
}

void play(InputBackend& input, const std::vector<std::pair<std::uint8_t, bool>>& keys) {
    for (const auto& [key, press] : keys) {
        if (press)
            input.pressKey(key);
        else
            input.releaseKey(key);
    }
}

// What an editor receives for right Alt and for Ctrl+Alt with letters: on a Polish layout,
// the layout's AltGr; on the US layout, which has Alt_R, plain Alt.
TEST(DesktopInput, RightAltAndControlAltTypeTheLayoutsAltGrLetters) {
    test::PrivateXServer server;
    if (!server.ready())
        GTEST_SKIP() << "no Xvfb";
    if (installed("setxkbmap").empty())
        GTEST_SKIP() << "setxkbmap is not installed (tools/setup.sh installs it)";
    struct Case {
        const char* layout;
        std::vector<std::pair<std::uint8_t, bool>> keys;
        std::string typed;
    };
    const Case cases[] = {
        {"pl", {{0xA5, true}, {0x45, true}, {0x45, false}, {0xA5, false}}, "ę"},
        {"pl",
         {{0xA5, true},
          {0x41, true},
          {0x41, false},
          {0x4C, true},
          {0x4C, false},
          {0x5A, true},
          {0x5A, false},
          {0xA5, false}},
         "ąłż"},
        {"pl",
         {{0xA5, true}, {0x10, true}, {0x53, true}, {0x53, false}, {0x10, false}, {0xA5, false}},
         "Ś"},
        {"pl",
         {{0x11, true}, {0x12, true}, {0x45, true}, {0x45, false}, {0x12, false}, {0x11, false}},
         "ę"},
        {"pl",
         {{0xA2, true},
          {0xA4, true},
          {0x4F, true},
          {0x4F, false},
          {0x58, true},
          {0x58, false},
          {0xA4, false},
          {0xA2, false}},
         "óź"},
        {"us", {{0xA5, true}, {0x45, true}, {0x45, false}, {0xA5, false}}, ""},
        {"us",
         {{0x11, true}, {0x12, true}, {0x45, true}, {0x45, false}, {0x12, false}, {0x11, false}},
         ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(setLayout(server.name(), c.layout));
        test::XReceiver receiver(server.name());
        ASSERT_TRUE(receiver.ready());
        {
            auto display = XlibDisplay::open(server.name());
            ASSERT_TRUE(display);
            XTestInput input(std::move(display));
            play(input, c.keys);
        }
        receiver.take(c.keys.size());
        receiver.rest();
        EXPECT_EQ(receiver.typed(), c.typed) << c.layout << " " << c.typed;
    }
}

// Keysyms that a German keyboard gives only with Shift or AltGr.
TEST(DesktopInput, KeysymsAtAShiftedLevelComeWithShift) {
    test::PrivateXServer server;
    if (!server.ready())
        GTEST_SKIP() << "no Xvfb";
    if (installed("setxkbmap").empty())
        GTEST_SKIP() << "setxkbmap is not installed (tools/setup.sh installs it)";
    ASSERT_TRUE(setLayout(server.name(), "de"));
    test::XReceiver receiver(server.name());
    ASSERT_TRUE(receiver.ready());
    auto display = XlibDisplay::open(server.name());
    ASSERT_TRUE(display);
    XTestInput input(std::move(display));
    // Semicolon, slash and equal: Shift with comma, 7 and 0 on a German keyboard.
    play(input, {{0xBA, true},
                 {0xBA, false},
                 {0xBF, true},
                 {0xBF, false},
                 {0xBB, true},
                 {0xBB, false},
                 {0xDC, true},
                 {0xDC, false}});
    receiver.take(16);
    receiver.rest();
    EXPECT_EQ(receiver.typed(), ";/=\\");
}

// Whether the X server would auto-repeat `keycode` on the keyboard named `name`.
bool repeats(Display* display, const char* name, KeyCode keycode) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    int device = 0;
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XISlaveKeyboard && std::string(devices[i].name) == name)
            device = devices[i].deviceid;
    }
    XIFreeDeviceInfo(devices);
    XkbDescPtr keyboard = XkbAllocKeyboard();
    keyboard->device_spec = static_cast<unsigned short>(device);
    const bool repeats = device != 0 &&
                         XkbGetControls(display, XkbPerKeyRepeatMask, keyboard) == Success &&
                         (keyboard->ctrls->per_key_repeat[keycode / 8] & (1 << (keycode % 8)));
    XkbFreeKeyboard(keyboard, 0, True);
    return repeats;
}

// The server picks a client's pointer only once the client needs one: a program that
// has never touched the pointer must find XTEST's keyboard all the same.
TEST(DesktopInput, AKeyHeldByAFreshProcessIsNotAutoRepeated) {
    test::PrivateXServer server;
    if (!server.ready())
        GTEST_SKIP() << "no Xvfb";
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    const KeyCode a = XKeysymToKeycode(display, XK_a);
    int release[2];
    int held[2];
    ASSERT_EQ(::pipe(release), 0);
    ASSERT_EQ(::pipe(held), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Nothing but the back end talks to the server from here.
        auto input = std::make_unique<XTestInput>(XlibDisplay::open(server.name()));
        input->pressKey(0x41);
        char byte = 0;
        (void)!::write(held[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        input->releaseKey(0x41);
        input.reset();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(held[0], &byte, 1), 1);
    EXPECT_FALSE(repeats(display, "Virtual core XTEST keyboard", a));
    EXPECT_TRUE(repeats(display, "Xvfb keyboard", a)) << "the user's keyboard repeats as set";
    (void)!::write(release[1], &byte, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(repeats(display, "Virtual core XTEST keyboard", a));
    for (int fd : {release[0], release[1], held[0], held[1]})
        ::close(fd);
    XCloseDisplay(display);
}

// Openbox on a desktop of three windows of ours.
class UnderOpenbox : public testing::Test {
protected:
    void SetUp() override {
        if (!m_server.ready())
            GTEST_SKIP() << "no Xvfb";
        const std::string openbox = installed("openbox");
        if (openbox.empty())
            GTEST_SKIP() << "openbox is not installed (tools/setup.sh installs it)";
        m_display = XOpenDisplay(m_server.name().c_str());
        ASSERT_NE(m_display, nullptr);
        // Mapped first: openbox takes on the windows it finds as it starts, but may miss
        // those mapped while it does.
        for (int i = 0; i < 3; ++i) {
            const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display),
                                                      40 * i, 40 * i, 300, 200, 0, 0, 0xFFFFFF);
            XStoreName(m_display, window, ("window " + std::to_string(i)).c_str());
            XMapWindow(m_display, window);
            m_windows.push_back(window);
        }
        XSync(m_display, False);
        const test::ScopedEnv environment("DISPLAY", m_server.name().c_str());
        m_openbox =
            std::make_unique<test::Process>(openbox, std::vector<std::string>{"--sm-disable"});
        ASSERT_TRUE(test::waitUntil([&] { return managed() == m_windows.size(); }));
        // Windows that come while openbox starts up are not given the focus: ask for it.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = m_windows.back();
        request.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 2; // from a pager: always granted
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XSync(m_display, False);
        ASSERT_TRUE(test::waitUntil([&] { return active() == m_windows.back(); }));
        auto display = XlibDisplay::open(m_server.name());
        ASSERT_TRUE(display);
        m_input = std::make_unique<XTestInput>(std::move(display));
    }
    void TearDown() override {
        m_input.reset();
        m_openbox.reset();
        if (m_display)
            XCloseDisplay(m_display);
    }

    // A window property of the root, such as the active window.
    Window rootWindow(const char* name) {
        const Atom property = XInternAtom(m_display, name, False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        Window window = 0;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), property, 0, 1, False,
                               XA_WINDOW, &type, &format, &items, &after, &value) == Success &&
            value && items == 1)
            window = *reinterpret_cast<Window*>(value);
        if (value)
            XFree(value);
        return window;
    }
    Window active() { return rootWindow("_NET_ACTIVE_WINDOW"); }
    // How many windows openbox manages.
    std::size_t managed() {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        XGetWindowProperty(m_display, DefaultRootWindow(m_display),
                           XInternAtom(m_display, "_NET_CLIENT_LIST", False), 0, 64, False,
                           XA_WINDOW, &type, &format, &items, &after, &value);
        if (value)
            XFree(value);
        return items;
    }

    // How many of `tries` chords move the focus to another of our windows.
    int focusMoves(std::span<const KeyStroke> chord, int tries) {
        int moved = 0;
        for (int i = 0; i < tries; ++i) {
            const Window before = active();
            playChord(*m_input, chord);
            // A switcher left open keeps the focus where it was.
            if (test::waitUntil([&] { return active() != before && active() != 0; }, 3s))
                ++moved;
            else
                ADD_FAILURE() << "try " << i << " left the focus where it was";
        }
        return moved;
    }

    test::PrivateXServer m_server;
    Display* m_display = nullptr;
    std::unique_ptr<test::Process> m_openbox;
    std::vector<Window> m_windows;
    std::unique_ptr<XTestInput> m_input;
};

TEST_F(UnderOpenbox, NextWindowMovesTheFocusEveryTime) {
    EXPECT_EQ(focusMoves(kNextWindowChord, 20), 20);
}

TEST_F(UnderOpenbox, PreviousWindowMovesTheFocusEveryTime) {
    EXPECT_EQ(focusMoves(kPreviousWindowChord, 20), 20);
}

// A window of ours that judges double clicks as a toolkit does: the second press within
// the double-click time of the first, and after the first release.
class DoubleClickJudge {
public:
    explicit DoubleClickJudge(const std::string& name) : m_display(XOpenDisplay(name.c_str())) {
        const Window root = DefaultRootWindow(m_display);
        m_window = XCreateSimpleWindow(m_display, root, 0, 0, 400, 400, 0, 0, 0);
        XSelectInput(m_display, m_window,
                     StructureNotifyMask | ButtonPressMask | ButtonReleaseMask);
        XMapWindow(m_display, m_window);
        XEvent event;
        do
            XNextEvent(m_display, &event);
        while (event.type != MapNotify);
        XWarpPointer(m_display, None, m_window, 0, 0, 0, 0, 200, 200);
        XSync(m_display, False);
    }
    ~DoubleClickJudge() { XCloseDisplay(m_display); }

    // Whether the next two clicks make one double click.
    bool doubleClicked(std::chrono::milliseconds doubleClickTime) {
        std::vector<XButtonEvent> events;
        while (events.size() < 4) {
            pollfd ready{ConnectionNumber(m_display), POLLIN, 0};
            if (XPending(m_display) == 0 && ::poll(&ready, 1, 5000) <= 0)
                return false;
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ButtonPress || event.type == ButtonRelease)
                events.push_back(event.xbutton);
        }
        return events[0].type == ButtonPress && events[2].type == ButtonPress &&
               events[2].time > events[1].time &&
               events[2].time - events[0].time <=
                   static_cast<unsigned long>(doubleClickTime.count());
    }

private:
    Display* m_display;
    Window m_window = 0;
};

TEST(DesktopInput, ADoubleClickIsTakenAsOneEveryTime) {
    test::PrivateXServer server;
    if (!server.ready())
        GTEST_SKIP() << "no Xvfb";
    DoubleClickJudge judge(server.name());
    auto display = XlibDisplay::open(server.name());
    ASSERT_TRUE(display);
    XTestInput input(std::move(display));
    const test::ScopedEnv env("DISPLAY", server.name().c_str());
    const auto doubleClickTime = desktopDoubleClickTime();
    int recognised = 0;
    for (int i = 0; i < 30; ++i) {
        playButton(input, MouseButton::Left, true, true, 2);
        recognised += judge.doubleClicked(doubleClickTime) ? 1 : 0;
    }
    EXPECT_EQ(recognised, 30);
}

// The XSETTINGS form: byte order, serial, count, then each setting.
std::vector<unsigned char> settingsBytes(bool mostSignificantFirst) {
    std::vector<unsigned char> bytes;
    const auto card = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (mostSignificantFirst ? size - 1 - i : i);
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        }
    };
    const auto text = [&](const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4)
            bytes.push_back(0);
    };
    const auto header = [&](int type, const std::string& name) {
        card(static_cast<std::uint32_t>(type), 1);
        card(0, 1);
        card(static_cast<std::uint32_t>(name.size()), 2);
        text(name);
        card(7, 4); // last change
    };
    card(mostSignificantFirst ? 1 : 0, 1);
    card(0, 3);
    card(3, 4); // serial
    card(3, 4); // settings
    header(1, "Net/ThemeName");
    card(7, 4);
    text("Adwaita");
    header(2, "Net/Colour");
    card(0, 4);
    card(0, 4);
    header(0, "Net/DoubleClickTime");
    card(321, 4);
    return bytes;
}

TEST(XSettings, IntegersAreReadInEitherByteOrderPastOtherSettings) {
    for (const bool mostSignificantFirst : {false, true}) {
        const auto bytes = settingsBytes(mostSignificantFirst);
        EXPECT_EQ(xsettingsInteger(bytes, "Net/DoubleClickTime"), 321);
        EXPECT_EQ(xsettingsInteger(bytes, "Net/ThemeName"), std::nullopt) << "a string";
        EXPECT_EQ(xsettingsInteger(bytes, "Net/CursorBlinkTime"), std::nullopt);
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_EQ(xsettingsInteger(std::span(bytes).first(cut), "Net/DoubleClickTime"),
                      std::nullopt)
                << "cut at " << cut;
    }
}

// The desktop's double-click time: XSETTINGS first, then the X resources, then GTK's and
// Qt's default.
TEST(XSettings, TheDesktopsDoubleClickTime) {
    test::PrivateXServer server;
    if (!server.ready())
        GTEST_SKIP() << "no Xvfb";
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    EXPECT_EQ(desktopDoubleClickTime(server.name()), kDefaultDoubleClickTime);

    const std::string resources = "*multiClickTime: 250\n";
    XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(display, False);
    EXPECT_EQ(desktopDoubleClickTime(server.name()), 250ms);

    const Window manager = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const auto bytes = settingsBytes(false);
    XChangeProperty(display, manager, XInternAtom(display, "_XSETTINGS_SETTINGS", False),
                    XInternAtom(display, "_XSETTINGS_SETTINGS", False), 8, PropModeReplace,
                    bytes.data(), static_cast<int>(bytes.size()));
    XSetSelectionOwner(display, XInternAtom(display, "_XSETTINGS_S0", False), manager, CurrentTime);
    XSync(display, False);
    EXPECT_EQ(desktopDoubleClickTime(server.name()), 321ms);
    XCloseDisplay(display);
}

} // namespace
} // namespace telvorin
