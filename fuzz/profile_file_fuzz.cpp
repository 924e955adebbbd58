// The profile-file reader on whatever a user's file holds: what it reads must survive
// being written back, as every save of an event file or the settings writes it back.

#include "fuzz_check.h"

#include "platform/profile_file.h"
#include "platform/qt_codepage.h"

using namespace telvorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    FUZZ_CHECK(toCp1250(fromCp1250(input)) == input);

    ProfileFile file;
    file.parse(input);

    // The file as saved reads back as the same file.
    const QByteArray saved = file.toBytes();
    ProfileFile reread;
    reread.parse(saved);
    FUZZ_CHECK(reread.toBytes() == saved);
    FUZZ_CHECK(reread.sections() == file.sections());

    // Every value read, written anew under the names read, reads back as it was.
    ProfileFile rewritten;
    for (const QString& section : file.sections()) {
        for (const QString& key : file.keys(section)) {
            const QString value = file.readString(section, key);
            file.readInteger(section, key, 0);
            rewritten.writeString(section, key, value);
            FUZZ_CHECK(rewritten.readString(section, key) == value);
        }
    }
    ProfileFile rewrittenRead;
    rewrittenRead.parse(rewritten.toBytes());
    for (const QString& section : file.sections()) {
        FUZZ_CHECK(rewrittenRead.keys(section) == file.keys(section));
        for (const QString& key : file.keys(section))
            FUZZ_CHECK(rewrittenRead.readString(section, key) == file.readString(section, key));
    }
    return 0;
}
