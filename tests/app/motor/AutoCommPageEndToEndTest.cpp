// The save of auto-commutation results in the program on the real
// drive-access server, connected over a pty to the simulated drive: the
// values reach the drive, the record stays with the server, the drive's
// store sees the save's store request and then the confirmed store, and a
// loop on the motor encoder refuses results that drop it with nothing sent.

#include <QTest>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "DriveImages.h"
#include "ShellFixture.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/AutoCommSave.h"
#include "app/motor/AutoCommutationData.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorObjects.h"
#include "app/shell/MainFrame.h"
#include "tools/drivesim/MotorModel.h"
#include "tools/drivesim/NonVolatileMemory.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using drivesim::NonVolatileMemory;

constexpr char kStoreQuestion[] = "Press OK to store drive parameters to non-volatile memory";

// The drive's value of `code`: the server's copy is overwritten, then read
// again from the drive with the whole block, waiting for its answer.
LONG DriveValue(IPellix* pellix, LONG code, ULONG block)
{
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    EXPECT_EQ(pellix->SetParameterValueInt(code, 0x5A5A, &error), S_OK);
    ULONG handle = 0;
    LONG result = 0;
    EXPECT_EQ(pellix->ReadParameterVerifiedFromDrive(block, &handle, &result), S_OK);
    ULONG status = 0;
    ULONG sent = 0;
    EXPECT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 5000, &sent), S_OK);
    LONG value = -1;
    EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
    return value;
}

// A drive that turns a brushless motor: 8 poles, 4000 encoder counts per
// electrical cycle, 120-degree halls and one index pulse a turn.
drivesim::DriveSetup MovingMotorDrive()
{
    drivesim::DriveSetup setup;
    setup.motorType = 2;  // brushless, sinusoidal
    drivesim::MotorModel::Config motor;
    motor.polePairs = 4;
    motor.countsPerCycle = 4000.0;
    motor.hallTable = drivesim::MotorModel::kHall120;
    motor.hallPhase = 0.0;
    motor.indexAngles = {10.0};
    drivesim::MovingMotor::Options options;
    options.motor = motor;
    options.restDegrees = 100.0;
    setup.behaviours.motor = options;
    return setup;
}

class AutoCommPageEndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        drive.Memory()->SetWordObserver([this](NonVolatileMemory::Command command, int step) {
            std::lock_guard guard(wordsLock);
            if (command == NonVolatileMemory::Command::Store)
                storeSteps.push_back(step);
        });
    }
    void TearDown() override
    {
        drive.Memory()->SetWordObserver({});
        sim.Stop();
        ShellTest::TearDown();
    }
    std::vector<int> StoreSteps()
    {
        std::lock_guard guard(wordsLock);
        return storeSteps;
    }
    // Waits (the server writes on its own thread) until `done` holds.
    static bool WaitFor(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Results of a run on a brushless motor with 120-degree halls and an
    // encoder with an index: every box ticked, sinusoidal with index sync.
    qvx_motor::AutoCommSaveInputs Results()
    {
        qvx_motor::AutoCommSaveInputs inputs;
        inputs.encoderTicked = true;
        inputs.indexTicked = true;
        inputs.hallsTicked = true;
        inputs.resolutionText = "1000";
        inputs.polaritySelection = 1;
        inputs.hallPhasingText = "120";
        inputs.type = 2;
        inputs.sync = 2;
        inputs.presentMotorType = 2;
        inputs.record = qvx_motor::AutoCommutationViewDefaults();
        const double angles[8] = {0, 330, 90, 30, 210, 270, 150, 0};
        for (int state = 0; state < 8; ++state)
            inputs.record.hallStateAngle[state] = angles[state];
        inputs.record.hallStateMask = 0x7E;
        inputs.record.encoderPolarity = 1;
        inputs.record.countsPerCycle = 4000;
        inputs.record.positiveHallEdgeSync = 1000;
        inputs.record.negativeHallEdgeSync = 3000;
        inputs.record.positiveIndexSync = 0;
        inputs.record.negativeIndexSync = 2000;
        inputs.numberOfIndices = 1;
        motor = CreateMotorDataObject("Brushless");
        feedback = CreateMotorFeedbackObject(0);
        feedback->SetMotor(motor.get());
        inputs.feedback = feedback.get();
        inputs.motor = motor.get();
        return inputs;
    }

    drivesim::SimulatedDrive drive{MovingMotorDrive()};
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<CMotorDataObject> motor;
    std::unique_ptr<CMotorFeedbackObject> feedback;
    std::mutex wordsLock;
    std::vector<int> storeSteps;
};

