#pragma once

#include <QIcon>
#include <QImage>

namespace telvorin {

// The Telvorin icon: a remote control standing upright. Drawn in code, so the installed
// icon files, the tray icon and every window show the very same picture.
QImage telvorinIconImage(int size);
QIcon telvorinIcon();

} // namespace telvorin
