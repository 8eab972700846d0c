/*
 * Checks how two transfers of the drive model behave against a fake server. SignalsTransfer builds
 * its own signal rows and the entries of the monitoring record from the model and the served
 * codes, so those tests arrange the model first, then read, then look at rows and entries.
 * TraceTransfer compares the edited trace settings with the drive's and sends the difference, so
 * those tests make both records alike, change the edited one and compare the log of calls. Entries
 * are shared between the two records by pointer. Tests that go through TransferManager need the
 * transfer factories registered first.
 */
#include "TransferTestRig.h"

#include "ModelFixture.h"

#include "app/model/CreateDevice.h"
#include "app/model/Encoder.h"
#include "app/model/transfer/SignalsTransfer.h"
#include "app/model/transfer/TraceTransfer.h"
#include "app/model/transfer/TransferFactory.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitRegistry.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

constexpr int kActiveConfiguration = 0x710001;
constexpr int kAuxEncoderPresent = 0x240022;
constexpr int kUnitMillimetre = 14;
constexpr int kUnitFahrenheit = 10;

// Collects the numbers of the entries that are switched off. Entry 0 is not looked at, and the
// pointer from GetEntry is dereferenced unchecked, so the entries must have been created by a read
// beforehand.
std::set<int> DisabledEntries(const SignalSettings& signals)
{
    std::set<int> disabled;
    for (int signal = 1; signal < SignalSettings::kEntryCount; ++signal) {
        if (signals.GetEntry(signal)->enabled == 0)
            disabled.insert(signal);
    }
    return disabled;
}

class SignalsTransferTest : public TransferRig {
protected:
    // Gives a configuration of the drive values, not of the edited ones. The pointer is
    // dereferenced unchecked, so n has to name an existing configuration.
    CommandConfiguration& Configuration(int n)
    {
        return *drive.GetControl().GetDriveConfiguration().GetConfiguration(n);
    }
};

