// The save of auto-commutation results over the recording fake server with
// the real drive adapter, drive models and transfer manager: the words and
// angles it derives, the refusal that writes nothing, the order of its
// writes and a server failure that ends it.

#include "MotorFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "VirtualDriveClock.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/motor/AutoCommSave.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorObjects.h"
#include "app/units/UnitDefinitions.h"
#include "platform/com/ComError.h"
#include "server/guard/GuardValues.h"

namespace motor_test {
namespace {

using qvx_motor::AutoCommSaveInputs;
using qvx_motor::SaveAutoCommResults;

// Runs SaveAutoCommResults against a fake server that records each call as text, then reads that
// record back. The fixture prepares one complete set of inputs; a test alters a few fields, saves,
// and looks for the last value set for a code or for the position of a call in the list. Set and
// Write build the same texts the fake records, so expected and actual calls compare as strings.
// Positions in the list also order the store and document updates, which are not server calls
// themselves. Calls made while preparing have to be cleared before the save, or they would be
// counted with it.
std::string Set(int code, int64_t value)
{
    return PellixCall("SetParameterValueInt", code, value);
}
std::string Write(int code)
{
    return PellixCall("WriteParameterToDrive", code);
}

// Motor services that note, for the store and the two updates, how many
// server calls had been made when they were asked.
class SaveServices : public CountingMotorServices {
public:
    // The count doubles as a position: a noted 40 means that calls 0 to 39 came before the
    // request.
    void StoreToDriveAsking() override { storeAt.push_back(callsNow()); }
    void UpdateCaptionBar() override { ++captionUpdates; }
    void UpdateAllDocuments(CView* sender) override
    {
        documentsAt.push_back(callsNow());
        hint = sender;
    }
    // Has to be set before a save, as SetUp does: calling an empty std::function throws.
    std::function<std::size_t()> callsNow;
    std::vector<std::size_t> storeAt;
    std::vector<std::size_t> documentsAt;
    int captionUpdates = 0;
    CView* hint = nullptr;
};

// Builds the adapter, motor and feedback objects on the fake server and fills `inputs` with a run
// that saves without complaint. Tests change the fields they are about and may replace the
// feedback object, in which case inputs.feedback must follow.
class AutoCommSaveTest : public MotorTest {
public:
    using MotorTest::Int;

protected:
    // Runs once, before the first test's SetUp; the units and transfer factories are shared by the
    // whole suite.
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
    void SetUp() override
    {
        // The base comes first, since the lines below already use its server and fake.
        MotorTest::SetUp();
        adapter = std::make_unique<kv_drive::COMDriveAdapter>(server.pellix.p, nullptr, &clock);
        // A borrowed pointer; TearDown clears it before the adapter goes.
        server.adapter = adapter.get();
        services.callsNow = [this] { return fake->Calls().size(); };
        SetMotorServices(&services);
        motor = CreateMotorDataObject("Brushless");
        feedback = CreateMotorFeedbackObject(0);
        // The feedback object gets a raw pointer to the motor, which is why the motor is created
        // first and destroyed last.
        feedback->SetMotor(motor.get());
        // A run on a brushless rotary motor with halls and an index.
        inputs.encoderTicked = true;
        inputs.indexTicked = true;
        inputs.hallsTicked = true;
        inputs.resolutionText = "2048";
        inputs.polaritySelection = 1;
        inputs.hallPhasingText = "120";
        inputs.type = 2;
        inputs.sync = 2;
        inputs.presentMotorType = 2;
        inputs.record = qvx_motor::AutoCommutationViewDefaults();
        for (int state = 0; state < 8; ++state)
            inputs.record.hallStateAngle[state] = 45.0 * state;
        inputs.record.hallStateMask = 0x7E;
        inputs.record.encoderPolarity = 1;
        // With 2048 counts per cycle a count of 512 is 90 degrees and 1024 is 180. The save adds
        // 270 degrees to such angles, so 512 comes out at 0 and 1024 at 90.
        inputs.record.countsPerCycle = 2048;
        inputs.record.positiveHallEdgeSync = 512;
        inputs.record.negativeHallEdgeSync = 520;
        inputs.record.positiveIndexSync = 1024;
        inputs.record.negativeIndexSync = 1030;
        inputs.numberOfIndices = 1;
        // Both pointers are borrowed from the fixture's unique_ptrs and go stale when one of those
        // is reassigned.
        inputs.feedback = feedback.get();
        inputs.motor = motor.get();
        // Drops the calls made while the objects were set up, so a test's list starts with its
        // own.
        fake->ClearCalls();
    }
    void TearDown() override
    {
        // The base's services go back in before anything is torn down, as `services` dies with
        // this fixture.
        SetMotorServices(&motorServices);
        feedback.reset();
        motor.reset();
        // The key is taken while the adapter exists, because it is needed on both sides of its
        // end: the transfer manager is released before the adapter is destroyed, the drive models
        // after.
        qvx_drive::IDataRequester* key = adapter.get();
        server.adapter = nullptr;
        kv_drive::ReleaseTransferManager(key);
        adapter.reset();
        qvx_drive::ReleaseDriveModels(key);
        MotorTest::TearDown();
    }
    qvx_drive::DriveModel& DriveValues()
    {
        // The cast matches the key type used in TearDown, so that the models looked up here are
        // the ones released there.
        return *qvx_drive::GetDriveModel(static_cast<qvx_drive::IDataRequester*>(adapter.get()), 0);
    }
    // The drive's values hold the motor encoder in shared slot `slot`.
    void LoopFeedbackOnMotorEncoder(int slot)
    {
        kv_drive::GetTransferManager(adapter.get())->EnsureTransfer(13);
        DriveValues().GetControl().GetDriveConfiguration().SetSource(
            slot, qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
        // The transfer and the change of source may have called the server; clearing the list
        // leaves the tests with the save's calls alone.
        fake->ClearCalls();
    }
    // The value last set for `code`, or `missing` when it was not set.
    int64_t LastSet(int code, int64_t missing = -99999) const
    {
        int64_t value = missing;
        // The comma belongs to the prefix, so a code does not match a longer one that starts with
        // the same digits. Codes appear in decimal in the recorded text: 0x3002C is 196652.
        const std::string prefix = "SetParameterValueInt(" + std::to_string(code) + ", ";
        // The scan runs on after a match, so a later set of the same code replaces an earlier one.
        // stoll stops at the closing bracket of the call.
        for (const std::string& call : Calls({"SetParameterValueInt"}))
            if (call.rfind(prefix, 0) == 0)
                value = std::stoll(call.substr(prefix.size()));
        return value;
    }
    // Gives the position of the first matching call, or the length of the list when there is none.
    // Tests therefore read "less than Calls().size()" as made and "equal to it" as not made. A
    // call made twice is found at its earlier place.
    std::size_t IndexOf(const std::string& call) const
    {
        const std::vector<std::string> calls = Calls();
        return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    // Declared ahead of the adapter, which holds its address, so it is destroyed after it.
    VirtualDriveClock clock;
    std::unique_ptr<kv_drive::COMDriveAdapter> adapter;
    SaveServices services;
    std::unique_ptr<CMotorDataObject> motor;
    std::unique_ptr<CMotorFeedbackObject> feedback;
    AutoCommSaveInputs inputs;
};

TEST_F(AutoCommSaveTest, TheWordsAndAnglesTheSaveDerivesFromTheResults)
{
    // The same value as LastSet's default; an expected kNotSet thus means that the save must not
    // set the code at all.
    constexpr int64_t kNotSet = -99999;
    struct Row {
        const char* name;
        // Changes the inputs, and through the fixture also the values the server answers with,
        // before the save reads them.
        std::function<void(AutoCommSaveInputs&, AutoCommSaveTest&)> prepare;
        std::vector<std::pair<int, int64_t>> expected;  // code, last value set (kNotSet: never set)
    };
    const std::vector<Row> rows = {
        {"trapezoidal without sync or boxes",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) {
             in.type = 1;
             in.sync = 0;
             in.indexTicked = false;
             in.hallsTicked = false;
             // The low digit is replaced by the type and the rest stays: 0x12 with type 1 is set
             // as 0x11.
             in.presentMotorType = 0x12;
         },
         {{0x3002C, 8}, {0x30010, 0x11}}},
        {"index sync without halls on an encoder",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) { in.hallsTicked = false; },
         {{0x3002C, 0x23}, {0x30010, 2}}},
        {"index sync without halls on a resolver",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) {
             in.hallsTicked = false;
             // The one difference from the row above: the resolver turns 0x23 into 3, dropping
             // 0x20. With halls ticked, the next row gets 7.
             in.resolver = true;
         },
         {{0x3002C, 3}}},
        {"index sync with halls", [](AutoCommSaveInputs&, AutoCommSaveTest&) {}, {{0x3002C, 7}}},
        {"a present external motor type stays",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) {
             // Unlike 0x12 in the first row, a present type of 3 is written back unchanged even
             // though the run's type is 1.
             in.presentMotorType = 3;
             in.type = 1;
         },
         {{0x30010, 3}}},
        {"no counts per cycle: every angle from counts is 0 and the hall angles are cleared",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) { in.record.countsPerCycle = 0; },
         {{0x2D0007, 0},
          {0x2D0008, 0},
          {0x30017, 0},
          {0x30018, 0},
          {0x30015, 0},
          {0x30016, 0},
          {0x2D0005, -1},
          {0x2D0006, -1}}},
        {"an index at count 0 of 4000 lies at 270 degrees",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) {
             in.record.countsPerCycle = 4000;
             // 0 + 270 degrees: 270 / 360 * 65535 = 49151.25, set as 49151 in both places that
             // hold the angle.
             in.record.positiveIndexSync = 0;
         },
         {{0x2D0007, 49151}, {0x30017, 49151}}},
        {"hall edges at 1000 and 3000 of 4000",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) {
             in.record.countsPerCycle = 4000;
             in.record.positiveHallEdgeSync = 1000;  // 90 + 270 = 0 degrees
             // 180 / 360 * 65535 = 32767.5, which rounds up to 32768.
             in.record.negativeHallEdgeSync = 3000;  // 270 + 270 = 180 degrees
         },
         {{0x30015, 0}, {0x2D0005, 0}, {0x30016, 32768}, {0x2D0006, 32768}}},
        {"an unmeasured hall edge keeps its stored count unset",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) { in.record.negativeHallEdgeSync = -1; },
         {{0x2D0006, -1}}},
        {"index and halls not ticked",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) {
             // Without the boxes the two groups of codes are cleared differently: those at
             // 0x2D0007 and 0x2D0008 get -1, those from 0x30015 to 0x30018 get 0.
             in.indexTicked = false;
             in.hallsTicked = false;
         },
         {{0x2D0007, -1}, {0x2D0008, -1}, {0x30017, 0}, {0x30018, 0}, {0x30015, 0}, {0x30016, 0}}},
        {"both hall edges and one index: hall synchronisation available only",
         [](AutoCommSaveInputs& in, AutoCommSaveTest& test) {
             // A missing second index clears bit 1, both hall edges set bit 0, and the other bits
             // stay as the drive had them: 0xF6 becomes 0xF5. With both indices, the next row
             // turns 0xF0 into 0xF3.
             in.record.negativeIndexSync = -1;
             test.Int(0x240005, 0xF6);
         },
         {{0x240005, 0xF5}}},
        {"both hall edges and both indices",
         [](AutoCommSaveInputs&, AutoCommSaveTest& test) { test.Int(0x240005, 0xF0); },
         {{0x240005, 0xF3}}},
        {"velocity loop on the motor encoder takes the encoder polarity",
         [](AutoCommSaveInputs& in, AutoCommSaveTest& test) {
             test.Int(0x2F0049, 4);
             in.record.encoderPolarity = 1;
             // A positive slope, so the expected 1 can come just from the polarity; in the next
             // row it takes a negative slope to give 1.
             in.record.positiveSlope = 1;
         },
         {{0x1F000B, 1}, {0x1F000C, 0}}},
        {"velocity loop on another source follows a negative slope",
         [](AutoCommSaveInputs& in, AutoCommSaveTest& test) {
             test.Int(0x2F0049, 7);
             test.Int(0x2F004A, 4);
             // Polarity 0 here, so that the expected 1 cannot come from the encoder and has to
             // come from the slope.
             in.record.encoderPolarity = 0;
             in.record.positiveSlope = 0x100;  // low byte cleared: negative
         },
         {{0x1F000B, 1}, {0x1F000C, 0}}},
        {"position loops on the motor encoder take its polarity",
         [](AutoCommSaveInputs& in, AutoCommSaveTest& test) {
             test.Int(0x2F004B, 7);
             in.record.encoderPolarity = 1;
         },
         {{0x1000C, 1}, {0x1000D, kNotSet}}},
        {"the wiring check's outputs for option codes 2 and 3",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) {
             in.optionCode = 2;
             // A separate input next to the option code; a row for code 2 or 3 has to set both.
             in.optionCode2Or3 = true;
             // A quarter turn is set as 16383, not 16384.
             in.wiringOffsetAngle = 90.0;
             in.wiringDirection = 1;
         },
         {{0x30019, 16383}, {0x420000, 1}}},
        {"no wiring check outputs for option code 0",
         [](AutoCommSaveInputs&, AutoCommSaveTest&) {},
         {{0x30019, kNotSet}, {0x420000, kNotSet}}},
        {"hall table and indices",
         [](AutoCommSaveInputs& in, AutoCommSaveTest&) {
             // An angle just short of a full turn is set as 65535, the top of the 16-bit range,
             // and does not wrap round to 0.
             in.record.hallStateAngle[3] = 359.999;
             in.numberOfIndices = 3;
         },
         {{0x3001F, 0}, {0x30020, 8191}, {0x30022, 65535}, {0x30026, 57343}, {0x3001E, 0x7E}, {0x2D0049, 3}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows script server answers of their own, so the defaults come back first; the row's
        // prepare has to run after this or its answers would be lost.
        fake->RestoreDefaults();
        HoldSetValues();
        // A copy of the fixture's inputs, put back at the end of the pass so that one row's
        // changes do not reach the next.
        const AutoCommSaveInputs saved = inputs;
        row.prepare(inputs, *this);
        fake->ClearCalls();
        EXPECT_TRUE(SaveAutoCommResults(inputs));
        for (const auto& [code, value] : row.expected)
            EXPECT_EQ(LastSet(code, kNotSet), value) << std::hex << "code 0x" << code;
        inputs = saved;
    }
}

