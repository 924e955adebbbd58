#pragma once

#include "platform/focus_tracker.h"

#include <QDBusConnection>
#include <QTemporaryFile>

#include <memory>

namespace telvorin {

// KWin tells scripts, not D-Bus clients, which window is active: a small script is loaded
// into it that calls this object on every activation and whenever windows come and go.
class KWinFocusTracker : public FocusTracker {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vorsk.Telvorin.Focus")
public:
    static constexpr const char* kObjectPath = "/org/vorsk/Telvorin/Focus";

    // Null when KWin's scripting is not on `bus`.
    static std::unique_ptr<KWinFocusTracker> create(QDBusConnection bus);
    ~KWinFocusTracker() override;

    std::vector<OpenApplication> openApplications() override { return m_windows; }

public slots:
    // Called by the script. Ids may be empty or repeat; "" in all three means no window.
    Q_SCRIPTABLE void Activated(const QString& resourceName, const QString& resourceClass,
                                const QString& desktopFile, const QString& caption);
    // One line per window: its class, a tab, its caption.
    Q_SCRIPTABLE void Windows(const QString& lines);

private:
    explicit KWinFocusTracker(QDBusConnection bus);
    bool load();

    QDBusConnection m_bus;
    QTemporaryFile m_script;
    QString m_pluginName;
    std::vector<OpenApplication> m_windows;
};

} // namespace telvorin