TEST_F(SignalsTransferTest, SignalsOneAndTwoFollowTheActiveConfigurationsLoop)
{
    // The loops belong to configurations 0 and 1, serve prepares what the server answers for the
    // active configuration, and the last two fields are the row expected to be chosen and the
    // class signals 1 and 2 take from it.
    struct Case {
        const char* name;
        int32_t loop0;
        int32_t loop1;
        std::function<void(Fake&)> serve;
        int row;
        int transferClass;
    };
    // The two configurations have different loops in each case, so the resulting row reveals which
    // one was used. With torque in 0 and position in 1, a served 0 gives row 24 and a served 1
    // gives row 5.
    const std::vector<Case> cases = {
        {"position loop", kLoopPositionVelocity, kLoopTorque, [](Fake& f) { f.Define(kActiveConfiguration, 0); }, 5,
         32},
        {"velocity loop alone", kLoopVelocity, kLoopTorque, [](Fake& f) { f.Define(kActiveConfiguration, 0); }, 15, 48},
        {"torque only", kLoopTorque, kLoopPosition, [](Fake& f) { f.Define(kActiveConfiguration, 0); }, 24, 12},
        {"configuration 1", kLoopTorque, kLoopPosition, [](Fake& f) { f.Define(kActiveConfiguration, 1); }, 5, 32},
        // Configuration 0, not none and not configuration 1.
        {"a configuration number of 7", kLoopVelocity, kLoopPosition,
         [](Fake& f) { f.Define(kActiveConfiguration, 7); }, 15, 48},
        {"a failed read", kLoopVelocity, kLoopPosition,
         [](Fake& f) {
             // The value is defined before the read is made to fail. If the failure went
             // unnoticed, the 1 would select the position loop and row 5; the expected row 15
             // proves the fallback to configuration 0.
             f.Define(kActiveConfiguration, 1);
             f.Fail(kActiveConfiguration, Fake::kGetInt);
         },
         15, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Server and models are new for each case, so a value or a failure set up by one case
        // cannot reach the next.
        Fake server;
        DriveModel driveValues;
        DriveModel editedValues;
        driveValues.GetControl().GetDriveConfiguration().GetConfiguration(0)->SetLoopKind(c.loop0);
        driveValues.GetControl().GetDriveConfiguration().GetConfiguration(1)->SetLoopKind(c.loop1);
        c.serve(server);
        SignalsTransfer transfer(&server, &driveValues, &editedValues);
        transfer.ReadIntoModel(0);

        EXPECT_EQ(transfer.GetLoopRow(), c.row);
        // The expected dimension and unit come from the chosen row itself, because the read may
        // already have adjusted that row; the test is about signals 1 and 2 agreeing with it.
        const ScopeSignalRow& chosen = transfer.GetRow(c.row);
        for (int signal : {1, 2}) {
            EXPECT_EQ(transfer.GetRow(signal).transferClass, c.transferClass);
            EXPECT_EQ(transfer.GetRow(signal).dimension, chosen.dimension);
            EXPECT_EQ(transfer.GetRow(signal).unit, chosen.unit);
            EXPECT_EQ(driveValues.GetMonitoring().GetSignals().GetEntry(signal)->dimensionId, chosen.dimension);
        }
        EXPECT_EQ(transfer.GetRow(1).word1, 58) << "the words stay the signal's own";
    }
}

// A filter placed at point 4 lends its words and code to row 23, while the filter's own row is
// enabled as well. Filters 1 to 6 have rows 93 to 98, so filter index 0 belongs to row 93.
TEST_F(SignalsTransferTest, AFilterAtPointFourEnablesEntry23WithTheFiltersWordsAndCode)
{
    Configuration(0).SetFilterPoint(0, 4);  // filter 1, row 93
    Configuration(0).SetFilterPoint(2, 2);  // filter 3, row 95, takes row 9's units
    SignalsTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);

    const SignalSettings& signals = drive.GetMonitoring().GetSignals();
    // This is the transfer's own copy of the row, changed by the read: its first word is 119 here
    // but 123 in the static table checked at the end.
    const ScopeSignalRow& row23 = transfer.GetRow(23);
    EXPECT_EQ(row23.word1, 119);
    EXPECT_EQ(row23.word2, 120);
    // The upper half, 0x5D, is 93 in decimal, the row number of filter 1.
    EXPECT_EQ(row23.code, 0x5D0000);
    EXPECT_EQ(signals.GetEntry(23)->enabled, 1);
    EXPECT_EQ(signals.GetEntry(93)->enabled, 1);
    // Filter 1 takes its dimension from row 28, whereas filter 3 sits at another point and takes
    // its units from row 9.
    EXPECT_EQ(transfer.GetRow(93).dimension, transfer.GetRow(28).dimension);
    EXPECT_EQ(transfer.GetRow(93).unit, 5);
    EXPECT_EQ(signals.GetEntry(93)->dimensionId, 4);
    EXPECT_EQ(signals.GetEntry(95)->enabled, 1);
    EXPECT_EQ(transfer.GetRow(95).unit, 12);
    EXPECT_EQ(transfer.GetRow(14).word1, 121) << "point 2 pairs no row";
    // Filters 2, 4, 5 and 6 are not placed, so rows 94, 96, 97 and 98 stay off. Rows 4 and 14 stay
    // off too, although filter 3 is placed, since point 2 has no paired row.
    for (int signal : {4, 14, 94, 96, 97, 98})
        EXPECT_EQ(signals.GetEntry(signal)->enabled, 0) << signal;
    // The table itself is untouched.
    EXPECT_EQ(SignalsTransfer::GetTableRow(23).word1, 123);
}

