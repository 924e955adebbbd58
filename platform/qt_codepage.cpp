#include "qt_codepage.h"

#include "protocol/codepage.h"

namespace telvorin {

QByteArray toCp1250(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string bytes = utf8ToCp1250(std::string_view(utf8.constData(), utf8.size()));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString fromCp1250(QByteArrayView bytes) {
    const std::string utf8 =
        cp1250ToUtf8(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace telvorin