TEST_F(AutoCommPageEndToEndTest, SavedResultsReachTheDriveAndTheStoreFollowsTheSavesStoreRequest)
{
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    const qvx_motor::AutoCommSaveInputs inputs = Results();
    const std::uint32_t storesBefore = drive.Memory()->StoresAccepted();

    ASSERT_TRUE(qvx_motor::SaveAutoCommResults(inputs));
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, kStoreQuestion);
    ASSERT_TRUE(WaitFor([&] { return drive.Memory()->StoresAccepted() == storesBefore + 1; }));

    // The drive took the save's one store request (the first step of a
    // series), then the whole series of the confirmed store.
    EXPECT_EQ(StoreSteps(), (std::vector<int>{1, 1, 2, 3, 4}));
    EXPECT_EQ(MotorType(sim), 2);
    EXPECT_EQ(DriveValue(pellix, 0x3002C, 0x40030000), 7);
    EXPECT_EQ(DriveValue(pellix, 0x30010, 0x40030000), 2);
    // Hall angles in angle units: 330 and 90 degrees.
    EXPECT_EQ(DriveValue(pellix, 0x30020, 0x40030000), 60074);
    EXPECT_EQ(DriveValue(pellix, 0x30021, 0x40030000), 16383);
    EXPECT_EQ(DriveValue(pellix, 0x3001E, 0x40030000), 0x7E);
    // The index at count 0 of 4000 lies at 270 degrees; the hall edge at
    // 3000 at 180.
    EXPECT_EQ(DriveValue(pellix, 0x30017, 0x40030000), 49151);
    EXPECT_EQ(DriveValue(pellix, 0x2D0007, 0x402D0000), 49151);
    EXPECT_EQ(DriveValue(pellix, 0x30016, 0x40030000), 32768);
    EXPECT_EQ(DriveValue(pellix, 0x2D0049, 0x402D0000), 1);
    EXPECT_EQ(DriveValue(pellix, 0x2D0003, 0x402D0000), 3);
    EXPECT_EQ(DriveValue(pellix, 0x240005, 0x40240000) & 3, 3);

    // The server keeps the page's record as it was handed over.
    const qvx_motor::AutoCommutationData kept = qvx_motor::FetchAutoCommutationData(pellix);
    EXPECT_EQ(std::memcmp(&kept, &inputs.record, sizeof kept), 0);
    pellix.Release();
    app->ExitInstance();
}

TEST_F(AutoCommPageEndToEndTest, ALoopOnTheMotorEncoderRefusesResultsWithoutItAndNothingReachesTheDrive)
{
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    qvx_drive::TransferManager* transfers = app->GetTransferManager();
    ASSERT_NE(transfers, nullptr);
    transfers->EnsureTransfer(13);
    // Velocity feedback (shared slot 4) from the motor encoder.
    transfers->GetDriveModel()->GetControl().GetDriveConfiguration().SetSource(
        4, qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
    qvx_motor::AutoCommSaveInputs inputs = Results();
    inputs.encoderTicked = false;
    sim.ClearJournal();

    EXPECT_FALSE(qvx_motor::SaveAutoCommResults(inputs));
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, qvx_motor::kLoopFeedbackNeedsEncoder);
    // A round trip after it: only that read reached the drive.
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    DriveValue(pellix, 0x3002C, 0x40030000);
    for (const drivesim::JournalEntry& entry : sim.Journal())
        EXPECT_NE(entry.request.operation, 2) << "a write of block 0x" << std::hex << entry.request.index;
    EXPECT_TRUE(StoreSteps().empty());
    pellix.Release();
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
