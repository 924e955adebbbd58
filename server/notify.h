#pragma once

#include "event_source.h"

namespace telvorin {

class EventSlot;

// The event sink: turns each event into its line and stores it in the slot.
class CNotify final : public EventSink {
public:
    explicit CNotify(EventSlot& slot) : m_slot(slot) {}
    void onEvent(const EventParams& params) override;

private:
    EventSlot& m_slot;
};

} // namespace telvorin
