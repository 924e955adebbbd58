/*
 * Presents the ordered event rows as a flat Qt table model and reads and writes them as a profile
 * file. Every change to m_rows is wrapped in the matching begin/end model calls so that attached
 * views stay in step. Loading gathers rows apart and touches the table only once the whole file
 * has passed. FillConfigSetList builds the list of event files to choose from.
 */
#include "event_table.h"

#include "action_codec.h"
#include "platform/profile_file.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace telvorin {

QString EventTable::header(int column) {
    // QT_TR_NOOP marks the texts for translation, and tr translates them only at run time. column
    // must lie in 0..5.
    static const char* const kHeaders[] = {
        QT_TR_NOOP("ID"),    QT_TR_NOOP("Przełączniki"), QT_TR_NOOP("Klawisz"),
        QT_TR_NOOP("Akcja"), QT_TR_NOOP("Parametr"),     QT_TR_NOOP("Nazwa akcji"),
    };
    return tr(kHeaders[column]);
}

QString EventTable::fileKey(int column) {
    // Unlike the headers, these keys are never translated, so a file reads the same whatever the
    // language.
    static const char* const kKeys[] = {"ID",    "Przełączniki", "Klawisz",
                                        "Akcja", "Parametr",     "Nazwa"};
    return QString::fromUtf8(kKeys[column]);
}

int EventTable::rowCount(const QModelIndex& parent) const {
    // A flat table: the children of any valid index have no rows or columns.
    return parent.isValid() ? 0 : size();
}

int EventTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : EventRow::ColumnCount;
}

QVariant EventTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= size() || role != Qt::DisplayRole)
        return {};
    const EventRow& shown = row(index.row());
    switch (index.column()) {
    // Action and parameter are turned into their shown forms; every other column is the stored
    // text.
    case EventRow::Action:
        return shownActionKind(shown.action());
    case EventRow::Parameter:
        return shownParameter(shown.action(), shown.parameter());
    default:
        return shown.texts[static_cast<std::size_t>(index.column())];
    }
}

QVariant EventTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= EventRow::ColumnCount)
        return {};
    return header(section);
}

void EventTable::append(EventRow row) {
    // The single new row is announced at index size(), before it exists, as Qt requires.
    beginInsertRows({}, size(), size());
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void EventTable::appendRows(std::vector<EventRow> rows) {
    // An empty vector returns early, as its range would end before it starts. For example, 2 rows
    // appended to 3 are announced as rows 3..4.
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
    // Qt expresses the swap as moving the lower row above the upper one: for index 2 and direction
    // -1, row 2 moves before row 1.
    beginMoveRows({}, first + 1, first + 1, {}, first);
    std::swap(m_rows[static_cast<std::size_t>(index)], m_rows[static_cast<std::size_t>(other)]);
    endMoveRows();
}

void EventTable::clear() {
    // The reset, and the views' reload, are skipped when there are no rows.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

} // namespace telvorin

namespace telvorin {
namespace {

QString eventSection(std::size_t index) {
    return QStringLiteral("Zdarzenie %1").arg(index);
}

} // namespace

std::optional<EventFileProblem> EventTable::LoadEventFile(const QString& path, bool replace) {
    // The profile reads an unreadable file as an empty one, which would pass for a table
    // without rows.
    if (QFile file(path); file.exists() && !file.open(QIODevice::ReadOnly))
        return EventFileProblem{EventFileProblem::Kind::Unreadable};
    const ProfileFile file(path);
    std::vector<EventRow> loaded;
    // Sections must be numbered without a gap. The first missing index ends the file, and any
    // later sections are ignored.
    for (std::size_t i = 0;; ++i) {
        const QString section = eventSection(i);
        if (!file.sectionExists(section))
            break;
        EventRow row;
        for (int column = 0; column < EventRow::ColumnCount; ++column) {
            // "=" is what a missing key reads as, so a stored "=" is as faulty as no key.
            const QString value = file.readString(section, fileKey(column), QStringLiteral("="));
            if (value == QStringLiteral("="))
                return EventFileProblem{EventFileProblem::Kind::FaultyEvent, static_cast<int>(i)};
            row.texts[static_cast<std::size_t>(column)] = value;
        }
        row.applications =
            ApplicationList(file.readString(section, QString::fromUtf8(kApplicationsKey)));
        loaded.push_back(std::move(row));
    }
    // A full reset is needed, as replace may drop every row before the new ones are added.
    beginResetModel();
    if (replace)
        m_rows.clear();
    std::move(loaded.begin(), loaded.end(), std::back_inserter(m_rows));
    endResetModel();
    return std::nullopt;
}

bool EventTable::SaveEventFile(const QString& path) const {
    ProfileFile file = ProfileFile::blank(path);
    // Sections are numbered from 0 without gaps, as LoadEventFile expects.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const QString section = eventSection(i);
        for (int column = 0; column < EventRow::ColumnCount; ++column)
            file.writeString(section, fileKey(column),
                             m_rows[i].texts[static_cast<std::size_t>(column)]);
        if (!m_rows[i].applications.text().isEmpty())
            file.writeString(section, QString::fromUtf8(kApplicationsKey),
                             m_rows[i].applications.text());
    }
    return file.save();
}

ConfigSetList FillConfigSetList(const QString& folder, const QString& path) {
    ConfigSetList list;
    list.entries << EventTable::tr(kDefaultSetEntry);
    const QString defaultName = QString::fromUtf8(kDefaultEventFile);
    const QDir dir(folder);
    const auto names =
        dir.entryList({QStringLiteral("*.ini")},
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        // The default file is left out, as entry 0 already stands for it.
        if (name != defaultName)
            list.entries << name;
    }
    const auto slash = path.lastIndexOf(u'/');
    // The folder must equal the path's part up to its last slash, trailing slash included: folder
    // "/d/" and path "/d/a.ini" give "a.ini".
    if (slash >= 0 && path.left(slash + 1) == folder) {
        const QString fileName = path.mid(slash + 1);
        // The search starts at 1, so entry 0's label is never selected by name; no match keeps 0.
        for (qsizetype i = 1; i < list.entries.size(); ++i) {
            if (list.entries[i].compare(fileName, Qt::CaseInsensitive) == 0) {
                list.selected = static_cast<int>(i);
                break;
            }
        }
    }
    return list;
}

} // namespace telvorin
