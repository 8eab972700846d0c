// The AutoComm page's save and start in the program on the real
// drive-access server, connected over a pty to the simulated drive with its
// moving motor: Apply after a whole run puts the run's values into the
// drive, leaves the record with the server and offers the store, which the
// drive takes after the save's own store request; a loop on the motor
// encoder refuses results that drop it with nothing sent; the start refuses
// commanded dynamic braking and quick stop as the drive reports them; a
// feedback sensor error after the run drops the run, and a cancel during
// the run leaves the drive restored with no results written. Runs by the
// drive's option code: a resolver's phase detection and proposal, the
// encoder wiring check of sine and serial encoders and its saved results.

#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DriveImages.h"
#include "ShellFixture.h"
#include "VirtualDriveClock.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/connection/DriveResetDialog.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/commander/AutoCommCommander.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/AutoCommDataConfirmationView.h"
#include "app/motor/AutoCommEvaluation.h"
#include "app/motor/AutoCommSave.h"
#include "app/motor/AutoCommutationData.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorObjects.h"
#include "app/resources/AutoCommResources.h"
#include "app/resources/AutoCommTravelResources.h"
#include "app/resources/AutoCommViewResources.h"
#include "app/resources/WiringCheckResources.h"
#include "app/shell/MainFrame.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/TextConversion.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/VirtualKeys.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/MotorModel.h"
#include "tools/drivesim/NonVolatileMemory.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using drivesim::NonVolatileMemory;
using namespace kv_resources;

constexpr UINT kAutoCommCommand = 1632;
constexpr char kBraking[] =
    "Commanded Dynamic Braking is active.\nPlease deactivate the Commanded Dynamic Brake\nbefore starting "
    "AutoCommutation.";
constexpr char kQuickStop[] =
    "Commanded Quick Stop is active.\nPlease deactivate the Commanded Quick Stop\nbefore starting AutoCommutation.";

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

// Reads the block from the drive and waits for its answer: everything
// queued before it has reached the drive as well.
void ReadBlock(IPellix* pellix, ULONG block)
{
    ULONG handle = 0;
    LONG result = 0;
    EXPECT_EQ(pellix->ReadParameterVerifiedFromDrive(block, &handle, &result), S_OK);
    ULONG status = 0;
    ULONG sent = 0;
    EXPECT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 5000, &sent), S_OK);
}

// The serial indices of the blocks the drive was asked to write.
std::vector<std::uint16_t> WrittenBlocks(const drivesim::DriveSimulator& sim)
{
    std::vector<std::uint16_t> blocks;
    for (const drivesim::JournalEntry& entry : sim.Journal())
        if (entry.request.operation == 2)
            blocks.push_back(entry.request.index);
    return blocks;
}

// The drive's active mode (its status block's requested mode word and
// command source control) and whether its bridge is inhibited (bit 0 of
// Drive_Control in the amplifier enable block).
struct DriveMode {
    std::vector<std::uint8_t> activeMode;
    bool bridgeInhibited = false;
};
DriveMode ModeOf(const drivesim::DriveSimulator& sim)
{
    DriveMode mode;
    std::vector<std::uint8_t> status = sim.GetBlockImage(0xD3).value_or(std::vector<std::uint8_t>{});
    status.resize(std::min<std::size_t>(status.size(), 4));
    mode.activeMode = status;
    const std::vector<std::uint8_t> enable =
        sim.GetBlockImage(drivesim::DriveProfile::kAmplifierEnableIndex).value_or(std::vector<std::uint8_t>{});
    mode.bridgeInhibited = !enable.empty() && (enable[0] & 1) != 0;
    return mode;
}

// A commutation angle in degrees as the drive keeps it.
LONG AngleUnits(double degrees)
{
    return qvx_drive::ToParameterInt(degrees * 182.04444, qvx_drive::Rounding::kTruncate);
}

CAutoCommDataConfirmationView* OpenPage(TestApp& app)
{
    app.Frame()->SendMessage(WM_COMMAND, kAutoCommCommand, 0);
    PumpEvents();
    return dynamic_cast<CAutoCommDataConfirmationView*>(app.FindOpenView("AutoComm"));
}

void ClosePage(CAutoCommDataConfirmationView* view)
{
    view->SetApplyState(false, 0);
    view->GetDocument()->OnCloseDocument();
    PumpEvents();
}

