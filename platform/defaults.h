#pragma once

#include <QString>

namespace telvorin {

// The values the programs offer before the user sets any ("Ustawienia domyślne"), which
// the administrator may change for every user of the machine in a profile file:
//
//   Vorsk/Telvorin/Domyslne.cfg under the first folder of $XDG_CONFIG_DIRS that holds one
//   (default /etc/xdg), in Windows-1250 like every profile file of ours:
//     [Domyslne]
//     Haslo=K4m
//
// Section and key are plain ASCII so that a file written in any editor matches.

// The file that was found, or empty when no folder holds one.
QString defaultsFilePath();

// The "Haslo" value of that file without blanks around it; an empty value is an empty
// password. "K4m" when there is
// no file or no such key.
QString defaultPassword();

} // namespace telvorin
