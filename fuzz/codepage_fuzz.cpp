// Windows-1250 and UTF-8 both ways, on any bytes.

#include "fuzz_check.h"

#include "protocol/codepage.h"

using namespace telvorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytesOf(data, size);

    // Every byte of the code page comes back, the five undefined ones included.
    const std::string utf8 = cp1250ToUtf8(input);
    FUZZ_CHECK(utf8ToCp1250(utf8) == input);

    // Any UTF-8, broken or not, becomes at most one byte per byte, and what it became
    // stays the same through another round.
    const std::string cp1250 = utf8ToCp1250(input);
    FUZZ_CHECK(cp1250.size() <= input.size());
    FUZZ_CHECK(utf8ToCp1250(cp1250ToUtf8(cp1250)) == cp1250);

    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        FUZZ_CHECK(static_cast<unsigned char>(unicodeToCp1250(cp1250ToUnicode(byte))) == byte);
    }
    return 0;
}
