// The settings loader on whatever a settings file copied in from another machine holds:
// what it reads is saved and read back the same, and the one setting the headless client
// writes leaves every other in the file as it was.

#include "fuzz_check.h"
#include "scratch_file.h"

#include "client/engine/config.h"

#include <QFile>

using namespace telvorin;

namespace {

bool same(const TConfig& a, const TConfig& b) {
    for (std::size_t i = 0; i < a.switchNames.size(); ++i) {
        if (a.switchNames[i].set != b.switchNames[i].set ||
            a.switchNames[i].reset != b.switchNames[i].reset)
            return false;
    }
    return a.BalloonHints == b.BalloonHints && a.AutoConnect == b.AutoConnect &&
           a.ShowOsd == b.ShowOsd && a.Port == b.Port && a.Address == b.Address &&
           a.Password == b.Password;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString copied = fuzz::scratchFile("copied.cfg", fuzz::bytesOf(data, size));
    FUZZ_CHECK(!copied.isEmpty());
    const QString saved = fuzz::scratchPath("saved.cfg");

    TConfig loaded;
    loaded.LoadSettings(copied);
    QFile::remove(saved);
    FUZZ_CHECK(loaded.SaveSettings(saved));
    TConfig reloaded;
    reloaded.LoadSettings(saved);
    FUZZ_CHECK(same(reloaded, loaded));

    TConfig flipped = loaded;
    flipped.ShowOsd = !loaded.ShowOsd;
    FUZZ_CHECK(flipped.SaveShowOsd(copied));
    TConfig afterFlip;
    afterFlip.LoadSettings(copied);
    FUZZ_CHECK(same(afterFlip, flipped));
    return 0;
}
