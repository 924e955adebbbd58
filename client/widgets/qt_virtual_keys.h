#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace telvorin {

// The Windows virtual-key code the key sequences store, for a key as Qt reports it:
// Shift, Control and Alt as their generic codes, letters and digits as their ASCII codes,
// every other key the key-name table names as its code (punctuation by its place on the
// US layout, as Windows counts it). 0 for a key with no code.
std::uint8_t virtualKeyForQtKey(int key, Qt::KeyboardModifiers modifiers);

// The code for the key at a Linux input-event code (the X key code less 8), for keys the
// layout gives a Qt key of no code of its own (a letter with AltGr). 0 when unknown.
std::uint8_t virtualKeyForEvdevCode(std::uint32_t code);

// Both of the above for one key event: the Qt key first, the key's place second.
std::uint8_t virtualKeyForEvent(const QKeyEvent& event);

} // namespace telvorin
