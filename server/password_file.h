#pragma once

#include "command_line.h"

#include <optional>
#include <string>
#include <string_view>

namespace telvorin {

// The environment variable that may hold norrik's password, out of the process list.
constexpr const char* kPasswordVariable = "NORRIK_PASSWORD";

// The first line of a password file, as it stands (only its line end is taken off). A
// file that others may read or change, that belongs to another user, or whose line is not
// UTF-8, is refused: nullopt, with `error` saying why and what to do.
std::optional<std::string> readPasswordFile(const std::string& path, std::string& error);

// Settles the password: "-password-file" first, then a non-empty NORRIK_PASSWORD, then
// "-password". False, with `error` set, when the file named cannot be used.
bool choosePassword(NorrikOptions& options, std::string& error);

// Whether a client's password block holds `password`. Takes as long whatever the block
// holds, so that the time tells nothing about how much of it was right.
bool samePassword(std::string_view candidate, std::string_view password);

} // namespace telvorin
