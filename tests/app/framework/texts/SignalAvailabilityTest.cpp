// The signal catalog's refresh from the drive models and its project
// subscriber, against two models and a transfer manager whose transfers only
// record what they are asked. A program of its own: the catalog is
// process-wide and the first test sees it as the program starts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/FakeParamTransfer.h"
#include "fakes/TestTransfers.h"

#include "app/framework/texts/SignalCategories.h"
#include "app/model/DriveModel.h"
#include "app/model/EncoderInput.h"
#include "app/model/MotorSettings.h"
#include "app/model/SignalSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitDefinitions.h"

namespace {

using qvx_drive::TransferManager;

// Four different texts, so a label stored in the wrong place shows up. They stand for position,
// velocity, motor velocity and temperature in that order.
const SignalUnitLabels kLabels{"mm", "mm/s", "rev/s", "C"};
SignalUnitLabels Labels()
{
    return kLabels;
}

class SignalAvailability : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefineUnits();
        manager = std::make_unique<TransferManager>(&fake, &drive, &edited);
    }
    // The manager goes first and takes its subscriber with it. Initializing with nothing then
    // drops the stored refresh, which may refer to locals of the test that has just ended.
    void TearDown() override
    {
        manager.reset();
        // What a test changed must not reach the next one.
        SignalCategories::Initialize(nullptr, {});
    }

    void Refresh() { SignalCategories::UpdateAvailability(Labels, manager.get(), &drive, &edited); }
    // A missing signal is recorded as a failure and answered with an empty entry, so the test can
    // go on without touching a null pointer. The entry is static because a reference to it is
    // returned.
    const SignalInfo& Signal(int id)
    {
        const SignalInfo* signal = SignalCategories::FindSignal(id);
        EXPECT_NE(signal, nullptr) << id;
        static const SignalInfo none{};
        return signal ? *signal : none;
    }
    void SetSourceKind(int signal, int kind)
    {
        // The entries have to be created before one can be fetched. The kind is written to the
        // edited model, not to the drive's.
        edited.GetMonitoring().GetSignals().CreateEntries();
        edited.GetMonitoring().GetSignals().GetEntry(signal)->dimensionId = kind;
    }

    // The manager is declared last and so destroyed first, as it holds pointers to the fake
    // transfer and to both models.
    qvx_test::ScopedRecordingTransfers transfers;
    qvx_test::FakeParamTransfer fake;
    qvx_drive::DriveModel drive;
    qvx_drive::DriveModel edited;
    std::unique_ptr<TransferManager> manager;
};

// First in this program: nothing has refreshed the catalog yet.
TEST_F(SignalAvailability, BeforeTheFirstRefreshTheForceSignalHasNoNameAndLookUpsOfNoSignalGiveNull)
{
    ASSERT_NE(SignalCategories::FindSignal(31), nullptr);
    // The name is put together by a refresh from the motor's word, for instance "Torque Measured",
    // so it is empty until then. This holds only while no earlier test has refreshed the
    // process-wide catalog.
    EXPECT_EQ(SignalCategories::FindSignal(31)->name, "");
    EXPECT_EQ(SignalCategories::FindSignal(31), SignalCategories::GetSignal(31));
    EXPECT_EQ(SignalCategories::FindSignal(0), nullptr);
    EXPECT_EQ(SignalCategories::FindSignal(99), nullptr);
    EXPECT_EQ(SignalCategories::FindSignal(-1), nullptr);
}

