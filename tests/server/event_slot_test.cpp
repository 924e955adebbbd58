#include "server/event_slot.h"

#include <gtest/gtest.h>

#include <string>

namespace telvorin {
namespace {

std::string lineNumber(std::uint64_t number) {
    return "RFC4:\t" + std::to_string(number) + "\r\n";
}

struct CountingListener : SlotListener {
    void linesStored() override { ++stores; }
    int stores = 0;
};

TEST(EventSlot, CopiesTheLinesNewerThanACopyHoldsAsFarAsTheyAreKept) {
    EventSlot slot;
    CountingListener listener;
    slot.subscribe(listener);
    LineRing copy;
    slot.copyNewer(copy);
    EXPECT_EQ(copy.newest(), 0u);
    EXPECT_EQ(copy.oldest(), 1u);

    struct Step {
        std::uint64_t stored; // lines stored before the copy
        std::uint64_t oldest, newest;
    } steps[] = {
        {3, 1, 3},
        {0, 1, 3},
        {LineRing::kCapacity - 3, 1, LineRing::kCapacity},
        {1, 2, LineRing::kCapacity + 1},
        // More than the slot keeps: the copy skips what fell out.
        {3 * LineRing::kCapacity + 5, 3 * LineRing::kCapacity + 7, 4 * LineRing::kCapacity + 6},
    };
    std::uint64_t stored = 0;
    for (const auto& step : steps) {
        for (std::uint64_t i = 0; i < step.stored; ++i)
            slot.store(lineNumber(++stored));
        EXPECT_EQ(slot.sequence(), stored);
        EXPECT_EQ(listener.stores, static_cast<int>(step.stored));
        listener.stores = 0;
        slot.copyNewer(copy);
        EXPECT_EQ(copy.oldest(), step.oldest);
        EXPECT_EQ(copy.newest(), step.newest);
        for (auto number = copy.oldest(); number <= copy.newest(); ++number)
            EXPECT_EQ(copy.line(number), lineNumber(number));
    }
    slot.unsubscribe(listener);
    slot.store(lineNumber(++stored));
    EXPECT_EQ(listener.stores, 0);
}

TEST(EventSlot, CutsALineToTheLongestThereMayBe) {
    EventSlot slot;
    slot.store(std::string(5000, 'z'));
    LineRing copy;
    slot.copyNewer(copy);
    EXPECT_EQ(copy.line(1), std::string(wire::kMaxLineBytes, 'z'));
}

} // namespace
} // namespace telvorin
