// The user memory, moved word range by word range through its 64-byte
// window against a simulated drive's memory: what reaches the caller's
// buffer, what changes in the drive, and which requests go out.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/storage/StorageRig.h"

namespace {

using storagerig::Bytes;
using storagerig::StorageRig;

// 1000 bytes are 500 words, so words 0 to 499 are valid and the last whole 32-word window begins
// at word 468, byte 936.
constexpr std::uint32_t kMemoryBytes = 1000;
constexpr std::uint8_t kGuard = 0xEE;

// The step of 7 is odd, so a byte value comes back only after 256 bytes, and two patterns with
// different seeds differ at every offset: seed 1 gives 1, 8, 15 and seed 2 gives 2, 9, 16.
Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return bytes;
}

// One transfer and what it must cause. A result of 1 means the words moved; 0 means the range was
// refused, and then no window request and no pointer write is expected.
struct RangeCase {
    const char* name;
    bool write;
    std::uint32_t start;  // words
    std::uint32_t words;
    std::uint32_t result;
    std::size_t windowReads;  // reads of the window the transfer makes
    std::size_t windowWrites;
    std::int64_t firstPointer;  // the first pointer written (bytes); -1 none
};

// A window that would run past word 499 is moved back: words 480 to 489 go through the window at
// 468, since 480 + 32 = 512. The 40 words written at word 0 fill window 0 to 31 whole and 8 words
// of the next, which is why that row has one read and two writes. The last four rows turn on start
// + words against 500: 480 + 20 passes, 480 + 21 does not.
const RangeCase kRanges[] = {
    {"40 words read from word 450: windows from word 436", false, 450, 40, 1, 2, 0, 872},
    {"10 words read from word 480: one window from word 468", false, 480, 10, 1, 1, 0, 936},
    {"10 words written at word 0: the window is read first", true, 0, 10, 1, 1, 1, 0},
    {"64 words written at word 0: two whole windows", true, 0, 64, 1, 0, 2, 0},
    {"40 words written at word 0: one window and a merged one", true, 0, 40, 1, 1, 2, 0},
    {"10 words written at word 480: the words after them stay", true, 480, 10, 1, 1, 1, 936},
    {"a read ending at the memory's end", false, 480, 20, 1, 1, 0, 936},
    {"a write ending at the memory's end", true, 470, 30, 1, 1, 1, 936},
    {"a read one word beyond the end", false, 480, 21, 0, 0, 0, -1},
    {"a write one word beyond the end", true, 480, 21, 0, 0, 0, -1},
};

TEST(UserMemory, EveryRangeMovesExactlyItsWords)
{
    StorageRig rig(kMemoryBytes, 0);
    ASSERT_TRUE(rig.Connect());
    // The memory's size is read before the first transfer.
    Bytes scratch(2, 0);
    ASSERT_EQ(rig.Session().ReadUserMemoryStorage(0, 1, scratch.data()), 1u);

    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.name);
        const Bytes before = Pattern(kMemoryBytes, 3);
        rig.Storage().SetUserMemory(before);
        // Cleared after the memory is set and before the transfer, so the counts below belong to
        // this row alone.
        rig.Sim().ClearJournal();

        const std::size_t count = 2 * std::size_t{c.words};
        // In the write rows each new byte differs from the one it replaces, so a word left
        // unwritten shows: at word 480 the first byte goes from 0x43 to 0x41.
        Bytes buffer = c.write ? Pattern(count, 0x41) : Bytes(count, 0);
        // A read that copied its whole window would spill into these bytes: for words 480 to 489
        // the window runs on for another 10 words, 20 bytes.
        buffer.insert(buffer.end(), 16, kGuard);
        const Bytes handed = buffer;
        const std::uint32_t result = c.write ? rig.Session().WriteUserMemoryStorage(c.start, c.words, buffer.data())
                                             : rig.Session().ReadUserMemoryStorage(c.start, c.words, buffer.data());
        ASSERT_EQ(result, c.result);

        const Bytes after = rig.Storage().UserMemory();
        const std::size_t from = 2 * std::size_t{c.start};
        if (c.write) {
            EXPECT_EQ(buffer, handed) << "the caller's buffer is not written";
            // The whole memory is compared, not just the range, because a merged window also
            // rewrites neighbours such as words 490 to 499. After a refused write nothing may
            // differ.
            Bytes expected = before;
            if (c.result == 1)
                std::copy_n(handed.begin(), count, expected.begin() + static_cast<std::ptrdiff_t>(from));
            EXPECT_EQ(after, expected);
        } else {
            EXPECT_EQ(after, before);
            if (c.result == 1) {
                EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count)),
                          Bytes(before.begin() + static_cast<std::ptrdiff_t>(from),
                                before.begin() + static_cast<std::ptrdiff_t>(from + count)));
            }
            for (std::size_t i = count; i < buffer.size(); ++i)
                ASSERT_EQ(buffer[i], kGuard) << "byte " << i << " beyond the range";
        }

        const storagerig::Traffic traffic = storagerig::TrafficOf(rig.Sim().Journal());
        EXPECT_EQ(traffic.windowReads, c.windowReads);
        EXPECT_EQ(traffic.windowWrites, c.windowWrites);
        EXPECT_EQ(traffic.firstPointer, c.firstPointer);
    }
}

