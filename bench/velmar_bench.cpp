// Measures the client's engine: an event line in, through the split, the walk of a
// 1,000-row table and the action, to the last call of the input back end, also with every
// row on the pressed button and limited to applications; and loading and saving an event
// file of 10,000 rows.
//
//   velmar-bench [--events 20000] [--rows 1000] [--file-rows 10000]

#include "bench_support.h"

#include "client/engine/client_session.h"
#include "platform/input_backend.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using telvorin::bench::percentile;
using Clock = std::chrono::steady_clock;

// Notes when the last input arrived; sends nothing.
class TimingInput : public telvorin::InputBackend {
public:
    void pressKey(std::uint8_t) override { last = Clock::now(); }
    void releaseKey(std::uint8_t) override { last = Clock::now(); }
    void pressButton(telvorin::MouseButton) override { last = Clock::now(); }
    void releaseButton(telvorin::MouseButton) override { last = Clock::now(); }
    void move(int, int) override { last = Clock::now(); }
    void turnWheel(int) override { last = Clock::now(); }
    Clock::time_point last;
};

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

telvorin::EventRow row(int i) {
    return {{QStringLiteral("D%1").arg(i), QStringLiteral("a"), QStringLiteral("On"),
             QString::fromUtf8("Symulacja klawiatury"), QStringLiteral("[+11][+43][-43][-11]"),
             QString::fromUtf8("Wiersz numer %1").arg(i)}};
}

} // namespace

int main(int argc, char** argv) {
    using namespace telvorin;
    QCoreApplication app(argc, argv);
    int events = 20000;
    int rows = 1000;
    int fileRows = 10000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString option = argv[i];
        const int value = QString(argv[i + 1]).toInt();
        if (option == "--events")
            events = value;
        else if (option == "--rows")
            rows = value;
        else if (option == "--file-rows")
            fileRows = value;
    }

    TimingInput input;
    // Never started: nothing is loaded, connected or saved.
    ClientSession session(
        input, [](const QString&, const QString&) {}, [](SessionAction) {},
        SessionPolicy::headless());
    session.config().ShowOsd = true;
    for (int i = 0; i < rows; ++i)
        session.table().append(row(i));
    // The only fitting row is the last one, so every event walks the whole table.
    const QByteArray line = QStringLiteral("RFC4:\tD%1\tOn\t0\t").arg(rows - 1).toLatin1();

    const auto measure = [&](const QByteArray& line, const char* what) {
        std::vector<double> latencies;
        latencies.reserve(static_cast<std::size_t>(events));
        for (int i = 0; i < events; ++i) {
            const auto start = Clock::now();
            session.dispatchLine(line);
            latencies.push_back(millis(input.last - start));
        }
        std::printf("event to last input, %d-row table%s: p50 %.4f ms  p99 %.4f ms  max %.4f ms\n",
                    rows, what, percentile(latencies, 0.5), percentile(latencies, 0.99),
                    percentile(latencies, 1.0));
    };
    measure(line, "");

    // Every row fits device, button and switches, so each one's applications are compared
    // with the focus; only the last names the focused one.
    session.table().clear();
    for (int i = 0; i < rows; ++i) {
        EventRow limited = row(0);
        limited.applications =
            ApplicationList(i + 1 < rows ? QStringLiteral("app%1, firefox-esr").arg(i)
                                         : QStringLiteral("mpv, !kodi"));
        session.table().append(limited);
    }
    session.engine().setFocusedApplication(
        FocusedApplication::window({QStringLiteral("mpv"), QStringLiteral("mpv")}, "mpv"));
    measure("RFC4:\tD0\tOn\t0\t", ", all rows limited to applications");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zestaw.ini"));
    EventTable big;
    for (int i = 0; i < fileRows; ++i)
        big.append(row(i));
    std::vector<double> saves, loads;
    for (int round = 0; round < 10; ++round) {
        auto start = Clock::now();
        big.SaveEventFile(path);
        saves.push_back(millis(Clock::now() - start));
        EventTable loaded;
        start = Clock::now();
        loaded.LoadEventFile(path, true);
        loads.push_back(millis(Clock::now() - start));
        if (loaded.size() != fileRows) {
            std::fprintf(stderr, "loaded %d rows of %d\n", loaded.size(), fileRows);
            return 1;
        }
    }
    std::printf("%d-row event file: save p50 %.1f ms (max %.1f)  load p50 %.1f ms (max %.1f)\n",
                fileRows, percentile(saves, 0.5), percentile(saves, 1.0), percentile(loads, 0.5),
                percentile(loads, 1.0));
    return 0;
}
