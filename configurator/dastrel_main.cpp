// dastrel: turns the start of the event server norrik at logon on or off, with its port
// and password.

#include "configurator/configurator_form.h"
#include "configurator/server_autostart.h"
#include "desktop/app_icon.h"
#include "platform/data_folder.h"
#include "platform/ui_translations.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string usage(const telvorin::UiLanguages& languages) {
    std::string text =
        "Usage: dastrel [--lang LANG]\n"
        "Shows a dialog that turns the start of the Telvorin event server at logon on or off,\n"
        "with its port and password. \"OK\" writes the autostart entry \"Telvorin - serwer\"\n"
        "($XDG_CONFIG_HOME/autostart/), which starts the norrik lying beside dastrel; the\n"
        "password goes into a file beside the entry that only you may read. The server\n"
        "itself is neither started nor stopped.\n"
        "\n"
        "The password offered first comes from Vorsk/Telvorin/Domyslne.cfg in $XDG_CONFIG_DIRS\n"
        "(default /etc/xdg), key Haslo of section [Domyslne].\n"
        "\n"
        "  --lang LANG     the language of the dialog for this run: ";
    text += languages.list();
    text += "\n"
            "                  (default: the desktop's, from LANGUAGE, else LC_ALL, LC_MESSAGES\n"
            "                  or LANG, where dastrel speaks it, else English)\n"
            "  --help          show this text\n"
            "  --version       show the version\n";
    return text;
}

int usageError(const std::string& problem, const telvorin::UiLanguages& languages) {
    std::fprintf(stderr, "dastrel: %s\n\n%s", problem.c_str(), usage(languages).c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const auto languages = telvorin::UiLanguages::ofProgram();
    QString language;
    // Answered before Qt starts, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage(languages).c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("dastrel (Telvorin) " TELVORIN_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--lang") == 0) {
            if (i + 1 == argc)
                return usageError("--lang needs a LANG", languages);
            language = languages.match(QString::fromLocal8Bit(argv[++i]));
            if (language.isEmpty())
                return usageError("unknown language '" + std::string(argv[i]) +
                                      "' (available: " + languages.list() + ")",
                                  languages);
        }
    }

    QApplication app(argc, argv);
    const telvorin::UiTranslation translation(
        language.isEmpty() ? languages.forDesktop() : language, languages.folder);
    QApplication::setApplicationName(QStringLiteral("dastrel"));
    QApplication::setApplicationVersion(QStringLiteral(TELVORIN_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Vorsk"));
    QApplication::setWindowIcon(telvorin::telvorinIcon());
    // Lets the desktop match the window with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("dastrel"));

    telvorin::dastrel::TForm1 form{telvorin::ServerAutostart(telvorin::programFolder())};
    form.exec();
    return 0;
}
