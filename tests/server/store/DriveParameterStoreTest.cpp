/*
 * Checks how the drive parameter store routes ids to blocks and views, derives values, scales
 * units, handles its settings text and answers as the current store. Each test builds its own
 * store and works directly on its public blocks, so the one thing shared between tests is the
 * process-wide choice of current store. Values go in through ids, reply bytes or block members and
 * are checked where they should have arrived. The axis signature serves as a trace: a test sets it
 * to 0 and then looks whether an operation marked it. A firmware version is applied only where a
 * test depends on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/guard/GuardValues.h"
#include "server/store/DriveParameterStore.h"
#include "tests/server/store/FakeStoreLink.h"

namespace {
namespace drive_parameter_store_test {

TEST(DriveParameterStore, FreshStoreHasEveryBlockInItsSlot)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    EXPECT_EQ(store->GetDriveModeFlags(), 1u);
    EXPECT_EQ(store->GetOrvaneSettings(), "-0 -COM1 -9600 -50 -20 -20 -c:\\");
    EXPECT_EQ(store->GetOrvaneSettings().size(), 31u);
    EXPECT_EQ(store->projectConfigurationWord, 0u);
    EXPECT_EQ(store->typeDefinitions.size(), 8u);
    EXPECT_EQ(store->typeDefinitions.at(0x20E5).second, "ENCODER PARAMETERS");

    // Block ids that depart from 0x40000000 | index << 16.
    const std::map<uint32_t, uint32_t> ownIds = {{0x45, 0}, {0x4D, 0}};
    const std::set<uint32_t> stored = {0x18, 0x1D, 0x1E, 0x24, 0x25, 0x2D};
    const std::set<uint32_t> notMarking = {0x45, 0x6F};
    std::set<const CParameterData*> distinct;
    for (uint32_t index = 0; index < CDriveParameterStore::kBlockTableSize; ++index) {
        SCOPED_TRACE(index);
        const CParameterData* block = store->BlockAt(index);
        // Index 0x29 is the empty slot and the last block sits at 0x7B. Of the 124 indexes from 0
        // to 0x7B, 123 therefore hold a block. The set counts addresses, so a block serving two
        // slots would lower that number.
        if (index == 0x29 || index >= 0x7C) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        distinct.insert(block);
        const auto own = ownIds.find(index);
        EXPECT_EQ(block->BlockId(), own != ownIds.end() ? own->second : 0x40000000u | (index << 16));
        EXPECT_EQ(block->HasDefaults(), stored.count(index) == 1);
        EXPECT_EQ(block->MarksProjectModified(), notMarking.count(index) == 0);
    }
    EXPECT_EQ(distinct.size(), 123u);
    EXPECT_EQ(store->BlockAt(130), nullptr);
    EXPECT_EQ(store->BlockAt(0x12), &store->digitalInputData);
    EXPECT_EQ(store->BlockAt(0x79), &store->networkAnalogOutputValues);
    for (uint32_t key = 0x8000; key <= 0x8004; ++key)
        EXPECT_NE(store->ViewAt(key), nullptr);
    EXPECT_EQ(store->ViewAt(0x8005), nullptr);
}

// How an id is routed: to a block, to a view, or nowhere (OUT_OF_RANGE).
// A set reached a target when the changed value marked the signatures; the
// double get of a view answers 0 without a value.
TEST(DriveParameterStore, IdsRouteToTheirBlockOrViewByTheTwelveBitIndex)
{
    struct Case {
        uint32_t id;
        bool reachesTarget;
    };
    const Case cases[] = {
        {0x00120000, true},   // CDigitalInputData
        {0x10120000, true},   // bit 28 is above the 12-bit index: same block (which refuses the id)
        {0x40120000, true},   // the block id reaches the block
        {0x08120000, false},  // bit 27 is inside the 12 bits: index 0x812, outside the table
        {0x00290000, false},  // the empty slot
        {0x007C0000, false},  // past the last block
        {0x00820000, false},  // past the table
        {0x00790000, true},   // CNetworkAnalogOutputValues
        {0x80000002, true},   // the five views (the scope view's double is its trigger level)
        {0x80010000, true},  {0x80020000, true},  {0x80030000, true},
        {0x80040000, true},  {0x80050000, false},  // no view has this key
        {0x807B0000, false},                       // view bit on a block index: no view
        {0x8FFF0000, false},                       // view bit with twelve index bits set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        // A new store for each case keeps a mark or value left by one id from passing for the
        // effect of the next.
        const auto store = std::make_unique<CDriveParameterStore>();
        store->driveSignatureParameters.axisParametersSignature = 0;
        const int32_t result = store->SetParameterValueDouble(c.id, 2.5);
        EXPECT_EQ(store->driveSignatureParameters.axisParametersSignature, c.reachesTarget ? 1u : 0u);
        // For a reached target the result is left open, because a block may refuse the id and the
        // signature is marked all the same, as with 0x10120000.
        if (!c.reachesTarget) {
            EXPECT_EQ(result, OUT_OF_RANGE);
        }
        // 7.0 is a marker that must stay untouched when the get supplies no value. The check
        // leaves out 0x80000002, whose view does have a double to return.
        double value = 7.0;
        const int32_t get = store->GetParameterValueDouble(c.id, value);
        if ((c.id & 0x80000000u) != 0) {
            EXPECT_EQ(get, c.reachesTarget ? PARAMETER_OK : OUT_OF_RANGE);
        }
        if (c.id != 0x80000002) {
            EXPECT_EQ(value, 7.0);
        }
    }
}

TEST(DriveParameterStore, ViewIdsReachTheBlocksTheViewsServe)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    int32_t value = -1;
    // The 7 comes back as 1: the view keeps an on/off state, seen below as the user inhibit of the
    // enable block.
    EXPECT_EQ(store->SetParameterValueInt(0x80040000, 7), PARAMETER_OK);
    EXPECT_EQ(store->GetParameterValueInt(0x80040000, value), PARAMETER_OK);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(store->amplifierEnableData.GetUserInhibit());

    // Starts at 2 so that the 0 below can come only from the write through the view, which also
    // leaves the reboot command in the mode word.
    store->operationalModeData.operationalMode = 2;
    EXPECT_EQ(store->SetParameterValueInt(0x80030000, 0), PARAMETER_OK);
    EXPECT_EQ(store->operationalModeData.operationalMode, 0u);
    EXPECT_EQ(store->operationalModeData.modeCommandWord, qvx::guard::kRebootModeCommand);
    EXPECT_EQ(store->SetParameterValueInt(0x80030001, 0), 1);  // the view answers 1 for other ids

    // No firmware applied: the commutation view keeps the packed word.
    EXPECT_EQ(store->SetParameterValueInt(0x80020000, 0x21), PARAMETER_OK);
    EXPECT_EQ(store->commutationParameters.packedCommutationMode, 0x21u);
}

}  // namespace drive_parameter_store_test
}  // namespace

namespace {
namespace drive_parameter_store_test {

TEST(DriveParameterStore, PairedFieldResetClearsPairsWhoseDelayHasBitFifteen)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    auto& delays = store->faultHandlerDelayParamData.delays;
    auto& actions = store->faultHandlerParamData.actions;
    for (uint32_t& a : actions)
        a = 3;
    // Low bits are set beside bit 15 to show that the whole delay is cleared, not just that bit.
    // 0x8000 and 0x7FFF below test the two sides of the border.
    delays[0x17] = 0x8005;  // paired with action 0x1F
    delays[0x29] = 0x8000;  // paired with action 0x37
    delays[0x16] = 0x7FFF;  // paired with action 0x1C, bit 15 clear
    delays[0x0F] = 0x8000;  // in no pair
    store->driveSignatureParameters.axisParametersSignature = 0;
    store->ResetPairedFields();
    EXPECT_EQ(delays[0x17], 0u);
    EXPECT_EQ(actions[0x1F], 0u);
    EXPECT_EQ(delays[0x29], 0u);
    EXPECT_EQ(actions[0x37], 0u);
    EXPECT_EQ(delays[0x16], 0x7FFFu);
    EXPECT_EQ(actions[0x1C], 3u);
    EXPECT_EQ(delays[0x0F], 0x8000u);
    EXPECT_EQ(actions[0x0E], 3u);
    // The reset leaves the signature at 0, unlike a changed value set by id, which marks it.
    EXPECT_EQ(store->driveSignatureParameters.axisParametersSignature, 0u);
}

TEST(DriveParameterStore, DerivedValuesAndResetBroadcast)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    // The cases stand on both sides of 8: 0 and 7 give 0x102, while 8 and the largest 32-bit value
    // give 0x802. Taken as signed, that last value would be -1 and fall on the lower side.
    const std::pair<uint32_t, int32_t> motorTypes[] = {{7, 0x102}, {8, 0x802}, {0xFFFFFFFF, 0x802}, {0, 0x102}};
    for (const auto& [motorType, expected] : motorTypes) {
        store->currentLoopControlData.motorType = motorType;
        store->UpdateDerivedValues();
        EXPECT_EQ(store->storedUserUnits.motorPageVelocityDistanceAndTime, expected);
    }
    // NaN has to be replaced by -1. It compares unequal to everything, so leaving it in place
    // could not pass the check.
    store->storedMotorData.motorMaximumSpeed = std::nanf("");
    store->UpdateDerivedValues();
    EXPECT_EQ(store->storedMotorData.motorMaximumSpeed, -1.0f);

    // 0.1 differs from the reset value 0.499999, so the two calls can be told apart: argument 1
    // leaves this field alone and 0 resets it.
    store->applyBrakeParameters.stopJerkLimitTorqueMode = 0.1;
    store->BroadcastResetValues(1);
    EXPECT_EQ(store->applyBrakeParameters.stopJerkLimitTorqueMode, 0.1);
    store->BroadcastResetValues(0);
    EXPECT_EQ(store->applyBrakeParameters.stopJerkLimitTorqueMode, 0.499999);
}

TEST(DriveParameterStore, UnitScalingEntriesReadTheStoreCells)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    // The table holds pointers to the store's cells rather than the factors themselves. This copy
    // therefore follows later changes to the cells, and it must not be used after the store is
    // gone.
    const UnitScalingTable copy = store->unitScaling.Table();
    struct Factors {
        uint32_t unitClass;
        double a;
        double b;
    };
    const Factors cases[] = {
        {0, 0.0166666666, 1.0}, {1, 1.0, 1.0},    {2, 0.00221, 1.0},      {3, 0.0, 1.0},
        {4, 0.05, 1.0},         {5, 0.1, 1.0},    {6, 2.83333, 1.0},      {7, 1.0, 0.046663555},
        {8, 1.0, 1.0},          {9, 0.0005, 1.0}, {10, 182.04444, 1.0},   {11, 0.046663555, 1.0},
        {12, 1.0, 1.0},         {13, 0.001, 1.0}, {14, 1.0 / 65536, 1.0}, {15, 0.001, 1.0},
        {16, 1e-06, 1.0},       {17, 0.005, 1.0}, {18, 1.0, 1.0},         {19, 0.0166666666, 0.001},
        {20, 1.0, 1.0},         {25, 1.0, 1.0},
    };
    for (const Factors& c : cases) {
        SCOPED_TRACE(c.unitClass);
        EXPECT_EQ(copy.FactorA(c.unitClass), c.a);
        EXPECT_EQ(copy.FactorB(c.unitClass), c.b);
    }
    // Second cells of the pairs that carry one.
    const double* cells = store->unitScaling.Cells();
    EXPECT_EQ(copy.Unit(7).pairs[1][1], cells + 16);
    // Unit classes 18 and 19 share cell 22, so a write to that cell reaches both.
    EXPECT_EQ(copy.Unit(18).pairs[0][1], cells + 22);
    EXPECT_EQ(copy.Unit(19).pairs[0][1], cells + 22);
    EXPECT_EQ(copy.Unit(0).pairs[0][1], cells + 9);
    EXPECT_EQ(copy.Unit(12).pairs[0][0], nullptr);

    // The power bridge writes cell 1 when its values arrive; a copy taken
    // before reads the new factor.
    ASSERT_EQ(store->ApplyFirmwareVersion("X 1536.0", false), 1);
    // The reply is little-endian: its first two bytes, 0x10 and 0x27, form 0x2710, which is 10000.
    ASSERT_EQ(store->UnpackReply(0x40070000, {0x10, 0x27, 0, 0, 0, 0, 0, 0}, 0), PARAMETER_OK);
    // 10000 / 16384 is about 0.61035, and dividing by 0.00221 gives about 276.18. Factor A of unit
    // class 3 thus moves from 0.0 to about 0.00362.
    const double bus = 10000.0 * PowerOfTwo(-14) / 0.00221;
    EXPECT_NEAR(copy.FactorA(3), 1.0 / bus, 1e-12);

    EXPECT_EQ(store->unitScaling.EncoderResolution(), &store->encoderData.encoderResolution);
    EXPECT_EQ(store->unitScaling.EncoderResolutionF(), &store->encoderData.encoderResF);
    EXPECT_EQ(*store->unitScaling.MaximumSpeedUnits(), "RPM");
    EXPECT_EQ(store->unitScaling.CommutationType(), &store->storedMotorData2.motorCommutationType);
}

TEST(DriveParameterStore, PowerBoardRatingsReachTheStoreCells)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    const std::vector<double> before(store->unitScaling.Cells(), store->unitScaling.Cells() + 24);
    store->powerBoardValues.ratedPeakCurrent = 600;
    store->powerBoardValues.OnValuesUpdated();
    const std::vector<double> after(store->unitScaling.Cells(), store->unitScaling.Cells() + 24);
    // Without this check, an update that wrote nothing would pass the loop below. Cells 0, 7, 10
    // to 13, 16 and 20 to 22 are not in that loop's list because they may change.
    EXPECT_NE(before, after);
    // Only the cells the power board owns may change.
    for (std::size_t cell : {1u, 2u, 3u, 4u, 5u, 6u, 8u, 9u, 14u, 15u, 17u, 18u, 19u, 23u})
        EXPECT_EQ(before[cell], after[cell]) << cell;
}

TEST(DriveParameterStore, LibrarySettingsTextAndItsPollingInterval)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    FakeStoreLink link(*store);
    store->AttachLink(&link);
    store->SetOrvaneSettings("");
    EXPECT_EQ(store->GetOrvaneSettings(), "");
    // The sixth field, 35, is the interval handed to the link. The last field may contain a space.
    store->SetOrvaneSettings("-3 -/dev/ttyUSB0 -115200 -50 -20 -35 -c:\\My Projects");
    EXPECT_EQ(store->GetOrvaneSettings(), "-3 -/dev/ttyUSB0 -115200 -50 -20 -35 -c:\\My Projects");
    store->SetOrvaneSettings("-0 -COM1 -9600 -50 -20");            // no sixth field
    store->SetOrvaneSettings("-0 -COM1 -9600 -50 -20 -2x -c:\\");  // not a number
    store->SetOrvaneSettings("-0 -COM1 -9600 -50 -20 -0 -c:\\");   // not positive
    // There is a single entry: the empty text and the three malformed ones ask for no change of
    // interval.
    EXPECT_EQ(link.pollingIntervals, std::vector<int32_t>{35});
    // The store has to let go of its lock before it calls the link. The fake tests this from a
    // second thread during the call.
    EXPECT_FALSE(link.calledUnderStoreLock);
}

TEST(DriveParameterStore, CurrentStoreDescriptorsComeFromTheNewestLiveStore)
{
    // With no store alive the address is 0. This first check relies on earlier tests having
    // destroyed their stores.
    EXPECT_EQ(GetCurrentStoreRequestDescriptor(1, 0x660004).address, 0u);
    auto first = std::make_unique<CDriveParameterStore>();
    ASSERT_EQ(first->ApplyFirmwareVersion("X 1536.0", false), 1);  // has the signature block
    EXPECT_EQ(GetCurrentStoreRequestDescriptor(1, 0x660004).address, 0x0Du);
    // The newest store answers even when it has nothing to offer: there is no fallback to the
    // first one, which would give 0x0D. Once the newest is destroyed, the older store takes over
    // again.
    auto second = std::make_unique<CDriveParameterStore>();  // no firmware applied
    EXPECT_EQ(GetCurrentStoreRequestDescriptor(1, 0x660004).address, 0u);
    second.reset();
    EXPECT_EQ(GetCurrentStoreRequestDescriptor(1, 0x660004).address, 0x0Du);
    first.reset();
    EXPECT_EQ(GetCurrentStoreRequestDescriptor(1, 0x660004).address, 0u);
}

}  // namespace drive_parameter_store_test
}  // namespace
