#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace telvorin {

// Which application the desktop says has the keyboard focus.
struct FocusedApplication {
    enum class State {
        Unknown, // the desktop does not tell, or has not told yet
        Nothing, // no window, a window without an id, an empty workspace
        Window,
    };
    State state = State::Unknown;
    // As the desktop gives them: both parts of an X window's WM_CLASS (instance, class), a
    // Wayland window's app_id.
    QStringList ids;
    QString title;

    static FocusedApplication unknown() { return {}; }
    static FocusedApplication nothing() { return {State::Nothing, {}, {}}; }
    // A window without any non-empty id counts as nothing focused.
    static FocusedApplication window(QStringList ids, QString title);

    bool operator==(const FocusedApplication&) const = default;
};

// A window open on the desktop, for the user to pick its application from.
struct OpenApplication {
    QString id;
    QString title;
    bool operator==(const OpenApplication&) const = default;
};

// One entry per application id, in the order found, the first title of each.
std::vector<OpenApplication> uniqueApplications(const std::vector<OpenApplication>& windows);

} // namespace telvorin
