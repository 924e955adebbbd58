// velmar: runs the actions of the event table for every remote press norrik reports.

#include "base/stop_signals.h"
#include "client/engine/client_session.h"
#include "client/engine/focus_following.h"
#include "client/trayicon/tray_icon.h"
#include "client/widgets/layered_window.h"
#include "client/widgets/list_editing.h"
#include "client/widgets/main_window.h"
#include "desktop/app_icon.h"
#include "headless_client.h"
#include "platform/focus_tracker.h"
#include "platform/input_factory.h"
#include "platform/launcher.h"
#include "platform/recording_input.h"
#include "platform/session_control.h"
#include "platform/ui_translations.h"
#include "platform/window_platform.h"

#include <QApplication>
#include <QSocketNotifier>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string usage(const telvorin::UiLanguages& languages) {
    std::string text =
        "Usage: velmar [-autorun] [--headless] [--dry-run] [--input KIND] [--lang LANG]\n"
        "Runs the actions of the Telvorin event table for every remote press the server\n"
        "reports, from an icon in the notification area. Settings and event tables live in\n"
        "$XDG_CONFIG_HOME/Vorsk/Telvorin/.\n"
        "\n"
        "  -autorun        started at logon: retry the connection every 3 s, quietly\n"
        "  --headless      no windows: connect, run actions, print the on-screen texts\n"
        "  --dry-run       print every key, mouse, start and session action instead of doing it\n"
        "  --input KIND    how keys and mouse are simulated: auto (default: the first that\n"
        "                  works of uinput, wlroots, kwin, portal, xtest), uinput\n"
        "                  (/dev/uinput, every session), wlroots (the virtual keyboard and\n"
        "                  pointer of sway and other wlroots compositors), kwin (KWin's fake\n"
        "                  input, Plasma on Wayland), portal (the desktop portal's remote\n"
        "                  desktop session of GNOME and KDE, allowed by the user once), xtest\n"
        "                  (X11 and XWayland programs only), recording (print them)\n"
        "  --lang LANG     the language of the windows for this run: ";
    text += languages.list();
    text += "\n"
            "                  (default: the desktop's, from LANGUAGE, else LC_ALL, LC_MESSAGES\n"
            "                  or LANG, where velmar speaks it, else English)\n"
            "  --help          show this text\n"
            "  --version       show the version\n"
            "\n"
            "Where an X display exists (XWayland on a Wayland session), velmar's windows use\n"
            "it, even when QT_QPA_PLATFORM names Wayland: only there can the on-screen display\n"
            "stay on top without taking the focus. -platform NAME chooses otherwise.\n";
    return text;
}

const char* sessionName(telvorin::SessionAction action) {
    switch (action) {
    case telvorin::SessionAction::LogOff:
        return "log-off";
    case telvorin::SessionAction::Reboot:
        return "reboot";
    case telvorin::SessionAction::PowerOff:
        return "power-off";
    }
    return "?";
}

struct Options {
    bool headless = false;
    bool dryRun = false;
    bool qtPlatformNamed = false; // -platform given: Qt takes it as it is
    QString language;             // none: the desktop's
    telvorin::InputBackendOptions input;
};