// The program's pauses between drive commands take no time, but a pause of
// 200 ms or more (the drive's time to report its feedback sensor after a
// run) lets the link answer what was queued before it, as it does on the
// wire.
struct SettlingClock : VirtualDriveClock {
    void SleepMilliseconds(int milliseconds) override
    {
        if (milliseconds >= 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        VirtualDriveClock::SleepMilliseconds(milliseconds);
    }
};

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
    explicit AutoCommPageEndToEndTest(drivesim::DriveSetup setup = MovingMotorDrive())
        : drive(std::move(setup)),
          sim(drive.Sim())
    {
    }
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
        onDialog = {};
        drive.Memory()->SetWordObserver({});
        sim.Stop();
        ShellTest::TearDown();
    }
    // The program connected on the virtual clock, with the motor data of
    // the drive's motor as the Motor page leaves them.
    // With `setCurrentLimit` false the continuous current limit stays the
    // drive's own.
    std::unique_ptr<TestApp> StartOnMotor(bool setCurrentLimit = true)
    {
        auto app = StartWithProjectOnPort(sim.StartPty());
        if (!app->IsServerReady())
            return app;
        app->SetDriveClock(&driveClock);
        app->ReleaseDriveObjects();
        CComPtr<IPellix> pellix;
        app->GetPellix(pellix);
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->SetParameterValueFloat(0x1E000F, 8.0f, &error), S_OK);
        EXPECT_EQ(pellix->SetParameterValueInt(0x2D0003, 3, &error), S_OK);
        EXPECT_EQ(pellix->SetParameterValueInt(0x30014, 4000, &error), S_OK);
        EXPECT_EQ(pellix->SetParameterValueInt(0x3002C, 3, &error), S_OK);
        EXPECT_EQ(pellix->SetParameterValueInt(0x30012, 1, &error), S_OK);
        EXPECT_EQ(pellix->SetParameterString(0x1E000D, CComBSTR(std::string_view("120")), &error), S_OK);
        EXPECT_EQ(pellix->SetParameterValueFloat(0x240021, 10.0f, &error), S_OK);
        EXPECT_EQ(pellix->SetParameterValueDouble(0x190023, 20.0, &error), S_OK);
        if (setCurrentLimit)
            EXPECT_EQ(pellix->SetParameterValueDouble(0x30008, 2.0, &error), S_OK);
        qvx_motor::SendAutoCommutationData(pellix.p, qvx_motor::AutoCommutationViewDefaults());
        return app;
    }
    // Whole runs: the progress dialog's timer on the test's clock, the
    // at-rest prompt and the travel check answered OK; `afterRun` runs when
    // the progress dialog has ended. With `cancelTicks` the progress
    // dialog's Cancel is pressed that many ticks after the prompt's OK.
    void DriveDialogs(std::function<void()> afterRun = {}, int cancelTicks = -1)
    {
        onDialog = [this, afterRun, cancelTicks](CDialog& dialog) {
            if (dialog.GetTemplateID() == IDD_AUTOCOMM_TRAVEL) {
                dialog.EndDialog(IDOK);
                return;
            }
            if (dialog.GetTemplateID() == IDD_WIRING_CHECK) {
                // The check ends itself at its timer's tick after its worker
                // finished.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                while (!dialog.HasEnded() && std::chrono::steady_clock::now() < deadline) {
                    clock->Advance(1000);
                    PumpEvents();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                if (!dialog.HasEnded())
                    dialog.EndDialog(IDCANCEL);
                return;
            }
            if (dialog.GetTemplateID() != IDD_AUTOCOMM_PROGRESS) {
                dialog.EndDialog(IDCANCEL);
                return;
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            int ticksLeft = -1;
            while (!dialog.HasEnded() && std::chrono::steady_clock::now() < deadline) {
                CDialog& prompt = OkToContinueDialog();
                if (prompt.GetSafeHwnd() != nullptr && prompt.IsWindowVisible()) {
                    prompt.EndDialog(IDOK);
                    ticksLeft = cancelTicks;
                }
                if (ticksLeft == 0) {
                    ++cancels;
                    dialog.HandleDialogKey(VK_ESCAPE);
                    break;
                }
                if (ticksLeft > 0)
                    --ticksLeft;
                clock->Advance(500);
                PumpEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!dialog.HasEnded())
                dialog.EndDialog(IDCANCEL);
            if (afterRun)
                afterRun();
        };
    }
    // The texts of the message boxes shown since `from`.
    std::vector<std::string> ShownSince(std::size_t from) const
    {
        std::vector<std::string> texts;
        for (std::size_t i = from; i < boxes->ShownBoxes().size(); ++i)
            texts.push_back(boxes->ShownBoxes()[i].text);
        return texts;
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

    // After a saved page: the server keeps the page's record and the drive left the
    // auto-commutation configuration.
    void ExpectRecordKeptAndAutoCommLeft(TestApp& app, IPellix* pellix, const qvx_motor::AutoCommutationData& record)
    {
        EXPECT_EQ(qvx_motor::ToBytes(qvx_motor::FetchAutoCommutationData(pellix)), qvx_motor::ToBytes(record));
        qvx_drive::AutoCommCommander commander(app.GetDriveAdapter(), &driveClock);
        EXPECT_FALSE(commander.IsAutoCommActive());
    }

    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim;
    std::unique_ptr<CMotorDataObject> motor;
    std::unique_ptr<CMotorFeedbackObject> feedback;
    std::mutex wordsLock;
    std::vector<int> storeSteps;
    SettlingClock driveClock;
    int cancels = 0;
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

// The drive's velocity limits block (serial index 0x37): over speed, zero
// speed and at speed windows, following error, positive and negative
// limit, in counts a loop sample with 16 fraction bits.
constexpr std::uint16_t kVelocityLimitsIndex = 0x37;

// The factory motor, 3000 rpm, on a board switching at 20 kHz; its velocity
// loop on the motor encoder, and the velocity limits read by the program (it
// writes them again after a new resolution). Null when the program has no
// transfers.
qvx_drive::TransferManager* FactoryMotorOnTheMotorEncoder(TestApp& app, IPellix& pellix)
{
    PARAMETER_ERRORS error{};
    EXPECT_EQ(pellix.SetParameterValueDouble(0x190023, 20.0, &error), S_OK);
    EXPECT_EQ(pellix.SetParameterValueFloat(0x1E0008, 3000.0f, &error), S_OK);
    EXPECT_EQ(pellix.SetParameterValueInt(0x1D004B, 0x0201, &error), S_OK);
    qvx_drive::TransferManager* transfers = app.GetTransferManager();
    if (transfers == nullptr)
        return nullptr;
    transfers->EnsureTransfer(13);
    for (qvx_drive::DriveModel* model : {transfers->GetDriveModel(), transfers->GetEditedModel()})
        model->GetControl().GetDriveConfiguration().SetSource(
            4, qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
    transfers->EnsureTransfer(46);
    return transfers;
}

// A resolution at which the motor's maximum speed would no longer fit the
// velocity limits is refused with the field's range message before
// anything reaches the drive: the limits, which the program writes again
// in counts after a new resolution, stay as the drive holds them. A
// resolution that fits is saved, and the limits keep their meaning.
TEST_F(AutoCommPageEndToEndTest, AResolutionTheVelocityLimitsCannotHoldIsRefusedAndTheLimitsStay)
{
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    qvx_drive::TransferManager* transfers = FactoryMotorOnTheMotorEncoder(*app, *pellix);
    ASSERT_NE(transfers, nullptr);
    const std::optional<std::vector<std::uint8_t>> limits = sim.GetBlockImage(kVelocityLimitsIndex);
    ASSERT_TRUE(limits.has_value());

    qvx_motor::AutoCommSaveInputs inputs = Results();
    inputs.resolutionText = "1e9";
    sim.ClearJournal();
    EXPECT_FALSE(qvx_motor::SaveAutoCommResults(inputs));
    EXPECT_EQ(ShownSince(0), std::vector<std::string>{"Resolution Cannot Exceed 1638399!"});
    ReadBlock(pellix, 0x400D0000);
    EXPECT_EQ(WrittenBlocks(sim), std::vector<std::uint16_t>{});
    EXPECT_EQ(sim.GetBlockImage(kVelocityLimitsIndex), limits);

    // The drive's own 4000 lines: saved, the limits as they were.
    inputs.resolutionText = "4000";
    const std::size_t shown = boxes->ShownBoxes().size();
    ASSERT_TRUE(qvx_motor::SaveAutoCommResults(inputs));
    EXPECT_EQ(ShownSince(shown), std::vector<std::string>{kStoreQuestion});
    ReadBlock(pellix, 0x400D0000);
    EXPECT_EQ(DriveValue(pellix, 0x30014, 0x40030000), 4000);
    EXPECT_EQ(sim.GetBlockImage(kVelocityLimitsIndex), limits);
    pellix.Release();
    app->ExitInstance();
}

// A velocity limit the user set above the motor's maximum speed takes the
// same rule: the drive's over-speed limit at 6000 rpm (160 counts a loop
// sample at 4000 lines, 10000 samples a second) beside the motor's 3000
// rpm fits up to 819199 lines, not the 1638399 the maximum speed alone
// allows. Above it the resolution is refused before anything reaches the
// drive, every limit as the drive holds it; at it the limits are written
// again in counts and keep their meaning.
TEST_F(AutoCommPageEndToEndTest, AResolutionAVelocityLimitAboveTheMaximumSpeedCannotHoldIsRefused)
{
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    qvx_drive::TransferManager* transfers = FactoryMotorOnTheMotorEncoder(*app, *pellix);
    ASSERT_NE(transfers, nullptr);
    // The over-speed limit, the block's first word: 160 counts a sample.
    std::vector<std::uint8_t> limits = sim.GetBlockImage(kVelocityLimitsIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(limits.size(), 4u);
    const auto overSpeed = [](const std::vector<std::uint8_t>& image) {
        return static_cast<std::int32_t>(image[0] | image[1] << 8 | image[2] << 16 |
                                         static_cast<std::uint32_t>(image[3]) << 24) /
               65536.0;
    };
    const std::uint32_t raw = 160u << 16;
    for (int i = 0; i < 4; ++i)
        limits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(raw >> (8 * i));
    sim.SetBlockImage(kVelocityLimitsIndex, limits);
    // The program's models take the drive's limits, as after a read.
    ReadBlock(pellix, 0x40330000);
    transfers->ReadTransfer(46, 0);
    transfers->RevertTransfer(46);

    struct Row {
        const char* resolution;
        const char* refusal;  // null: saved
        double overSpeed;     // the drive's over-speed limit after it, counts a sample
    };
    const Row rows[] = {
        {"1e9", "Resolution Cannot Exceed 819199!", 160.0},
        {"1638399", "Resolution Cannot Exceed 819199!", 160.0},
        {"819200", "Resolution Cannot Exceed 819199!", 160.0},
        // 6000 rpm at 819199 lines: 100 * 4 * 819199 / 10000.
        {"819199", nullptr, 32767.96},
        {"4000", nullptr, 160.0},
    };
    qvx_motor::AutoCommSaveInputs inputs = Results();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.resolution);
        inputs.resolutionText = row.resolution;
        const std::size_t shown = boxes->ShownBoxes().size();
        sim.ClearJournal();
        EXPECT_EQ(qvx_motor::SaveAutoCommResults(inputs), row.refusal == nullptr);
        ReadBlock(pellix, 0x400D0000);
        if (row.refusal != nullptr) {
            EXPECT_EQ(ShownSince(shown), std::vector<std::string>{row.refusal});
            EXPECT_EQ(WrittenBlocks(sim), std::vector<std::uint16_t>{});
        } else {
            EXPECT_EQ(ShownSince(shown), std::vector<std::string>{kStoreQuestion});
        }
        const std::vector<std::uint8_t> after =
            sim.GetBlockImage(kVelocityLimitsIndex).value_or(std::vector<std::uint8_t>(4, 0));
        EXPECT_NEAR(overSpeed(after), row.overSpeed, 0.01);
    }
    pellix.Release();
    app->ExitInstance();
}

TEST_F(AutoCommPageEndToEndTest, ApplyAfterARunPutsItsValuesIntoTheDriveAndStoresThem)
{
    auto app = StartOnMotor();
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    CAutoCommDataConfirmationView* view = OpenPage(*app);
    ASSERT_NE(view, nullptr);
    DriveDialogs();
    dialogsShown.clear();
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_START, BN_CLICKED), 0);
    PumpEvents();
    ASSERT_EQ(dialogsShown, (std::vector<UINT>{IDD_AUTOCOMM_PROGRESS, IDD_AUTOCOMM_TRAVEL}));
    ASSERT_TRUE(view->IsModified()) << "the run's results wait for Apply";
    ASSERT_EQ(view->IsDlgButtonChecked(IDC_AC_ENCODER), BST_CHECKED);

    // The velocity loop on the motor encoder: results without the encoder
    // (its box clear, as a run whose encoder counts were not taken leaves
    // it) are refused and nothing reaches the drive.
    qvx_drive::TransferManager* transfers = app->GetTransferManager();
    ASSERT_NE(transfers, nullptr);
    transfers->EnsureTransfer(13);
    qvx_drive::DriveConfigurationSettings& configuration =
        transfers->GetDriveModel()->GetControl().GetDriveConfiguration();
    ASSERT_NE(configuration.GetSource(4), nullptr);
    const qvx_drive::ControlSource velocityFeedback = *configuration.GetSource(4);
    configuration.SetSource(4, qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
    view->CheckDlgButton(IDC_AC_ENCODER, BST_UNCHECKED);
    std::size_t shown = boxes->ShownBoxes().size();
    sim.ClearJournal();
    view->ApplyOrKeep();
    PumpEvents();
    EXPECT_EQ(ShownSince(shown), std::vector<std::string>{qvx_motor::kLoopFeedbackNeedsEncoder});
    EXPECT_TRUE(view->IsModified());
    ReadBlock(pellix, 0x400D0000);
    EXPECT_EQ(WrittenBlocks(sim), std::vector<std::uint16_t>{});

    // With the encoder kept the results go into the drive.
    configuration.SetSource(4, velocityFeedback);
    view->CheckDlgButton(IDC_AC_ENCODER, BST_CHECKED);
    const qvx_motor::AutoCommutationData record = view->Record();
    const std::uint32_t storesBefore = drive.Memory()->StoresAccepted();
    shown = boxes->ShownBoxes().size();
    view->ApplyOrKeep();
    PumpEvents();
    EXPECT_EQ(ShownSince(shown), std::vector<std::string>{kStoreQuestion});
    EXPECT_FALSE(view->IsModified());
    ASSERT_TRUE(WaitFor([&] { return drive.Memory()->StoresAccepted() == storesBefore + 1; }));
    // The save's own store request starts a series; the confirmed store then
    // runs the whole series.
    EXPECT_EQ(StoreSteps(), (std::vector<int>{1, 1, 2, 3, 4}));

    // The words and angles the drive holds now: sinusoidal, synchronised by
    // the index with halls; the record's hall table; the synchronisation
    // counts as angles; the counts per electrical cycle of 4000 lines and 8
    // poles.
    EXPECT_EQ(MotorType(sim), 2);
    EXPECT_EQ(DriveValue(pellix, 0x30010, 0x40030000), 2);
    EXPECT_EQ(DriveValue(pellix, 0x3002C, 0x40030000), 7);
    for (int state = 0; state < 8; ++state)
        EXPECT_EQ(DriveValue(pellix, 0x3001F + state, 0x40030000), AngleUnits(record.hallStateAngle[state]))
            << "hall state " << state;
    EXPECT_EQ(DriveValue(pellix, 0x3001E, 0x40030000), record.hallStateMask);
    const int perCycle = record.countsPerCycle;
    EXPECT_EQ(DriveValue(pellix, 0x30017, 0x40030000),
              qvx_motor::ConvertCountsToCommutationAngle(record.positiveIndexSync, perCycle));
    EXPECT_EQ(DriveValue(pellix, 0x30018, 0x40030000),
              qvx_motor::ConvertCountsToCommutationAngle(record.negativeIndexSync, perCycle));
    EXPECT_EQ(DriveValue(pellix, 0x30015, 0x40030000),
              qvx_motor::ConvertCountsToCommutationAngle(record.positiveHallEdgeSync, perCycle));
    EXPECT_EQ(DriveValue(pellix, 0x2D0007, 0x402D0000),
              qvx_motor::ConvertCountsToCommutationAngle(record.positiveIndexSync, perCycle));
    EXPECT_EQ(DriveValue(pellix, 0x2D0003, 0x402D0000), 3);
    EXPECT_EQ(DriveValue(pellix, 0x30014, 0x40030000), 4000);
    // The velocity loop's feedback polarity: the encoder's for a loop on the
    // motor encoder, else the fitted slope's.
    LONG velocitySource = -1;
    PARAMETER_ERRORS error{};
    EXPECT_EQ(pellix->GetParameterValueInt(0x2F0049, &velocitySource, &error), S_OK);
    EXPECT_EQ(DriveValue(pellix, 0x1F000B, 0x401F0000), velocitySource == 4                  ? record.encoderPolarity
                                                        : (record.positiveSlope & 0xFF) == 0 ? 1
                                                                                             : 0)
        << "velocity source " << velocitySource << ", slope " << record.positiveSlope;
    ExpectRecordKeptAndAutoCommLeft(*app, pellix, record);

    ClosePage(view);
    pellix.Release();
    app->ExitInstance();
}

TEST_F(AutoCommPageEndToEndTest, TheStartRefusesCommandedBrakingAndQuickStopAsTheDriveReportsThem)
{
    auto app = StartOnMotor();
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    drivesim::DriveProcedures& procedures = *drive.Procedures();
    const struct {
        const char* name;
        bool braking;
        bool quickStop;
        const char* message;
    } rows[] = {
        {"dynamic braking", true, false, kBraking},
        {"quick stop", false, true, kQuickStop},
        {"both: braking is named", true, true, kBraking},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        procedures.SetCommandedDynamicBraking(row.braking);
        procedures.SetCommandedQuickStop(row.quickStop);
        CAutoCommDataConfirmationView* view = OpenPage(*app);
        ASSERT_NE(view, nullptr);
        // The page asked for the status block as it opened; its answer is in.
        ReadBlock(pellix, 0x400D0000);
        DriveDialogs();
        dialogsShown.clear();
        const std::size_t shown = boxes->ShownBoxes().size();
        sim.ClearJournal();
        view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_START, BN_CLICKED), 0);
        PumpEvents();
        EXPECT_EQ(ShownSince(shown), std::vector<std::string>{row.message});
        EXPECT_TRUE(dialogsShown.empty());
        ReadBlock(pellix, 0x400D0000);
        EXPECT_EQ(WrittenBlocks(sim), std::vector<std::uint16_t>{}) << "the drive was not touched";
        EXPECT_FALSE(view->IsModified());
        ClosePage(view);
    }
    procedures.SetCommandedDynamicBraking(false);
    procedures.SetCommandedQuickStop(false);
    pellix.Release();
    app->ExitInstance();
}

