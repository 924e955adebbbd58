#include "ui_translations.h"

#include "data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace telvorin {
namespace {

const QString kPrefix = QStringLiteral("telvorin_");

// "de-DE", "de_DE.UTF-8" and "de_DE@euro" alike as "de_DE".
QString normalised(const QString& name) {
    QString code = name.section(u'.', 0, 0).section(u'@', 0, 0);
    code.replace(u'-', u'_');
    return code;
}

// Loaded and installed; null when either fails.
std::unique_ptr<QTranslator> installed(const QString& file, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder) || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace

QString translationsFolder(const QString& programFolder) {
    return QDir::cleanPath(programFolder + QStringLiteral(TELVORIN_TRANSLATIONS_FROM_BIN)) + u'/';
}

QStringList uiLanguages(const QString& folder) {
    QStringList languages = {QString::fromLatin1(kSourceUiLanguage)};
    const QStringList files =
        QDir(folder).entryList({kPrefix + QStringLiteral("*.qm")}, QDir::Files | QDir::Readable);
    for (const QString& file : files) {
        const QString language = file.mid(kPrefix.size()).chopped(3);
        if (!language.isEmpty() && !languages.contains(language))
            languages << language;
    }
    languages.sort();
    return languages;
}

QString matchUiLanguage(const QString& wanted, const QStringList& available) {
    const QString code = normalised(wanted);
    if (code.isEmpty())
        return {};
    for (const QString& language : available) {
        if (language.compare(code, Qt::CaseInsensitive) == 0)
            return language;
    }
    const QString base = code.section(u'_', 0, 0);
    for (const QString& language : available) {
        if (language.compare(base, Qt::CaseInsensitive) == 0)
            return language;
    }
    return {};
}

QString pickUiLanguage(const QStringList& desktop, const QStringList& available) {
    for (const QString& wanted : desktop) {
        if (const QString language = matchUiLanguage(wanted, available); !language.isEmpty())
            return language;
    }
    const QString fallback = QString::fromLatin1(kFallbackUiLanguage);
    return available.contains(fallback) ? fallback : QString::fromLatin1(kSourceUiLanguage);
}

QStringList desktopUiLanguages() {
    return QLocale::system().uiLanguages();
}

UiLanguages UiLanguages::ofProgram() {
    UiLanguages languages;
    languages.folder = translationsFolder(programFolder());
    languages.available = uiLanguages(languages.folder);
    return languages;
}

std::string UiLanguages::list() const {
    return available.join(QStringLiteral(", ")).toStdString();
}

UiTranslation::UiTranslation(const QString& language, const QString& folder)
    : m_language(language) {
    if (language != QLatin1String(kSourceUiLanguage)) {
        m_ours = installed(kPrefix + language, folder);
        m_complete = m_ours != nullptr;
    }
    // Missing only without Debian's qt6-translations-l10n; Qt's texts then stay English.
    m_qt = installed(QStringLiteral("qtbase_") + language,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

UiTranslation::~UiTranslation() {
    for (QTranslator* translator : {m_ours.get(), m_qt.get()}) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
    }
}

} // namespace telvorin
