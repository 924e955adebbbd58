// The event-file loader on whatever a file copied in from another machine holds: a file
// that loads is saved and loads back as the same rows, and one that does not leaves the
// table as it was, whether it was to replace the table or be appended to it.

#include "fuzz_check.h"
#include "scratch_file.h"

#include "client/engine/event_table.h"

#include <QFile>

using namespace telvorin;

namespace {

EventRow rowAlreadyThere() {
    return {{"A1", "........", "On", "Klawiatura", "[+0D][-0D]", "Enter"}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString copied = fuzz::scratchFile("copied.ini", fuzz::bytesOf(data, size));
    FUZZ_CHECK(!copied.isEmpty());
    const QString saved = fuzz::scratchPath("saved.ini");

    EventTable replaced;
    replaced.append(rowAlreadyThere());
    const auto replaceProblem = replaced.LoadEventFile(copied, true);
    EventTable appended;
    appended.append(rowAlreadyThere());
    const auto appendProblem = appended.LoadEventFile(copied, false);
    FUZZ_CHECK(replaceProblem.has_value() == appendProblem.has_value());
    if (replaceProblem) {
        FUZZ_CHECK(replaced.rows() == std::vector{rowAlreadyThere()});
        FUZZ_CHECK(appended.rows() == std::vector{rowAlreadyThere()});
        return 0;
    }
    FUZZ_CHECK(appended.size() == replaced.size() + 1);
    FUZZ_CHECK(appended.row(0) == rowAlreadyThere());
    FUZZ_CHECK(
        std::equal(replaced.rows().begin(), replaced.rows().end(), appended.rows().begin() + 1));

    QFile::remove(saved);
    FUZZ_CHECK(replaced.SaveEventFile(saved));
    EventTable reloaded;
    FUZZ_CHECK(!reloaded.LoadEventFile(saved, true));
    FUZZ_CHECK(reloaded.rows() == replaced.rows());
    return 0;
}