TEST_F(AutoCommPageEndToEndTest, AFeedbackSensorErrorAfterTheRunDropsItsResults)
{
    auto app = StartOnMotor();
    ASSERT_TRUE(app->IsServerReady());
    CAutoCommDataConfirmationView* view = OpenPage(*app);
    ASSERT_NE(view, nullptr);
    drivesim::DriveProcedures& procedures = *drive.Procedures();
    DriveDialogs([&procedures] { procedures.SetFeedbackSensorError(true); });
    dialogsShown.clear();
    const std::size_t shown = boxes->ShownBoxes().size();
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_START, BN_CLICKED), 0);
    PumpEvents();
    const std::vector<std::string> texts = ShownSince(shown);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Feedback sensor error during AutoComm");
    // No travel check, nothing shown, nothing to apply.
    EXPECT_EQ(dialogsShown, std::vector<UINT>{IDD_AUTOCOMM_PROGRESS});
    EXPECT_EQ(view->Record().checkFlags, 0);
    EXPECT_EQ(view->Record().checkFlags2, 0);
    EXPECT_FALSE(view->IsModified());
    procedures.SetFeedbackSensorError(false);
    ClosePage(view);
    app->ExitInstance();
}

TEST_F(AutoCommPageEndToEndTest, ACancelDuringTheRunRestoresTheDriveAndWritesNoResults)
{
    auto app = StartOnMotor();
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    CAutoCommDataConfirmationView* view = OpenPage(*app);
    ASSERT_NE(view, nullptr);
    const qvx_motor::AutoCommutationBytes kept = qvx_motor::ToBytes(qvx_motor::FetchAutoCommutationData(pellix));
    ReadBlock(pellix, 0x400D0000);
    const DriveMode before = ModeOf(sim);
    ASSERT_EQ(before.activeMode.size(), 4u);
    DriveDialogs({}, 2);
    dialogsShown.clear();
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_START, BN_CLICKED), 0);
    PumpEvents();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dialogsShown, std::vector<UINT>{IDD_AUTOCOMM_PROGRESS}) << "no travel check after a cancel";
    EXPECT_FALSE(view->IsModified());
    ReadBlock(pellix, 0x400D0000);
    // The drive left the auto-commutation configuration; no results reached
    // the server or the drive's store.
    qvx_drive::AutoCommCommander commander(app->GetDriveAdapter(), &driveClock);
    EXPECT_FALSE(commander.IsAutoCommActive());
    EXPECT_EQ(ModeOf(sim).activeMode, before.activeMode);
    EXPECT_TRUE(ModeOf(sim).bridgeInhibited);
    // The drive's generator is idle, nothing of the run's ramp left in it:
    // type 4, period and duty 0.
    EXPECT_EQ(DriveValue(pellix, 0x2E0000, 0x402E0000), 4);
    EXPECT_EQ(DriveValue(pellix, 0x2E0001, 0x402E0000), 0);
    EXPECT_EQ(DriveValue(pellix, 0x2E0002, 0x402E0000), 0);
    EXPECT_EQ(qvx_motor::ToBytes(qvx_motor::FetchAutoCommutationData(pellix)), kept);
    EXPECT_TRUE(StoreSteps().empty());
    ClosePage(view);
    pellix.Release();
    app->ExitInstance();
}

