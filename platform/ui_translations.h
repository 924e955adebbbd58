#pragma once

class QCoreApplication;
class QTranslator;

namespace telvorin {

// Qt's own texts (the buttons of message boxes, the file dialogs) in the language of the
// user interface, which is Polish. Installed into `app`, which owns the translator; null
// when the translations are not installed (Debian's qt6-translations-l10n), and Qt's texts
// stay English.
QTranslator* installQtTranslations(QCoreApplication& app);

} // namespace telvorin
