/*
 * Works out which scope signals the selected model offers, with their dimension, unit and width,
 * and scales raw samples for display. Each ReadIntoModel starts again from the constant table,
 * resolves feedback dimensions and temperature units, fills the signal entries, points signals 1
 * and 2 at the active loop, places the filters and finally turns off what the hardware lacks.
 * Later steps read rows that earlier ones changed, so their order matters. ScaleSignal then uses
 * the resulting rows and loop row to ask another transfer class for scale and format.
 */
#include "app/model/transfer/SignalsTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/SignalSettings.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitRegistry.h"

#include <algorithm>
#include <initializer_list>

namespace qvx_drive {

namespace {
namespace signals_transfer {

constexpr int kTransferClass = 38;
// Marks a row that no transfer class scales: its samples stay raw and its feedback dimension is
// not resolved.
constexpr int kNoClass = 51;
constexpr int kSharedSlots = 2;
constexpr int kActiveConfiguration = 0x710001;
constexpr int kAuxEncoderPresent = 0x240022;  // "AuxEncoderPresent"
constexpr int kFirstSignalBank = 0x340003;
constexpr int kSecondSignalBank = 0x340007;
// A second word equal to this or the next constant makes the signal one word wide.
constexpr int kSingleWord1 = 79;
constexpr int kSingleWord2 = 87;
// In rows with a transfer class, this dimension and the next stand for whatever the feedback
// calibration puts out, and are replaced on each read.
constexpr int kPositionFeedbackDimension = 8;
constexpr int kVelocityFeedbackDimension = 9;
constexpr int kFirstFilterRow = 92;  // row 92 + f serves bi-quad filter f
// Also the highest placement point, so kFilterPlacements needs one entry more than this.
constexpr int kFilterCount = 6;

// word 1, word 2, class, code, type, dimension, unit. Rows 24 and 25, and
// rows 29 to 31, name the same signal on purpose.
constexpr std::array<ScopeSignalRow, SignalsTransfer::kSignalCount> kTable = {{
    {79, 79, 51, 0, 0, -1, -1},           // 0
    {58, 59, 51, 0x360000, 1, -1, -1},    // 1
    {110, 111, 51, 0x540000, 1, -1, -1},  // 2
    {116, 117, 51, 0, 0, -1, -1},         // 3
    {119, 120, 51, 0x5D0000, 3, 8, 12},   // 4
    {28, 29, 32, 0x3B0001, 3, 8, 12},     // 5
    {149, 150, 32, 0x3B0004, 3, 8, 12},   // 6
    {151, 152, 32, 0x3B0005, 3, 8, 12},   // 7
    {30, 31, 32, 0x3B0002, 3, 8, 12},     // 8
    {26, 27, 32, 0x3B0000, 3, 8, 12},     // 9
    {36, 37, 51, 0x080000, 3, 8, 12},     // 10
    {32, 33, 32, 0x3B0003, 3, 8, 12},     // 11
    {153, 154, 32, 0x3B0006, 3, 8, 12},   // 12
    {155, 156, 51, 0x630000, 3, 8, 12},   // 13
    {121, 122, 51, 0x5D0001, 3, 9, -1},   // 14
    {20, 21, 48, 0x320002, 1, 9, 22},     // 15
    {145, 146, 48, 0x320005, 1, 9, 22},   // 16
    {147, 148, 48, 0x320006, 1, 9, 22},   // 17
    {22, 23, 48, 0x320003, 1, 9, 22},     // 18
    {16, 17, 48, 0x320000, 1, 9, 22},     // 19
    {18, 19, 48, 0x320001, 1, 9, 22},     // 20
    {24, 25, 48, 0x320004, 1, 9, 22},     // 21
    {79, 79, 51, 0, 0, -1, -1},           // 22
    {123, 124, 51, 0x5D0002, 3, 4, -1},   // 23
    {1, 2, 12, 0x020000, 1, 4, 5},        // 24
    {1, 2, 12, 0x020000, 1, 4, 5},        // 25
    {141, 142, 12, 0x020011, 1, 4, 5},    // 26
    {143, 144, 12, 0x020012, 1, 4, 5},    // 27
    {3, 79, 12, 0x020001, 1, 4, 5},       // 28
    {4, 79, 12, 0x020002, 1, 4, 5},       // 29
    {4, 79, 12, 0x020002, 1, 4, 5},       // 30
    {4, 79, 12, 0x020002, 1, 4, 5},       // 31
    {6, 7, 12, 0x020004, 1, 4, 5},        // 32
    {8, 79, 12, 0x020005, 1, 4, 5},       // 33
    {9, 79, 12, 0x020006, 1, 4, 5},       // 34
    {11, 12, 12, 0x020008, 1, 4, 5},      // 35
    {81, 82, 12, 0x02000C, 1, 4, 5},      // 36
    {83, 79, 12, 0x02000D, 1, 4, 5},      // 37
    {84, 79, 12, 0x02000E, 1, 4, 5},      // 38
    {85, 79, 12, 0x02000F, 1, 4, 5},      // 39
    {13, 79, 12, 0x020009, 1, 4, 5},      // 40
    {14, 79, 12, 0x02000A, 1, 4, 5},      // 41
    {15, 87, 12, 0x02000B, 1, 1, 0},      // 42
    {86, 87, 12, 0x020010, 1, 1, 0},      // 43
    {51, 79, 34, 0x070000, 1, 19, 21},    // 44
    {52, 79, 34, 0x070001, 1, 19, 21},    // 45
    {53, 79, 34, 0x070002, 1, 19, 21},    // 46
    {54, 79, 34, 0x070003, 1, 19, 21},    // 47
    {49, 79, 0, 0x050000, 1, 19, 21},     // 48
    {50, 79, 0, 0x050001, 1, 19, 21},     // 49
    {55, 79, 2, 0x0C0000, 1, 19, 21},     // 50
    {56, 79, 2, 0x0C0001, 1, 19, 21},     // 51
    {57, 79, 2, 0x0C0002, 1, 19, 21},     // 52
    {80, 79, 2, 0x0C0003, 1, 19, 21},     // 53
    {26, 27, 51, 0x3B0000, 3, 8, 12},     // 54
    {137, 138, 51, 0, 0, 8, 12},          // 55
    {18, 19, 51, 0x320001, 1, 9, 22},     // 56
    {38, 39, 51, 0x080002, 3, 8, 12},     // 57
    {79, 79, 51, 0x0B0010, 3, 0, -1},     // 58
    {40, 79, 51, 0x080001, 3, 0, -1},     // 59
    {43, 44, 51, 0x0A0001, 3, 8, 12},     // 60
    {41, 42, 51, 0x0A0000, 3, 8, 12},     // 61
    {112, 79, 51, 112, 1, 19, 21},        // 62
    {113, 79, 51, 113, 1, 19, 21},        // 63
    {114, 79, 51, 114, 1, 19, 21},        // 64
    {45, 46, 51, 0x0A0002, 3, 8, 12},     // 65
    {61, 62, 51, 0x260001, 1, 6, 9},      // 66
    {60, 79, 51, 0, 0, 6, 9},             // 67
    {140, 79, 51, 0x260002, 3, 20, 51},   // 68
    {71, 79, 51, 0x090000, 1, 0, -1},     // 69
    {72, 79, 51, 0x090001, 1, 0, -1},     // 70
    {73, 79, 51, 0x090002, 1, 0, -1},     // 71
    {74, 79, 51, 0x090003, 1, 0, -1},     // 72
    {75, 79, 51, 0x090004, 1, 0, -1},     // 73
    {76, 79, 51, 0x090005, 1, 0, -1},     // 74
    {77, 79, 51, 0x090006, 1, 0, -1},     // 75
    {78, 79, 51, 0x090007, 1, 0, -1},     // 76
    {88, 89, 51, 0x340000, 1, -1, -1},    // 77
    {90, 91, 51, 0x340001, 1, -1, -1},    // 78
    {92, 93, 51, 0x340002, 1, -1, -1},    // 79
    {94, 95, 51, 0x340003, 1, -1, -1},    // 80
    {96, 97, 51, 0x340004, 1, -1, -1},    // 81
    {98, 99, 51, 0x340005, 1, -1, -1},    // 82
    {100, 101, 51, 0x340006, 1, -1, -1},  // 83
    {102, 103, 51, 0x340007, 1, -1, -1},  // 84
    {104, 105, 51, 0, 0, -1, -1},         // 85
    {106, 107, 51, 0, 0, -1, -1},         // 86
    {108, 109, 51, 0, 0, -1, -1},         // 87
    {79, 79, 51, 0x560003, 3, 0, -1},     // 88
    {79, 79, 51, 0x560004, 3, 0, -1},     // 89
    {79, 79, 51, 0x560005, 3, 0, -1},     // 90
    {118, 79, 37, 0x580001, 3, 0, -1},    // 91
    {115, 79, 51, 0, 3, 0, -1},           // 92
    {119, 120, 51, 0x5D0000, 3, -1, -1},  // 93
    {121, 122, 51, 0x5D0001, 3, -1, -1},  // 94
    {123, 124, 51, 0x5D0002, 3, -1, -1},  // 95
    {125, 126, 51, 0x5D0003, 3, -1, -1},  // 96
    {127, 128, 51, 0x5D0004, 3, -1, -1},  // 97
    {129, 130, 51, 0x5D0005, 3, -1, -1},  // 98
}};

// Per filter placement point 1 to 6: the row whose dimension and unit the
// filter's signal takes, and the row that then names the filter's signal
// (-1 none).
struct FilterPlacement {
    int referenceRow;
    int pairedRow;
};
// Indexed directly by point, hence the unused entry 0. Point 4 takes its dimension and unit from
// row 28 and lends the filter's words to row 23.
constexpr std::array<FilterPlacement, 7> kFilterPlacements = {{
    {-1, -1},  // point 0: not placed
    {20, -1},
    {9, -1},
    {1, -1},
    {28, 23},
    {18, 14},
    {8, 4},
}};

void Enable(SignalSettings& signals, int signal, bool enabled)
{
    // A signal without an entry is skipped silently.
    if (SignalEntry* entry = signals.GetEntry(signal))
        entry->enabled = enabled ? 1 : 0;
}

void Disable(SignalSettings& signals, std::initializer_list<int> numbers)
{
    for (int signal : numbers)
        Enable(signals, signal, false);
}

// Both ends are included.
void DisableRange(SignalSettings& signals, int first, int last)
{
    for (int signal = first; signal <= last; ++signal)
        Enable(signals, signal, false);
}

bool IsSignal(int signal)
{
    // Accepts 0, which is also the row that numbers out of range fall back to.
    return signal >= 0 && signal < SignalsTransfer::kSignalCount;
}

// The registry dimension of the calibration's output unit, -1 when the
// slot has no calibration or the registry does not know the unit.
int OutputDimension(DriveModel& model, int slot)
{
    const Calibration* calibration = model.FindSourceCalibration(slot, kSharedSlots);
    if (calibration == nullptr || calibration->GetUnit(1) == nullptr)
        return -1;
    const UnitRegistry& registry = UnitRegistry::Instance();
    int unitId = -1;
    // A unit unknown to the registry gives -1, which leaves the table's dimension in place.
    if (!registry.FindUnitId(*calibration->GetUnit(1), unitId))
        return -1;
    return registry.GetUnitDimension(unitId);
}

}  // namespace signals_transfer
}  // namespace

// The rows start as a copy of the constant table, so GetRow has content before the first read.
SignalsTransfer::SignalsTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_rows(signals_transfer::kTable),
      m_drive(&driveModel_->GetMonitoring().GetSignals()),
      m_edited(&editedModel_->GetMonitoring().GetSignals())
{
}

int SignalsTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(signals_transfer::kTransferClass, classes);
}