// The drive as built has current limits: a run needs nothing set first.
// Its results stay in the page: closing the page without Apply writes
// nothing to the drive and leaves the server's record and values as they
// were before the run.
TEST_F(AutoCommPageEndToEndTest, ARunAtTheDrivesOwnCurrentFindsTheMotorAndAClosedPageKeepsNothingOfIt)
{
    auto app = StartOnMotor(false);
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    const auto hallPhasing = [&] {
        BSTR text = nullptr;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->GetParameterString(0x1E000D, &text, &error), S_OK);
        const std::string phasing = qvx::com::utf16ToUtf8(qvx::com::bstrView(text));
        SysFreeString(text);
        return phasing;
    };
    const auto commutationValues = [&] {
        std::vector<LONG> values;
        for (const LONG code : {0x30010, 0x3002C, 0x30012, 0x3001E, 0x3001F, 0x30020, 0x30021, 0x30022, 0x30023,
                                0x30024, 0x30025, 0x30026, 0x30015, 0x30016, 0x30017, 0x30018, 0x2D0003}) {
            LONG value = -1;
            PARAMETER_ERRORS error{};
            EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
            values.push_back(value);
        }
        return values;
    };
    CAutoCommDataConfirmationView* view = OpenPage(*app);
    ASSERT_NE(view, nullptr);
    const qvx_motor::AutoCommutationBytes kept = qvx_motor::ToBytes(qvx_motor::FetchAutoCommutationData(pellix));
    const std::vector<LONG> valuesBefore = commutationValues();
    ASSERT_EQ(hallPhasing(), "120");

    DriveDialogs();
    dialogsShown.clear();
    const std::size_t shown = boxes->ShownBoxes().size();
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_START, BN_CLICKED), 0);
    PumpEvents();
    const std::vector<std::string> texts = ShownSince(shown);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front().find("each direction at 10.00 Amps."), std::string::npos) << texts.front();
    ASSERT_EQ(dialogsShown, (std::vector<UINT>{IDD_AUTOCOMM_PROGRESS, IDD_AUTOCOMM_TRAVEL}));
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_AC_ENCODER), BST_CHECKED);
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_AC_HALLS), BST_CHECKED);
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_RESOLUTION), "4000");

    ReadBlock(pellix, 0x400D0000);
    sim.ClearJournal();
    ClosePage(view);
    ReadBlock(pellix, 0x400D0000);
    EXPECT_EQ(WrittenBlocks(sim), std::vector<std::uint16_t>{});
    EXPECT_EQ(qvx_motor::ToBytes(qvx_motor::FetchAutoCommutationData(pellix)), kept);
    EXPECT_EQ(commutationValues(), valuesBefore);
    EXPECT_EQ(hallPhasing(), "120");
    EXPECT_TRUE(StoreSteps().empty());
    pellix.Release();
    app->ExitInstance();
}

