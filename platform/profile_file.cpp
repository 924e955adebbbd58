#include "profile_file.h"

#include "platform/integer_text.h"
#include "platform/qt_codepage.h"

#include <QFile>

namespace telvorin {
namespace {

QString fold(const QString& name) {
    return name.toCaseFolded();
}

// Names match as the Windows profile functions match them, without regard to case.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Reading ends a line only at a line feed (taking a CR before it along), so those are what
// must not reach the file: they become blanks. Any other CR is text to the reader as well
// and is kept, so that a hand-edited value comes back from a save as it was.
QString oneLine(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n')
            continue;
        text[i] = u' ';
        if (i > 0 && text[i - 1] == u'\r')
            text[i - 1] = u' ';
    }
    return text;
}

// Blanks around names do not count, as in the Windows profile functions.
QString trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace

ProfileFile ProfileFile::blank(QString path) {
    ProfileFile file;
    file.m_path = std::move(path);
    return file;
}

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly))
        parse(file.readAll());
}

void ProfileFile::parse(QByteArrayView bytes) {
    clear();
    const QString text = fromCp1250(bytes);
    Section* current = nullptr;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        start = end + 1;

        const QString head = trimBlanks(line);
        if (head.startsWith(QLatin1Char('['))) {
            const qsizetype closing = head.indexOf(QLatin1Char(']'));
            const QString name =
                trimBlanks(QStringView(head).mid(1, closing < 0 ? -1 : closing - 1));
            m_sections.append(Section{name, fold(name), {}});
            current = &m_sections.last();
            continue;
        }
        Line entry;
        const qsizetype equals = line.indexOf(u'=');
        if (current && equals >= 0 && !head.startsWith(QLatin1Char(';'))) {
            entry.isEntry = true;
            entry.key = trimBlanks(line.left(equals));
            entry.value = line.mid(equals + 1).toString();
        } else {
            entry.text = line.toString();
        }
        if (current)
            current->lines.append(std::move(entry));
        else
            m_preamble.append(entry.text);
    }
    rebuildIndex();
}

QByteArray ProfileFile::toBytes() const {
    QString text;
    const auto append = [&text](const QString& line) {
        text += line;
        text += QLatin1String("\r\n");
    };
    for (const QString& line : m_preamble)
        append(line);
    for (const Section& section : m_sections) {
        append(QLatin1Char('[') + section.name + QLatin1Char(']'));
        for (const Line& line : section.lines)
            append(line.isEntry ? line.key + QLatin1Char('=') + line.value : line.text);
    }
    return toCp1250(text);
}

bool ProfileFile::save(FileMode mode) const {
    if (m_sections.isEmpty())
        return !QFile::exists(m_path) || QFile::remove(m_path);
    return writeFileAtomically(m_path, toBytes(), mode);
}

void ProfileFile::clear() {
    m_preamble.clear();
    m_sections.clear();
    m_index.clear();
}

void ProfileFile::rebuildIndex() {
    m_index.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (!m_index.contains(m_sections[i].folded))
            m_index.insert(m_sections[i].folded, i);
    }
}

const ProfileFile::Section* ProfileFile::findSection(const QString& section) const {
    const auto found = m_index.constFind(fold(section));
    return found == m_index.cend() ? nullptr : &m_sections[*found];
}

ProfileFile::Section* ProfileFile::findSection(const QString& section) {
    const auto found = m_index.constFind(fold(section));
    return found == m_index.cend() ? nullptr : &m_sections[*found];
}

const ProfileFile::Line* ProfileFile::findEntry(const QString& section, const QString& key) const {
    const Section* found = findSection(section);
    if (!found)
        return nullptr;
    for (const Line& line : found->lines) {
        if (line.isEntry && sameName(line.key, key))
            return &line;
    }
    return nullptr;
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    const Line* entry = findEntry(section, key);
    return entry ? entry->value : defaultValue;
}

int ProfileFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const Line* entry = findEntry(section, key);
    if (!entry)
        return defaultValue;
    return parseInteger(entry->value, IntegerForms::DecimalOrHex).value_or(defaultValue);
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section* target = findSection(section);
    if (!target) {
        const QString name = oneLine(section);
        m_sections.append(Section{name, fold(name), {}});
        target = &m_sections.last();
        m_index.insert(target->folded, m_sections.size() - 1);
    }
    const QString name = oneLine(key);
    for (Line& line : target->lines) {
        if (line.isEntry && sameName(line.key, name)) {
            line.value = oneLine(value);
            return;
        }
    }
    // A new key goes after the section's last key, ahead of any trailing blank lines.
    qsizetype at = target->lines.size();
    while (at > 0 && !target->lines[at - 1].isEntry &&
           target->lines[at - 1].text.trimmed().isEmpty())
        --at;
    Line entry;
    entry.isEntry = true;
    entry.key = name;
    entry.value = oneLine(value);
    target->lines.insert(at, std::move(entry));
}

void ProfileFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ProfileFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool ProfileFile::valueExists(const QString& section, const QString& key) const {
    return findEntry(section, key) != nullptr;
}

QStringList ProfileFile::sections() const {
    QStringList names;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_index.value(m_sections[i].folded) == i)
            names.append(m_sections[i].name);
    }
    return names;
}

QStringList ProfileFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* found = findSection(section)) {
        for (const Line& line : found->lines) {
            if (line.isEntry && !names.contains(line.key, Qt::CaseInsensitive))
                names.append(line.key);
        }
    }
    return names;
}

} // namespace telvorin
