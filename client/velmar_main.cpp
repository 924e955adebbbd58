// velmar: runs the actions of the event table for every remote press norrik reports.

#include "core/client_engine.h"
#include "core/headless_client.h"
#include "platform/input_factory.h"
#include "platform/launcher.h"
#include "platform/recording_input.h"
#include "platform/session_control.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

constexpr const char* kUsage =
    "Usage: velmar --headless [--dry-run] [--input KIND] [-autorun]\n"
    "Runs the actions of the Telvorin event table for every remote press the server\n"
    "reports. Settings and event tables live in $XDG_CONFIG_HOME/Vorsk/Telvorin/.\n"
    "\n"
    "  --headless      no windows: connect, run actions, print the on-screen texts\n"
    "  --dry-run       print every key, mouse, start and session action instead of doing it\n"
    "  --input KIND    how keys and mouse are simulated: auto (default), uinput, xtest,\n"
    "                  recording\n"
    "  --help          show this text\n"
    "  --version       show the version\n";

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

} // namespace

int main(int argc, char** argv) {
    using namespace telvorin;
    // Ending by a signal goes through the normal shutdown, which saves the table.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    bool headless = false;
    bool dryRun = false;
    InputBackendOptions inputOptions;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("velmar (Telvorin) " TELVORIN_VERSION);
            return 0;
        }
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--dry-run") {
            dryRun = true;
        } else if (arg == "--input" && i + 1 < args.size()) {
            const auto kind = inputBackendKindFromName(args[++i].toStdString());
            if (!kind) {
                std::fprintf(stderr, "velmar: unknown input kind '%s'\n\n%s",
                             qPrintable(args[i]), kUsage);
                return 2;
            }
            inputOptions.requested = *kind;
        }
    }
    if (!headless) {
        std::fprintf(stderr, "velmar: only --headless is available in this build\n\n%s",
                     kUsage);
        return 2;
    }

    std::unique_ptr<InputBackend> input;
    ActionExecutor::LaunchCall launch;
    ActionExecutor::SessionCall session;
    std::unique_ptr<SessionControl> sessionControl;
    if (dryRun) {
        input = std::make_unique<RecordingInput>(&std::cout);
        launch = [](const QString& file, const QString& parameters) {
            std::printf("launch %s %s\n", qPrintable(file), qPrintable(parameters));
            std::fflush(stdout);
        };
        session = [](SessionAction action) {
            std::printf("session %s\n", sessionName(action));
            std::fflush(stdout);
        };
    } else {
        input = createInputBackend(inputOptions);
        launch = [](const QString& file, const QString& parameters) {
            Launcher::launch(file, parameters);
        };
        sessionControl = std::make_unique<SessionControl>();
        session = [&sessionControl](SessionAction action) { sessionControl->request(action); };
    }

    ClientEngine engine(*input, launch, session);
    HeadlessClient client(engine);

    const int stopFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
    QSocketNotifier stopNotifier(stopFd, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    client.start();
    const int status = app.exec();
    client.finish();
    ::close(stopFd);
    return status;
}
