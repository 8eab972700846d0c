/*
 * Keeps one shared table of drive events and input, output and capture functions, reachable by
 * kind and number or by display group. The first lookup builds the index: it sets each record's
 * fixed flags and stores pointers to the records, so every route leads to the same objects.
 * UpdateIoFunctionAvailability then adjusts some flags to the connected drive's motor, firmware,
 * board and parameters. Those changes last until the next update, because the index is built only
 * once.
 */
#include "app/events/IoFunctionCatalog.h"

#include "app/model/ControlSignal.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferManager.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace qvx_events {
namespace {

// Every record in group order; the flags are set from the tables below when
// the catalog is first indexed.
IoFunctionInfo g_records[] = {
    {kDriveEvent, 80, "Bridge Active"},
    {kDriveEvent, 81, "Dynamic Brake Active"},
    {kDriveEvent, 82, "Stop Active"},
    {kDriveEvent, 83, "Positive Stop Active"},
    {kDriveEvent, 84, "Negative Stop Active"},
    {kDriveEvent, 85, "Positive Torque Inhibit Active"},
    {kDriveEvent, 86, "Negative Torque Inhibit Active"},
    {kDriveEvent, 64, "Drive Reset"},
    {kDriveEvent, 65, "Drive Internal Error"},
    {kDriveEvent, 70, "Drive Over Temp"},
    {kDriveEvent, 67, "Over Current"},
    {kDriveEvent, 68, "Under Voltage"},
    {kDriveEvent, 69, "Over Voltage"},
    {kDriveEvent, 66, "Short Circuit"},
    {kDriveEvent, 50, "Hall State Error"},
    {kDriveEvent, 53, "Phase Detect Error"},
    {kDriveEvent, 48, "Parameter Restore Error"},
    {kDriveEvent, 49, "Parameter Store Error"},
    {kDriveEvent, 29, "Safe Torque Off"},
    {kDriveEvent, 2, "User Disable"},
    {kDriveEvent, 13, "User Aux Disable"},
    {kDriveEvent, 39, "User Stop"},
    {kDriveEvent, 3, "User Positive Limit"},
    {kDriveEvent, 4, "User Negative Limit"},
    {kDriveEvent, 9, "Software Over Voltage"},
    {kDriveEvent, 8, "Software Under Voltage"},
    {kDriveEvent, 1, "Software Disable"},
    {kDriveEvent, 38, "Software Stop"},
    {kDriveEvent, 43, "Software Positive Limit"},
    {kDriveEvent, 44, "Software Negative Limit"},
    {kDriveEvent, 87, "Brake Active"},
    {kDriveEvent, 55, "Motor Over Speed"},
    {kDriveEvent, 52, "Motor Over Temp"},
    {kDriveEvent, 54, "Feedback Sensor Error"},
    {kDriveEvent, 10, "Non-Sinusoidal Commutation"},
    {kDriveEvent, 11, "Phase Detect Active"},
    {kInputFunction, 19, "Phase Detect"},
    {kDriveEvent, 15, "Phase Detect Done"},
    {kDriveEvent, 51, "Phase Sync Error"},
    {kDriveEvent, 17, "At Command"},
    {kDriveEvent, 58, "Comm Channel Error"},
    {kDriveEvent, 21, "Command Limiter Active"},
    {kDriveEvent, 59, "PWM and Direction Broken Wire"},
    {kDriveEvent, 33, "PVT Buffer Empty"},
    {kDriveEvent, 36, "PVT Buffer Empty Stop"},
    {kDriveEvent, 35, "PVT Buffer Failure"},
    {kDriveEvent, 32, "PVT Buffer Full"},
    {kDriveEvent, 34, "PVT Buffer Threshold"},
    {kDriveEvent, 37, "PVT Sequence Number Error"},
    {kDriveEvent, 6, "Continuous Current Foldback"},
    {kDriveEvent, 5, "Current Limit Active"},
    {kDriveEvent, 7, "Current Loop Saturated"},
    {kDriveEvent, 18, "Velocity Following Error"},
    {kDriveEvent, 16, "Zero Velocity"},
    {kDriveEvent, 19, "Positive Velocity Limit"},
    {kDriveEvent, 20, "Negative Velocity Limit"},
    {kInputFunction, 28, "Zero Position Error"},
    {kDriveEvent, 23, "Position Following Error"},
    {kInputFunction, 24, "Set Position"},
    {kDriveEvent, 56, "Max Measured Position Limit"},
    {kDriveEvent, 57, "Min Measured Position Limit"},
    {kDriveEvent, 24, "Max Target Position Limit"},
    {kDriveEvent, 25, "Min Target Position Limit"},
    {kDriveEvent, 96, "Absolute Position Valid"},
    {kDriveEvent, 40, "Capture A Complete"},
    {kDriveEvent, 41, "Capture B Complete"},
    {kDriveEvent, 42, "Capture C Complete"},
    {kCaptureFunction, 0, "High Speed Capture"},
    {kInputFunction, 25, "Set/Reset Capture A"},
    {kInputFunction, 26, "Set/Reset Capture B"},
    {kInputFunction, 27, "Set/Reset Capture C"},
    {kDriveEvent, 28, "Home Active"},
    {kDriveEvent, 30, "Home Done"},
    {kDriveEvent, 22, "In Home Position"},
    {kInputFunction, 4, "Home Execute"},
    {kInputFunction, 5, "Home Switch"},
    {kDriveEvent, 12, "Motion Engine Executing"},
    {kDriveEvent, 60, "Motion Engine Error"},
    {kDriveEvent, 61, "Motion Engine Abort"},
    {kDriveEvent, 114, "Index Active"},
    {kDriveEvent, 115, "Index Motion Done"},
    {kDriveEvent, 117, "Index Done"},
    {kDriveEvent, 118, "Index Aborted"},
    {kDriveEvent, 119, "Active Index Error"},
    {kInputFunction, 14, "Motion Execute"},
    {kInputFunction, 15, "Motion Select 0"},
    {kInputFunction, 16, "Motion Select 1"},
    {kInputFunction, 17, "Motion Select 2"},
    {kInputFunction, 18, "Motion Select 3"},
    {kInputFunction, 11, "Motion Engine Enable"},
    {kInputFunction, 12, "Motion Mode"},
    {kInputFunction, 13, "Motion Engine Reset"},
    {kDriveEvent, 99, "Jog Active"},
    {kInputFunction, 6, "Jog Select 0"},
    {kInputFunction, 7, "Jog Select 1"},
    {kInputFunction, 8, "Jog Forward"},
    {kInputFunction, 9, "Jog Reverse"},
    {kOutputFunction, 2, "User Bit 0"},
    {kOutputFunction, 3, "User Bit 1"},
    {kOutputFunction, 4, "User Bit 2"},
    {kOutputFunction, 5, "User Bit 3"},
    {kOutputFunction, 6, "User Bit 4"},
    {kOutputFunction, 7, "User Bit 5"},
    {kOutputFunction, 8, "User Bit 6"},
    {kOutputFunction, 9, "User Bit 7"},
    {kOutputFunction, 10, "User Bit 8"},
    {kOutputFunction, 11, "User Bit 9"},
    {kOutputFunction, 12, "User Bit 10"},
    {kOutputFunction, 13, "User Bit 11"},
    {kOutputFunction, 14, "User Bit 12"},
    {kOutputFunction, 15, "User Bit 13"},
    {kOutputFunction, 16, "User Bit 14"},
    {kOutputFunction, 17, "User Bit 15"},
    {kDriveEvent, 14, "Shunt Regulator Active"},
    {kInputFunction, 23, "Reset Events"},
    {kInputFunction, 1, "Configuration Select"},
    {kInputFunction, 3, "Gain Select 0"},
    {kOutputFunction, 0, "Pulse 1"},
    {kOutputFunction, 1, "Pulse 2"},
};

// Each group is a start in g_records and a count, and the groups follow one another without gaps:
// "Software" starts at 24 with 6 records, so "Motor" starts at 30. Adding, removing or moving a
// record means correcting the count of its group and the start of every later one; the last group
// must end at 117 + 2 = 119, the number of records.
const IoFunctionGroup g_groups[kIoFunctionGroupCount] = {
    {"Drive", g_records + 0, 7},           {"Fault", g_records + 7, 12},
    {"User", g_records + 19, 5},           {"Software", g_records + 24, 6},
    {"Motor", g_records + 30, 3},          {"Feedback", g_records + 33, 6},
    {"Command", g_records + 39, 10},       {"Current", g_records + 49, 3},
    {"Velocity", g_records + 52, 4},       {"Position", g_records + 56, 8},
    {"Capture", g_records + 64, 7},        {"Home", g_records + 71, 5},
    {"Motion Engine", g_records + 76, 16}, {"Jog", g_records + 92, 5},
    {"User Bits", g_records + 97, 16},     {"Shunt Regulator", g_records + 113, 1},
    {"Events", g_records + 114, 1},        {"Mode", g_records + 115, 1},
    {"Gains", g_records + 116, 1},         {"Programmable Limit Switch", g_records + 117, 2},
};

// Both ends belong to the range, so a single number is written twice, as in {18, 18}.
struct Range {
    int first;
    int last;
};

bool InRanges(int number, std::initializer_list<Range> ranges)
{
    for (const Range& r : ranges) {
        if (number >= r.first && number <= r.last)
            return true;
    }
    return false;
}

// Set once the index is complete; later calls must not run the build again, as it would reset the
// flags the availability update has changed.
bool g_built = false;
// Slots hold pointers into g_records and stay null where no record has that number. The sizes of
// the next two tables are their highest number plus one: 28 for inputs, 17 for outputs. A record
// with a higher number needs a larger table, since the build stores it without a range check.
std::array<IoFunctionInfo*, kEventSlots> g_events{};
std::array<IoFunctionInfo*, 29> g_inputs{};
std::array<IoFunctionInfo*, 18> g_outputs{};
// The capture kind has a single record, so a plain pointer takes the place of a table.
IoFunctionInfo* g_capture = nullptr;

// Derives the flags that depend only on kind and number. Event numbers are tested against ranges,
// so a new event picks up the flags of whichever ranges its number falls in.
void SetStaticFlags(IoFunctionInfo& r)
{
    const int n = r.number;
    // Functions are assignable in one direction only: outputs to outputs, inputs and the capture
    // function to inputs. The early return leaves their event flags untouched.
    if (r.kind != kDriveEvent) {
        r.inputAssignable = r.kind != kOutputFunction;
        r.outputAssignable = r.kind == kOutputFunction;
        return;
    }
    // The lists look alike but differ in places. Event 38 is in the fault counter range 32 to 39
    // yet falls between 37 and 39 in the advanced list; event 60 is in the advanced range 48 to 60
    // but beyond the fault counter's 48 to 59.
    r.statusList = !InRanges(n, {{80, 86}});
    r.basicEvent =
        InRanges(n, {{3, 4}, {18, 18}, {23, 23}, {50, 50}, {52, 52}, {55, 55}, {58, 59}, {66, 66}, {68, 70}});
    r.advancedEvent =
        InRanges(n, {{1, 9}, {13, 14}, {16, 20}, {23, 25}, {32, 37}, {39, 39}, {43, 44}, {48, 60}, {64, 70}});
    r.faultCounter = InRanges(n, {{1, 9}, {13, 14}, {16, 20}, {23, 25}, {32, 39}, {43, 44}, {48, 59}, {64, 70}});
    r.inputAssignable = InRanges(n, {{2, 4}, {13, 13}, {39, 39}, {52, 52}, {61, 61}});
    // A starting value for every event; the availability update replaces it for events 29, 59, 96
    // and 99.
    r.outputAssignable = 1;
}

}  // namespace

