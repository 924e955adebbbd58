#include "password_file.h"

#include "base/unique_fd.h"
#include "mqtt/mqtt_topics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace telvorin {
namespace {

// Far more than any password that can be matched; the rest of a longer line is cut.
constexpr std::size_t kMaxLineRead = 4096;

} // namespace

std::optional<std::string> readPasswordFile(const std::string& path, std::string& error) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0) {
        error = "cannot read the password file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (info.st_uid != ::geteuid()) {
        error = "the password file " + path + " belongs to another user; it must be yours alone";
        return std::nullopt;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = "other users may read or change the password file " + path +
                "; make it yours alone with: chmod 600 '" + path + "'";
        return std::nullopt;
    }

    std::string line;
    char chunk[512];
    while (line.size() < kMaxLineRead && line.find('\n') == std::string::npos) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = "cannot read the password file " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        line.append(chunk, static_cast<std::size_t>(got));
    }
    // Only the line end goes: blanks of any kind may belong to the password.
    const bool cut = line.find('\n') == std::string::npos && line.size() >= kMaxLineRead;
    line.resize(std::min(line.find('\n'), line.size()));
    if (line.ends_with('\r'))
        line.pop_back();
    if (cut) { // a character cut in two is past what can match anyway
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
            line.pop_back();
        if (!line.empty() && (static_cast<unsigned char>(line.back()) & 0x80) != 0)
            line.pop_back();
    }
    if (!isValidUtf8(line)) {
        error = "the password file " + path +
                " is not UTF-8 text; save it as UTF-8 (from Windows-1250: iconv -f CP1250 -t "
                "UTF-8)";
        return std::nullopt;
    }
    return line;
}

bool choosePassword(NorrikOptions& options, std::string& error) {
    if (options.passwordFile) {
        const auto text = readPasswordFile(*options.passwordFile, error);
        if (!text)
            return false;
        options.password = serverPassword(*text);
    } else if (const char* text = std::getenv(kPasswordVariable); text && *text) {
        options.password = serverPassword(text);
    }
    return true;
}

bool samePassword(std::string_view candidate, std::string_view password) {
    unsigned char difference = candidate.size() == password.size() ? 0 : 1;
    for (std::size_t i = 0; i < password.size(); ++i) {
        const char c = i < candidate.size() ? candidate[i] : '\0';
        difference |= static_cast<unsigned char>(c ^ password[i]);
    }
    return difference == 0;
}

} // namespace telvorin