TEST_F(AutoCommSaveTest, LoopFeedbackOnTheMotorEncoderRefusesResultsWithoutItAndWritesNothing)
{
    // The refusal needs both halves: a loop source on the motor encoder and results without the
    // encoder.
    LoopFeedbackOnMotorEncoder(4);
    inputs.encoderTicked = false;
    EXPECT_FALSE(SaveAutoCommResults(inputs));
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text,
              "Cannot save these results: The motor encoder is required by Loop Feedback.");
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "");
    EXPECT_EQ(boxes->ShownBoxes()[0].type, UINT(MB_OK));
    // Writes, the record, the bridge command and the modified mark are checked one by one, since
    // the refusal has to come before the first of them.
    EXPECT_EQ(Writes(), std::vector<std::string>{});
    EXPECT_EQ(fake->CountCalls("SetAutoCommutationData"), 0u);
    EXPECT_EQ(fake->CountCalls("CommandDisableBridge"), 0u);
    EXPECT_EQ(server.modified, 0);
    EXPECT_TRUE(services.storeAt.empty());

    // Results that keep the encoder are saved.
    inputs.encoderTicked = true;
    // The same fixture goes on, so the box count of 1 below is still the refusal's and the second
    // save adds none.
    EXPECT_TRUE(SaveAutoCommResults(inputs));
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(server.modified, 1);
}

