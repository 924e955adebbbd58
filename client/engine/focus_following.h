#pragma once

namespace telvorin {

class ClientEngine;
class FocusTracker;

// Keeps the engine told which application has the focus, from now on, so that a press
// finds it known.
void followFocus(ClientEngine& engine, FocusTracker& tracker);

} // namespace telvorin