// Sends nothing and reports false in either mode.
bool SignalsTransfer::WriteToDrive(bool, bool)
{
    return false;
}

// Requests nothing. The few parameters this class needs are fetched in ReadIntoModel.
bool SignalsTransfer::ReadFromDrive(bool)
{
    return true;
}

void SignalsTransfer::RevertEdits()
{
    m_edited->AdoptEntries(*m_drive);
}

// Gives the row as the last read left it, with resolved dimensions and filter words; a number out
// of range gives row 0.
const ScopeSignalRow& SignalsTransfer::GetRow(int signal) const
{
    return m_rows[static_cast<std::size_t>(signals_transfer::IsSignal(signal) ? signal : 0)];
}

// Unlike GetRow, this reads the constant table, so the answer does not depend on a model or an
// earlier read.
const ScopeSignalRow& SignalsTransfer::GetTableRow(int signal)
{
    return signals_transfer::kTable[static_cast<std::size_t>(signals_transfer::IsSignal(signal) ? signal : 0)];
}

void SignalsTransfer::ResolveFeedbackDimensions(DriveModel& model)
{
    const int position = signals_transfer::OutputDimension(model, kSlotPositionFeedback);
    const int velocity = signals_transfer::OutputDimension(model, kSlotVelocityFeedback);
    for (int signal = 1; signal < kSignalCount; ++signal) {
        ScopeSignalRow& row = m_rows[static_cast<std::size_t>(signal)];
        // Keeps rows such as 10 and 57 at the table's dimension although they carry the same
        // number.
        if (row.transferClass == signals_transfer::kNoClass)
            continue;
        // The else matters: a row that has just received a position dimension of 9 must not be
        // taken for a velocity row and changed again.
        if (row.dimension == signals_transfer::kPositionFeedbackDimension && position >= 0)
            row.dimension = position;
        else if (row.dimension == signals_transfer::kVelocityFeedbackDimension && velocity >= 0)
            row.dimension = velocity;
    }
}

