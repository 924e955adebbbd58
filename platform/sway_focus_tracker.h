#pragma once

#include "base/unique_fd.h"
#include "platform/focus_tracker.h"

#include <QByteArray>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <optional>

namespace telvorin {

// sway's and i3's IPC socket: subscribed to window and workspace events. A focus event
// names its window; after any other change the tree says what has the focus now.
class SwayFocusTracker : public FocusTracker {
    Q_OBJECT
public:
    // `socketPath` empty: $SWAYSOCK, else $I3SOCK. Null when neither answers.
    static std::unique_ptr<SwayFocusTracker> create(const QString& socketPath = {});

    // Every window of the tree, each application once.
    std::vector<OpenApplication> openApplications() override;

private:
    SwayFocusTracker(QString socketPath, UniqueFd events);
    void readEvents();
    void handle(std::uint32_t type, const QByteArray& payload);
    void refresh();
    std::optional<QJsonObject> tree() const;

    const QString m_socketPath;
    UniqueFd m_events;
    QByteArray m_pending;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace telvorin
