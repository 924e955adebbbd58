#include "application_list.h"

#include <algorithm>

namespace telvorin {
namespace {

bool anyOf(const std::vector<QString>& names, const std::vector<QString>& ids) {
    return std::ranges::any_of(
        ids, [&](const QString& id) { return std::ranges::find(names, id) != names.end(); });
}

} // namespace

FocusKey::FocusKey(const FocusedApplication& focus) : state(focus.state) {
    for (const QString& id : focus.ids)
        ids.push_back(id.toCaseFolded());
}

ApplicationList::ApplicationList(QString text) : m_text(std::move(text)) {
    for (const QString& part : m_text.split(u',')) {
        QString name = part.trimmed();
        const bool excluded = name.startsWith(u'!');
        if (excluded)
            name = name.mid(1).trimmed();
        if (name.isEmpty())
            continue;
        (excluded ? m_excluded : m_wanted).push_back(name.toCaseFolded());
    }
}

bool ApplicationList::fits(const FocusKey& focus) const {
    if (unrestricted())
        return true;
    switch (focus.state) {
    case FocusedApplication::State::Unknown:
        return false;
    case FocusedApplication::State::Nothing:
        return m_wanted.empty();
    case FocusedApplication::State::Window:
        break;
    }
    return (m_wanted.empty() || anyOf(m_wanted, focus.ids)) && !anyOf(m_excluded, focus.ids);
}

} // namespace telvorin