TEST_F(SignalAvailability, ARefreshEnsuresItsTransfersThenAsksForTheLabelsAndFillsThem)
{
    // The working units the labels come from are read by those transfers.
    bool ensuredFirst = false;
    SignalCategories::UpdateAvailability(
        [&] {
            // Evaluated at the moment the labels are asked for, so it catches a refresh that asks
            // first and ensures its transfers afterwards.
            ensuredFirst = manager->FindTransfer(50) != nullptr && manager->FindTransfer(38) != nullptr;
            return kLabels;
        },
        manager.get(), &drive, &edited);
    EXPECT_TRUE(ensuredFirst);
    std::vector<int> ensured;
    // Other classes may be created along the way, so only the six that matter are kept, in the
    // order of their creation.
    for (int cls : transfers.Created()) {
        if (cls == 8 || cls == 13 || cls == 18 || cls == 26 || cls == 50 || cls == 38)
            ensured.push_back(cls);
    }
    // Feedback (18) brings its own dependencies along first.
    EXPECT_EQ(ensured, (std::vector<int>{8, 13, 26, 50, 18, 38}));
    EXPECT_EQ(PositionUnitLabel(), "mm");
    EXPECT_EQ(VelocityUnitLabel(), "mm/s");
    EXPECT_EQ(MotorVelocityUnitLabel(), "rev/s");
    EXPECT_EQ(TemperatureUnitLabel(), "C");
    for (const SignalInfo& signal : SignalCategories::GetSignals(3))
        EXPECT_EQ(signal.unit, "mm") << signal.name;
    for (const SignalInfo& signal : SignalCategories::GetSignals(2)) {
        EXPECT_EQ(signal.unit, "mm/s") << signal.name;
        EXPECT_EQ(signal.kind, kSignalVelocity) << signal.name;
    }
    for (const SignalInfo& signal : SignalCategories::GetSignals(7))
        EXPECT_EQ(signal.unit, "C") << signal.name;
}

TEST_F(SignalAvailability, FedSignalsConvertAsTheirSource)
{
    struct Row {
        int sourceKind;
        std::string unit;
        int kind;
    };
    // Kinds 9, 11 and 15 give velocity, 1, 2 and 8 give position, and the rest, -1 included, stay
    // plain in "A". The plain rows come last on purpose of order: they follow rows that set
    // another unit, so a refresh that failed to reset it would show.
    const Row rows[] = {{9, "mm/s", kSignalVelocity}, {11, "mm/s", kSignalVelocity}, {15, "mm/s", kSignalVelocity},
                        {1, "mm", kSignalPosition},   {2, "mm", kSignalPosition},    {8, "mm", kSignalPosition},
                        {0, "A", kSignalPlain},       {3, "A", kSignalPlain},        {10, "A", kSignalPlain},
                        {16, "A", kSignalPlain},      {-1, "A", kSignalPlain}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sourceKind);
        SetSourceKind(1, row.sourceKind);
        SetSourceKind(2, row.sourceKind);
        Refresh();
        for (int id : {1, 2}) {
            EXPECT_EQ(Signal(id).unit, row.unit) << id;
            EXPECT_EQ(Signal(id).kind, row.kind) << id;
        }
    }
}