TEST_F(AutoCommSaveTest, ResultsWithoutTheEncoderAreSavedWhileNoLoopUsesIt)
{
    // The same transfer as in the refusal test, but no slot is pointed at the motor encoder, so
    // leaving the encoder out is allowed.
    kv_drive::GetTransferManager(adapter.get())->EnsureTransfer(13);
    fake->ClearCalls();
    inputs.encoderTicked = false;
    EXPECT_TRUE(SaveAutoCommResults(inputs));
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    // The feedback device: halls only.
    EXPECT_EQ(LastSet(0x2D0003), 2);
}

TEST_F(AutoCommSaveTest, TheWritesFollowInTheirOrderAndTheRecordGoesBackAsItStands)
{
    // A byte the page gives no meaning to; it shows up in the byte comparison below if the save
    // rebuilds the record instead of passing it on.
    inputs.record.reserved84[1] = 0x5A;
    EXPECT_TRUE(SaveAutoCommResults(inputs));
    // Taken from the guard's own table, so the expected call changes along with it.
    const std::size_t word = qvx::guard::kStoreRestoreSequence[0];
    // A selection of the calls in their order; others may lie between them. Each entry is looked
    // up at its first occurrence, so a call that is repeated later, such as Write(0x40030000),
    // counts by its first.
    const std::vector<std::string> steps = {
        Set(0x3002C, 7),
        Set(0x30010, 2),
        Set(0x3001F, 0),
        Set(0x3001E, 0x7E),
        Write(0x1F000B),
        Write(0x1F000C),
        PellixCall("CommandDisableBridge"),
        Set(0x2D0049, 1),
        Set(0x2D0008, 16576),  // 1030 of 2048 counts: 181.05 + 270 degrees
        Set(0x2D0005, -1),
        Set(0x30016, 256),  // 520 of 2048: 91.41 + 270 degrees
        Write(0x40030000),
        Set(0x0E0002, static_cast<int64_t>(word)),
        Write(0x40180000),
        Set(0x240005, 3),
        Write(0x240005),
        Write(0x500E0000),
        Write(0x402D0000),
        PellixCall("SetAutoCommutationData"),
        Set(0x2D0003, 3),
        PellixCall("SetParameterString", 0x1E000D, "120"),
    };
    std::size_t previous = 0;
    for (const std::string& step : steps) {
        // A step that was not made gets the list's length as its position. That also makes the
        // steps after it fail as too early, so the first message is the one to read.
        const std::size_t at = IndexOf(step);
        EXPECT_LT(at, Calls().size()) << step << " was not made";
        EXPECT_GE(at, previous) << step << " came too early";
        previous = at;
    }
    // The block writes in their order, the encoder direction's last.
    std::vector<std::string> blocks;
    // Keeps the writes whose code has bit 30 set: 0x40030000 and 0x500E0000 pass, 0x1F000B does
    // not. The number is read from just behind the opening bracket.
    for (const std::string& call : Calls({"WriteParameterToDrive"}))
        if (std::stoll(call.substr(call.find('(') + 1)) & 0x40000000)
            blocks.push_back(call);
    EXPECT_EQ(blocks, (std::vector<std::string>{Write(0x40030000), Write(0x40180000), Write(0x500E0000),
                                                Write(0x402D0000), Write(0x502D0000), Write(0x40030000)}));
    // The record the server got is the page's, byte for byte.
    for (const FakePellix::Call& call : fake->Calls())
        if (call.method == "SetAutoCommutationData") {
            // An assertion, so that the comparison below does not read past a shorter record.
            ASSERT_EQ(call.bytes.size(), qvx_motor::kAutoCommutationDataSize);
            EXPECT_EQ(std::memcmp(call.bytes.data(), &inputs.record, call.bytes.size()), 0);
        }
    // The polarity combo became the encoder direction.
    EXPECT_EQ(feedback->EncoderDirection0, 1);
    // The store is offered after every write of the save, then the models
    // are read back and the other pages updated.
    ASSERT_EQ(services.storeAt.size(), 1u);
    // storeAt is a count and IndexOf a position, so "greater" means that the call was already made
    // when the store was asked for.
    EXPECT_GT(services.storeAt[0], IndexOf(PellixCall("SetParameterString", 0x1E000D, "120")));
    ASSERT_EQ(services.documentsAt.size(), 1u);
    // Equal counts are allowed: the order holds even if no server call falls between the two.
    EXPECT_GE(services.documentsAt[0], services.storeAt[0]);
    EXPECT_EQ(services.captionUpdates, 1);
    EXPECT_EQ(services.sourceDependentWrites, 1);
    EXPECT_EQ(server.modified, 1);
}