// Qt's own options, which the application object takes from the command line itself
// (a session manager restarts programs with "-session"); Qt also takes them with "--".
struct QtOption {
    std::string_view name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qwindowgeometry", true},
    {"-geometry", true},
    {"-qwindowicon", true},
    {"-icon", true},
    {"-qwindowtitle", true},
    {"-title", true},
    {"-session", true},
    {"-display", true},
    {"-name", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-reverse", false},
    {"-widgetcount", false},
    {"-nograb", false},
    {"-dograb", false},
    {"-sync", false},
};

// The option, or null when Qt does not know it.
const QtOption* findQtOption(std::string_view arg) {
    if (arg.starts_with("--"))
        arg.remove_prefix(1);
    static constexpr QtOption kWithValueAttached[] = {{"-style=", false}, {"-stylesheet=", false}};
    for (const QtOption& option : kWithValueAttached) {
        if (arg.starts_with(option.name))
            return &option;
    }
    const auto found = std::ranges::find(kQtOptions, arg, &QtOption::name);
    return found != std::end(kQtOptions) ? &*found : nullptr;
}

// "-autorun" in another letter case starts the program, though not unattended.
bool isAutorun(std::string_view arg) {
    return std::ranges::equal(arg, std::string_view("-autorun"), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

int printUsageError(const std::string& problem, const telvorin::UiLanguages& languages) {
    std::fprintf(stderr, "velmar: %s\n\n%s", problem.c_str(), usage(languages).c_str());
    return 2;
}

// Read before any application object exists, since the kind of object depends on it,
// and so that a mistyped option is told without a display.
std::optional<int> parseOptions(int argc, char** argv, const telvorin::UiLanguages& languages,
                                Options& options) {
    const auto usageError = [&](const std::string& problem) {
        return printUsageError(problem, languages);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(usage(languages).c_str(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("velmar (Telvorin) " TELVORIN_VERSION);
            return 0;
        }
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (arg == "--input") {
            if (i + 1 == argc)
                return usageError("--input needs a KIND");
            const auto kind = telvorin::inputBackendKindFromName(argv[++i]);
            if (!kind)
                return usageError("unknown input kind '" + std::string(argv[i]) + "'");
            options.input.requested = *kind;
        } else if (arg == "--lang") {
            if (i + 1 == argc)
                return usageError("--lang needs a LANG");
            options.language = languages.match(QString::fromLocal8Bit(argv[++i]));
            if (options.language.isEmpty())
                return usageError("unknown language '" + std::string(argv[i]) +
                                  "' (available: " + languages.list() + ")");
        } else if (isAutorun(arg)) {
            // The main window reads it.
        } else if (const QtOption* qtOption = findQtOption(arg)) {
            if (qtOption->takesValue && ++i == argc)
                return usageError(std::string(arg) + " needs a value");
            options.qtPlatformNamed = options.qtPlatformNamed || qtOption->name == "-platform";
        } else {
            return usageError(
                (arg.starts_with('-') ? "unknown option '" : "unexpected argument '") +
                std::string(arg) + "'");
        }
    }
    return std::nullopt;
}

// What actions reach: the desktop, or standard output in a dry run.
struct ActionOutlets {
    std::unique_ptr<telvorin::InputBackend> input;
    telvorin::InputOutcome inputOutcome;
    // Who hears of input that later goes elsewhere; set while the window lives.
    std::shared_ptr<std::function<void(const telvorin::InputOutcome&)>> inputChanged =
        std::make_shared<std::function<void(const telvorin::InputOutcome&)>>();
    telvorin::ActionExecutor::LaunchCall launch;
    telvorin::ActionExecutor::SessionCall session;
    std::unique_ptr<telvorin::SessionControl> sessionControl;
};

ActionOutlets makeOutlets(const Options& options) {
    using namespace telvorin;
    ActionOutlets outlets;
    if (options.dryRun) {
        outlets.input = std::make_unique<RecordingInput>(&std::cout);
        outlets.launch = [](const QString& file, const QString& parameters) {
            std::printf("launch %s %s\n", qPrintable(file), qPrintable(parameters));
            std::fflush(stdout);
        };
        outlets.session = [](SessionAction action) {
            std::printf("session %s\n", sessionName(action));
            std::fflush(stdout);
        };
        return outlets;
    }
    InputBackendOptions input = options.input;
    input.changed = [told = outlets.inputChanged](const InputOutcome& outcome) {
        if (*told)
            (*told)(outcome);
    };
    outlets.input = createInputBackend(input, &outlets.inputOutcome);
    outlets.launch = [](const QString& file, const QString& parameters) {
        Launcher::launch(file, parameters);
    };
    outlets.sessionControl = std::make_unique<SessionControl>();
    outlets.session = [control = outlets.sessionControl.get()](SessionAction action) {
        control->request(action);
    };
    return outlets;
}

// The application object: a window system only for the tray client. Null, once said why,
// when no window system can start.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, const Options& options) {
    using namespace telvorin;
    if (options.headless)
        return std::make_unique<QCoreApplication>(argc, argv);
    // -platform on the command line is taken as it is.
    const std::string platforms = options.qtPlatformNamed
                                      ? std::string()
                                      : windowPlatforms(WindowSessionEnv::fromEnvironment());
    // Qt ends the program when no platform starts; say first what is missing.
    if (const std::string problem = platforms.empty()
                                        ? std::string()
                                        : windowPlatformProblem(platforms, platformPluginFolders());
        !problem.empty()) {
        std::fprintf(stderr,
                     "velmar: cannot open its windows: %s.\n"
                     "velmar --headless runs the actions without windows.\n",
                     problem.c_str());
        return nullptr;
    }
    // Only for this program: what it starts gets the session's own setting.
    const std::optional<QByteArray> sessionPlatform =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
            ? std::optional<QByteArray>(qgetenv("QT_QPA_PLATFORM"))
            : std::nullopt;
    if (!platforms.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platforms));
    auto app = std::make_unique<QApplication>(argc, argv);
    if (sessionPlatform)
        qputenv("QT_QPA_PLATFORM", *sessionPlatform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("Telvorin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Telvorin"));
    QApplication::setWindowIcon(telvorinIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("velmar"));
    // The main window hides and shows; only "X", its title bar or a signal end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
}

void runHeadless(telvorin::ClientSession& session) {
    telvorin::HeadlessClient face(session);
    face.start();
    QCoreApplication::exec();
    session.stop();
}

void runTray(telvorin::ClientSession& session, const ActionOutlets& outlets) {
    using namespace telvorin;
    TLayeredWindow osd;
    session.engine().setOsd(&osd);
    {
        velmar::TForm1 form(session, std::make_unique<TTrayIcon>(), QCoreApplication::arguments());
        velmar::InstallEditors(form);
        form.ShowInputProblem(outlets.inputOutcome);
        *outlets.inputChanged = [&form](const InputOutcome& now) { form.ShowInputProblem(now); };
        QObject::connect(&form, &velmar::TForm1::terminateRequested, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QCoreApplication::exec();
        *outlets.inputChanged = nullptr;
    }
    session.engine().setOsd(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace telvorin;
    const UiLanguages languages = UiLanguages::ofProgram();
    Options options;
    if (const auto status = parseOptions(argc, argv, languages, options))
        return *status;
    const UniqueFd stopFd = blockStopSignals();
    const auto app = makeApplication(argc, argv, options);
    if (!app)
        return 1;
    // Headless too: the on-screen texts it prints follow the language.
    const UiTranslation translation(
        options.language.isEmpty() ? languages.forDesktop() : options.language, languages.folder);
    if (!translation.complete())
        std::fprintf(stderr, "velmar: no translation for '%s' in %s\n",
                     qPrintable(translation.language()), qPrintable(languages.folder));
    ActionOutlets outlets = makeOutlets(options);
    ClientSession session(*outlets.input, outlets.launch, outlets.session,
                          options.headless ? SessionPolicy::headless() : SessionPolicy::window());
    const auto focusTracker = createFocusTracker();
    followFocus(session.engine(), *focusTracker);
    QSocketNotifier stopNotifier(stopFd.get(), QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, app.get(),
                     &QCoreApplication::quit);
    if (options.headless)
        runHeadless(session);
    else
        runTray(session, outlets);
    return 0;
}