bool SignalsTransfer::ReadIntoModel(int)
{
    DriveModel& model = *GetSelectedModel();
    // Without this reset, dimensions replaced by an earlier read would no longer match 8 or 9, and
    // a change of feedback units would be missed. Filter words lent to paired rows are undone here
    // as well.
    m_rows = signals_transfer::kTable;
    ResolveFeedbackDimensions(model);

    // The temperatures show in the working temperature unit.
    const Unit* temperature = model.GetSoftware().GetWorkingUnits().GetTemperatureUnit();
    int temperatureId = -1;
    // If the unit is missing or unknown, rows 66 and 67 keep the table's unit.
    if (temperature != nullptr && UnitRegistry::Instance().FindUnitId(*temperature, temperatureId)) {
        m_rows[66].unit = temperatureId;
        m_rows[67].unit = temperatureId;
    }

    SignalSettings& signals = model.GetMonitoring().GetSignals();
    // Must come before the loop, which uses each entry without a null test.
    signals.CreateEntries();
    for (int signal = 1; signal < kSignalCount; ++signal) {
        const ScopeSignalRow& row = m_rows[static_cast<std::size_t>(signal)];
        SignalEntry* entry = signals.GetEntry(signal);
        entry->dimensionId = row.dimension;
        // Row 28 (3, 79) and row 42 (15, 87) are one word wide, while row 24 (1, 2) is two.
        entry->width =
            row.word2 == signals_transfer::kSingleWord1 || row.word2 == signals_transfer::kSingleWord2 ? 1 : 2;
        // Every signal starts enabled; the steps below switch off those that do not apply.
        entry->enabled = 1;
    }

    // Signals 1 and 2 follow the outermost loop of the active configuration;
    // a number the drive cannot have (or cannot give) means configuration 0.
    int configuration = 0;
    if (!paramTransfer->GetParameterValueInt(signals_transfer::kActiveConfiguration, configuration) ||
        (configuration != 0 && configuration != 1))
        configuration = 0;
    const CommandConfiguration* active = model.GetControl().GetDriveConfiguration().GetConfiguration(configuration);
    // Position is tested before velocity, so a configuration using both takes row 5. Row 15 stands
    // for velocity, and row 24 serves when neither loop is used or there is no configuration.
    m_loopRow = active != nullptr && active->UsesPositionLoop()   ? 5
                : active != nullptr && active->UsesVelocityLoop() ? 15
                                                                  : 24;
    // Taken after the feedback dimensions are resolved, so signals 1 and 2 inherit the resolved
    // ones. They keep their own words and code, which is why ScaleSignal goes through m_loopRow.
    const ScopeSignalRow& loop = m_rows[static_cast<std::size_t>(m_loopRow)];
    for (int signal : {1, 2}) {
        ScopeSignalRow& row = m_rows[static_cast<std::size_t>(signal)];
        row.transferClass = loop.transferClass;
        row.dimension = loop.dimension;
        row.unit = loop.unit;
        signals.GetEntry(signal)->dimensionId = loop.dimension;
    }

    // Has to follow the loop above, because placement point 3 refers to row 1, which has only now
    // received its dimension and unit.
    PlaceFilters(model, signals, configuration);
    // Comes after the entries were enabled, since it only clears flags.
    DisableMissingSignals(model, signals);
    // Tells whether the two models' signal settings differ after this read.
    return !m_drive->Equals(*m_edited);
}

