// The store and restore command blocks: layouts, the packing of the
// countdown and the queue whole and field by field, and the queue's lock
// against a packer on another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/blocks/RestoreDriveParametersData.h"
#include "server/blocks/StoreDriveParametersData.h"
#include "server/guard/GuardValues.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {
namespace store_restore_commands_test {

const UnitScalingTable kNoUnits;

uint32_t Word(const ByteList& bytes, std::size_t at)
{
    return static_cast<uint32_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

uint32_t Long(const ByteList& bytes, std::size_t at)
{
    return Word(bytes, at) | (Word(bytes, at + 2) << 16);
}

}  // namespace store_restore_commands_test
}  // namespace

TEST(StoreRestoreCommands, LayoutsAreWriteOnlyWithTheirWriteEntryPerLevel)
{
    struct Case {
        uint32_t level;
        uint32_t storeEntry;
        uint32_t restoreEntry;
        uint32_t address;  // serial index of the store block
    };
    for (const Case& c : {Case{1, 0x0E0001, 0x0F0001, 0x0A}, Case{2, 0x0E0001, 0x0F0001, 0x0A},
                          Case{3, 0x0E0002, 0x0F0002, 0x0A}, Case{54, 0x0E0002, 0x0F0002, 0x0A}}) {
        SCOPED_TRACE(c.level);
        CStoreDriveParametersData store;
        CRestoreDriveParametersData restore;
        ApplyFirmwareLevel(store, c.level);
        ApplyFirmwareLevel(restore, c.level);
        EXPECT_EQ(store.WriteEntryId(), c.storeEntry);
        EXPECT_EQ(restore.WriteEntryId(), c.restoreEntry);
        EXPECT_EQ(store.ReadEntryId(), 0u);
        EXPECT_EQ(restore.ReadEntryId(), 0u);
        const ParameterEntry s = store.GetRequestInfo(CStoreDriveParametersData::kBlockId, false);
        const ParameterEntry r = restore.GetRequestInfo(CRestoreDriveParametersData::kBlockId, false);
        EXPECT_EQ(s.address, 0x0Au);
        EXPECT_EQ(r.address, 0x09u);
        EXPECT_EQ(s.access, 2u);
        EXPECT_EQ(r.access, 2u);
        EXPECT_EQ(s.blockTransfer, 1u);
        EXPECT_TRUE(s.binding.section.empty());
        EXPECT_EQ(store.guardWord, qvx::guard::kStoreRestoreGuardWord);
        EXPECT_EQ(restore.guardWord, qvx::guard::kStoreRestoreGuardWord);
    }
}

TEST(StoreRestoreCommands, FieldPackersCountDownAsWholeWritesDo)
{
    // Field by field (the CAN link's packing) the four writes of the old
    // sequence carry 4, 3, 2, 1 after the guard word, for both commands.
    CStoreDriveParametersData store;
    CRestoreDriveParametersData restore;
    ApplyFirmwareLevel(store, 1);
    ApplyFirmwareLevel(restore, 1);
    store.StartCountdown();
    restore.StartCountdown();
    for (uint32_t expected = 4; expected >= 1; --expected) {
        SCOPED_TRACE(expected);
        const ByteList s =
            store.PackBlockParts(CStoreDriveParametersData::kCountdownId, store_restore_commands_test::kNoUnits);
        const ByteList r =
            restore.PackBlockParts(CRestoreDriveParametersData::kCountdownId, store_restore_commands_test::kNoUnits);
        ASSERT_EQ(s.size(), 6u);
        ASSERT_EQ(r.size(), 6u);
        EXPECT_EQ(store_restore_commands_test::Long(s, 0), qvx::guard::kStoreRestoreGuardWord);
        EXPECT_EQ(store_restore_commands_test::Long(r, 0), qvx::guard::kStoreRestoreGuardWord);
        EXPECT_EQ(store_restore_commands_test::Word(s, 4), expected);
        EXPECT_EQ(store_restore_commands_test::Word(r, 4), expected);
    }
    EXPECT_EQ(store.Countdown(), 0u);
    EXPECT_EQ(restore.Countdown(), 0u);

    // With the countdown spent the store's field packer sends the queued
    // words in its place, then 0.
    store.AppendCommand(0x1111);
    EXPECT_EQ(store_restore_commands_test::Word(
                  store.PackBlockParts(CStoreDriveParametersData::kBlockId, store_restore_commands_test::kNoUnits), 4),
              0x1111u);
    EXPECT_EQ(store_restore_commands_test::Word(
                  store.PackBlockParts(CStoreDriveParametersData::kBlockId, store_restore_commands_test::kNoUnits), 4),
              0u);

    // From level 3 each field write takes one queued word.
    ApplyFirmwareLevel(store, 3);
    ApplyFirmwareLevel(restore, 3);
    store.AppendCommand(0xA1);
    restore.AppendCommand(0xB1);
    EXPECT_EQ(store.PackBlockParts(CStoreDriveParametersData::kBlockId, store_restore_commands_test::kNoUnits),
              (ByteList{0xA1, 0x00}));
    EXPECT_EQ(restore.PackBlockParts(CRestoreDriveParametersData::kBlockId, store_restore_commands_test::kNoUnits),
              (ByteList{0xB1, 0x00}));
    EXPECT_EQ(restore.PackBlockParts(CRestoreDriveParametersData::kQueueId, store_restore_commands_test::kNoUnits),
              (ByteList{0x00, 0x00}));
}

