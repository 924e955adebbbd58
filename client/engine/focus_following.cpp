/*
 * Hands the engine the focus known now, then every change the tracker signals, until the engine is
 * destroyed.
 */
#include "focus_following.h"

#include "client_engine.h"
#include "platform/focus_tracker.h"

namespace telvorin {

void followFocus(ClientEngine& engine, FocusTracker& tracker) {
    engine.setFocusedApplication(tracker.focused());
    QObject::connect(&tracker, &FocusTracker::focusChanged, &engine,
                     &ClientEngine::setFocusedApplication);
}

} // namespace telvorin
