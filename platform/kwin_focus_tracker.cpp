#include "kwin_focus_tracker.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>

namespace telvorin {
namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");

// For KWin 5 (clients) and 6 (windows) alike. %1 is our bus name.
constexpr const char* kScript = R"(
var service = "%1", path = "/org/vorsk/Telvorin/Focus", iface = "org.vorsk.Telvorin.Focus";
function text(value) { return value === undefined || value === null ? "" : String(value); }
function windows() {
    return workspace.windowList ? workspace.windowList() : workspace.clientList();
}
function reportActive(window) {
    if (!window)
        callDBus(service, path, iface, "Activated", "", "", "", "");
    else
        callDBus(service, path, iface, "Activated", text(window.resourceName),
                 text(window.resourceClass), text(window.desktopFileName), text(window.caption));
}
function reportWindows() {
    var lines = [];
    var all = windows();
    for (var i = 0; i < all.length; ++i) {
        if (all[i].normalWindow)
            lines.push(text(all[i].resourceClass) + "\t" + text(all[i].caption).replace(/[\t\n]/g, " "));
    }
    callDBus(service, path, iface, "Windows", lines.join("\n"));
}
var activated = workspace.windowActivated || workspace.clientActivated;
var added = workspace.windowAdded || workspace.clientAdded;
var removed = workspace.windowRemoved || workspace.clientRemoved;
activated.connect(reportActive);
added.connect(reportWindows);
removed.connect(function () { reportWindows(); });
reportWindows();
reportActive(workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);
)";

} // namespace

std::unique_ptr<KWinFocusTracker> KWinFocusTracker::create(QDBusConnection bus) {
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(kKWin).value())
        return nullptr;
    std::unique_ptr<KWinFocusTracker> tracker(new KWinFocusTracker(bus));
    if (!tracker->load())
        return nullptr;
    return tracker;
}

KWinFocusTracker::KWinFocusTracker(QDBusConnection bus)
    : FocusTracker(FocusSource::KWin), m_bus(std::move(bus)),
      m_script(QDir::tempPath() + QStringLiteral("/telvorin-focus-XXXXXX.js")),
      m_pluginName(QStringLiteral("telvorin-focus-%1").arg(QCoreApplication::applicationPid())) {}

bool KWinFocusTracker::load() {
    if (!m_bus.registerObject(QString::fromLatin1(kObjectPath), this,
                              QDBusConnection::ExportScriptableSlots))
        return false;
    if (!m_script.open())
        return false;
    m_script.write(QString::fromLatin1(kScript).arg(m_bus.baseService()).toUtf8());
    m_script.flush();
    const auto call = [&](const QString& path, const QString& interface, const QString& method,
                          const QVariantList& args = {}) {
        auto message = QDBusMessage::createMethodCall(kKWin, path, interface, method);
        message.setArguments(args);
        return m_bus.call(message);
    };
    const QString scripting = QStringLiteral("/Scripting");
    // One of ours left from a run that ended without unloading it would keep the name.
    call(scripting, kScripting, QStringLiteral("unloadScript"), {m_pluginName});
    const QDBusReply<int> id = call(scripting, kScripting, QStringLiteral("loadScript"),
                                    {m_script.fileName(), m_pluginName});
    if (!id.isValid() || id.value() < 0)
        return false;
    // KWin 6 names the script's object under /Scripting, KWin 5 at the top.
    for (const QString& path : {QStringLiteral("/Scripting/Script%1").arg(id.value()),
                                QStringLiteral("/%1").arg(id.value())}) {
        if (call(path, QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")).type() ==
            QDBusMessage::ReplyMessage)
            return true;
    }
    return false;
}

KWinFocusTracker::~KWinFocusTracker() {
    if (!m_bus.isConnected())
        return;
    auto message = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                  QStringLiteral("unloadScript"));
    message.setArguments({m_pluginName});
    m_bus.call(message);
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

void KWinFocusTracker::Activated(const QString& resourceName, const QString& resourceClass,
                                 const QString& desktopFile, const QString& caption) {
    setFocused(FocusedApplication::window({resourceName, resourceClass, desktopFile}, caption));
}

void KWinFocusTracker::Windows(const QString& lines) {
    std::vector<OpenApplication> windows;
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts)) {
        const auto tab = line.indexOf(u'\t');
        windows.push_back({line.left(tab), tab < 0 ? QString() : line.mid(tab + 1)});
    }
    m_windows = uniqueApplications(windows);
}

} // namespace telvorin
