/*
 * Checks how an I/O board and the digital input and output devices bind to control board signals,
 * and how the board builds, shares and releases the signals of its own modules. Each test starts
 * from a model whose control board has been filled with signals. Module counts then drive the I/O
 * board's signal list, which is compared as kind and index pairs, or as pointers where ownership
 * matters. Used flags are read after a call to UpdateUsedSignals.
 */
#include "ModelFixture.h"

#include "app/model/CreateDevice.h"
#include "app/model/IOBoard.h"
#include "app/model/PDI.h"
#include "app/model/PDO.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

using SignalKey = std::pair<int32_t, int32_t>;

// Turns pointers into value pairs, in list order, so that boards with different signal objects can
// be compared. Every pointer is dereferenced, so the signals must still be alive.
std::vector<SignalKey> KeysOf(const std::vector<ControlSignal*>& signals)
{
    std::vector<SignalKey> keys;
    for (const ControlSignal* signal : signals)
        keys.emplace_back(signal->GetKind(), signal->GetIndex());
    return keys;
}

std::vector<SignalKey> SignalRun(int32_t kind, int32_t count)
{
    std::vector<SignalKey> keys;
    for (int32_t index = 0; index < count; ++index)
        keys.emplace_back(kind, index);
    return keys;
}

class IOBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefineUnits();
        GiveEverySignal(model.GetControlBoard().GetBoard());
    }

    std::unique_ptr<IOBoard> MakeBoard()
    {
        std::unique_ptr<Device> device = CreateDevice(kDeviceIOBoard, 0, 0, model);
        auto* board = dynamic_cast<IOBoard*>(device.get());
        if (board == nullptr)
            return nullptr;
        // Ownership moves only after the cast has succeeded. On the null path above, device still
        // owns the object and deletes it; without the release here, two unique_ptrs would delete
        // the same board.
        device.release();
        std::unique_ptr<IOBoard> owned(board);
        // A count above a type's maximum is refused, so the limits are set before a test asks for
        // modules.
        for (int32_t type : {0, 1, 6, 7})
            owned->SetMaximumModules(type, 2);
        return owned;
    }

    DriveModel model;
};

}  // namespace