TEST_F(AutoCommSaveTest, TheResolutionGoesIntoTheFeedbackObjectByOptionCode)
{
    // In this run the number itself is the resolution; the option codes further down read the text
    // as a count of bits.
    inputs.resolutionText = "2100";
    EXPECT_TRUE(SaveAutoCommResults(inputs));
    EXPECT_EQ(feedback->Resolution, 2100.0);

    // A serial encoder of a rotary motor: the single-turn bits.
    feedback = CreateMotorFeedbackObject(6);
    feedback->SetMotor(motor.get());
    // The old feedback object was destroyed by the reassignment, so the inputs must be pointed at
    // the new one before the next save.
    inputs.feedback = feedback.get();
    inputs.optionCode = 6;
    inputs.resolutionText = "17";
    fake->ClearCalls();
    EXPECT_TRUE(SaveAutoCommResults(inputs));
    EXPECT_EQ(LastSet(0x420014), 17);
    // 2 to the power of 17: the object keeps the resolution in counts, while the drive was sent
    // the bits.
    EXPECT_EQ(feedback->Resolution, 131072.0);
    EXPECT_EQ(dynamic_cast<CMotorFeedbackDigitalObject&>(*feedback).SingleTurnBits, 17);

    // Bits beyond the BiSS pane's range (1 to 29), or a number beyond a
    // double, are refused with nothing written.
    for (const auto& [text, message] :
         {std::pair{"30", "Resolution Cannot Exceed 29!"}, std::pair{"1e400", qvx_motor::kResolutionNotWhole}}) {
        SCOPED_TRACE(text);
        inputs.resolutionText = text;
        fake->ClearCalls();
        // The boxes pile up over the whole test, so each pass counts from what had been shown
        // before it.
        const std::size_t shown = boxes->ShownBoxes().size();
        EXPECT_FALSE(SaveAutoCommResults(inputs));
        ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1);
        EXPECT_EQ(boxes->ShownBoxes().back().text, message);
        EXPECT_EQ(LastSet(0x420014), -99999);
        EXPECT_TRUE(Calls({"WriteParameterToDrive"}).empty());
        // Still the value of the accepted 17, so a refusal leaves the feedback object alone too.
        EXPECT_EQ(feedback->Resolution, 131072.0);
    }

    // An EnDat encoder: the EnDat pane's working bits, up to 31.
    feedback = CreateMotorFeedbackObject(7);
    feedback->SetMotor(motor.get());
    inputs.feedback = feedback.get();
    inputs.optionCode = 7;
    inputs.resolutionText = "32";
    std::size_t shown = boxes->ShownBoxes().size();
    EXPECT_FALSE(SaveAutoCommResults(inputs));
    ASSERT_EQ(boxes->ShownBoxes().size(), shown + 1);
    EXPECT_EQ(boxes->ShownBoxes().back().text, "Resolution Cannot Exceed 31!");
    // Refused as too large for option code 6 above, accepted here, so the limit follows the option
    // code.
    inputs.resolutionText = "30";
    fake->ClearCalls();
    EXPECT_TRUE(SaveAutoCommResults(inputs));
    EXPECT_EQ(LastSet(0x420014), 30);
}

