#pragma once

#include <string>
#include <string_view>

namespace telvorin {

// Windows-1250 is the wire and file code page of the whole system: passwords, event
// fields, event files and settings travel in it.

// UTF-8 to Windows-1250. Characters the code page cannot hold, and malformed UTF-8,
// become '?'.
std::string utf8ToCp1250(std::string_view utf8);

// Windows-1250 to UTF-8. The five bytes the code page leaves undefined map to the
// control characters of the same value, as Windows does, so every byte round-trips.
std::string cp1250ToUtf8(std::string_view cp1250);

// One byte as its Unicode code point, and one code point as its byte ('?' when the code
// page has none): for callers that hold text in other forms than UTF-8.
char16_t cp1250ToUnicode(unsigned char byte);
char unicodeToCp1250(char32_t codePoint);

} // namespace telvorin
