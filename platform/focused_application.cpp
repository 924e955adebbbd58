#include "focused_application.h"

#include <algorithm>

namespace telvorin {

FocusedApplication FocusedApplication::window(QStringList ids, QString title) {
    ids.removeAll(QString());
    ids.removeDuplicates();
    if (ids.isEmpty())
        return nothing();
    return {State::Window, std::move(ids), std::move(title)};
}

std::vector<OpenApplication> uniqueApplications(const std::vector<OpenApplication>& windows) {
    std::vector<OpenApplication> unique;
    for (const OpenApplication& window : windows) {
        if (window.id.isEmpty())
            continue;
        if (std::ranges::none_of(unique, [&](const OpenApplication& known) {
                return known.id.compare(window.id, Qt::CaseInsensitive) == 0;
            }))
            unique.push_back(window);
    }
    return unique;
}

} // namespace telvorin