TEST_F(SignalAvailability, TheBoardDecidesFeedbackAnalogAndInterfaceInputsEncoderAndThermistor)
{
    struct Row {
        const char* what;
        bool auxEncoder;
        int analogInputs;
        int interfaceInputs;
        int encoderValue;
        bool thermistorMissing;
    };
    const Row rows[] = {
        {"bare board", false, 0, 0, 0, true},
        {"one analog input, encoder value 4", false, 1, 2, 4, false},
        {"two analog inputs, auxiliary encoder, sine and cosine", true, 2, 4, 2, false},
        {"four analog inputs, eight interface inputs", true, 4, 8, 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        drive.GetControlBoard().GetBoard().SetIoCount(qvx_drive::ControlBoardSettings::kIoAnalogInputs,
                                                      row.analogInputs);
        // The board is kept from row to row and nothing removes the encoder again, so rows with
        // one must come after those without. The look-up keeps the fourth row from adding a second
        // encoder.
        if (row.auxEncoder && !drive.GetControlBoard().GetBoard().FindSignal(8, 1))
            drive.GetControlBoard().GetBoard().AddSignal(std::make_unique<qvx_drive::EncoderInput>(1));
        auto& firmware = drive.GetControlBoard().GetFirmware();
        firmware.SetInterfaceInputCount(row.interfaceInputs);
        firmware.SetModeWord(row.encoderValue);
        // The word lists what is missing, so a set bit 11 takes signal 68 away and a clear one
        // offers it.
        firmware.SetMissingFeatures(row.thermistorMissing ? 1u << 11 : 0u);
        Refresh();

        EXPECT_EQ(Signal(55).available, row.auxEncoder ? 1 : 0);
        EXPECT_EQ(Signal(55).capturable, row.auxEncoder ? 1 : 0);
        EXPECT_EQ(Signal(10).available, 1) << "Primary Feedback stays offered";
        EXPECT_EQ(Signal(10).capturable, 1);
        // Inputs are offered from the first up to the count. With one analog and two interface
        // inputs, 50, 77 and 78 are available while 51 to 53, 79 and 80 are not.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Signal(50 + i).available, i < row.analogInputs ? 1 : 0) << Signal(50 + i).name;
            EXPECT_EQ(Signal(77 + i).available, i < row.interfaceInputs ? 1 : 0) << Signal(77 + i).name;
            EXPECT_EQ(Signal(81 + i).available, 0) << Signal(81 + i).name << " is never offered";
        }
        // Only encoder values 2 and 3 offer the three signals. The rows with 0 and 4 check a value
        // on either side.
        const bool sineCosine = row.encoderValue == 2 || row.encoderValue == 3;
        for (int id : {62, 63, 64}) {
            EXPECT_EQ(Signal(id).available, sineCosine ? 1 : 0) << Signal(id).name;
            EXPECT_EQ(Signal(id).capturable, sineCosine ? 1 : 0) << Signal(id).name;
        }
        EXPECT_EQ(Signal(68).available, row.thermistorMissing ? 0 : 1);
        // The thermistor signal can be available but is never capturable, unlike the signals
        // above, where both flags go together.
        EXPECT_EQ(Signal(68).capturable, 0);
    }
}

TEST_F(SignalAvailability, OnlyAPermanentMagnetMotorOffersTorqueOrForce)
{
    struct Row {
        int dynamics;
        int linear;
        bool shown;
        const char* word;
    };
    // The first number alone decides whether category 9 is shown, and only 0 shows it. The second
    // picks the word, and it does so for a hidden category too, as the last row expects "Force".
    const Row rows[] = {{0, 0, true, "Torque"}, {0, 1, true, "Force"}, {1, 0, false, "Torque"}, {2, 1, false, "Force"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dynamics) + "/" + std::to_string(row.linear));
        // The edited motor decides; the drive's is the other way round.
        edited.GetPowerStage().GetMotor().SetDynamicsKind(row.dynamics);
        edited.GetPowerStage().GetMotor().SetLinear(row.linear);
        drive.GetPowerStage().GetMotor().SetDynamicsKind(row.dynamics == 0 ? 1 : 0);
        drive.GetPowerStage().GetMotor().SetLinear(row.linear == 0 ? 1 : 0);
        Refresh();
        EXPECT_EQ(SignalCategories::GetCategory(9)->shown, row.shown ? 1 : 0);
        EXPECT_EQ(SignalCategories::GetCategory(9)->name, row.word);
        EXPECT_EQ(Signal(31).name, std::string(row.word) + " Measured");
        EXPECT_EQ(Signal(31).unit, row.word);
        EXPECT_EQ(Signal(31).kind, kSignalForce);
    }
}

TEST_F(SignalAvailability, WithoutAManagerOrAModelNothingChanges)
{
    // Four inputs and the text "before" are set up so that a refresh that did run would offer
    // signal 52 and write "mm" over the label.
    drive.GetControlBoard().GetBoard().SetIoCount(qvx_drive::ControlBoardSettings::kIoAnalogInputs, 4);
    PositionUnitLabel() = "before";
    const uint8_t analog = Signal(52).available;
    // Each call lacks exactly one of the three pointers, so every check is tried by itself. A
    // refused refresh must not create transfers either.
    SignalCategories::UpdateAvailability(Labels, nullptr, &drive, &edited);
    SignalCategories::UpdateAvailability(Labels, manager.get(), nullptr, &edited);
    SignalCategories::UpdateAvailability(Labels, manager.get(), &drive, nullptr);
    EXPECT_EQ(PositionUnitLabel(), "before");
    EXPECT_EQ(Signal(52).available, analog);
    EXPECT_TRUE(transfers.Created().empty());
}