TEST(UserMemory, AWriteOfTheWritePointerCarriesTheReadPointerHeldInTheBlock)
{
    StorageRig rig(kMemoryBytes, 0);
    ASSERT_TRUE(rig.Connect());
    Bytes buffer(80, 0);
    ASSERT_EQ(rig.Session().ReadUserMemoryStorage(450, 40, buffer.data()), 1u);
    rig.Sim().ClearJournal();
    Bytes words = Pattern(128, 9);
    // Two whole windows need no read beforehand, so nothing replaces the held read pointer before
    // the first pointer write.
    ASSERT_EQ(rig.Session().WriteUserMemoryStorage(0, 64, words.data()), 1u);
    bool found = false;
    for (const drivesim::JournalEntry& e : rig.Sim().Journal()) {
        if (e.request.operation == drivesim::kOperationWrite && e.request.index == storagerig::kPointersIndex) {
            // The read pointer the last read left (word 436), then the
            // write pointer.
            EXPECT_EQ(e.request.data, (Bytes{0x68, 0x03, 0, 0, 0, 0, 0, 0}));
            found = true;
            break;
        }
    }
    EXPECT_TRUE(found);
}

TEST(UserMemory, ASecondReadIsServedFromTheCacheOnlyAfterAWholeRead)
{
    StorageRig rig(kMemoryBytes, 0);
    ASSERT_TRUE(rig.Connect());
    rig.Storage().SetUserMemory(Pattern(kMemoryBytes, 1));
    Bytes part(20, 0);
    ASSERT_EQ(rig.Session().ReadUserMemoryStorage(100, 10, part.data()), 1u);
    rig.Sim().ClearJournal();
    ASSERT_EQ(rig.Session().ReadUserMemoryStorage(100, 10, part.data()), 1u);
    EXPECT_GT(storagerig::TrafficOf(rig.Sim().Journal()).windowReads, 0u) << "a partial read marks nothing";

    // A whole read by GetStorage fills the cache.
    Bytes data(kMemoryBytes, 0);
    // The count is 498 words, two fewer than the memory holds, and is enough to set the mark.
    ASSERT_EQ(rig.Session().GetStorage(UserStorage, (kMemoryBytes - 4) / 2, data.data()), 1u);
    ASSERT_TRUE(rig.Session().IsUserMemoryRead());
    const Bytes drive = rig.Storage().UserMemory();
    // The drive now differs from the cache at every byte, so the next read shows its source: byte
    // 200 is 121 in the cache and 122 in the drive.
    rig.Storage().SetUserMemory(Pattern(kMemoryBytes, 2));
    rig.Sim().ClearJournal();
    Bytes cached(20, 0);
    ASSERT_EQ(rig.Session().ReadUserMemoryStorage(100, 10, cached.data()), 1u);
    EXPECT_EQ(cached, Bytes(drive.begin() + 200, drive.begin() + 220));
    EXPECT_EQ(storagerig::TrafficOf(rig.Sim().Journal()).windowReads, 0u);

    // A write keeps the marked cache the drive's: its words go into both.
    Bytes written = Pattern(20, 0x77);
    ASSERT_EQ(rig.Session().WriteUserMemoryStorage(100, 10, written.data()), 1u);
    ASSERT_EQ(rig.Session().ReadUserMemoryStorage(100, 10, cached.data()), 1u);
    EXPECT_EQ(cached, written);

    // A failed write leaves no mark over a cache that may not match.
    rig.Sim().SetSilent(true);
    EXPECT_EQ(rig.Session().WriteUserMemoryStorage(0, 10, written.data()), 0u);
    rig.Sim().SetSilent(false);
    EXPECT_FALSE(rig.Session().IsUserMemoryRead());
}

}  // namespace

