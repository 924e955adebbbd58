#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// What crosses the TCP connection between norrik and its clients.
namespace telvorin::wire {

constexpr std::uint16_t kDefaultPort = 10002;

// The greeting: 18 fixed characters, a 29-character notice of ours, CR LF.
constexpr std::string_view kGreetingPrefix = "X10 Server v2.0 - ";
constexpr std::string_view kGreetingNotice = "Telvorin X10 event server 1.0";
constexpr std::string_view kGreeting = "X10 Server v2.0 - Telvorin X10 event server 1.0\r\n";
constexpr std::size_t kGreetingSize = 49;
static_assert(kGreetingNotice.size() == 29);
static_assert(kGreeting.size() == kGreetingSize);
static_assert(kGreeting.substr(0, 18) == kGreetingPrefix);
static_assert(kGreeting.substr(18, 29) == kGreetingNotice);

// Clients know the greeting only by this start of a line.
constexpr std::string_view kGreetingMark = "X10";

constexpr std::size_t kPasswordBlockSize = 64;
constexpr std::size_t kMaxPasswordBytes = kPasswordBlockSize - 1;
using PasswordBlock = std::array<char, kPasswordBlockSize>;

// The password's bytes (already in Windows-1250), cut to 63, then zeros to the end.
PasswordBlock makePasswordBlock(std::string_view password);

// An event line is at most this long, CR LF included.
constexpr std::size_t kMaxLineBytes = 1023;
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kTagPlc2 = "PLC2:";
constexpr std::string_view kTagPlc3 = "PLC3:";
constexpr std::string_view kTagRfc4 = "RFC4:";
constexpr std::string_view kTagErr5 = "ERR5:";

// Command bytes a client may send after its password block; every other byte is ignored.
enum class Command : char {
    Quit = 'q', // close this connection
    Exit = 'x', // close this connection and stop the server
};

} // namespace telvorin::wire