// A drive model that offers every signal: analog and digital I/O, the PWM,
// thermistor and commutation inputs (less the kind named), an interpolated
// motor encoder, hall sensors and an induction motor.
void OfferEverything(DriveModel& model, Fake& server, int32_t withoutKind = kSignalNone)
{
    ControlBoardSettings& board = model.GetControlBoard().GetBoard();
    // Four channels of each of the four I/O types are enough to keep the analog entries on; the
    // I/O cases lower one count afterwards.
    for (int type = 0; type < 4; ++type)
        board.SetIoCount(type, 4);
    // The default kind matches neither this test nor the next one, so both inputs are added unless
    // a case names one of them.
    if (withoutKind != kSignalPWMInput)
        board.AddSignal(std::make_unique<PWMInput>());
    if (withoutKind != kSignalThermistorInput)
        board.AddSignal(std::make_unique<ThermistorInput>());
    // The commutation input is added whatever kind is named; withoutKind can leave out just the
    // PWM or the thermistor input.
    board.AddSignal(std::make_unique<CommutationInput>());
    Encoder encoder(kDeviceMotorFeedback, kFeedbackInterpolatedEncoder);
    model.GetPowerStage().SetMotorFeedback(&encoder);
    model.GetPowerStage().GetDevices().AddDevice(CreateDevice(kDeviceCommutationSensor, 0, 0, model), 2);
    model.GetPowerStage().GetMotor().SetDynamicsKind(Motor::kDynamicsInductionCircuit);
    server.Define(kAuxEncoderPresent, 1);
    // These two codes stand behind the two signal banks. The bank cases make one of them
    // unavailable after this function has run.
    server.Define(0x340003, 0);
    server.Define(0x340007, 0);
}

TEST_F(SignalsTransferTest, DisablingRules)
{
    // A case can withhold something in two ways: take removes it from the finished model or
    // server, while boardLacks keeps a board input from being added at all. The disabled set lists
    // just what the case adds to the entries that are off anyway.
    struct Case {
        const char* name;
        std::function<void(DriveModel&, Fake&)> take;
        std::set<int> disabled;
        int32_t boardLacks = kSignalNone;
    };
    const std::vector<Case> cases = {
        {"nothing missing", [](DriveModel&, Fake&) {}, {}},
        {"no motor feedback device",
         [](DriveModel& m, Fake&) { m.GetPowerStage().SetMotorFeedback(nullptr); },
         {62, 63, 64}},
        {"a motor feedback device of another type",
         [](DriveModel& m, Fake&) {
             // An encoder of a plain type has to switch off the same three entries as having no
             // motor feedback, so presence alone is not enough.
             Encoder plain(kDeviceMotorFeedback, kFeedbackEncoder);
             m.GetPowerStage().SetMotorFeedback(&plain);
         },
         {62, 63, 64}},
        {"no commutation device",
         [](DriveModel& m, Fake&) {
             // The hall sensor device is found by the control source it serves, so no pointer to
             // it needs to be kept from the set-up.
             m.GetPowerStage().GetDevices().RemoveDeviceForSource(ControlSource(kSourceHallSensors, 0));
         },
         {58, 59}},
        {"no auxiliary encoder", [](DriveModel&, Fake& f) { f.Define(kAuxEncoderPresent, 0); }, {13, 55}},
        {"no thermistor input", [](DriveModel&, Fake&) {}, {68}, kSignalThermistorInput},
        {"a permanent-magnet motor",
         [](DriveModel& m, Fake&) { m.GetPowerStage().GetMotor().SetDynamicsKind(Motor::kDynamicsMagnet); },
         {43, 36, 37, 38, 39}},
        {"one analog output",
         [](DriveModel& m, Fake&) {
             // The count works as a threshold: with one output left, entry 48 stays on and 49 goes
             // off, while the next case sets zero and loses both.
             m.GetControlBoard().GetBoard().SetIoCount(ControlBoardSettings::kIoAnalogOutputs, 1);
         },
         {49}},
        {"no analog output",
         [](DriveModel& m, Fake&) {
             m.GetControlBoard().GetBoard().SetIoCount(ControlBoardSettings::kIoAnalogOutputs, 0);
         },
         {48, 49}},
        {"one analog input",
         [](DriveModel& m, Fake&) {
             m.GetControlBoard().GetBoard().SetIoCount(ControlBoardSettings::kIoAnalogInputs, 1);
         },
         {51}},
        {"no PWM input", [](DriveModel&, Fake&) {}, {91}, kSignalPWMInput},
        {"first signal bank unavailable",
         [](DriveModel&, Fake& f) { f.SetAvailable(0x340003, false); },
         {77, 78, 79, 80}},
        {"second signal bank unavailable",
         [](DriveModel&, Fake& f) { f.SetAvailable(0x340007, false); },
         {81, 82, 83, 84}},
    };
    // Filters 1 to 6 are not placed: their entries and the paired ones are off.
    const std::set<int> unplaced = {4, 14, 23, 93, 94, 95, 96, 97, 98};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake server;
        DriveModel driveValues;
        DriveModel editedValues;
        // The order matters: the full offer comes first, the case then takes its part away, and
        // the read must follow both because it derives the enabled flags from what it finds.
        OfferEverything(driveValues, server, c.boardLacks);
        c.take(driveValues, server);
        SignalsTransfer transfer(&server, &driveValues, &editedValues);
        transfer.ReadIntoModel(0);

        // Whole sets are compared, so an entry switched off by mistake fails the test just as a
        // missed one does. For the case without a thermistor input that means entry 68 plus the
        // nine unplaced filter entries.
        std::set<int> expected = unplaced;
        expected.insert(c.disabled.begin(), c.disabled.end());
        EXPECT_EQ(DisabledEntries(driveValues.GetMonitoring().GetSignals()), expected);
    }
}

