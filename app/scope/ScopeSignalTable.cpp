/*
 * Fills the map of plottable signals from a constant table plus two rows that depend on the drive,
 * then marks which entries the connected drive offers. The first build copies kRows and adds rows
 * 7 and 74; later builds bring the units of selected rows up to date and replace row 7. The
 * availability update clears the marks, asks the drive about one feature after another, and
 * retargets some rows on the way. Build before updating availability: marking an id that has no
 * entry does nothing. The map and the built flag are passed in by reference, so a COM exception
 * leaves whatever was changed before it.
 */
#include "app/scope/ScopeSignalTable.h"

#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/scope/ServerReader.h"
#include "platform/com/ComError.h"

// The map is a function-local static, created on the first call, so it does not depend on the
// initialisation order of other source files. Callers share one object, and a change made through
// the reference is seen by the others.
ScopeSignalMap& ScopeSignalTable()
{
    static ScopeSignalMap table;
    return table;
}

// Kept apart from the map because a first build that throws can leave rows behind: a filled map
// does not prove a finished build.
bool& ScopeSignalTableBuilt()
{
    static bool built = false;
    return built;
}

namespace kv_scope {

namespace {

// Where a row's unit text or ladder unit comes from: the text itself or one
// of the user's unit labels.
enum class Label { Text, Velocity, Working, Position, Temperature };

// Each value is a separate bit, so several categories fit into one mask; a row in kRows carries
// exactly one.
enum Category : uint32_t {
    kCurrent = 0x0001,
    kVelocity = 0x0002,
    kPosition = 0x0004,
    kCommutation = 0x0008,
    kVoltage = 0x0010,
    kCommandLimiter = 0x0020,
    kTemperatures = 0x0040,
    kTest = 0x0080,
    kTorque = 0x0100,
    kDrive = 0x0200,
    kInterfaceInput = 0x0400,
    kDeadBand = 0x0800,
    kPwmInput = 0x1000,
    kFeedback = 0x2000,
    kCapture = 0x4000,
    kPls = 0x8000,
};

// A plain aggregate with C strings, so that kRows can be constexpr. The rows are initialised by
// position: moving or inserting a field means changing each of them.
struct Row {
    int32_t id;
    const char* name;
    uint32_t category;
    int32_t traceSelector;
    // In kRows a row with false leaves the next selector number unused (20, 22, 24), while rows
    // with true may sit on consecutive ones (52, 53, 54). Keep to this when adding a row.
    bool singleWord;
    // The text counts only when its label is Text. Row 1 has the unit text "cnt", but its scale
    // takes the user's velocity label and ignores the empty ladderUnit.
    Label unitLabel;
    const char* unitText;
    Label ladderLabel;
    const char* ladderUnit;
    // Handed to SetUnit together with the prefix: row 32 sets its scale with "cnt", 2 and 'k'.
    int count;
    char prefix;
    // Goes with the ladder label: 2 for velocity, 3 for position, 4 for temperature and 0 for
    // fixed text in kRows. The torque row made by the build uses 1.
    int32_t unitKind;
    // Last and defaulted, so that rows can omit it. Rows 75 and 76 set it; they read the same
    // selectors as rows 9 and 11 under other names.
    bool hidden = false;
};

// One-letter aliases keep each row on one line; temperature is C because T is taken by the fixed
// text.
constexpr Label T = Label::Text;
constexpr Label V = Label::Velocity;
constexpr Label W = Label::Working;
constexpr Label P = Label::Position;
constexpr Label C = Label::Temperature;

// Row 7 (by motor type) and row 74 (by drive mode) are made by the build.
constexpr Row kRows[] = {
    {1, "Velocity Target", kVelocity, 20, false, T, "cnt", V, "", 1, ' ', 2},
    {2, "Velocity Demand", kVelocity, 22, false, T, "cnt", V, "", 1, ' ', 2},
    {3, "Velocity Measured", kVelocity, 18, false, T, "cnt", V, "", 1, ' ', 2},
    {4, "Velocity Feedback", kVelocity, 16, false, T, "cnt", V, "", 1, ' ', 2},
    {6, "Velocity Error", kVelocity, 24, false, T, "cnt", V, "", 1, ' ', 2},
    {9, "Iq - Target", kCurrent, 1, false, T, "Amps", T, "Amps", 1, ' ', 0},
    {10, "Iq - Demand", kCurrent, 3, true, T, "Amps", T, "Amps", 1, ' ', 0},
    {11, "Iq - Measured", kCurrent, 4, true, T, "Amps", T, "Amps", 1, ' ', 0},
    {12, "Id - Target", kCurrent, 6, false, T, "Amps", T, "Amps", 1, ' ', 0},
    {13, "Id - Demand", kCurrent, 8, true, T, "Amps", T, "Amps", 1, ' ', 0},
    {14, "Id - Measured", kCurrent, 9, true, T, "Amps", T, "Amps", 1, ' ', 0},
    {15, "Current Phase A", kCurrent, 13, true, T, "Amps", T, "Amps", 1, ' ', 0},
    {16, "Current Phase B", kCurrent, 14, true, T, "Amps", T, "Amps", 1, ' ', 0},
    {17, "Analog Output 1", kVoltage, 49, true, T, "Amps", T, "Volts", 1, ' ', 0},
    {18, "Analog Output 2", kVoltage, 50, true, T, "Amps", T, "Volts", 1, ' ', 0},
    {19, "DC Bus Voltage", kVoltage, 51, true, T, "Amps", T, "Volts", 100, ' ', 0},
    {20, "Voltage Phase A", kVoltage, 52, true, T, "Amps", T, "Volts", 1, ' ', 0},
    {21, "Voltage Phase B", kVoltage, 53, true, T, "Amps", T, "Volts", 1, ' ', 0},
    {22, "Voltage Phase C", kVoltage, 54, true, T, "Amps", T, "Volts", 1, ' ', 0},
    {23, "Analog Input 1", kVoltage, 55, true, T, "Amps", T, "Volts", 5, ' ', 0},
    {24, "Analog Input 2", kVoltage, 56, true, T, "Amps", T, "Volts", 5, ' ', 0},
    {25, "Analog Input 3", kVoltage, 57, true, T, "Amps", T, "Volts", 5, ' ', 0},
    {26, "Analog Input 4", kVoltage, 80, true, T, "Amps", T, "Volts", 5, ' ', 0},
    {28, "Sync Error", kCommutation, 38, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {29, "Hall State", kCommutation, 40, true, T, "cnt", T, "Value", 2, ' ', 0},
    {30, "Phase Angle", kCommutation, 15, true, T, "cnt", T, "Degrees", 1, ' ', 0},
    {31, "Phase Angle", kCommutation, 15, true, T, "cnt", T, "Degrees", 100, ' ', 0},
    {32, "Sync. Capture", kCommutation, 43, false, T, "cnt", T, "cnt", 2, 'k', 0},
    {33, "Electrical Cycle Position", kCommutation, 41, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {34, "Motor Temp.", kTemperatures, 61, false, T, "cnt", C, "", 1, ' ', 4},
    {36, "Command Limiter Input", kCommandLimiter, 58, false, T, "Amps", T, "Amps", 1, ' ', 0},
    {37, "Test 1", kTest, 71, true, T, " ", T, "Amps", 1, ' ', 0},
    {38, "Test 2", kTest, 72, true, T, " ", T, "Amps", 1, ' ', 0},
    {39, "Test 3", kTest, 73, true, T, " ", T, "Amps", 1, ' ', 0},
    {40, "Test 4", kTest, 74, true, T, " ", T, "Amps", 1, ' ', 0},
    {41, "Test 5", kTest, 75, true, T, " ", T, "Amps", 1, ' ', 0},
    {42, "Test 6", kTest, 76, true, T, " ", T, "Amps", 1, ' ', 0},
    {43, "Test 7", kTest, 77, true, T, " ", T, "Amps", 1, ' ', 0},
    {44, "Test 8", kTest, 78, true, T, " ", T, "Amps", 1, ' ', 0},
    {46, "Max Adj factor synch", kTest, 45, true, T, "cnt", T, "cnt", 1, ' ', 0},
    {47, "Present current limit", kTest, 11, true, T, "Amps", T, "Amps", 1, ' ', 0},
    {48, "Position Target", kPosition, 28, false, T, "cnt", P, "", 1, ' ', 3},
    {49, "Position Demand", kPosition, 30, false, T, "cnt", P, "", 1, ' ', 3},
    {50, "Position Measured", kPosition, 26, false, T, "cnt", P, "", 1, ' ', 3},
    {51, "Primary Feedback", kFeedback, 36, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {52, "Aux. Feedback", kFeedback, 137, false, P, "", T, "cnt", 1, ' ', 0},
    {53, "Position Error", kPosition, 32, false, T, "cnt", P, "", 1, ' ', 3},
    {54, "Drive Position", kDrive, 26, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {55, "Drive Velocity", kDrive, 18, false, T, "cnt", T, "cnt/sec", 1, ' ', 0},
    {56, "Flux Ref. Current Target", kCurrent, 81, false, T, "Degrees", T, "Amps", 1, ' ', 0},
    {57, "Flux Ref. Current Demand", kCurrent, 83, true, T, "Degrees", T, "Amps", 1, ' ', 0},
    {58, "Flux Ref. Current Measured", kCurrent, 84, true, T, "Amps", T, "Amps", 1, ' ', 0},
    {59, "Flux Ref. Current Error", kCurrent, 85, true, T, "Amps", T, "Amps", 1, ' ', 0},
    {60, "Stator Angle", kCommutation, 86, true, T, "Degrees", T, "Degrees", 1, ' ', 0},
    {61, "Interface Input One", kInterfaceInput, 88, false, T, "", T, "", 1, ' ', 0},
    {62, "Interface Input Two", kInterfaceInput, 90, false, T, "", T, "", 1, ' ', 0},
    {63, "Interface Input Three", kInterfaceInput, 92, false, T, "", T, "", 1, ' ', 0},
    {64, "Interface Input Four", kInterfaceInput, 94, false, T, "", T, "", 1, ' ', 0},
    {65, "Interface Input Five", kInterfaceInput, 96, false, T, "", T, "", 1, ' ', 0},
    {66, "Interface Input Six", kInterfaceInput, 98, false, T, "", T, "", 1, ' ', 0},
    {67, "Interface Input Seven", kInterfaceInput, 100, false, T, "", T, "", 1, ' ', 0},
    {68, "Interface Input Eight", kInterfaceInput, 102, false, T, "", T, "", 1, ' ', 0},
    {69, "Capture One", kTest, 104, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {70, "Capture Two", kTest, 106, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {71, "Capture Three", kTest, 108, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {72, "Encoder Sine", kCommutation, 112, true, T, "cnt", T, "Volts", 1, ' ', 0},
    {73, "Encoder Cosine", kCommutation, 113, true, T, "cnt", T, "Volts", 1, ' ', 0},
    {75, "Current Target", kCurrent, 1, false, T, "Amps", T, "Amps", 1, ' ', 0, true},
    {76, "Current Measured", kCurrent, 4, true, T, "Amps", T, "Amps", 1, ' ', 0, true},
    {77, "Encoder SinCos", kCommutation, 114, true, T, "cnt", T, "Volts", 1, ' ', 0},
    {81, "PWM Duty Cycle", kPwmInput, 118, true, T, "%", T, "%", 20, ' ', 0},
    {82, "Present Table Entry", kTest, 115, true, T, "Value", T, "Value", 1, ' ', 0},
    {83, "Cam Generator Input", kTest, 116, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {84, "BiQuad One Input", kTest, 119, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {85, "Biquad Two Input", kTest, 121, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {86, "BiQuad Three Input", kTest, 123, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {87, "Biquad Four Input", kTest, 125, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {88, "BiQuad Five Input", kTest, 127, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {89, "BiQuad Six Input", kTest, 129, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {96, "Thermistor Resistance", kTemperatures, 140, true, T, "cnt", T, "Ohms", 1, ' ', 0},
    {97, "Position Pre-Filtered Reference", kPosition, 119, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {98, "Velocity Pre-Filtered Reference", kVelocity, 121, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {99, "Current Pre-Filtered Reference", kCurrent, 123, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {100, "Current Reference", kCurrent, 141, false, T, "Amps", T, "Amps", 1, ' ', 0},
    {101, "Torque Offset", kCurrent, 143, false, T, "Amps", T, "Amps", 1, ' ', 0},
    {102, "Velocity Reference", kVelocity, 145, false, T, "cnt", V, "", 1, ' ', 2},
    {103, "Velocity Offset", kVelocity, 147, false, T, "cnt", V, "", 1, ' ', 2},
    {104, "Position Reference", kPosition, 149, false, T, "cnt", P, "", 1, ' ', 3},
    {105, "Position Offset", kPosition, 151, false, T, "cnt", P, "", 1, ' ', 3},
    {106, "Position Capture", kCapture, 153, false, T, "cnt", P, "", 1, ' ', 3},
    {107, "Aux. Input Capture", kCapture, 155, false, T, "cnt", P, "", 1, ' ', 3},
    {108, "PLS Input", kPls, 157, false, T, "cnt", T, "cnt", 1, ' ', 0},
    {109, "PLS Pulse 1 State", kPls, 159, true, T, "", T, "", 1, ' ', 0},
    {110, "PLS Pulse 2 State", kPls, 160, true, T, "", T, "", 1, ' ', 0},
};

constexpr int32_t kMotorTypeCode = 0x2D0004;
// Bits of ScopeDrive::driveModeState, tested in DriveModeUnit.
constexpr int32_t kPositionBit = 4;
constexpr int32_t kVelocityBit = 1;
// Transfer classes that must be ensured before the control board or its firmware is read from the
// drive-values model.
constexpr int kBoardTransfer = 8;
constexpr int kFirmwareTransfer = 9;
constexpr int kThermistorFeature = 11;
// Parallel to kBiquadRows: the same index means the same input, and bit i of the masks in
// RetargetBiquads refers to it. Index 2 is selector 123 and row 86, as in kRows.
constexpr int32_t kBiquadInputSelectors[6] = {119, 121, 123, 125, 127, 129};
constexpr int32_t kBiquadRows[6] = {84, 85, 86, 87, 88, 89};

// Returns a copy, so a row keeps the old label when the user's units change until a refresh writes
// the new one. For Label::Text the text must not be null, since a std::string is made from it.
std::string LabelText(const ScopeUnitLabels& labels, Label label, const char* text)
{
    switch (label) {
    case Label::Velocity:
        return labels.velocity;
    case Label::Working:
        return labels.workingUnit;
    case Label::Position:
        return labels.position;
    case Label::Temperature:
        return labels.temperature;
    case Label::Text:
    default:
        return text;
    }
}

using Reader = ServerReader;

// Types 3 and 5 get a force name, other types a torque name. The refreshed flag matters for the
// force types alone: their row reads "Force Measured" after the first build and "Motor Force
// Measured" after a later one.
const char* TorqueRowName(int32_t motorType, bool refreshed)
{
    if (motorType == 3 || motorType == 5)
        return refreshed ? "Motor Force Measured" : "Force Measured";
    return "Torque Measured";
}

// Uses selector 4, the same trace as row 11, but labels the scale with the working unit and sets
// kind 1.
ScopeChannel TorqueRow(int32_t motorType, const ScopeUnitLabels& labels)
{
    ScopeChannel row;
    row.name = TorqueRowName(motorType, false);
    row.category = kTorque;
    row.traceSelector = 4;
    row.singleWord = true;
    row.unitText = "Amps";
    row.unitKind = 1;
    row.scale.SetUnit(labels.workingUnit, 1, ' ');
    return row;
}

// The unit and conversion kind of the signals whose meaning follows the
// drive mode.
std::pair<std::string, int32_t> DriveModeUnit(int32_t driveModeState, const ScopeUnitLabels& labels)
{
    // Position is tested first and wins when both bits are set: state 5 gives the position label
    // with kind 3, state 1 the velocity label with kind 2, and state 2 falls through to "Amps"
    // with kind 0.
    if ((driveModeState & kPositionBit) != 0)
        return {labels.position, 3};
    if ((driveModeState & kVelocityBit) != 0)
        return {labels.velocity, 2};
    return {"Amps", 0};
}

// Gives the row the unit and kind when its unit text differs from the unit.
void FollowUnit(ScopeSignalMap& table, int32_t id, const std::pair<std::string, int32_t>& unit)
{
    // The row may be absent: row 74 exists only if the drive reported its feature during the first
    // build.
    const auto found = table.find(id);
    if (found == table.end())
        return;
    ScopeChannel& row = found->second;
    // A row already in this unit is left alone, because SetUnit would put its scale back to count
    // 1 and a blank prefix. Row 36 starts in "Amps", so it first changes when the drive mode calls
    // for velocity or position.
    if (row.unitText != unit.first) {
        row.unitKind = unit.second;
        row.unitText = unit.first;
        row.scale.SetUnit(unit.first, 1, ' ');
    }
}

void FirstBuild(ScopeSignalMap& table, const ScopeUnitLabels& labels, const ScopeDrive& drive)
{
    const Reader reader(drive.pellix);
    // Read before the map is touched: if this call throws, no row has been written and the built
    // flag stays false.
    const int32_t motorType = reader.Int(kMotorTypeCode);
    for (const Row& source : kRows) {
        ScopeChannel row;
        row.name = source.name;
        row.category = source.category;
        row.traceSelector = source.traceSelector;
        row.singleWord = source.singleWord;
        row.unitText = LabelText(labels, source.unitLabel, source.unitText);
        // The scale takes the ladder pair, not the unit text above it. Row 3 thus ends up with
        // unitText "cnt" and a scale in the user's velocity unit.
        row.scale.SetUnit(LabelText(labels, source.ladderLabel, source.ladderUnit), source.count, source.prefix);
        row.unitKind = source.unitKind;
        row.hidden = source.hidden;
        // Assignment through operator[] replaces an existing entry, so a first build repeated
        // after an exception overwrites the rows the failed one left.
        table[source.id] = row;
    }
    // For a motor type outside 0 to 5 no row 7 is made, and marking it later has no effect.
    if (motorType >= 0 && motorType <= 5)
        table[7] = TorqueRow(motorType, labels);
    // Row 74 takes its unit from the current drive mode; the availability update adapts it when
    // the mode changes.
    if (reader.IsAvailable(0x540000)) {
        const auto unit = DriveModeUnit(drive.driveModeState, labels);
        ScopeChannel row;
        row.name = "Deadband Input";
        row.category = kDeadBand;
        row.traceSelector = 110;
        row.singleWord = false;
        row.unitKind = unit.second;
        row.scale.SetUnit(unit.first, 0, ' ');
        table[74] = row;
    }
}

void Refresh(ScopeSignalMap& table, const ScopeUnitLabels& labels, const ScopeDrive& drive)
{
    // Touches the scale only; unitText and unitKind stay as built. A scale already in the label's
    // unit is skipped, so its count and prefix survive a refresh that changes nothing.
    auto follow = [&table](int32_t id, const std::string& label) {
        const auto found = table.find(id);
        if (found != table.end() && found->second.scale.GetUnit() != label)
            found->second.scale.SetUnit(label, 1, ' ');
    };
    for (int32_t id : {1, 2, 4, 6, 3})
        follow(id, labels.velocity);

    const Reader reader(drive.pellix);
    // The velocity rows are already refreshed here. If this read throws, they keep the new label,
    // while row 7 and the temperature and position rows keep the old one.
    const int32_t motorType = reader.Int(kMotorTypeCode);
    // Row 7 is replaced as a whole, its availability mark included, so the availability update has
    // to run afterwards to mark it again. For a type outside 0 to 5 an existing row is kept.
    if (motorType >= 0 && motorType <= 5) {
        ScopeChannel row;
        row.name = TorqueRowName(motorType, false);
        row.category = kTorque;
        row.unitKind = 1;
        row.traceSelector = 4;
        row.scale.SetUnit(labels.workingUnit, 1, ' ');
        row.scale.SetUnit(labels.workingUnit, 1, ' ');
        row.name = TorqueRowName(motorType, true);
        table[7] = row;
    }
    follow(34, labels.temperature);
    for (int32_t id : {48, 49, 53, 50})
        follow(id, labels.position);
}

// Gives the index of the lowest set bit among bits 0 to 5, or -1 if none of them is set; higher
// bits are ignored. Mask 20 (binary 010100) gives 2, mask 64 gives -1.
int LowestInput(int32_t mask)
{
    for (int bit = 0; bit < 6; ++bit) {
        if ((mask & (1 << bit)) != 0)
            return bit;
    }
    return -1;
}

// Works out from the drive's input masks which loop uses each of the six bi-quads, labels rows 84
// to 89 accordingly, then points rows 97 to 99 at the trace of the first bi-quad in their own
// mask. It marks rows 97 to 99 itself, so it must run after the marks are cleared.
void RetargetBiquads(ScopeSignalMap& table, const ScopeUnitLabels& labels, const ScopeDrive& drive)
{
    const Reader reader(drive.pellix);
    // Server() throws on a null pointer, so the reference is valid for the two calls below that
    // ServerReader does not wrap.
    IPellix& server = reader.Server();
    ActiveDriveMode active{};
    LONG result = 0;
    qvx::com::ThrowIfFailed(server.GetActiveDriveMode(&active, UseCurrentValues, &result), IID_IPellix);
    // Doubles as an offset: each mask read below has two neighbouring parameter codes, so the
    // position mask comes from 0x2F0051 for 0 and 0x2F0052 for 1.
    const int32_t loop = active.LoopConfiguration == Configuration1 ? 1 : 0;
    int32_t configuration = static_cast<int32_t>(active.ControlLoopConfiguration);
    // An active mode of 0 selects no loop, so the mode stored for this loop configuration is used
    // instead.
    if (configuration == 0) {
        DriveModeConfiguration stored{};
        qvx::com::ThrowIfFailed(
            server.GetDriveModeConfiguration(static_cast<LoopConfigurations>(loop), &stored, UseCurrentValues, &result),
            IID_IPellix);
        configuration = static_cast<int32_t>(stored.StoredDriveMode.ActiveModeSelect);
    }
    int32_t positionMask = reader.Int(0x2F0051 + loop) | reader.Int(0x2F0059 + loop);
    int32_t velocityMask = reader.Int(0x2F004F + loop) | reader.Int(0x2F0057 + loop);
    int32_t currentMask = reader.Int(0x2F0055 + loop);
    const int32_t shared = reader.Int(0x2F0053 + loop);
    // The shared mask belongs to whichever loop the mode selects: 3 and 5 give it to position, 1
    // and 2 to velocity, any other value to current. In mode 3 a shared mask of 4 sets bit 2 of
    // the position mask, and row 86 gets the position label.
    if (configuration == 3 || configuration == 5)
        positionMask |= shared;
    else if (configuration == 1 || configuration == 2)
        velocityMask |= shared;
    else
        currentMask |= shared;

    for (int i = 0; i < 6; ++i) {
        const int32_t bit = 1 << i;
        // Starts again at "-" on each pass, so a bi-quad that is no longer in a mask loses its
        // former unit. If several masks hold the bit, position goes before velocity and velocity
        // before current: with position mask 1 and velocity mask 3, row 84 is in position units
        // and row 85 in velocity units.
        std::pair<std::string, int32_t> unit{"-", 0};
        if ((positionMask & bit) != 0)
            unit = {labels.position, 3};
        else if ((velocityMask & bit) != 0)
            unit = {labels.velocity, 2};
        else if ((currentMask & bit) != 0)
            unit = {"Amps", 1};
        const auto found = table.find(kBiquadRows[i]);
        if (found == table.end())
            continue;
        // Written on each update without a comparison, so the scales of these rows return to count
        // 1 and a blank prefix each time.
        found->second.unitKind = unit.second;
        found->second.unitText = unit.first;
        found->second.scale.SetUnit(unit.first, 1, ' ');
    }

    struct Reference {
        int32_t id;
        int32_t maskCode;
        std::pair<std::string, int32_t> unit;
    };
    // These mask codes are fixed and take no loop offset, unlike the ones above.
    const Reference references[] = {
        {97, 0x2F003B, {labels.position, 3}}, {98, 0x2F0038, {labels.velocity, 2}}, {99, 0x2F0034, {"Amps", 0}}};
    for (const Reference& reference : references) {
        const int input = LowestInput(reader.Int(reference.maskCode));
        // With no bi-quad in the mask the row keeps its selector and stays unmarked, so it is not
        // offered.
        if (input < 0)
            continue;
        // For row 97 a mask of 6 gives input 1 and selector 121 in place of the 119 it has in
        // kRows.
        const int32_t selector = kBiquadInputSelectors[input];
        const auto found = table.find(reference.id);
        if (found == table.end())
            continue;
        ScopeChannel& row = found->second;
        // Both unit and selector are compared: the same unit can come from another bi-quad, and a
        // renamed unit from the same one.
        if (row.unitText != reference.unit.first || row.traceSelector != selector) {
            row.unitKind = reference.unit.second;
            row.unitText = reference.unit.first;
            row.scale.SetUnit(reference.unit.first, 1, ' ');
            row.traceSelector = selector;
        }
        // Outside the comparison, because the mark was cleared at the start of the update even
        // when the row itself has not changed.
        MarkSignalAvailable(table, reference.id);
    }
}

}  // namespace

void BuildScopeSignalTable(ScopeSignalMap& table, bool& built, const ScopeUnitLabels& labels, const ScopeDrive& drive)
{
    if (!built) {
        FirstBuild(table, labels, drive);
        // Set only after FirstBuild has returned: if it throws, the flag stays false and the next
        // call builds from the start.
        built = true;
        return;
    }
    Refresh(table, labels, drive);
}

// Ignores unknown ids, which lets callers list rows 7 and 74 without checking that the build made
// them.
void MarkSignalAvailable(ScopeSignalMap& table, int32_t id)
{
    const auto found = table.find(id);
    if (found != table.end())
        found->second.available = true;
}

// Resets the marks but erases nothing, so the rows keep their settings and references to them stay
// valid.
void ClearSignalAvailability(ScopeSignalMap& table)
{
    for (auto& [id, row] : table)
        row.available = false;
}

// Each step asks the drive about a feature and marks the rows that depend on it. The clearing
// comes before the first read, so when a call throws, only rows marked by the steps before it
// remain available.
void UpdateScopeSignalAvailability(ScopeSignalMap& table, const ScopeUnitLabels& labels, const ScopeDrive& drive)
{
    const Reader reader(drive.pellix);
    auto mark = [&table](std::initializer_list<int32_t> ids) {
        for (int32_t id : ids)
            MarkSignalAvailable(table, id);
    };

    // 1, 2: currents, analog outputs and voltages.
    ClearSignalAvailability(table);
    mark({9, 10, 11, 75, 76, 12, 13, 14, 7, 15, 16, 100, 101});
    // A count other than 1 or 2 marks neither analog output.
    const int32_t outputs = reader.AnalogOutputs();
    if (outputs == 1)
        mark({17});
    else if (outputs == 2)
        mark({18, 17});
    mark({19, 20, 21, 22});

    // 3: analog inputs.
    const int32_t inputs = reader.AnalogInputs();
    // Five inputs are treated like four, as the table has four input rows; 0 or more than 5 marks
    // none.
    if (inputs == 1)
        mark({23});
    else if (inputs == 2)
        mark({24, 23});
    else if (inputs == 3)
        mark({25, 24, 23});
    else if (inputs == 4 || inputs == 5)
        mark({26, 25, 24, 23});
    mark({28});

    // 4: commutation, velocities, motor temperature.
    if (reader.IsAvailable(0x80001))
        mark({29});
    // Rows 30 and 31 share name and selector and differ in the count of their scale (1 and 100),
    // so exactly one of them is marked.
    if (reader.IsAvailable(0x2000B))
        mark({31});
    else
        mark({30});
    mark({32, 4, 55, 3, 1, 2, 6, 102, 103});
    if (reader.IsAvailable(0x260001))
        mark({34});

    // 5: the command limiter's input in the unit of the drive mode.
    const auto modeUnit = DriveModeUnit(drive.driveModeState, labels);
    // Row 36 is built in "Amps"; FollowUnit moves it to the unit of the present drive mode before
    // it is offered.
    if (reader.IsAvailable(0x360000)) {
        FollowUnit(table, 36, modeUnit);
        mark({36});
    }

    // 6: bi-quad inputs and pre-filtered references.
    if (reader.IsAvailable(0x5D0000))
        RetargetBiquads(table, labels, drive);

    // 7: the deadband's input.
    if (reader.IsAvailable(0x540000)) {
        FollowUnit(table, 74, modeUnit);
        mark({74});
    }

    // 8: the position loop.
    if (reader.IsAvailable(0x3B0000))
        mark({51, 50, 54, 48, 49, 53, 104, 105, 106});

    // 9: the auxiliary feedback.
    if (reader.IsAvailable(0x630000)) {
        // Has to come before the model is read below, since the board's signals are looked up in
        // it.
        if (drive.transfers != nullptr)
            drive.transfers->EnsureTransfer(kBoardTransfer);
        if (drive.driveValues != nullptr && drive.driveValues->GetControlBoard().GetBoard().FindSignal(8, 1) != nullptr)
            mark({52, 107});
    }

    // 10: the engineering mode's signals.
    if (drive.engineeringMode)
        mark({37, 38, 39, 40, 41, 42, 43, 44, 46, 47, 33, 69, 70, 71, 82, 83, 84, 85, 86, 87, 88, 89});

    // 11: the flux reference of an induction motor.
    if (reader.IsAvailable(0x2000F))
        mark({60, 56, 57, 58, 59});

    // 12: interface inputs.
    if (reader.IsAvailable(0x340003)) {
        mark({61, 62, 63, 64});
        // Asked only when the first four inputs are present, so inputs five to eight never appear
        // without them.
        if (reader.IsAvailable(0x340007))
            mark({65, 66, 67, 68});
    }

    // 13: the encoder's sine and cosine.
    if (reader.IsAvailable(0x560000) && drive.optionCode2Or3)
        mark({72, 73});
    // A feature code of its own: row 77 can be offered without rows 72 and 73, and the other way
    // round, but both cases need the option.
    if (reader.IsAvailable(0x560002) && drive.optionCode2Or3)
        mark({77});

    // 14: the PWM input.
    if (reader.IsAvailable(0x580000))
        mark({81});

    // 15: the thermistor.
    if (drive.transfers != nullptr)
        drive.transfers->EnsureTransfer(kFirmwareTransfer);
    // The test is for a lacking feature, so the row is offered unless the firmware is known to
    // lack it. The null check comes first, as the model is optional.
    if (drive.driveValues != nullptr &&
        !drive.driveValues->GetControlBoard().GetFirmware().LacksFeature(kThermistorFeature))
        mark({96});

    // 16: the programmable limit switches.
    if (reader.IsAvailable(0x7B0000))
        mark({108, 109, 110});
}

}  // namespace kv_scope
