// The motion setting editors on the program's drive adapter, the real server
// object and a simulated drive over a pty: what an editor writes lands in the
// drive's own block image, read there with a parameter store of the drive's
// firmware.

#include "EditorsEndToEnd.h"

#include <cstdint>

#include "app/editors/HomingEditor.h"
#include "app/editors/PhaseDetectEditor.h"
#include "app/editors/PositionLoopEditor.h"
#include "app/model/HomingSettings.h"

namespace {

class MotionEditorsEndToEnd : public editors_e2e::EditorsEndToEnd {
protected:
    // Puts a value into the drive's image of its block, laid out as the
    // drive's firmware holds it, and reads the project from the drive again.
    void PutDriveDouble(std::uint32_t code, double value)
    {
        ASSERT_EQ(reference.SetParameterValueDouble(code, value), PARAMETER_OK);
        rig.Sim().SetBlockImage(rig.SerialIndexOf(BlockOf(code)), reference.GetPackedBytes(BlockOf(code)));
        LONG result = 0;
        ASSERT_EQ(rig.pellix->ReadProjectFromDrive(&result), S_OK);
        ASSERT_EQ(result, 1);
    }
};

TEST_F(MotionEditorsEndToEnd, APositionLoopGainReachesTheDriveOnTheSet)
{
    for (int gainSet : {0, 1}) {
        SCOPED_TRACE(gainSet);
        auto editor = Make<PositionLoopEditor>();
        editor->SetGainSet(gainSet);
        ASSERT_TRUE(editor->Open());
        const std::uint32_t code = editor->MapFieldToCode(PositionLoopEditor::kKp);
        double resolution = 0, minimum = 0, maximum = 0;
        Manager().GetRange(31, code, &resolution, &minimum, &maximum);
        ASSERT_GT(maximum, 0.0);
        const double gain =
            Model(0).GetControl().GetGainSet(gainSet)->GetPositionLoop().GetProportionalGain() == maximum / 4
                ? maximum / 8
                : maximum / 4;
        const Bytes before = Image(code);
        // No Apply: the set itself writes.
        ASSERT_TRUE(editor->SetDouble(PositionLoopEditor::kKp, gain));
        ASSERT_TRUE(rig.Settle());
        EXPECT_NE(Image(code), before);
        EXPECT_NEAR(DriveDouble(code), gain, resolution);
        EXPECT_NEAR(Model(0).GetControl().GetGainSet(gainSet)->GetPositionLoop().GetProportionalGain(), gain,
                    resolution);
    }
}

TEST_F(MotionEditorsEndToEnd, OpeningPhaseDetectionWithTooHighACurrentWritesThePeakLimit)
{
    constexpr std::uint32_t kMaximumCurrent = 0x420001;
    constexpr std::uint32_t kPeakCurrentLimit = 0x30006;
    PutDriveDouble(kPeakCurrentLimit, 7.5);
    Manager().EnsureTransfer(10);
    Manager().EnsureTransfer(29);
    const double peak = Model(0).GetMonitoring().GetCurrentIndication().GetPeakCurrentLimit();
    ASSERT_GT(peak, 0.0);  // the drive's limit, through the transfer's scale
    ASSERT_NE(DriveDouble(kMaximumCurrent), peak);
    Model(1).GetMotion().GetPhaseDetect().SetMaximumCurrent(peak * 2);
    auto editor = Make<PhaseDetectEditor>();
    ASSERT_TRUE(editor->Open());
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(editor->IsModified());
    // On the drive the maximum current is its peak limit (to the format's
    // step), and both models hold it.
    EXPECT_NEAR(DriveDouble(kMaximumCurrent), DriveDouble(kPeakCurrentLimit), 0.01);
    EXPECT_NEAR(Model(0).GetMotion().GetPhaseDetect().GetMaximumCurrent(), peak, 1e-3);
    EXPECT_EQ(Model(1).GetMotion().GetPhaseDetect().GetMaximumCurrent(),
              Model(0).GetMotion().GetPhaseDetect().GetMaximumCurrent());
}

TEST_F(MotionEditorsEndToEnd, AHomingApplyWritesTheMethodAndReadsItBack)
{
    constexpr std::uint32_t kMethod = 0x3F0002;
    auto editor = Make<HomingEditor>();
    ASSERT_TRUE(editor->Open());
    const int method = Model(0).GetMotion().GetHoming().GetMethodNumber() == 20 ? 19 : 20;
    ASSERT_NE(DriveInt(kMethod), method);
    const int parts[2][3] = {{2, 0, 2}, {1, 0, 1}};  // methods 19 and 20 without the index
    const int* part = parts[method - 19];
    ASSERT_TRUE(editor->SetEnum(HomingEditor::kIndex, 0) || !editor->IsIndexAvailable());
    ASSERT_TRUE(editor->SetEnum(HomingEditor::kHomeEdge, part[0]));
    ASSERT_TRUE(editor->SetEnum(HomingEditor::kLimitSwitch, part[1]));
    ASSERT_TRUE(editor->SetEnum(HomingEditor::kDirection, part[2]));
    ASSERT_TRUE(editor->Validate());
    ASSERT_TRUE(editor->Apply());
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(DriveInt(kMethod), method);
    // Models gone stale read the drive's method again.
    for (int index : {0, 1})
        Model(index).GetMotion().GetHoming().SetMethodNumber(35);
    EXPECT_TRUE(editor->Reload());
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(Model(0).GetMotion().GetHoming().GetMethodNumber(), method);
    EXPECT_EQ(Model(1).GetMotion().GetHoming().GetMethodNumber(), method);
    int shown = 0;
    ASSERT_TRUE(editor->GetInt(HomingEditor::kMethod, shown));
    EXPECT_EQ(shown, method);
}

}  // namespace