TEST_F(SignalsTransferTest, FeedbackDimensionsComeFromTheCalibrationsOutputUnit)
{
    GiveEverySignal(drive.GetControlBoard().GetBoard());
    std::unique_ptr<Device> device = CreateDevice(kDeviceMotorFeedback, kFeedbackEncoder, 0, drive);
    // The typed pointer is used for set-up while the local unique_ptr still owns the device;
    // ownership moves to the device list afterwards.
    auto* encoder = dynamic_cast<Encoder*>(device.get());
    ASSERT_NE(encoder, nullptr);
    encoder->SetUnit(kUnitMillimetre);
    encoder->SetResolution(1000);
    drive.GetPowerStage().GetDevices().AddDevice(std::move(device), 2);
    // Position and velocity feedback both point at the same encoder. Its millimetre unit therefore
    // has to give a length on row 5 and the matching velocity on row 15.
    drive.GetControl().GetDriveConfiguration().SetSource(kSlotPositionFeedback, ControlSource(kSourceMotorFeedback, 0));
    drive.GetControl().GetDriveConfiguration().SetSource(kSlotVelocityFeedback, ControlSource(kSourceMotorFeedback, 0));

    SignalsTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    EXPECT_EQ(transfer.GetRow(5).dimension, kDimensionLength);
    EXPECT_EQ(transfer.GetRow(15).dimension, kDimensionVelocity);
    EXPECT_EQ(drive.GetMonitoring().GetSignals().GetEntry(12)->dimensionId, kDimensionLength);
    EXPECT_EQ(transfer.GetRow(4).dimension, 8) << "a row without a scaling class keeps its placeholder";
    EXPECT_EQ(transfer.GetRow(56).dimension, 9);
}

TEST_F(SignalsTransferTest, TemperatureRowsShowInTheWorkingUnitAndRevertSharesTheEntries)
{
    // The unit is chosen before the read, because rows 66 and 67 take the working unit during it.
    drive.GetSoftware().GetWorkingUnits().SetTemperatureUnit(UnitRegistry::Instance().GetUnit(kUnitFahrenheit));
    SignalsTransfer transfer(&fake, &drive, &edited);
    // The first read reports true because the edited record has no entries yet. Once the revert
    // below has given it the drive's entries, the same read reports false.
    EXPECT_TRUE(transfer.ReadIntoModel(0)) << "the edited record has no signals yet";
    EXPECT_EQ(transfer.GetRow(66).unit, kUnitFahrenheit);
    EXPECT_EQ(transfer.GetRow(67).unit, kUnitFahrenheit);
    EXPECT_EQ(drive.GetMonitoring().GetSignals().GetEntry(42)->width, 1);
    EXPECT_EQ(drive.GetMonitoring().GetSignals().GetEntry(32)->width, 2);

    transfer.RevertEdits();
    // The pointers themselves are compared: after a revert both records hold the same entry
    // object, not two equal ones.
    EXPECT_EQ(edited.GetMonitoring().GetSignals().GetEntry(7), drive.GetMonitoring().GetSignals().GetEntry(7));
    EXPECT_FALSE(transfer.ReadIntoModel(0));
    EXPECT_FALSE(transfer.WriteToDrive(true, true));
    EXPECT_TRUE(transfer.ReadFromDrive(true));
}

