// Ids reach the member they name: a set through the typed accessors changes
// exactly that member (for a bit view, exactly its bits), and a get answers
// it. Bit views act only where the applied layout places them.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"

namespace {
namespace store_routing_test {

using Store = CDriveParameterStore;

struct RouteCase {
    const char* name;
    uint32_t id;
    uint32_t level;  // applied to the id's block; 0 for none
    int32_t value;   // set, then read back through the same id
    std::function<uint64_t(Store&)> member;
    uint64_t memberAfter;  // the member after the set, from a member of 0 or the block's start value
};

TEST(StoreRouting, IdsReachTheirBlockAndMember)
{
    const RouteCase cases[] = {
        {"gear input count", 0x5F0000, 49, 7, [](Store& s) { return s.nextGearRatio.inputCount; }, 7},
        {"gear unsigned output count, level 26", 0x5F0001, 26, 9, [](Store& s) { return s.nextGearRatio.outputCount; },
         9},
        {"gear signed output count, level 49", 0x5F0002, 49, -3,
         [](Store& s) { return static_cast<uint32_t>(s.nextGearRatio.signedOutputCount); }, 0xFFFFFFFDu},
        {"operational mode", 0x200000, 0, 2, [](Store& s) { return s.operationalModeData.operationalMode; }, 2},
        {"motor feedback device", 0x2D0003, 0, 4, [](Store& s) { return s.storedMotorData2.motorFeedbackDevice; }, 4},
        {"request source modifier bits 8..12", 0x700004, 48, 0x1F,
         [](Store& s) { return s.activeModeSelectionRequest.requestWord1; }, 0x1F00},
        {"request loop offset source bits 13..14", 0x700005, 48, 3,
         [](Store& s) { return s.activeModeSelectionRequest.requestWord1; }, 0x6000},
        {"request command source bits 0..7 of word 2", 0x700007, 48, 0x1AB,
         [](Store& s) { return s.activeModeSelectionRequest.requestWord2; }, 0xAB},
        {"control board word 0x15 high byte", 0x2C0016, 53, 0x12,
         [](Store& s) { return s.controlBoardFirmwareValues.word15; }, 0x1200},
        {"control board word 0x15 low byte", 0x2C0017, 53, 0x34,
         [](Store& s) { return s.controlBoardFirmwareValues.word15; }, 0x34},
        {"control board word 0x15 whole", 0x2C0015, 53, 0xBEEF,
         [](Store& s) { return s.controlBoardFirmwareValues.word15; }, 0xBEEF},
        {"amplifier quick stop bit 6", 0x130006, 13, 1, [](Store& s) { return s.amplifierEnableData.GetControlWord(); },
         0x40},
        {"amplifier direction inhibit bit 10", 0x13001C, 13, 1,
         [](Store& s) { return s.amplifierEnableData.GetControlWord(); }, 0x400},
        {"amplifier whole control word", 0x130017, 13, 0x21,
         [](Store& s) { return s.amplifierEnableData.GetControlWord(); }, 0x21},
        {"user inhibit view", 0x80040000, 0, 1,
         [](Store& s) { return s.amplifierEnableData.GetUserInhibit() ? 1u : 0u; }, 1},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto store = std::make_unique<Store>();
        if (c.level != 0) {
            CParameterData* block = store->BlockAt((c.id >> 16) & 0xFFF);
            ASSERT_NE(block, nullptr);
            ASSERT_NE(ApplyFirmwareLevel(*block, c.level), 0u);
        }
        ASSERT_EQ(store->SetParameterValueInt(c.id, c.value), PARAMETER_OK);
        EXPECT_EQ(c.member(*store), c.memberAfter);
        int32_t read = 0;
        ASSERT_EQ(store->GetParameterValueInt(c.id, read), PARAMETER_OK);
        // A bit view answers the bits it holds.
        EXPECT_EQ(read, c.value & (c.id == 0x700007 ? 0xFF : -1));
    }
}

// 0x2C0015 is a bit-field word that only the newest layouts place: on a
// fresh store it has no bits, and a set leaves the word alone.
TEST(StoreRouting, BitViewWithoutALayoutChangesNothing)
{
    const auto store = std::make_unique<Store>();
    store->controlBoardFirmwareValues.word15 = 0xABCD;
    EXPECT_EQ(store->SetParameterValueInt(0x2C0015, 0x1234), 1);
    EXPECT_EQ(store->controlBoardFirmwareValues.word15, 0xABCDu);
    int32_t read = -1;
    EXPECT_EQ(store->GetParameterValueInt(0x2C0016, read), 1);
    EXPECT_EQ(read, -1);

    ApplyFirmwareLevel(store->controlBoardFirmwareValues, 35);  // word 0x15 not yet there
    EXPECT_EQ(store->SetParameterValueInt(0x2C0017, 0), 1);
    EXPECT_EQ(store->controlBoardFirmwareValues.word15, 0xABCDu);
}

}  // namespace store_routing_test
}  // namespace