TEST_F(AutoCommSaveTest, ThePolarityComboSetsTheEncoderDirectionAndNoSelectionKeepsIt)
{
    // Selection, direction before the save, direction expected after it. The first two rows start
    // from the opposite direction, so a save that ignored the combo would fail them; -1 is tried
    // with both directions.
    for (const auto& [selection, present, expected] :
         {std::tuple{0, 1, 0}, std::tuple{1, 0, 1}, std::tuple{-1, 1, 1}, std::tuple{-1, 0, 0}}) {
        SCOPED_TRACE(selection);
        inputs.polaritySelection = selection;
        feedback->EncoderDirection0 = present;
        feedback->EncoderDirection1 = 1;
        fake->ClearCalls();
        EXPECT_TRUE(SaveAutoCommResults(inputs));
        EXPECT_EQ(feedback->EncoderDirection0, expected);
        // Bit 0 carries EncoderDirection0, and the 2 belongs to EncoderDirection1, held at 1 in
        // each row: selection 0 gives 2, selection 1 gives 3.
        EXPECT_EQ(LastSet(0x30012), 2 | expected);
    }
}

TEST_F(AutoCommSaveTest, AServerFailureEndsTheSaveWhereItStands)
{
    // Just the write of 0x40180000 fails; the writes of other codes still succeed, so what is
    // missing afterwards is missing because the save stopped.
    FakePellix::Answer failure;
    failure.hr = E_FAIL;
    fake->SetAnswer("WriteParameterToDrive", 0x40180000, failure);
    // The failed HRESULT leaves the save as an exception and not as a false return, which is how
    // the refusals above report.
    EXPECT_THROW(SaveAutoCommResults(inputs), _com_error);
    // What came before stays written; nothing after the failed write.
    EXPECT_LT(IndexOf(Write(0x40030000)), Calls().size());
    // A position equal to the list's length is IndexOf's answer for a call that was not made.
    EXPECT_EQ(IndexOf(Write(0x500E0000)), Calls().size());
    EXPECT_EQ(IndexOf(Write(0x402D0000)), Calls().size());
    EXPECT_EQ(fake->CountCalls("SetAutoCommutationData"), 0u);
    EXPECT_TRUE(services.storeAt.empty());
    EXPECT_TRUE(services.documentsAt.empty());
    EXPECT_EQ(services.sourceDependentWrites, 0);
}

}  // namespace
}  // namespace motor_test
