#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QTranslator;

namespace telvorin {

// The windows' texts are written in Polish, so Polish needs no translation of ours; a
// desktop whose languages have none gets English.
inline constexpr const char* kSourceUiLanguage = "pl";
inline constexpr const char* kFallbackUiLanguage = "en";

// Where the windows' translations lie for a program in `programFolder` (ending in '/'):
// share/telvorin/translations/ beside its bin/ folder, alike when installed and in the
// build tree.
QString translationsFolder(const QString& programFolder);

// The languages the windows can speak: Polish, and each "xx" (or "xx_YY") of a
// telvorin_xx.qm in `folder`. Sorted. Adding a language takes nothing but its file.
QStringList uiLanguages(const QString& folder);

// The one of `available` that `wanted` asks for ("pl", "en_GB", "pt-BR", "de_DE.UTF-8"):
// the same language and country, else the same language; empty when none.
QString matchUiLanguage(const QString& wanted, const QStringList& available);

// The language for a desktop that prefers `desktop` in this order: the first that is
// available, else English (Polish when not even English is there).
QString pickUiLanguage(const QStringList& desktop, const QStringList& available);

// The desktop's languages in order of preference: LANGUAGE's list, else the one of
// LC_ALL, LC_MESSAGES or LANG.
QStringList desktopUiLanguages();

// The languages of a program's windows and where their translations lie; known before Qt
// starts, so that a language on the command line is checked without a display.
struct UiLanguages {
    QString folder;
    QStringList available; // uiLanguages(folder)

    // The running program's, by where it lies.
    static UiLanguages ofProgram();
    // The language a command line's `wanted` names; empty when it is not available.
    QString match(const QString& wanted) const { return matchUiLanguage(wanted, available); }
    // The language when the command line names none: the desktop's.
    QString forDesktop() const { return pickUiLanguage(desktopUiLanguages(), available); }
    // "en, pl", for usage texts.
    std::string list() const;
};

// The windows' translation and Qt's own (its buttons and file dialogs) for one language,
// installed into the application while the object lives. Needs the application object.
class UiTranslation {
public:
    UiTranslation(const QString& language, const QString& folder);
    ~UiTranslation();
    UiTranslation(const UiTranslation&) = delete;
    UiTranslation& operator=(const UiTranslation&) = delete;

    const QString& language() const { return m_language; }
    // False when the windows' translation the language needs is not there: its texts
    // then stay Polish.
    bool complete() const { return m_complete; }

private:
    QString m_language;
    bool m_complete = true;
    std::unique_ptr<QTranslator> m_ours;
    std::unique_ptr<QTranslator> m_qt;
};

} // namespace telvorin
