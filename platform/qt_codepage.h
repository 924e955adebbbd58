#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace telvorin {

// Qt faces of the Windows-1250 conversion in protocol/codepage.h; characters the code
// page cannot hold become '?'.
QByteArray toCp1250(QStringView text);
QString fromCp1250(QByteArrayView bytes);

} // namespace telvorin