// A transfer of class 0 that has no format for its codes.
class FormatlessTransfer : public ClassTransfer {
public:
    using ClassTransfer::ClassTransfer;
    bool WriteToDrive(bool, bool) override { return false; }
    bool ReadIntoModel(int) override { return false; }
    bool ReadFromDrive(bool) override { return false; }
    void RevertEdits() override {}
    // A fixed factor of 2 lets the caller tell a scaled value from a raw one: 5.0 becomes 10.0.
    double GetScale(int) override { return 2.0; }
};

class SignalScalingTest : public TransferRig {
protected:
    // The factories are registered after the rig is ready and before a test creates its manager,
    // which uses them to build the transfers it is asked for.
    void SetUp() override
    {
        TransferRig::SetUp();
        RegisterTransferFactories();
    }
};

TEST_F(SignalScalingTest, TheScalingAsksTheRowsTransferThroughTheManager)
{
    // Loop kind and switching frequency are in place before the manager exists, since the signals
    // transfer obtained below is expected to have its loop row without a further read.
    drive.GetControl().GetDriveConfiguration().GetConfiguration(0)->SetLoopKind(kLoopVelocity);
    fake.Define(0x190023, 8.0);  // switching frequency, kHz
    TransferManager manager(&fake, &drive, &edited);
    auto* signals = dynamic_cast<SignalsTransfer*>(manager.GetTransfer(38));
    ASSERT_NE(signals, nullptr);
    ASSERT_EQ(signals->GetLoopRow(), 15);

    // Velocity status: scale = feedback scale x loop rate, format 32.16.
    const double loopRate = drive.GetPowerStage().GetPowerBoard().GetSwitchingFrequency() / 2.0;
    // With a rate of zero both sides of the comparisons below would be zero and would prove
    // nothing.
    ASSERT_GT(loopRate, 0.0);
    // Signal 1 follows loop row 15 and so must scale exactly like signal 15. Format 32.16 has 16
    // fractional bits, hence the division by 65536; a raw 3 becomes 3 x loopRate / 65536. The
    // expected value has no feedback factor, so that scale counts as 1 here.
    EXPECT_DOUBLE_EQ(signals->ScaleSignal(1, 3.0), loopRate / 65536.0 * 3.0);
    EXPECT_DOUBLE_EQ(signals->ScaleSignal(15, 3.0), loopRate / 65536.0 * 3.0);
    // Current status 0x20000: 32.16 through the current feedback scale.
    ClassTransfer* current = manager.GetTransfer(12);
    ASSERT_NE(current, nullptr);
    // Row 24 takes its factor from the transfer of class 12, so the expectation asks that same
    // transfer instead of repeating a number.
    EXPECT_DOUBLE_EQ(signals->ScaleSignal(24, 3.0), current->GetScale(0x20000) / 65536.0 * 3.0);
    EXPECT_EQ(signals->ScaleSignal(10, 3.0), 3.0) << "no scaling class";
    EXPECT_EQ(signals->ScaleSignal(99, 3.0), 3.0);
    // Class 0 is not built here: the raw value.
    EXPECT_EQ(signals->ScaleSignal(48, 5.0), 5.0);
    EXPECT_EQ(signals->ScaleSignal(49, 5.0), 5.0);
}

TEST_F(SignalScalingTest, AScalingTransferWithoutAFormatScalesByItsScaleAlone)
{
    TransferFactory formatless;
    formatless.create = [](IParamTransfer* p, DriveModel* d, DriveModel* e) -> ClassTransfer* {
        return new FormatlessTransfer(p, d, e);
    };
    // The registration outlives this test, so the factory replaced here is kept and put back at
    // the end.
    TransferFactory previous = SetTransferFactory(0, formatless);
    {
        // The manager lives in an inner block, so it is gone before the earlier factory is
        // restored.
        TransferManager manager(&fake, &drive, &edited);
        auto* signals = dynamic_cast<SignalsTransfer*>(manager.GetTransfer(38));
        ASSERT_NE(signals, nullptr);
        // Without a format there is no division by 65536: 5.0 x 2.0 gives 10.0.
        EXPECT_EQ(signals->ScaleSignal(48, 5.0), 10.0);
        EXPECT_EQ(signals->ScaleSignal(49, 5.0), 10.0);
    }
    SetTransferFactory(0, previous);
}