namespace {

// Callers on several threads move ranges at once: each transfer's pointer
// writes and windows stay together, so every range lands where it was
// sent and every read brings its own words.
TEST(UserMemoryThreads, TransfersOfSeveralCallersDoNotInterleave)
{
    StorageRig rig(kMemoryBytes, 0);
    ASSERT_TRUE(rig.Connect());
    rig.Storage().SetUserMemory(Bytes(kMemoryBytes, 0));
    constexpr std::uint32_t kWords = 40;
    // Between two ranges of 40 words lie 80 untouched words, more than a 32-word window, so one
    // caller's merged window never holds another caller's words.
    const std::uint32_t starts[] = {10, 130, 250, 370};
    std::vector<std::thread> callers;
    // Counted here and checked after the join, so the threads make no test assertions themselves.
    std::atomic<int> failures{0};
    for (std::size_t t = 0; t < std::size(starts); ++t) {
        // t is copied because the loop changes it while the thread runs; the other captures are
        // references and stay valid until the join below.
        callers.emplace_back([&, t] {
            Bytes words = Pattern(2 * kWords, static_cast<std::uint8_t>(0x10 * (t + 1)));
            for (int round = 0; round < 3; ++round) {
                if (rig.Session().WriteUserMemoryStorage(starts[t], kWords, words.data()) != 1)
                    ++failures;
                Bytes back(2 * kWords, 0);
                if (rig.Session().ReadUserMemoryStorage(starts[t], kWords, back.data()) != 1 || back != words)
                    ++failures;
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(failures.load(), 0);
    const Bytes memory = rig.Storage().UserMemory();
    for (std::size_t t = 0; t < std::size(starts); ++t) {
        const auto from = static_cast<std::ptrdiff_t>(2 * starts[t]);
        EXPECT_EQ(Bytes(memory.begin() + from, memory.begin() + from + 2 * kWords),
                  Pattern(2 * kWords, static_cast<std::uint8_t>(0x10 * (t + 1))))
            << "range " << t;
    }
}

}  // namespace

namespace {

// A project opened over a cache that held the drive's area puts its own
// user storage there: from then on the words come from the drive again.
TEST(UserMemoryProjects, AnOpenedProjectsUserStorageIsNotTakenForTheDrives)
{
    StorageRig rig(kMemoryBytes, 0);
    ASSERT_TRUE(rig.Connect());
    {
        std::lock_guard guard(rig.Store().StoreLock());
        rig.Store().controlBoardFirmwareValues.word0A = 2304;  // projects carry the user storage
    }
    rig.Storage().SetUserMemory(Pattern(kMemoryBytes, 1));
    Bytes data(kMemoryBytes, 0);
    ASSERT_EQ(rig.Session().GetStorage(UserStorage, (kMemoryBytes - 4) / 2, data.data()), 1u);
    ASSERT_TRUE(rig.Session().IsUserMemoryRead());
    const std::string project = rig.Rig().Folder().File("axis.kdf").string();
    // Saved while the cache holds pattern 1, so the project carries those words and not the ones
    // set in the drive next.
    ASSERT_TRUE(rig.Session().SaveProject(project, 0));

    const Bytes drive = Pattern(kMemoryBytes, 2);
    rig.Storage().SetUserMemory(drive);
    ASSERT_EQ(rig.Session().OpenProject(project), 1);
    // If the mark stayed, the read below would be answered from the cache with the project's
    // pattern 1 instead of the drive's pattern 2.
    EXPECT_FALSE(rig.Session().IsUserMemoryRead());
    Bytes words(20, 0);
    ASSERT_EQ(rig.Session().ReadUserMemoryStorage(100, 10, words.data()), 1u);
    EXPECT_EQ(words, Bytes(drive.begin() + 200, drive.begin() + 220));
}

}  // namespace
