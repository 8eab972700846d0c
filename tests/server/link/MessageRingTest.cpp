/*
 * Fills a MessageRing through AddToMessageRing and reads it back with CopyMessageRingInOrder to
 * check which messages survive, in what order and with what fields.
 */
#include "server/link/MessageRing.h"

#include <gtest/gtest.h>

namespace {
namespace message_ring_test {

// Reduces each entry to its first byte, which the capacity test uses as the message number. An
// empty entry makes at() throw and fails the test.
std::vector<std::uint8_t> FirstBytes(const MessageRing& ring)
{
    std::vector<MessageRingEntry> entries;
    CopyMessageRingInOrder(ring, entries);
    std::vector<std::uint8_t> firsts;
    for (const MessageRingEntry& e : entries)
        firsts.push_back(e.bytes.at(0));
    return firsts;
}

TEST(MessageRing, KeepsTheNewestEntriesOldestFirst)
{
    struct Case {
        std::int32_t capacity;
        int messages;
        std::vector<std::uint8_t> kept;
    };
    // Six messages in a ring of four push out 1 and 2. Eight fill it exactly twice, three never
    // fill it, and capacity 0 keeps nothing.
    const Case cases[] = {
        {4, 6, {3, 4, 5, 6}}, {4, 8, {5, 6, 7, 8}}, {4, 3, {1, 2, 3}}, {1, 3, {3}}, {0, 5, {}},
    };
    for (const Case& c : cases) {
        MessageRing ring;
        ring.capacity = c.capacity;
        for (int m = 1; m <= c.messages; ++m) {
            const std::uint8_t bytes[] = {static_cast<std::uint8_t>(m), 0xAA};
            AddToMessageRing(m * 0.5, 2, ring, bytes);
        }
        EXPECT_EQ(FirstBytes(ring), c.kept) << c.capacity << " " << c.messages;
    }
}

TEST(MessageRing, KeepsBytesTimeAndMaskOfEachMessage)
{
    MessageRing ring;
    ring.capacity = 2;
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
    AddToMessageRing(1.25, 0, ring, bytes);  // nothing to keep
    AddToMessageRing(2.5, 7, ring, bytes, 5);
    std::vector<MessageRingEntry> entries;
    CopyMessageRingInOrder(ring, entries);
    ASSERT_EQ(entries.size(), 1u);
    // All seven bytes are stored as given although the mask starts at 5.
    EXPECT_EQ(entries[0].bytes, std::vector<std::uint8_t>(bytes, bytes + 7));
    EXPECT_EQ(entries[0].time, 2.5);
    EXPECT_EQ(entries[0].maskFrom, 5u);
}

}  // namespace message_ring_test
}  // namespace
