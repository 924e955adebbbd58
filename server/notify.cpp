#include "notify.h"

#include "event_slot.h"

namespace telvorin {

void CNotify::onEvent(const EventParams& params) {
    m_slot.store(formatEventLine(params));
}

} // namespace telvorin