// Cheap to repeat, so each lookup calls it first and callers need no set-up of their own. Numbers
// must be unique within a kind: a second record with the same number would take over the slot.
void BuildIoFunctionCatalog()
{
    if (g_built)
        return;
    for (IoFunctionInfo& r : g_records) {
        SetStaticFlags(r);
        switch (r.kind) {
        case kDriveEvent:
            g_events[static_cast<std::size_t>(r.number)] = &r;
            break;
        case kInputFunction:
            g_inputs[static_cast<std::size_t>(r.number)] = &r;
            break;
        case kOutputFunction:
            g_outputs[static_cast<std::size_t>(r.number)] = &r;
            break;
        // Reached by the capture record, the one kind in g_records without a case of its own.
        default:
            g_capture = &r;
            break;
        }
    }
    g_built = true;
}

namespace {
template <std::size_t N>
IoFunctionInfo* Lookup(const std::array<IoFunctionInfo*, N>& table, int number)
{
    BuildIoFunctionCatalog();
    // Null has two causes: a number outside the table, or one inside it without a record, such as
    // input function 2. The sign is tested before the cast, as a negative number would turn into a
    // huge index.
    return number >= 0 && static_cast<std::size_t>(number) < N ? table[static_cast<std::size_t>(number)] : nullptr;
}
}  // namespace