// The drive options whose runs end differently: a resolver (option code 1)
// has phase detection after the run and the resolver's proposal; a sine
// encoder (2) and serial encoders (6, 7) run the encoder wiring check after
// the run, whose offset angle and direction the save puts into the drive.
struct OptionRow {
    const char* name;
    std::uint16_t optionCode;
    bool halls;
    LONG feedbackDevice;
    // What the save leaves: the halls of option codes other than 0 and 3
    // are never taken, so the encoder alone.
    LONG savedFeedbackDevice;
    std::vector<UINT> dialogs;
    // Phase detections the drive ran for the start and for Apply.
    int phaseDetectsForRun;
    int phaseDetectsForApply;
    const char* proposedResolution;
};

void PrintTo(const OptionRow& row, std::ostream* out)
{
    *out << row.name;
}

// The moving motor for `row`: 4096 counts per electrical cycle (16384 a
// turn, 14 bits) whose zero lies at 270 electrical degrees, 120-degree
// halls or none, one index; the option code in the firmware block.
drivesim::DriveSetup OptionDrive(const OptionRow& row)
{
    drivesim::DriveSetup setup = MovingMotorDrive();
    setup.profile.configurationWord = row.optionCode;
    drivesim::MovingMotor::Options& options = *setup.behaviours.motor;
    options.motor.countsPerCycle = 4096.0;
    // The encoder reads 1024 at electrical angle 0: its zero lies at 270
    // degrees turning forward.
    options.motor.countAtZero = 1024;
    if (!row.halls)
        options.motor.hallTable = drivesim::MotorModel::HallTable{0, 0, 0, 0, 0, 0};
    return setup;
}

