#pragma once

#include "platform/focus_tracker.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include <memory>

namespace telvorin {

// The Telvorin GNOME Shell extension, which owns kServiceName while it is enabled, answers
// Focused() -> (as ids, s title) and Windows() -> a(ss), and signals FocusChanged(as, s).
// The focus is unknown while the extension is not there, and followed from when it comes.
class GnomeFocusTracker : public FocusTracker {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.vorsk.Telvorin.GnomeFocus";
    static constexpr const char* kObjectPath = "/org/vorsk/Telvorin/Focus";
    static constexpr const char* kInterface = "org.vorsk.Telvorin.Focus";

    explicit GnomeFocusTracker(QDBusConnection bus);

    // The extension answers now.
    bool extensionPresent() const { return m_present; }
    std::vector<OpenApplication> openApplications() override;

private slots:
    void FocusChanged(const QStringList& ids, const QString& title);

private:
    void appeared();
    void vanished();

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    bool m_present = false;
};

} // namespace telvorin
