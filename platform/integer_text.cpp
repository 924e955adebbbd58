#include "integer_text.h"

#include <QString>

#include <limits>

namespace telvorin {

std::optional<int> parseInteger(QStringView text, IntegerForms forms) {
    const QStringView number = text.trimmed();
    bool ok = false;
    const qsizetype hexPrefix = forms != IntegerForms::DecimalOrHex                           ? 0
                                : number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? 2
                                : number.startsWith(QLatin1Char('$'))                         ? 1
                                                                                              : 0;
    if (hexPrefix > 0) {
        const qulonglong value = number.mid(hexPrefix).toULongLong(&ok, 16);
        if (!ok || value > 0xFFFFFFFFULL)
            return std::nullopt;
        return static_cast<int>(static_cast<quint32>(value));
    }
    const qlonglong value = number.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace telvorin
