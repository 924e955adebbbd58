#pragma once

#include "platform/focused_application.h"

#include <QString>

#include <vector>

namespace telvorin {

// The focus as rows are matched against it: its ids folded once, when it changes, so that
// a press compares ready texts.
struct FocusKey {
    FocusedApplication::State state = FocusedApplication::State::Unknown;
    std::vector<QString> ids;

    explicit FocusKey(const FocusedApplication& focus = {});
};

// The applications a row is limited to, as the user wrote them: names separated by
// commas, blanks around each ignored, "!name" for an application the row must not run in.
// Names are whole application ids, compared without regard to letter case (Polish letters
// included).
class ApplicationList {
public:
    ApplicationList() = default;
    explicit ApplicationList(QString text);

    // Exactly as written, for the file and the list.
    const QString& text() const { return m_text; }
    // No name at all: the row runs whatever has the focus.
    bool unrestricted() const { return m_wanted.empty() && m_excluded.empty(); }

    // The focused application is one of the plain names, if there are any, and none of
    // the excluded ones. With nothing focused only a list of exclusions fits; while the
    // focus is unknown only a list without names does.
    bool fits(const FocusKey& focus) const;

    bool operator==(const ApplicationList& other) const { return m_text == other.m_text; }

private:
    QString m_text;
    std::vector<QString> m_wanted;   // folded
    std::vector<QString> m_excluded; // folded, without the "!"
};

} // namespace telvorin
