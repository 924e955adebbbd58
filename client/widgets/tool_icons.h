#pragma once

#include <QIcon>

namespace telvorin {

// Icons of the main window's tool bar that the desktop's own set draws in greys, so that
// an enabled button would look like a disabled one. Drawn in clear colours instead, which
// the disabled look turns grey.
QIcon deleteEventIcon(); // "Usuń zdarzenie": a white cross on a red disc
QIcon newTableIcon();    // "Nowa konfiguracja": a blank page with a yellow star

} // namespace telvorin