class AutoCommOptionCodeEndToEndTest : public AutoCommPageEndToEndTest, public testing::WithParamInterface<OptionRow> {
protected:
    AutoCommOptionCodeEndToEndTest() : AutoCommPageEndToEndTest(OptionDrive(GetParam())) {}
};

TEST_P(AutoCommOptionCodeEndToEndTest, ARunEndsAsTheDrivesFeedbackAsksAndApplySavesIt)
{
    const OptionRow& row = GetParam();
    auto app = StartOnMotor();
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    PARAMETER_ERRORS error{};
    EXPECT_EQ(pellix->SetParameterValueInt(0x30014, 4096, &error), S_OK);
    EXPECT_EQ(pellix->SetParameterValueInt(0x2D0003, row.feedbackDevice, &error), S_OK);
    EXPECT_EQ(pellix->SetParameterValueInt(0x420014, 14, &error), S_OK);
    CAutoCommDataConfirmationView* view = OpenPage(*app);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetOptionCodeValue(), row.optionCode) << "the option code comes from the drive's firmware block";
    drivesim::DriveProcedures& procedures = *drive.Procedures();
    const int phaseDetectsBefore = procedures.PhaseDetectRuns();
    ReadBlock(pellix, 0x400D0000);
    const DriveMode before = ModeOf(sim);
    ASSERT_EQ(before.activeMode.size(), 4u);
    ASSERT_TRUE(before.bridgeInhibited);
    DriveDialogs();
    dialogsShown.clear();
    std::size_t shown = boxes->ShownBoxes().size();
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_START, BN_CLICKED), 0);
    PumpEvents();
    ASSERT_EQ(dialogsShown, row.dialogs);
    ASSERT_TRUE(view->IsModified()) << "the run's results wait for Apply";
    for (const std::string& text : ShownSince(shown))
        EXPECT_EQ(text.find("Feedback requires phase detection."), std::string::npos) << text;
    EXPECT_EQ(procedures.PhaseDetectRuns() - phaseDetectsBefore, row.phaseDetectsForRun);
    EXPECT_FALSE(procedures.PhaseDetectRunning());
    // The drive is back in the mode it had, its bridge inhibited.
    ReadBlock(pellix, 0x400D0000);
    EXPECT_EQ(ModeOf(sim).activeMode, before.activeMode);
    EXPECT_TRUE(ModeOf(sim).bridgeInhibited);
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_RESOLUTION), row.proposedResolution);
    const qvx_config::EncoderWiringCheckData wiring = view->GetWiringCheckData();
    const bool wiringCheck = row.optionCode != 1;
    if (wiringCheck) {
        // The motor's encoder counts up as the forced angle turns forward,
        // and the run's polarity is taken over from the check.
        EXPECT_EQ(wiring.wiringPolarity, 1);
        EXPECT_NEAR(wiring.angle, 270.0, 1.0) << "the encoder's zero";
        EXPECT_EQ(view->Record().encoderPolarity, wiring.wiringPolarity);
    }

    const qvx_motor::AutoCommutationData record = view->Record();
    const std::uint32_t storesBefore = drive.Memory()->StoresAccepted();
    const int phaseDetectsBeforeApply = procedures.PhaseDetectRuns();
    shown = boxes->ShownBoxes().size();
    view->ApplyOrKeep();
    PumpEvents();
    EXPECT_EQ(ShownSince(shown), std::vector<std::string>{kStoreQuestion});
    EXPECT_FALSE(view->IsModified());
    ASSERT_TRUE(WaitFor([&] { return drive.Memory()->StoresAccepted() == storesBefore + 1; }));
    EXPECT_EQ(procedures.PhaseDetectRuns() - phaseDetectsBeforeApply, row.phaseDetectsForApply);
    if (wiringCheck) {
        EXPECT_EQ(DriveValue(pellix, 0x30019, 0x40030000), AngleUnits(wiring.angle)) << wiring.angle << " degrees";
        EXPECT_EQ(DriveValue(pellix, 0x420000, 0x40420000), wiring.polarityConfirmed);
    }
    if (row.optionCode == 6 || row.optionCode == 7) {
        EXPECT_EQ(DriveValue(pellix, 0x420014, 0x40420000), 14);
    }
    EXPECT_EQ(DriveValue(pellix, 0x2D0003, 0x402D0000), row.savedFeedbackDevice);
    ExpectRecordKeptAndAutoCommLeft(*app, pellix, record);

    ClosePage(view);
    pellix.Release();
    app->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(
    OptionCodes, AutoCommOptionCodeEndToEndTest,
    testing::Values(
        OptionRow{"resolver", 1, false, 4, 4, {IDD_AUTOCOMM_PROGRESS, IDD_AUTOCOMM_TRAVEL}, 1, 1, "16384"},
        OptionRow{
            "sine encoder", 2, true, 3, 1, {IDD_AUTOCOMM_PROGRESS, IDD_WIRING_CHECK, IDD_AUTOCOMM_TRAVEL}, 5, 1, "64"},
        OptionRow{"serial encoder",
                  6,
                  false,
                  3,
                  1,
                  {IDD_AUTOCOMM_PROGRESS, IDD_WIRING_CHECK, IDD_AUTOCOMM_TRAVEL},
                  5,
                  1,
                  "14"},
        OptionRow{"second serial encoder",
                  7,
                  false,
                  3,
                  1,
                  {IDD_AUTOCOMM_PROGRESS, IDD_WIRING_CHECK, IDD_AUTOCOMM_TRAVEL},
                  5,
                  1,
                  "14"}),
    [](const testing::TestParamInfo<OptionRow>& info) { return "OptionCode" + std::to_string(info.param.optionCode); });

}  // namespace
}  // namespace shell_test