TEST_F(SignalAvailability, TheSubscriberReloadsSignalsAfterAWriteAndOnlyRefreshesAfterARead)
{
    int refreshes = 0;
    // Transfer 38 is created beforehand and the events are cleared afterwards, so what is recorded
    // later comes from the subscriber alone.
    manager->EnsureTransfer(38);
    SignalCategories::Initialize(manager.get(), [&] { ++refreshes; });
    ASSERT_NE(SignalCategories::GetProjectSubscriber(), nullptr);
    transfers.events.clear();

    for (int cls : {13, 18, 26, 50}) {
        SCOPED_TRACE(cls);
        refreshes = 0;
        transfers.events.clear();
        // A write to one of these four classes makes transfer 38 record 'R' and then 'V', followed
        // by one refresh. A read only refreshes, which brings the count to 2, and an approval
        // leaves it there.
        EXPECT_TRUE(manager->NotifySubscribers(cls, TransferManager::kEventWritten));
        EXPECT_EQ(transfers.events, (std::vector<qvx_test::TransferEvent>{{'R', 38, 0}, {'V', 38, 0}}));
        EXPECT_EQ(refreshes, 1);

        transfers.events.clear();
        EXPECT_TRUE(manager->NotifySubscribers(cls, TransferManager::kEventRead));
        EXPECT_TRUE(transfers.events.empty());
        EXPECT_EQ(refreshes, 2);
        EXPECT_TRUE(manager->NotifySubscribers(cls, TransferManager::kEventApprove));
        EXPECT_EQ(refreshes, 2);
    }
    refreshes = 0;
    transfers.events.clear();
    // Classes 8 and 38 belong to those a refresh ensures, yet their events must cause neither a
    // reload nor a refresh. The notification itself still answers true.
    for (int cls : {8, 38, 9, 25}) {
        EXPECT_TRUE(manager->NotifySubscribers(cls, TransferManager::kEventWritten));
        EXPECT_TRUE(manager->NotifySubscribers(cls, TransferManager::kEventRead));
    }
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(transfers.events.empty());
}

TEST_F(SignalAvailability, ASecondInitializeLeavesOneSubscriberAndTheManagerDeletesItAtItsEnd)
{
    int refreshes = 0;
    SignalCategories::Initialize(manager.get(), [&] { ++refreshes; });
    // The second call has to replace the first subscriber. If both stayed, the one read event
    // below would count two refreshes.
    SignalCategories::Initialize(manager.get(), [&] { ++refreshes; });
    ASSERT_NE(SignalCategories::GetProjectSubscriber(), nullptr);
    manager->NotifySubscribers(26, TransferManager::kEventRead);
    EXPECT_EQ(refreshes, 1) << "one subscriber is told";

    // The refresh the application installs runs the catalog's own refresh.
    SignalCategories::Initialize(manager.get(), [&] {
        ++refreshes;
        SignalCategories::UpdateAvailability(Labels, manager.get(), &drive, &edited);
    });
    // Dynamics kind 1 hides category 9, so the check below proves that the event led to a real
    // refresh of the catalog and not just to a higher count.
    edited.GetPowerStage().GetMotor().SetDynamicsKind(1);
    manager->NotifySubscribers(26, TransferManager::kEventRead);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(SignalCategories::GetCategory(9)->shown, 0);

    // Deleting the manager deletes the subscriber, and the catalog must forget its pointer at
    // once. The reset in TearDown then finds no manager and does nothing.
    manager.reset();
    EXPECT_EQ(SignalCategories::GetProjectSubscriber(), nullptr);
}

}  // namespace
