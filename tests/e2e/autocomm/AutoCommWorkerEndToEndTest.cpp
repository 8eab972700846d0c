// The auto-commutation worker through the real server object to the
// simulated drive over a pty, with the drive's oscilloscope playing back the
// trace of the simulator's motor model (the recording a test supplies, armed
// by the worker's scope set-up write): both read protocols (below level 47
// the count word, from 47 the status word), the server's conversion of the
// angle, hall, encoder and capture signals, and the analysis of what came
// through, which must find the model's motor.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "VirtualDriveClock.h"
#include "app/motor/AutoCommWorker.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/link/InterfaceSelector.h"
#include "server/session/Pellix.h"
#include "server/session/PellixText.h"
#include "tests/e2e/session/BlockSession.h"
#include "tools/drivesim/MotorModel.h"
#include "tools/drivesim/ScopeTraceRecorder.h"

namespace {

using namespace sessionrig;

class AutoCommWorkerEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(AutoCommWorkerEndToEnd, ARunThroughTheServerFindsTheRecordedMotor)
{
    const std::uint32_t level = GetParam();
    // The drive's oscilloscope alone: it plays the recorded motor back.
    SessionRig rig(ProfileOfLevel(level), {}, Only(&drivesim::DriveBehaviours::scope));
    drivesim::ScopeTraceRecorder& recorder = *rig.Drive().Scope();

    drivesim::MotorModel::Config motor;
    motor.polePairs = 2;  // 4 poles: 3600 samples
    motor.countsPerCycle = 4000.0;
    motor.hallPhase = 31.0;
    motor.indexAngles = {41.0 / 2.0};
    drivesim::MotorModel model(motor);
    const std::size_t samples = (2 * motor.polePairs + 1) * 720;
    const auto trace = drivesim::RunSweep(model, {0.0, 2.0, samples / 2, samples});
    recorder.SetRecording(drivesim::TraceWords(trace, drivesim::MotorTraceLayout::Full));

    CloseLinkPort(&rig.Session().Link());  // the port is the client's alone
    CComPtr<IPellix> pellix;
    ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix), S_OK);
    CComBSTR port;
    port.Attach(NarrowToWide(rig.Port()));
    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    ASSERT_EQ(pellix->SetDriveCommunicationInterface(RS_232, &error), S_OK);
    ASSERT_EQ(pellix->SetComPort(port, &error), S_OK);
    ASSERT_EQ(pellix->InitComPort(&error), S_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG connected = 0;
    ASSERT_EQ(pellix->GetConnectionStatus(&connected), S_OK);
    ASSERT_EQ(connected, 1);
    // The motor's pole count in the server's cache, as the motor page leaves it.
    PARAMETER_ERRORS perror = MAX_PARAMETER_ERROR;
    ASSERT_EQ(pellix->SetParameterValueFloat(0x1E000F, 4.0f, &perror), S_OK);
    ASSERT_EQ(pellix->SetParameterValueDouble(0x190023, 20.0, &perror), S_OK);

    VirtualDriveClock clock;
    qvx_motor::AutoCommStopToken stop;
    qvx_motor::AutoCommWorkerContext context;
    context.pellix = pellix.p;
    context.clock = &clock;
    context.stop = &stop;
    context.rotationStep = 0.05;
    context.logFolder = ::testing::TempDir();
    std::vector<std::string> errors;
    context.showError = [&](const std::string& text) { errors.push_back(text); };
    qvx_motor::AutoCommutationData record = qvx_motor::AutoCommutationViewDefaults();

    EXPECT_EQ(qvx_motor::RunAutoCommutationWorker(context, record), qvx_motor::kAutoCommFinished);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    // The set-up block, then Trace_Mode alone: two writes of the set-up, each arming.
    EXPECT_EQ(recorder.Armings(), 2u);
    EXPECT_EQ(recorder.WordsDelivered(), trace.size() * 6);

    EXPECT_EQ(record.checkFlags, 0xFFFF);
    EXPECT_EQ(record.checkFlags2, 0xFFFF);
    EXPECT_NEAR(record.countsPerCycle, 4000, 1);
    EXPECT_EQ(record.encoderPolarity, 1);
    EXPECT_EQ(record.hallStateMask, 126);
    EXPECT_EQ(std::vector<int>(record.hallSequence, record.hallSequence + 6), (std::vector<int>{1, 3, 2, 6, 4, 5}));
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(record.hallStateAngle[motor.hallTable[k]], std::fmod(31.0 + 60.0 * k + 120.0, 360.0), 1.0) << k;
    EXPECT_NEAR(record.positiveIndexSync, (41.0 + 90.0) * 4000.0 / 360.0, 1.0);
    EXPECT_NEAR(record.negativeIndexSync, (41.0 + 90.0) * 4000.0 / 360.0, 1.0);
    pellix.Release();  // the object's thread ends before the simulator goes
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoCommWorkerEndToEnd, ::testing::Values(46u, 54u),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

}  // namespace
