#pragma once

namespace telvorin {

// What the client asks of an X11 desktop itself, where Qt has no word for it. On other
// desktops (Wayland, the test's offscreen platform) each answers as such a desktop does.

// Whether a compositing manager blends translucent windows: the owner of its selection.
// Always true outside X11, where windows are always composited.
bool compositingManagerRunning();

// X repeats a held key as pairs of release and press, which Qt passes on as they come;
// after this call it repeats only the press, for every window of the program.
void repeatOnlyKeyPresses();

} // namespace telvorin