// Prepares the entries straight from the static signal table, so most trace tests need neither a
// signals transfer nor a read. D() is the trace of the drive values and E() the edited one; what a
// test changes in E() after Alike() is what a write has to send.
class TraceTransferTest : public TransferRig {
protected:
    void SetUp() override
    {
        TransferRig::SetUp();
        signals().CreateEntries();
        for (int signal = 1; signal < SignalSettings::kEntryCount; ++signal) {
            const ScopeSignalRow& row = SignalsTransfer::GetTableRow(signal);
            // A signal whose second word is 79 or 87 counts as one word wide and the others as
            // two. The widths decide how many samples fit into the sample memory.
            Entry(signal)->width = row.word2 == 79 || row.word2 == 87 ? 1 : 2;
            Entry(signal)->dimensionId = row.dimension;
        }
        // Both records now hold the same entry objects, so an entry taken from the drive values
        // can be used as trigger or channel in the edited trace too.
        edited.GetMonitoring().GetSignals().AdoptEntries(signals());
    }

    SignalSettings& signals() { return drive.GetMonitoring().GetSignals(); }
    SignalEntry* Entry(int signal) { return signals().GetEntry(signal); }
    TraceSettings& D() { return drive.GetMonitoring().GetTrace(); }
    TraceSettings& E() { return edited.GetMonitoring().GetTrace(); }

    // Both records alike: trigger on signal 5 at level 0, the channels given.
    void Alike(const std::vector<int>& channels)
    {
        // Old channels are cleared first, so the helper can be called whatever the traces held.
        // Level, mode and timing are not set here and keep their present values.
        for (TraceSettings* trace : {&D(), &E()}) {
            trace->SetTriggerSignal(Entry(5));
            trace->ClearChannels();
            for (int signal : channels)
                trace->AddChannel(Entry(signal));
        }
    }
};

TEST_F(TraceTransferTest, DerivedValues)
{
    TraceSettings& trace = E();
    trace.AddChannel(Entry(5));
    trace.AddChannel(Entry(15));
    trace.SetSampleRate(20000);
    trace.SetDuration(0.1);
    trace.SetTriggerDelay(0.00012);
    // Two channels of two words each make 4 words per sample. The 0.1 s at 20000 per second are
    // 2000 periods; spread over 200 samples that is one sample in 10 periods, held as a divider of
    // 9. In total 200 x 4 = 800 words.
    EXPECT_EQ(trace.GetChannelWords(), 4);
    EXPECT_EQ(trace.GetDivider(), 9);
    EXPECT_EQ(trace.GetSamples(), 200);
    EXPECT_EQ(trace.GetTotalWords(), 800);
    // The delay is counted in undivided periods, 0.00012 x 20000 = 2.4, unlike the samples, which
    // are spaced by the divider.
    EXPECT_EQ(trace.GetDelaySamples(), 2);  // 2.4 rounds down
    trace.SetTriggerMode(3);
    EXPECT_EQ(trace.GetSamples(), 0);

    // No room for one sample per channel: nothing to divide by.
    trace.SetSampleMemory(1);
    EXPECT_EQ(trace.GetDivider(), 0);
    // Mode 3 already gives no samples by itself, so the mode is changed before the sample count is
    // checked again.
    trace.SetTriggerMode(5);
    EXPECT_EQ(trace.GetSamples(), 0);
}

TEST_F(TraceTransferTest, TheConstructorGivesBothRecords800SampleWords)
{
    // Two different starting values show that the constructor overwrites both records rather than
    // copying one to the other.
    D().SetSampleMemory(16);
    E().SetSampleMemory(32);
    TraceTransfer transfer(&fake, &drive, &edited);
    EXPECT_EQ(D().GetSampleMemory(), 800);
    EXPECT_EQ(E().GetSampleMemory(), 800);
    EXPECT_FALSE(transfer.ReadIntoModel(0));
    EXPECT_FALSE(transfer.ReadFromDrive(true));
    ExpectCalls(fake, {});
}