void SignalsTransfer::PlaceFilters(DriveModel& model, SignalSettings& signals, int configuration)
{
    // These three are the paired rows; each stays off unless a filter below is placed at its
    // point.
    signals_transfer::Disable(signals, {4, 14, 23});
    const CommandConfiguration* active = model.GetControl().GetDriveConfiguration().GetConfiguration(configuration);
    for (int filter = 1; filter <= signals_transfer::kFilterCount; ++filter) {
        const int signal = signals_transfer::kFirstFilterRow + filter;
        // Filters count from 1 here but from 0 in the configuration. No configuration gives point
        // 0, which disables the filter's signal.
        const int point = active != nullptr ? active->GetFilterPoint(filter - 1) : 0;
        if (point < 1 || point > signals_transfer::kFilterCount) {
            signals_transfer::Enable(signals, signal, false);
            continue;
        }
        const signals_transfer::FilterPlacement& placement =
            signals_transfer::kFilterPlacements[static_cast<std::size_t>(point)];
        ScopeSignalRow& row = m_rows[static_cast<std::size_t>(signal)];
        const ScopeSignalRow& reference = m_rows[static_cast<std::size_t>(placement.referenceRow)];
        signals_transfer::Enable(signals, signal, true);
        row.dimension = reference.dimension;
        row.unit = reference.unit;
        signals.GetEntry(signal)->dimensionId = row.dimension;
        // Filter 2 at point 5 takes its dimension and unit from row 18, and row 14 then carries
        // words 121 and 122 with code 0x5D0001. If two filters share a point, the later one
        // supplies the paired row.
        if (placement.pairedRow >= 0) {
            ScopeSignalRow& paired = m_rows[static_cast<std::size_t>(placement.pairedRow)];
            paired.word1 = row.word1;
            paired.word2 = row.word2;
            paired.code = row.code;
            signals_transfer::Enable(signals, placement.pairedRow, true);
        }
    }
}

