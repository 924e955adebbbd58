#pragma once

#include "platform/atomic_file.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace telvorin {

// A Windows profile (INI) file: "[section]" headers and "key=value" lines, kept in memory
// and written as a whole by save().
//
// As with the Windows profile functions, section and key names match without regard to
// letter case (Polish letters included) and a missing file reads as empty. Unlike them,
// a value reads back exactly as written, leading and trailing blanks included. On disk
// the text is Windows-1250 with CR LF line ends; LF alone is accepted when reading.
// Lines that are neither headers nor keys (comments, blank lines) are kept as they are.
class ProfileFile {
public:
    // Reads `path`; a file that is missing or cannot be read reads as empty.
    explicit ProfileFile(QString path);
    ProfileFile() = default;
    // An empty profile that save() writes to `path`, whatever is there now.
    static ProfileFile blank(QString path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal after "0x" or "$", within 32 bits; blanks around the number
    // are ignored. Anything else gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer, any non-zero value being true; anything else gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // A line feed in a name or value would start a new line in the file: it is written as a
    // blank, and so is a CR right before it. A CR alone is kept, as reading keeps it.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value); // "1" or "0"

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // Names as spelled in the file, in file order, each once.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    void clear();

    // Writes the whole file through a temporary file renamed over the old one. A profile
    // without sections leaves no file, as the Windows functions create it only with its
    // first value: the old file is removed.
    bool save(FileMode mode = FileMode::Default) const;

    // The file's bytes as save() writes them, and the reverse.
    QByteArray toBytes() const;
    void parse(QByteArrayView bytes);

private:
    struct Line {
        QString text; // for lines that are not key=value
        QString key;  // empty for other lines
        QString value;
        bool isEntry = false;
    };
    struct Section {
        QString name;
        QString folded;
        QList<Line> lines;
    };

    const Section* findSection(const QString& section) const;
    Section* findSection(const QString& section);
    const Line* findEntry(const QString& section, const QString& key) const;
    void rebuildIndex();

    QString m_path;
    QList<QString> m_preamble; // lines before the first section
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_index; // folded name -> first section of that name
};

} // namespace telvorin
