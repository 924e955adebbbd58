#pragma once

#include "application_list.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace telvorin {

// One event definition: when the server reports this button of this device and the
// switches match, run this action and show this name.
struct EventRow {
    enum Column { Id, Switches, Button, Action, Parameter, Name, ColumnCount };
    std::array<QString, ColumnCount> texts;
    // Kept apart from the columns: older files and the Windows program know nothing of it.
    ApplicationList applications{};

    const QString& id() const { return texts[Id]; }
    const QString& switches() const { return texts[Switches]; }
    const QString& button() const { return texts[Button]; }
    const QString& action() const { return texts[Action]; }
    const QString& parameter() const { return texts[Parameter]; }
    const QString& name() const { return texts[Name]; }
    bool operator==(const EventRow&) const = default;
};

// Why an event file was not loaded.
struct EventFileProblem {
    enum class Kind {
        Unreadable,  // the file is there but cannot be read
        FaultyEvent, // a section lacks one of the six keys, or holds the value "="
    };
    Kind kind = Kind::Unreadable;
    int event = -1; // the index of the faulty "Zdarzenie" section
};

// The client's ordered event table. Order matters: matching walks it from the top and
// every fitting row runs. The main window's list shows it through this model.
class EventTable : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Column headers of the list, and the keys of the event file, in column order. The list
    // shows a row's action in the language of the windows; the file keeps it as stored.
    static QString header(int column);
    static QString fileKey(int column);
    // After the six, and only where a row names applications.
    static constexpr const char* kApplicationsKey = "Aplikacja";

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<EventRow>& rows() const { return m_rows; }
    const EventRow& row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }
    int size() const { return static_cast<int>(m_rows.size()); }

    void append(EventRow row);
    void appendRows(std::vector<EventRow> rows);
    void removeRowAt(int index);
    // Swaps a row with its neighbour above (-1) or below (+1).
    void moveRow(int index, int direction);
    void clear();

    // The event file format: sections "Zdarzenie 0", "Zdarzenie 1", ... with six keys each.
    // Loading stops at the first missing index; a missing file loads as one without
    // sections. A file that cannot be read, or a section without one of the six keys (or
    // with the value "="), leaves the table as it was and is told in the result.
    std::optional<EventFileProblem> LoadEventFile(const QString& path, bool replace);
    // Writes every row; an empty table leaves no file. Returns false when it could not be
    // written, in which case any earlier file at `path` is left as it was.
    bool SaveEventFile(const QString& path) const;

private:
    std::vector<EventRow> m_rows;
};

// The default event file, the working copy of the table, and the set list's entry for it.
constexpr const char* kDefaultEventFile = "Domyślna konfiguracja.ini";
constexpr const char* kDefaultSetEntry =
    QT_TRANSLATE_NOOP("telvorin::EventTable", "(konfiguracja domyślna)");

// The set list: entry 0 stands for the default event file, then every "*.ini" of the
// data folder but the default file itself. `selected` is the entry for `path` when it
// lies in that folder, else 0.
struct ConfigSetList {
    QStringList entries;
    int selected = 0;
};
ConfigSetList FillConfigSetList(const QString& dataFolder, const QString& path);

} // namespace telvorin
