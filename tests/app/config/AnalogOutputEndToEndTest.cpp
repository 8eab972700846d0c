// The Analog Outputs view in the program on the real drive-access server,
// connected over a pty to the simulated drive: a source, scale and offset
// applied to output 1 land in the drive's stored set-up word and analog
// output block, and come back when they are read from the drive again.

#include <cmath>

#include "ShellFixture.h"
#include "app/config/IOConfAnalogOuputsView.h"
#include "app/resources/AnalogOutputResources.h"
#include "platform/com/ComBSTR.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr LONG kSetupBlock = 0x40240000;
constexpr LONG kOutputBlock = 0x40140000;
constexpr LONG kSetupWord = 0x240004;
constexpr LONG kSourceCode = static_cast<LONG>(0x80010000u);
constexpr LONG kOffset = static_cast<LONG>(0x80010002u);
constexpr LONG kGain = static_cast<LONG>(0x80010004u);

class AnalogOutputEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    bool ReadVerified(LONG code)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }
    LONG Int(LONG code)
    {
        LONG value = -1;
        PARAMETER_ERRORS error = PARAMETER_OK;
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }
    double Double(LONG code)
    {
        double value = -1;
        PARAMETER_ERRORS error = PARAMETER_OK;
        EXPECT_EQ(pellix->GetParameterValueDouble(code, &value, &error), S_OK);
        return value;
    }

    // The whole simulated drive, as the simulator program builds it.
    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
    CComPtr<IPellix> pellix;
};

TEST_F(AnalogOutputEndToEndTest, AnOutputsSourceScaleAndOffsetLandInTheDrive)
{
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    app->GetPellix(pellix);
    LONG outputs = -1;
    ASSERT_EQ(pellix->GetNumberOfAnalogOutputs(&outputs), S_OK);
    ASSERT_EQ(outputs, 1) << "the simulated drive has one analog output";
    ASSERT_TRUE(ReadVerified(kSetupBlock));
    ASSERT_TRUE(ReadVerified(kOutputBlock));
    const LONG otherByte = Int(kSetupWord) & 0xFF;

    auto* view = dynamic_cast<CIOConfAnalogOuputsView*>(app->OpenView(638));
    ASSERT_NE(view, nullptr);
    CConfAOPane* pane = view->GetOutputPane(0);
    ASSERT_NE(pane, nullptr) << "the simulated drive has one analog output";
    pane->ChooseSignal(29);  // "Iq - Measured"
    AOSigCnvEditor* editor = pane->GetOutputEditor();
    ASSERT_TRUE(editor->ChangeDouble(AOSigCnvEditor::kScale, 4.0));
    ASSERT_TRUE(editor->ChangeDouble(AOSigCnvEditor::kOffset, 0.5));
    const int code = editor->GetSourceCode();
    EXPECT_EQ(code, 0x004F0004) << "the q-axis current's selection code";
    EXPECT_TRUE(view->IsModified());
    view->SendMessage(WM_COMMAND, 1, 0);
    PumpEvents();
    EXPECT_FALSE(view->IsModified());

    // What the drive holds now, read back into the server.
    ASSERT_TRUE(ReadVerified(kSetupBlock));
    ASSERT_TRUE(ReadVerified(kOutputBlock));
    EXPECT_EQ((Int(kSetupWord) >> 8) & 0xFF, 29);
    EXPECT_EQ(Int(kSetupWord) & 0xFF, otherByte) << "output 2's byte stays";
    EXPECT_EQ(Int(kSourceCode), code);
    EXPECT_NEAR(Double(kGain), 0.25, 1e-3);
    EXPECT_NEAR(Double(kOffset), 0.5, 0.01);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
