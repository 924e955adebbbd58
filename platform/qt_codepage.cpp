#include "qt_codepage.h"

#include "protocol/codepage.h"

namespace telvorin {

QByteArray toCp1250(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            bytes[out++] = static_cast<char>(c.unicode());
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes[out++] = '?'; // nothing outside the BMP is in the code page
            ++i;
        } else {
            bytes[out++] = unicodeToCp1250(c.unicode());
        }
    }
    bytes.truncate(out);
    return bytes;
}

QString fromCp1250(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(cp1250ToUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

} // namespace telvorin
