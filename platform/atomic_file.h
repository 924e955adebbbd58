#pragma once

#include <QByteArrayView>
#include <QString>

namespace telvorin {

enum class FileMode {
    Default,   // the old file's mode, or 0666 less the umask for a new file
    OwnerOnly, // 0600, for files that hold a password
};

// Replaces the file at `path` by `contents` through a temporary file in the same folder
// that is synced and then renamed over it, so that a crash or a full disk leaves the old
// file whole. The temporary file is never readable by others, whatever the final mode.
bool writeFileAtomically(const QString& path, QByteArrayView contents,
                         FileMode mode = FileMode::Default);

} // namespace telvorin
