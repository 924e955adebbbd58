// The D-Bus contract between velmar and the Telvorin GNOME Shell extension, with a stand-in
// for the extension on a private bus: GNOME Shell does not run here.
#include "platform/gnome_focus_tracker.h"
#include "support/desktop_services.h"
#include "support/qt_wait.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct WindowEntry {
    QString id;
    QString title;
};

QDBusArgument& operator<<(QDBusArgument& argument, const WindowEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.title;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, WindowEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.title;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(WindowEntry)

namespace telvorin {
namespace {

using test::waitUntil;

// Answers as extension.js does.
class StandInExtension : public QDBusVirtualObject {
public:
    explicit StandInExtension(QDBusConnection bus) : m_bus(std::move(bus)) {
        qDBusRegisterMetaType<WindowEntry>();
        qDBusRegisterMetaType<QList<WindowEntry>>();
    }
    bool enable() {
        return m_bus.registerVirtualObject(GnomeFocusTracker::kObjectPath, this) &&
               m_bus.registerService(GnomeFocusTracker::kServiceName);
    }
    void disable() {
        m_bus.unregisterService(GnomeFocusTracker::kServiceName);
        m_bus.unregisterObject(GnomeFocusTracker::kObjectPath);
    }
    void focus(QStringList ids, QString title) {
        m_ids = std::move(ids);
        m_title = std::move(title);
        QDBusMessage signal = QDBusMessage::createSignal(
            GnomeFocusTracker::kObjectPath, GnomeFocusTracker::kInterface, "FocusChanged");
        signal << m_ids << m_title;
        m_bus.send(signal);
    }
    void setFocusQuietly(QStringList ids, QString title) {
        m_ids = std::move(ids);
        m_title = std::move(title);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != GnomeFocusTracker::kInterface)
            return false;
        if (message.member() == "Focused")
            return connection.send(message.createReply({m_ids, m_title}));
        if (message.member() == "Windows") {
            const QList<WindowEntry> windows{{"org.gnome.Nautilus", "Pliki"},
                                             {"firefox-esr", "Strona"},
                                             {"org.gnome.Nautilus", "Dokumenty"}};
            return connection.send(message.createReply(QVariant::fromValue(windows)));
        }
        return false;
    }

private:
    QDBusConnection m_bus;
    QStringList m_ids;
    QString m_title;
};

TEST(GnomeFocus, FollowsTheExtensionWhileItIsThere) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    StandInExtension extension(bus.connect("extension-1"));
    GnomeFocusTracker tracker(bus.connect("velmar-1"));
    EXPECT_EQ(tracker.focused().state, FocusedApplication::State::Unknown)
        << "the extension is not enabled";
    EXPECT_TRUE(tracker.openApplications().empty());

    // Enabled after velmar started: asked at once what has the focus.
    extension.setFocusQuietly({"org.gnome.Nautilus"}, "Pliki");
    ASSERT_TRUE(extension.enable());
    ASSERT_TRUE(
        waitUntil([&] { return tracker.focused().state == FocusedApplication::State::Window; }));
    EXPECT_EQ(tracker.focused(), FocusedApplication::window({"org.gnome.Nautilus"}, "Pliki"));
    EXPECT_TRUE(tracker.extensionPresent());

    extension.focus({"firefox-esr", "Navigator", "firefox-esr"}, "Strona");
    ASSERT_TRUE(waitUntil([&] { return tracker.focused().title == "Strona"; }));
    EXPECT_EQ(tracker.focused().ids, (QStringList{"firefox-esr", "Navigator"}));
    extension.focus({}, "");
    ASSERT_TRUE(
        waitUntil([&] { return tracker.focused().state == FocusedApplication::State::Nothing; }));

    EXPECT_EQ(
        tracker.openApplications(),
        (std::vector<OpenApplication>{{"org.gnome.Nautilus", "Pliki"}, {"firefox-esr", "Strona"}}));

    // Disabled, or GNOME Shell restarting: nothing tells any more.
    extension.disable();
    ASSERT_TRUE(
        waitUntil([&] { return tracker.focused().state == FocusedApplication::State::Unknown; }));
    EXPECT_FALSE(tracker.extensionPresent());
}

TEST(GnomeFocus, AnExtensionAlreadyThereIsAskedAtOnce) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    StandInExtension extension(bus.connect("extension-2"));
    extension.setFocusQuietly({"mpv"}, "film.mkv");
    ASSERT_TRUE(extension.enable());
    GnomeFocusTracker tracker(bus.connect("velmar-2"));
    EXPECT_TRUE(waitUntil(
        [&] { return tracker.focused() == FocusedApplication::window({"mpv"}, "film.mkv"); }));
}

// The extension that ships names what the tracker asks for.
TEST(GnomeFocus, TheShippedExtensionSpeaksTheContract) {
    QFile script(TELVORIN_SOURCE_DIR "/desktop/gnome-shell/telvorin-focus@vorsk.org/extension.js");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray text = script.readAll();
    for (const QByteArray& expected :
         {QByteArray("'") + GnomeFocusTracker::kServiceName + "'",
          QByteArray("'") + GnomeFocusTracker::kObjectPath + "'",
          QByteArray("<interface name=\"") + GnomeFocusTracker::kInterface + "\">",
          QByteArray("<method name=\"Focused\">"), QByteArray("<method name=\"Windows\">"),
          QByteArray("<arg type=\"a(ss)\" direction=\"out\""),
          QByteArray("<signal name=\"FocusChanged\">")})
        EXPECT_TRUE(text.contains(expected)) << expected.constData();
}

} // namespace
} // namespace telvorin
