/*
 * Drives three view objects directly, without a store around them: a view is linked to a block on
 * the stack, a raw value is set through one of the view's codes, and the test then looks at the
 * block's own fields. The commutation view picks its target by the layout in force. The reboot
 * view writes at once, while the inhibit view keeps a flag that reaches the amplifier block in a
 * separate completion call.
 */
#include <gtest/gtest.h>

#include "server/blocks/AmplifierEnableData.h"
#include "server/blocks/CommandedUserInhibit.h"
#include "server/blocks/CommutationParameters.h"
#include "server/blocks/CommutationParametersInterface.h"
#include "server/blocks/OperationalModeData.h"
#include "server/blocks/OperationalModeUserInterface.h"
#include "server/blocks/ScopeUserData.h"
#include "server/guard/GuardValues.h"

namespace {
namespace user_interface_views_test {

const UnitScalingTable kNoUnits;

TEST(UserInterfaceViews, CommutationViewPacksTheModesWhileTheyAreLaidOut)
{
    CCommutationParameters block;
    CCommutationParametersInterface view;
    view.Link(&block);
    uint32_t value = 0;

    block.ApplySectionLayout(1, true);  // modes addressable
    // 0x25 splits into nibbles: the low one, 5, becomes commutationMode and the next, 2, becomes
    // synchronizationMode. The read joins them again as 2 * 16 + 5.
    EXPECT_EQ(view.SetRawValue(0x80020000, 0x25, kNoUnits), 0);
    EXPECT_EQ(block.commutationMode, 5u);
    EXPECT_EQ(block.synchronizationMode, 2u);
    EXPECT_EQ(view.GetRawValue(0x80020000, value, kNoUnits), 0);
    EXPECT_EQ(value, 0x25u);
    EXPECT_EQ(view.SetRawValue(0x80020001, 0x100, kNoUnits), 0);
    EXPECT_EQ(block.commutationOptionFlag, 1u);
    EXPECT_EQ(view.GetRawValue(0x80020001, value, kNoUnits), 0);
    EXPECT_EQ(value, 0x100u);

    block.ApplySectionLayout(3, true);  // empty layout: the packed words
    // The mode fields are left alone here: commutationMode keeps the 5 set under the first layout,
    // because 0x21 goes whole into the packed word.
    EXPECT_EQ(view.SetRawValue(0x80020000, 0x21, kNoUnits), 0);
    EXPECT_EQ(block.packedCommutationMode, 0x21u);
    EXPECT_EQ(block.commutationMode, 5u);
    EXPECT_EQ(view.GetRawValue(0x80020001, value, kNoUnits), 0);
    EXPECT_EQ(value, 0u);

    EXPECT_EQ(view.GetRawValue(0x80020002, value, kNoUnits), 1);
    EXPECT_EQ(view.SetRawValue(0x80020002, 1, kNoUnits), 1);
    double real = 3.0;
    EXPECT_EQ(view.GetDoubleValue(0x80020000, real, kNoUnits), 0);
    EXPECT_EQ(real, 3.0);
}

TEST(UserInterfaceViews, OperationalModeViewPreparesTheRebootWhateverTheValue)
{
    COperationalModeData block;
    COperationalModeUserInterface view;
    view.Link(&block);
    block.operationalMode = 3;
    EXPECT_EQ(view.SetRawValue(0x80030000, 0, kNoUnits), 0);
    EXPECT_EQ(block.operationalMode, 0u);
    EXPECT_EQ(block.modeCommandWord, qvx::guard::kRebootModeCommand);
    EXPECT_EQ(view.SetRawValue(0x80030001, 0, kNoUnits), 1);
    uint32_t value = 9;
    // The code can be written but yields nothing on a read: the status is 0 and the caller's 9
    // stays.
    EXPECT_EQ(view.GetRawValue(0x80030000, value, kNoUnits), 0);
    EXPECT_EQ(value, 9u);
}

TEST(UserInterfaceViews, UserInhibitReachesTheAmplifierBlockOnlyAfterTheStoreLock)
{
    CAmplifierEnableData amplifier;
    CCommandedUserInhibit view;
    view.Link(&amplifier);
    // The flag is normalised, so 7 is held as 1.
    EXPECT_EQ(view.SetRawValue(0x80040000, 7, kNoUnits), 0);
    EXPECT_EQ(view.GetInhibitFlag(), 1u);
    EXPECT_FALSE(amplifier.GetUserInhibit());  // not while the store lock would be held
    view.CompleteOutsideStoreLock();
    EXPECT_TRUE(amplifier.GetUserInhibit());

    // Two sets before the hand-over: the block ends with the last flag.
    view.SetRawValue(0x80040000, 0, kNoUnits);
    view.SetRawValue(0x80040000, 1, kNoUnits);
    view.SetRawValue(0x80040000, 0, kNoUnits);
    view.CompleteOutsideStoreLock();
    // A second completion with no new set in between must not bring back the older 1.
    view.CompleteOutsideStoreLock();
    EXPECT_FALSE(amplifier.GetUserInhibit());

    uint32_t value = 5;
    EXPECT_EQ(view.GetRawValue(0x80040001, value, kNoUnits), 0);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(view.GetRawValue(0x80040000, value, kNoUnits), 0);
    EXPECT_EQ(value, 0u);
}

}  // namespace user_interface_views_test
}  // namespace