// The record returned is the shared one, not a copy, so a flag changed through it shows in the
// groups too.
IoFunctionInfo* GetEventInfo(int number)
{
    return Lookup(g_events, number);
}
IoFunctionInfo* GetInputFunctionInfo(int number)
{
    return Lookup(g_inputs, number);
}
IoFunctionInfo* GetOutputFunctionInfo(int number)
{
    return Lookup(g_outputs, number);
}

IoFunctionInfo* GetCaptureFunctionInfo()
{
    BuildIoFunctionCatalog();
    return g_capture;
}

// The number is ignored for the capture kind; an unknown kind gives null.
IoFunctionInfo* GetIoFunctionInfo(int kind, int number)
{
    switch (kind) {
    case kDriveEvent:
        return GetEventInfo(number);
    case kInputFunction:
        return GetInputFunctionInfo(number);
    case kOutputFunction:
        return GetOutputFunctionInfo(number);
    case kCaptureFunction:
        return GetCaptureFunctionInfo();
    default:
        return nullptr;
    }
}

// Builds first because the groups point at the same records, whose flags would otherwise not be
// set yet. An index out of range gives group 0, "Drive", so the reference is always valid.
const IoFunctionGroup& GetIoFunctionGroup(int index)
{
    BuildIoFunctionCatalog();
    return g_groups[index >= 0 && index < kIoFunctionGroupCount ? index : 0];
}