TEST(StoreRestoreCommands, SequencesStartTheCountdownAndClearingKeepsIt)
{
    CRestoreDriveParametersData restore;
    restore.StartCountdown();
    restore.AppendCommand(1);
    restore.AppendCommand(2);
    EXPECT_EQ(restore.QueuedCommands(), (std::vector<uint32_t>{1, 2}));
    restore.ClearQueuedCommands();
    EXPECT_TRUE(restore.QueuedCommands().empty());
    EXPECT_EQ(restore.Countdown(), 4u);
    EXPECT_EQ(restore.repeatCount, 4u);
}

TEST(StoreRestoreCommands, WordsAppendedFromTwoThreadsWhilePackingAreNeitherLostNorReordered)
{
    // Two callers append (a session sequence and the firmware engine, say)
    // while the communication thread packs writes of the queue entry.
    constexpr uint32_t kWords = 2000;
    const auto store = std::make_unique<CDriveParameterStore>();
    for (CParameterData* block : {static_cast<CParameterData*>(&store->storeDriveParametersData),
                                  static_cast<CParameterData*>(&store->restoreDriveParametersData)})
        ApplyFirmwareLevel(*block, 3);  // no other thread runs yet
    struct Target {
        uint32_t queueId;
        std::function<void(uint32_t)> append;
    };
    const Target targets[] = {
        {CStoreDriveParametersData::kQueueId, [&](uint32_t w) { store->storeDriveParametersData.AppendCommand(w); }},
        {CRestoreDriveParametersData::kQueueId,
         [&](uint32_t w) { store->restoreDriveParametersData.AppendCommand(w); }},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(std::hex);
        std::vector<uint32_t> taken;
        std::atomic<bool> appendersDone{false};
        std::thread packer([&] {
            while (taken.size() < 2 * kWords) {
                // Asked before the take: an empty queue ends the packing only
                // when the appenders had already finished before it was seen.
                const bool done = appendersDone.load();
                const ByteList image = store->GetPackedBytes(target.queueId);
                if (image.size() != 2)
                    return;  // fails below
                const uint32_t word = store_restore_commands_test::Word(image, 0);
                if (word != 0)
                    taken.push_back(word);
                else if (done)
                    return;
            }
        });
        std::thread first([&] {
            for (uint32_t i = 1; i <= kWords; ++i)
                target.append(i);
        });
        std::thread second([&] {
            for (uint32_t i = 1; i <= kWords; ++i)
                target.append(0x8000 | i);
        });
        first.join();
        second.join();
        appendersDone = true;
        packer.join();
        ASSERT_EQ(taken.size(), 2 * kWords);
        uint32_t lastFirst = 0;
        uint32_t lastSecond = 0;
        for (uint32_t word : taken) {
            uint32_t& last = (word & 0x8000) != 0 ? lastSecond : lastFirst;
            EXPECT_EQ(word & 0x7FFF, last + 1);
            last = word & 0x7FFF;
        }
        EXPECT_EQ(lastFirst, kWords);
        EXPECT_EQ(lastSecond, kWords);
    }
}

TEST(StoreRestoreCommands, EveryEntryPeeksAtEveryLevel)
{
    // A typed set reads the value it replaces with a peek; for the entries
    // other than the queue (and for the queue where the level has none) the
    // peek reads through GetRawValue, which must not wait on the lock the
    // peek already holds.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CParameterData>()> make;
        uint32_t ids[3];
    };
    const Case cases[] = {
        {"store",
         [] { return std::make_unique<CStoreDriveParametersData>(); },
         {CStoreDriveParametersData::kGuardId, CStoreDriveParametersData::kCountdownId,
          CStoreDriveParametersData::kQueueId}},
        {"restore",
         [] { return std::make_unique<CRestoreDriveParametersData>(); },
         {CRestoreDriveParametersData::kGuardId, CRestoreDriveParametersData::kCountdownId,
          CRestoreDriveParametersData::kQueueId}},
    };
    for (const Case& c : cases) {
        for (uint32_t level : {1u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            const auto block = c.make();
            ApplyFirmwareLevel(*block, level);
            for (uint32_t id : c.ids) {
                uint32_t peeked = 0xDEADBEEF;
                uint32_t read = 0xDEADBEEF;
                EXPECT_EQ(block->PeekRawValue(id, peeked), block->GetRawValue(id, read)) << std::hex << id;
                EXPECT_EQ(peeked, read) << std::hex << id;
            }
        }
    }
}