TEST_F(TraceTransferTest, ReducingTheChannelsClearsTheRestAndWritesTheScopeBlock)
{
    TraceTransfer transfer(&fake, &drive, &edited);
    Alike({5, 15, 24});
    E().ClearChannels();
    E().AddChannel(Entry(5));

    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // The channel slots run from 0x80000008 to 0x8000000F. Signal 5 keeps the first one, so that
    // is not sent again, and the seven others are set to 0, including those that were already
    // unused. The scope block is written after the slots, and the total word count goes last.
    ExpectCalls(fake, {SetInt(0x80000009, 0), SetInt(0x8000000A, 0), SetInt(0x8000000B, 0), SetInt(0x8000000C, 0),
                       SetInt(0x8000000D, 0), SetInt(0x8000000E, 0), SetInt(0x8000000F, 0), Write(0x40060000, false),
                       SetInt(0x80000007, 0)});
    // A successful write brings the drive values level with the edited ones, which is what keeps a
    // later write down to new differences.
    EXPECT_TRUE(D().Equals(E()));
}

TEST_F(TraceTransferTest, AddedChannelsAndTimingAreSent)
{
    TraceTransfer transfer(&fake, &drive, &edited);
    Alike({5});
    E().AddChannel(Entry(15));
    E().SetDuration(0.1);
    E().SetTriggerDelay(0.001);

    EXPECT_TRUE(transfer.WriteToDrive(false, false));
    // Sent are 200 samples, a delay of 20 periods (0.001 s at 20000 per second), the divider 9 and
    // the word of the second channel. The unchanged first channel is left out. The last value is
    // 200 samples x 4 words = 800.
    ExpectCalls(fake, {SetInt(0x80000004, 200), Write(0x60004, false), SetInt(0x80000005, 20), Write(0x60005, false),
                       SetInt(0x80000006, 9), Write(0x60006, false), SetInt(0x80000009, 20), Write(0x40060000, false),
                       SetInt(0x80000007, 800)});
}

TEST_F(TraceTransferTest, TriggerModeFourSetsOneAndWritesTheFirstScopeValue)
{
    TraceTransfer transfer(&fake, &drive, &edited);
    Alike({5});
    E().SetTriggerMode(4);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectCalls(fake, {SetInt(0x80000000, 1), Write(0x60000, false), SetInt(0x80000007, 0)});

    // The log is emptied, so the next expectation covers the second write alone. That write starts
    // from mode 4, which the first one left in the drive values.
    fake.ClearLog();
    E().SetTriggerMode(6);
    E().SetTriggerEdge(1);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // Mode and edge both changed, yet a single value goes out for them, and here no write of
    // 0x60000 follows it as it did for mode 4.
    ExpectCalls(fake, {SetInt(0x80000000, 5), SetInt(0x80000007, 0)});
}

TEST_F(TraceTransferTest, NineChannelsAreRefusedWithNoCall)
{
    TraceTransfer transfer(&fake, &drive, &edited);
    // Signals 69 to 77 are nine channels, one more than the eight slots. The write is refused
    // before a call is made, and the drive values stay without channels.
    for (int signal = 69; signal < 78; ++signal)
        E().AddChannel(Entry(signal));
    EXPECT_FALSE(transfer.WriteToDrive(true, true));
    ExpectCalls(fake, {});
    EXPECT_TRUE(D().GetChannels().empty());
}

TEST_F(TraceTransferTest, AMissingTriggerSignalSendsThePlaceholderAndTheLevelUnconverted)
{
    TraceTransfer transfer(&fake, &drive, &edited);
    Alike({5});
    E().SetTriggerSignal(nullptr);
    E().SetTriggerLevel(12.5);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // With no trigger signal there is no dimension to convert by, so the level 12.5 goes out as
    // entered, and 79 is sent as the signal's word.
    ExpectCalls(fake, {SetInt(0x80000001, 79), Write(0x60001, false), SetDouble(0x80000002, 12.5),
                       Write(0x60002, false), SetInt(0x80000007, 0)});
}