TEST_F(IOBoardTest, CreateDeviceBindsTheBoardAndDigitalDevices)
{
    struct Case {
        int32_t kind;
        const std::type_info& type;
        bool hasOwn;
        std::vector<SignalKey> available;
    };
    const std::vector<Case> cases = {
        {kDeviceIOBoard,
         typeid(IOBoard),
         true,
         {{kSignalExtenderBus, 1}, {kSignalExtenderBus, 2}, {kSignalExtenderBus, 3}}},
        {kDevicePDI, typeid(PDI), false, {{kSignalDigitalInput, 2}}},
        {kDevicePDO, typeid(PDO), false, {{kSignalDigitalOutput, 2}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Device> device = CreateDevice(c.kind, 0, 2, model);
        ASSERT_NE(device, nullptr) << c.kind;
        EXPECT_EQ(typeid(*device), c.type);
        EXPECT_EQ(device->GetKind(), c.kind);
        if (c.hasOwn) {
            ASSERT_NE(device->GetOwnSignal(), nullptr);
            EXPECT_EQ(device->GetOwnSignal(), model.GetControlBoard().GetBoard().FindSignal(kSignalExtenderBus, 0));
        } else {
            EXPECT_EQ(device->GetOwnSignal(), nullptr);
        }
        EXPECT_EQ(KeysOf(device->GetAvailableSignals()), c.available) << c.kind;
        EXPECT_EQ(device->SensorCount(), 0);
        EXPECT_EQ(device->GetSensor(0), nullptr);
    }
}

TEST_F(IOBoardTest, ModuleCountsBuildSignalsAndMarkBusLines)
{
    // The steps run in order on one board, so each expectation includes what earlier steps left. A
    // refused count keeps the previous one: after the second step type 6 has one module, and
    // asking for 3 or -1 leaves its 16 signals in place.
    struct Step {
        int32_t type;
        int32_t count;
        int32_t maximum;
        int32_t expectedModules;
        std::vector<SignalKey> expectedSignals;
    };
    const std::vector<Step> steps = {
        {6, 2, 2, 2, SignalRun(kSignalDigitalInput, 32)},  {6, 1, 2, 1, SignalRun(kSignalDigitalInput, 16)},
        {6, 3, 2, 1, SignalRun(kSignalDigitalInput, 16)},   // above the maximum
        {6, -1, 2, 1, SignalRun(kSignalDigitalInput, 16)},  // negative, as unsigned, too
        {5, 1, 2, 0, SignalRun(kSignalDigitalInput, 16)},   // no such type
        {0, 1, 0, 0, SignalRun(kSignalDigitalInput, 16)},   // maximum 0
    };
    auto board = MakeBoard();
    ASSERT_NE(board, nullptr);
    for (const Step& step : steps) {
        board->SetMaximumModules(step.type, step.maximum);
        board->SetModuleCount(step.type, step.count);
        EXPECT_EQ(board->GetModuleCount(step.type), step.expectedModules) << step.type << "," << step.count;
        EXPECT_EQ(KeysOf(board->GetSignals()), step.expectedSignals) << step.type << "," << step.count;
    }
    EXPECT_EQ(board->GetSignalCount(6), 16);
    EXPECT_EQ(board->GetMaximumModules(5), 0);

    struct Line {
        int32_t type;
        int32_t line;
        int32_t perModule;
    };
    const Line lines[] = {{0, 1, 4}, {1, 2, 2}, {6, 3, 16}, {7, 3, 16}};
    for (const Line& l : lines) {
        auto fresh = MakeBoard();
        fresh->SetModuleCount(l.type, 1);
        fresh->UpdateUsedSignals();
        for (int32_t line = 1; line <= 3; ++line)
            EXPECT_EQ(fresh->IsSignalUsed(kSignalExtenderBus, line), line == l.line) << l.type;
        // The type number doubles as the signal kind here: one module of type 1 gives analog
        // outputs 0 and 1.
        EXPECT_EQ(KeysOf(fresh->GetSignals()), SignalRun(l.type, l.perModule));
        fresh->SetModuleCount(l.type, 0);
        fresh->UpdateUsedSignals();
        EXPECT_FALSE(fresh->IsSignalUsed(kSignalExtenderBus, l.line)) << l.type;
    }

    // Types keep their own runs when another type is rebuilt.
    auto mixed = MakeBoard();
    mixed->SetModuleCount(0, 1);
    mixed->SetModuleCount(7, 1);
    // Rebuilding type 0 takes its 4 signals out of the front of the list and puts a run of 8 after
    // the 16 digital outputs, so the list does not follow the type numbers.
    mixed->SetModuleCount(0, 2);
    std::vector<SignalKey> expected = SignalRun(kSignalDigitalOutput, 16);
    for (const SignalKey& key : SignalRun(kSignalAnalogInput, 8))
        expected.push_back(key);
    EXPECT_EQ(KeysOf(mixed->GetSignals()), expected);

    // Releasing empties the list and gives up ownership, but the module count stays: type 0 still
    // reports 2 modules with 0 signals.
    mixed->ReleaseSignals();
    EXPECT_TRUE(mixed->GetSignals().empty());
    EXPECT_FALSE(mixed->OwnsSignals());
    for (int32_t type : {0, 1, 6, 7})
        EXPECT_EQ(mixed->GetSignalCount(type), 0);
    EXPECT_EQ(mixed->GetModuleCount(0), 2);
}

// A board copied from another shares its signals; giving it module counts
// must leave the other's signal objects alone, and either board may go first.
TEST_F(IOBoardTest, SharedSignalsStayWithTheirBoard)
{
    for (bool sharedGoesFirst : {true, false}) {
        auto drive = MakeBoard();
        drive->SetModuleCount(0, 1);
        drive->SetModuleCount(6, 1);
        const std::vector<ControlSignal*> driveSignals = drive->GetSignals();
        const std::vector<SignalKey> driveKeys = KeysOf(driveSignals);

        auto edited = MakeBoard();
        // A board with no signals of its own ends up with the very same pointers, and does not
        // become their owner.
        edited->CopyFrom(*drive);
        EXPECT_FALSE(edited->OwnsSignals());
        EXPECT_EQ(edited->GetSignals(), driveSignals);
        EXPECT_TRUE(edited->Equals(*drive));

        edited->ReleaseSignals();  // a sharing board deletes nothing
        EXPECT_EQ(edited->GetSignals(), driveSignals);
        edited->CopyFrom(*drive);

        // Setting a module count on a sharing board makes it build its own objects for the other
        // types too: the 4 analog and 16 digital inputs again, then 2 x 2 analog outputs, 24 in
        // total.
        edited->SetModuleCount(1, 2);
        EXPECT_TRUE(edited->OwnsSignals());
        EXPECT_EQ(drive->GetSignals(), driveSignals);
        EXPECT_EQ(KeysOf(drive->GetSignals()), driveKeys);
        const std::set<ControlSignal*> theirs(driveSignals.begin(), driveSignals.end());
        for (ControlSignal* signal : edited->GetSignals())
            EXPECT_EQ(theirs.count(signal), 0u);
        std::vector<SignalKey> expected = driveKeys;
        for (const SignalKey& key : SignalRun(kSignalAnalogOutput, 4))
            expected.push_back(key);
        EXPECT_EQ(KeysOf(edited->GetSignals()), expected);
        EXPECT_EQ(edited->GetSignalCount(0), 4);
        EXPECT_EQ(edited->GetSignalCount(6), 16);

        if (sharedGoesFirst) {
            edited.reset();
            EXPECT_EQ(KeysOf(drive->GetSignals()), driveKeys);
            drive.reset();
        } else {
            // From here driveSignals and theirs hold dangling pointers, so only edited's own
            // signals are read.
            drive.reset();
            EXPECT_EQ(KeysOf(edited->GetSignals()), expected);
            edited.reset();
        }
    }
}

TEST_F(IOBoardTest, CopyIntoAnOwningBoardKeepsItsList)
{
    auto drive = MakeBoard();
    drive->SetModuleCount(6, 2);
    auto edited = MakeBoard();
    edited->SetModuleCount(7, 1);
    const std::vector<ControlSignal*> own = edited->GetSignals();
    EXPECT_FALSE(edited->Equals(*drive));
    // edited already owns 16 digital outputs, and CopyFrom keeps that list while replacing the
    // counts. Afterwards it reports 2 modules and 32 signals for type 6 and no modules for type 7,
    // though the list still holds the same pointers.
    edited->CopyFrom(*drive);
    EXPECT_EQ(edited->GetSignals(), own);
    EXPECT_EQ(edited->GetModuleCount(6), 2);
    EXPECT_EQ(edited->GetModuleCount(7), 0);
    EXPECT_EQ(edited->GetSignalCount(6), 32);
    EXPECT_EQ(edited->GetOwnSignal(), drive->GetOwnSignal());

    // AssignFrom copies only a device-equal board.
    auto other = MakeBoard();
    other->SetMaximumModules(0, 2);
    other->SetModuleCount(0, 2);
    DriveModel bare;
    // The bare model had no signals added, so this board is not device-equal to one bound to the
    // fixture's control board, and the assignment leaves its count at 0.
    std::unique_ptr<Device> unbound = CreateDevice(kDeviceIOBoard, 0, 0, bare);
    auto* unboundBoard = static_cast<IOBoard*>(unbound.get());
    unboundBoard->AssignFrom(*other);
    EXPECT_EQ(unboundBoard->GetModuleCount(0), 0);
    auto same = MakeBoard();
    same->AssignFrom(*other);
    EXPECT_EQ(same->GetModuleCount(0), 2);
}

TEST_F(IOBoardTest, DigitalDevicesFunctionsAndEquality)
{
    auto input = [] { return std::make_unique<PDI>(); };
    struct Case {
        const char* name;
        bool (*holds)();
    };
    const Case cases[] = {
        {"group-0 order counts",
         [] {
             PDI a, b;
             a.AddGroup0Function(3);
             a.AddGroup0Function(5);
             b.AddGroup0Function(5);
             b.AddGroup0Function(3);
             PDI c;
             c.AddGroup0Function(3);
             c.AddGroup0Function(5);
             return !a.Equals(b) && a.Equals(c);
         }},
        {"adding a present number and removing a missing one change nothing",
         [] {
             PDI a;
             a.AddGroup0Function(3);
             a.AddGroup0Function(5);
             a.AddGroup0Function(3);
             a.RemoveGroup0Function(9);
             return a.GetGroup0Functions() == std::vector<int32_t>{3, 5};
         }},
        {"remove keeps the order of the rest",
         [] {
             PDO a;
             for (int32_t f : {1, 2, 3})
                 a.AddGroup1Function(f);
             a.RemoveGroup1Function(2);
             return a.GetGroup1Functions() == std::vector<int32_t>{1, 3} && a.HasGroup1Function(3) &&
                    !a.HasGroup1Function(2);
         }},
        {"an output is not equal to an input with equal lists",
         [] {
             PDI in;
             PDO out;
             in.AddGroup0Function(4);
             out.AddGroup0Function(4);
             return !in.Equals(out) && !out.Equals(in);
         }},
        {"group-1 lists, setting and active level compared, state not",
         [] {
             PDO a, b;
             a.AddGroup1Function(2);
             // Each result is stored before the next change evens the two out again. The active
             // level later goes back to 1, so that the last comparison sees the difference in the
             // setting alone.
             const bool group1 = !a.Equals(b);
             b.AddGroup1Function(2);
             b.SetState(1);
             const bool stateIgnored = a.Equals(b);
             b.SetActiveLevel(0);
             const bool level = !a.Equals(b);
             b.SetActiveLevel(1);
             b.SetSetting(7);
             return group1 && stateIgnored && level && !a.Equals(b);
         }},
        {"assign copies within a kind, nothing across",
         [] {
             PDI from;
             from.AddGroup0Function(1);
             from.AddGroup1Function(2);
             from.SetSetting(3);
             from.SetActiveLevel(0);
             from.SetState(1);
             PDI into;
             into.AssignFrom(from);
             PDO other;
             other.AssignFrom(from);
             // State is left out of the assignment, so it stays 0 although the source has 1. The
             // output still has no functions and its default active level 1, where the source has
             // 0.
             return into.Equals(from) && into.GetState() == 0 && !other.HasFunctions() && other.GetActiveLevel() == 1;
         }},
        {"has functions in either group",
         [] {
             PDI a;
             const bool none = !a.HasFunctions();
             // Function number 0 counts as a function; what matters is whether a list has entries,
             // not the number's value.
             a.AddGroup1Function(0);
             const bool one = a.HasFunctions();
             a.ClearGroup1Functions();
             a.AddGroup0Function(0);
             const bool zero = a.HasFunctions();
             a.ClearGroup0Functions();
             return none && one && zero && !a.HasFunctions();
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds()) << c.name;
    EXPECT_EQ(input()->GetActiveLevel(), 1);

    for (int32_t kind : {kDevicePDI, kDevicePDO}) {
        std::unique_ptr<Device> device = CreateDevice(kind, 0, 3, model);
        auto* digital = dynamic_cast<PDIO*>(device.get());
        ASSERT_NE(digital, nullptr);
        const int32_t signalKind = kind == kDevicePDI ? kSignalDigitalInput : kSignalDigitalOutput;
        // The used flags are refreshed after each change to the functions. A single group-1
        // function is enough to mark signal 3 as used, and removing it clears the mark at the next
        // update.
        digital->UpdateUsedSignals();
        EXPECT_FALSE(digital->IsSignalUsed(signalKind, 3));
        digital->AddGroup1Function(6);
        digital->UpdateUsedSignals();
        EXPECT_TRUE(digital->IsSignalUsed(signalKind, 3));
        digital->RemoveGroup1Function(6);
        digital->UpdateUsedSignals();
        EXPECT_FALSE(digital->IsSignalUsed(signalKind, 3));
    }
}