void SignalsTransfer::DisableMissingSignals(DriveModel& model, SignalSettings& signals)
{
    const Feedback* motorFeedback = model.GetPowerStage().GetMotorFeedback();
    // Signals 62 to 64 need an interpolated encoder; having no motor feedback counts as not having
    // one.
    if (motorFeedback == nullptr || motorFeedback->GetType() != kFeedbackInterpolatedEncoder)
        signals_transfer::Disable(signals, {62, 63, 64});
    if (model.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(kSourceHallSensors, 0),
                                                               signals_transfer::kSharedSlots) == nullptr)
        signals_transfer::Disable(signals, {58, 59});
    int auxEncoder = 0;
    // Only a successful read of 0 disables these signals. If the parameter cannot be read, they
    // stay enabled.
    if (paramTransfer->GetParameterValueInt(signals_transfer::kAuxEncoderPresent, auxEncoder) && auxEncoder == 0)
        signals_transfer::Disable(signals, {13, 55});

    const ControlBoardSettings& board = model.GetControlBoard().GetBoard();
    if (board.FindSignal(kSignalThermistorInput, 0) == nullptr)
        signals_transfer::Disable(signals, {68});
    // This motor kind drops signals 36 to 39 and 43.
    if (model.GetPowerStage().GetMotor().GetDynamicsKind() == Motor::kDynamicsMagnet) {
        signals_transfer::Disable(signals, {43});
        signals_transfer::DisableRange(signals, 36, 39);
    }

    // Entries 48 and 49 are analog outputs 0 and 1, entries 50 and 51 analog
    // inputs 0 and 1.
    for (int output = std::max(0, board.GetIoCount(ControlBoardSettings::kIoAnalogOutputs)); output < 2; ++output)
        signals_transfer::Enable(signals, 48 + output, false);
    for (int input = std::max(0, board.GetIoCount(ControlBoardSettings::kIoAnalogInputs)); input < 2; ++input)
        signals_transfer::Enable(signals, 50 + input, false);
    if (board.FindSignal(kSignalPWMInput, 0) == nullptr)
        signals_transfer::Disable(signals, {91});
    // The code tested belongs to signal 80, the last of its group, and decides for all of 77 to
    // 80. The second test does the same with signal 84 for 81 to 84.
    if (!paramTransfer->IsAvailable(signals_transfer::kFirstSignalBank))
        signals_transfer::DisableRange(signals, 77, 80);
    if (!paramTransfer->IsAvailable(signals_transfer::kSecondSignalBank))
        signals_transfer::DisableRange(signals, 81, 84);
}

// Returns the raw sample unchanged whenever no scaling can be found: for an unknown signal, a row
// without a class, no manager or no transfer.
double SignalsTransfer::ScaleSignal(int signal, double raw)
{
    if (!signals_transfer::IsSignal(signal))
        return raw;
    // Signals 1 and 2 borrow the loop row's code as well as its class, because their own code is
    // not the one that the loop's class scales by.
    const ScopeSignalRow& row = GetRow(signal == 1 || signal == 2 ? m_loopRow : signal);
    if (row.transferClass == signals_transfer::kNoClass || m_manager == nullptr)
        return raw;
    ClassTransfer* transfer = m_manager->GetTransfer(row.transferClass);
    if (transfer == nullptr)
        return raw;
    // A parameter without a format scales by its scale alone.
    const FixedPointFormat* format = transfer->GetFormat(row.code);
    const double resolution = format != nullptr ? format->resolution : 1.0;
    // With a scale of 100 and a resolution of 0.001, a raw 500 becomes 50.
    return transfer->GetScale(row.code) * resolution * raw;
}

}  // namespace qvx_drive
