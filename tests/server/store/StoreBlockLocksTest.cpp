// Threads that meet in the amplifier enable block through the store: the
// user-inhibit view handed over from two threads at once, and a CAN reply
// of the control word unpacked while a command changes it. Both run under
// ThreadSanitizer in CI, which reports any access outside the block's lock.

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>

#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/CanLinkLevels.h"

namespace {
namespace store_block_locks_test {

// Two threads set the view to 1 and to 0 at the same moment, round after
// round; once both calls have returned the view's flag and the block's user
// inhibit agree.
TEST(StoreBlockLocks, UserInhibitViewAndBlockAgreeAfterRacingSets)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    constexpr int kRounds = 20000;
    std::barrier sync(3);
    auto setter = [&](int32_t value) {
        for (int round = 0; round < kRounds; ++round) {
            sync.arrive_and_wait();
            store->SetParameterValueInt(CCommandedUserInhibit::kInhibitId, value);
            sync.arrive_and_wait();
        }
    };
    std::thread on(setter, 1);
    std::thread off(setter, 0);
    int disagreements = 0;
    for (int round = 0; round < kRounds; ++round) {
        sync.arrive_and_wait();
        sync.arrive_and_wait();
        const bool view = store->commandedUserInhibit.GetInhibitFlag() != 0;
        if (view != store->amplifierEnableData.GetUserInhibit())
            ++disagreements;
    }
    on.join();
    off.join();
    EXPECT_EQ(disagreements, 0);
}

// A CAN read of the control word fills the word under the block's lock,
// so a command changing it on another thread is never torn or lost.
TEST(StoreBlockLocks, CanReplyOfTheControlWordTakesTheBlockLock)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    ASSERT_NE(ApplyFirmwareLevelOverCan(store->amplifierEnableData, 13), 0u);
    constexpr uint32_t kControlWordId = 0x130017;
    std::atomic<bool> done{false};
    std::thread commands([&] {
        for (int i = 0; i < 2000; ++i)
            store->amplifierEnableData.QueueQuickStop(i % 2 == 0);
        done = true;
    });
    int replies = 0;
    while (!done || replies < 100) {
        EXPECT_EQ(store->UnpackBlockReply(kControlWordId, ByteList{0x01, 0x00}, 0), PARAMETER_OK);
        ++replies;
    }
    commands.join();
    EXPECT_EQ(store->UnpackBlockReply(kControlWordId, ByteList{0x40, 0x00}, 0), PARAMETER_OK);
    EXPECT_EQ(store->amplifierEnableData.GetControlWord(), 0x40u);
    uint32_t bit = 0;
    EXPECT_EQ(store->amplifierEnableData.GetRawValue(0x130006, bit), kBlockOk);
    EXPECT_EQ(bit, 1u);
}

}  // namespace store_block_locks_test
}  // namespace