TEST_F(TraceTransferTest, ATemperatureTriggerLevelIsSentInCelsius)
{
    TraceTransfer transfer(&fake, &drive, &edited);
    // The unit is set in the edited model alone, so the level is converted by the edited working
    // units, not by the drive's.
    edited.GetSoftware().GetWorkingUnits().SetTemperatureUnit(UnitRegistry::Instance().GetUnit(kUnitFahrenheit));
    Alike({5});
    E().SetTriggerSignal(Entry(66));
    E().SetTriggerLevel(212.0);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // 212 degrees Fahrenheit are (212 - 32) x 5 / 9 = 100 degrees Celsius.
    ExpectCalls(fake, {SetInt(0x80000001, 61), Write(0x60001, false), SetDouble(0x80000002, 100.0),
                       Write(0x60002, false), SetInt(0x80000007, 0)});
}

TEST_F(TraceTransferTest, APositionTriggerLevelIsSentInCountsOfThePositionFeedback)
{
    GiveEverySignal(edited.GetControlBoard().GetBoard());
    std::unique_ptr<Device> device = CreateDevice(kDeviceMotorFeedback, kFeedbackEncoder, 0, edited);
    auto* encoder = dynamic_cast<Encoder*>(device.get());
    ASSERT_NE(encoder, nullptr);
    encoder->SetUnit(kUnitMillimetre);
    encoder->SetResolution(1000);
    edited.GetPowerStage().GetDevices().AddDevice(std::move(device), 2);
    edited.GetControl().GetDriveConfiguration().SetSource(kSlotPositionFeedback,
                                                          ControlSource(kSourceMotorFeedback, 0));
    const double scale = edited.GetSourceScale(kSlotPositionFeedback, 2);
    // A scale of 1 would let an unconverted level pass the check below.
    ASSERT_NE(scale, 1.0);

    TraceTransfer transfer(&fake, &drive, &edited);
    Alike({5});
    // The entry is shared, so the new dimension applies to both records and makes no difference
    // between them; the level remains as the one thing to send.
    Entry(5)->dimensionId = 8;
    E().SetTriggerLevel(0.25);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectCalls(fake, {SetDouble(0x80000002, 0.25 / scale), Write(0x60002, false), SetInt(0x80000007, 0)});
}

TEST_F(TraceTransferTest, ThePairedFilterRowNamesTheChannelThroughTheSignalsTransfer)
{
    RegisterTransferFactories();
    TransferManager manager(&fake, &drive, &edited);
    ClassTransfer* trace = manager.GetTransfer(43);
    ASSERT_NE(trace, nullptr);
    // The drive configuration read at creation placed no filter: place one
    // and read the signals again.
    drive.GetControl().GetDriveConfiguration().GetConfiguration(0)->SetFilterPoint(0, 4);
    // The filter was placed after the manager had built the signals transfer, so its rows still
    // lack the pairing until this second read.
    manager.ReadTransfer(38, 0);
    SignalSettings& shared = drive.GetMonitoring().GetSignals();
    D().ClearChannels();
    E().ClearChannels();
    // The first channel differs between the records, signal 5 against 23, which forces the first
    // channel slot to be sent.
    D().AddChannel(shared.GetEntry(5));
    E().AddChannel(shared.GetEntry(23));
    fake.ClearLog();

    EXPECT_TRUE(trace->WriteToDrive(true, true));
    const std::vector<Fake::Call> sets = fake.Calls(Fake::kSetInt);
    const bool sentFilterWord = std::any_of(sets.begin(), sets.end(), [](const Fake::Call& call) {
        // 119 is the first word of filter 1, while the static table has 123 for row 23, so the
        // value shows that the word came from the signals transfer's own row. The constant is
        // unsigned and is cast to match the int code in the log.
        return call.code == static_cast<int>(0x80000008u) && call.value == 119;
    });
    EXPECT_TRUE(sentFilterWord) << Describe(fake.Log());
}

}  // namespace
