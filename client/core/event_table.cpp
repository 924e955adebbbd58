#include "event_table.h"

#include <algorithm>

namespace telvorin {

QString EventTable::header(int column) {
    static const char* const kHeaders[] = {"ID",    "Przełączniki", "Klawisz",
                                           "Akcja", "Parametr",     "Nazwa akcji"};
    return QString::fromUtf8(kHeaders[column]);
}

QString EventTable::fileKey(int column) {
    static const char* const kKeys[] = {"ID", "Przełączniki", "Klawisz",
                                        "Akcja", "Parametr", "Nazwa"};
    return QString::fromUtf8(kKeys[column]);
}

int EventTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : size();
}

int EventTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : EventRow::ColumnCount;
}

QVariant EventTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= size() || role != Qt::DisplayRole)
        return {};
    return row(index.row()).texts[static_cast<std::size_t>(index.column())];
}

QVariant EventTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= EventRow::ColumnCount)
        return {};
    return header(section);
}

void EventTable::append(EventRow row) {
    beginInsertRows({}, size(), size());
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void EventTable::appendRows(std::vector<EventRow> rows) {
    if (rows.empty())
        return;
    beginInsertRows({}, size(), size() + static_cast<int>(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(m_rows));
    endInsertRows();
}

void EventTable::removeRowAt(int index) {
    if (index < 0 || index >= size())
        return;
    beginRemoveRows({}, index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
}

void EventTable::moveRow(int index, int direction) {
    const int other = index + direction;
    if (index < 0 || index >= size() || other < 0 || other >= size() || direction == 0)
        return;
    const int first = std::min(index, other);
    beginMoveRows({}, first + 1, first + 1, {}, first);
    std::swap(m_rows[static_cast<std::size_t>(index)], m_rows[static_cast<std::size_t>(other)]);
    endMoveRows();
}

void EventTable::clear() {
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

} // namespace telvorin
