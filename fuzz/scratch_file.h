#pragma once

// For targets that feed their input to code that reads files: the input written to a file
// of the run's own folder.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string_view>

namespace telvorin::fuzz {

// `name` in a folder of the run's own; empty when there is none.
inline QString scratchPath(const QString& name) {
    static const QTemporaryDir folder;
    return folder.isValid() ? folder.filePath(name) : QString();
}

// scratchPath(name), holding `bytes`; empty when it could not be written.
inline QString scratchFile(const QString& name, std::string_view bytes) {
    const QString path = scratchPath(name);
    QFile file(path);
    const bool written = !path.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                             static_cast<qint64>(bytes.size());
    return written ? path : QString();
}

} // namespace telvorin::fuzz
