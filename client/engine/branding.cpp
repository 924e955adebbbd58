#include "branding.h"

#include "platform/integer_text.h"
#include "platform/qt_codepage.h"

#include <QFile>

namespace telvorin {

Branding readBranding(const QString& dataFolder) {
    Branding branding;
    branding.picturePath = dataFolder + QStringLiteral("Dane.2");
    QFile file(dataFolder + QStringLiteral("Dane.1"));
    if (!file.open(QIODevice::ReadOnly))
        return branding;
    QString text = fromCp1250(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return branding;
    branding.panelColour = parseInteger(lines.takeFirst(), IntegerForms::DecimalOrHex);
    branding.aboutLines = lines;
    return branding;
}

} // namespace telvorin
