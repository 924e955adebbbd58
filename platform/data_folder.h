#pragma once

#include <QString>

namespace telvorin {

// The per-user folder of every client file, ending in '/' and created with its parents:
// $XDG_CONFIG_HOME/Vorsk/Telvorin/, or ~/.config/Vorsk/Telvorin/ when that variable is
// unset or not an absolute path. When neither gives a folder that can be made, the
// folder Vorsk/Telvorin/ beside the program is used instead.
QString dataFolder();
// The same, with `fallback` (ending in '/') in place of the program's folder.
QString dataFolder(const QString& fallback);

// The per-user configuration folder ($XDG_CONFIG_HOME or ~/.config), ending in '/';
// empty when neither is an absolute path. Not created.
QString configHome();

// The folder of the running program, ending in '/'.
QString programFolder();

} // namespace telvorin