namespace {

// The four class numbers are handed to EnsureTransfer before the settings they bring are read; the
// two feature numbers are put to the firmware record's LacksFeature.
constexpr int kEventActionsClass = 16;
constexpr int kMotorClass = 26;
constexpr int kFirmwareClass = 9;
constexpr int kBoardClass = 8;
constexpr int kMotionEngineFeature = 12;
constexpr int kLimitSwitchFeature = 13;
constexpr int kRecoveriesColumn = 5;

// Accepts null so that callers can pass a lookup's result straight in, even for numbers without a
// record.
void SetAvailable(IoFunctionInfo* record, bool available)
{
    if (record != nullptr)
        record->available = available ? 1 : 0;
}

void SetOutputAssignable(IoFunctionInfo* record, bool assignable)
{
    if (record != nullptr)
        record->outputAssignable = assignable ? 1 : 0;
}

}  // namespace

// Works out which records this drive offers. Without a model it returns early and the flags keep
// their previous values. Call it again when the drive's settings change, as nothing here follows
// them.
void UpdateIoFunctionAvailability(qvx_drive::TransferManager& manager)
{
    BuildIoFunctionCatalog();
    qvx_drive::DriveModel* model = manager.GetDriveModel();
    if (model == nullptr)
        return;

    // Ensured ahead of the reads below: the event actions and the motor record feed the decisions
    // that follow.
    manager.EnsureTransfer(kEventActionsClass);
    manager.EnsureTransfer(kMotorClass);
    const bool commutated = model->GetPowerStage().GetMotor().GetCommutated() != 0;
    for (int event : {10, 11, 15, 50, 51, 53, 54})
        SetAvailable(GetEventInfo(event), commutated);

    manager.EnsureTransfer(kFirmwareClass);
    const qvx_drive::ControlBoardFirmwareSettings& firmware = model->GetControlBoard().GetFirmware();
    const bool motionEngine = !firmware.LacksFeature(kMotionEngineFeature);
    // Event 60's action entry tells whether recoveries can be chosen; a missing entry counts as
    // no.
    const qvx_drive::EventActionEntry* engineError = model->GetMonitoring().GetEventActions().GetEntry(60);
    const bool recoveries = engineError != nullptr && engineError->GetOptionByte(kRecoveriesColumn);
    if (IoFunctionInfo* record = GetEventInfo(60)) {
        record->available = motionEngine ? 1 : 0;
        record->advancedEvent = recoveries ? 1 : 0;
    }
    // With a motion engine exactly one of these two is available: event 61 when there are
    // recoveries, input function 13 when there are none. Without an engine neither is.
    SetAvailable(GetEventInfo(61), motionEngine && recoveries);
    SetAvailable(GetInputFunctionInfo(13), motionEngine && !recoveries);
    // 112, 113 and 116 have no record; their lookups give null, which SetAvailable skips.
    for (int event = 112; event <= 119; ++event)
        SetAvailable(GetEventInfo(event), motionEngine);

    const bool limitSwitches = !firmware.LacksFeature(kLimitSwitchFeature);
    SetAvailable(GetOutputFunctionInfo(0), limitSwitches);
    SetAvailable(GetOutputFunctionInfo(1), limitSwitches);

    manager.EnsureTransfer(kBoardClass);
    const qvx_drive::ControlBoardSettings& board = model->GetControlBoard().GetBoard();
    bool anyCapture = false;
    // Each unit ties one event to one input function by offset: unit 1 is event 41, "Capture B
    // Complete", and input 26, "Set/Reset Capture B". The high speed capture function needs just
    // one unit present.
    for (int unit = 0; unit < 3; ++unit) {
        const bool present = board.FindSignal(qvx_drive::kSignalCaptureInput, unit) != nullptr;
        anyCapture = anyCapture || present;
        SetAvailable(GetEventInfo(40 + unit), present);
        SetAvailable(GetInputFunctionInfo(25 + unit), present);
    }
    SetAvailable(GetCaptureFunctionInfo(), anyCapture);

    // The events that only some drives can put on an output.
    qvx_drive::IParamTransfer* access = manager.GetParamTransfer();
    // Without parameter access nothing counts as offered, so the four events below lose the output
    // assignment the build gave them.
    const auto offered = [access](int code) { return access != nullptr && access->IsAvailable(code); };
    SetOutputAssignable(GetEventInfo(59), offered(0x110067));
    SetOutputAssignable(GetEventInfo(29), offered(0x11006A));
    SetOutputAssignable(GetEventInfo(96), offered(0x110065));
    SetOutputAssignable(GetEventInfo(99), offered(0x110066));
}

}  // namespace qvx_events
