/*
 * Holds the fixed tables that tie transfer class numbers to names, dependencies, command source
 * kinds and device flags, and packs source selections into one word. Numbers are range-checked
 * before they index a table, and an unknown one yields an empty name, no dependencies or
 * kTransferClassCount. TransferManager walks the dependency lists when it creates a transfer and
 * uses the two mappings to find which transfers a drive configuration needs. The packing functions
 * are independent of the tables.
 */
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace transfer_class {

// The position in the table is the class number, so an entry must not be moved, inserted or
// removed without renumbering. Just the first count dependencies are meaningful; the rest are
// zero, which would otherwise read as class 0.
struct ClassEntry {
    const char* name;
    int count;
    std::array<int, 6> dependencies;
};

// Indexed by class number; lives for the whole program, so the lists handed
// out stay valid.
const std::array<ClassEntry, kTransferClassCount>& Classes()
{
    static const std::array<ClassEntry, kTransferClassCount> table = {{
        {"AnalogOutputTransfer", 0, {}},
        {"AnalogSourceTransfer", 4, {8, 13, 26, 33}},
        {"AnalogStatusTransfer", 1, {1}},
        {"AuxFeedbackTransfer", 1, {8}},
        {"BiquadFilterTransfer", 0, {}},
        {"CANOpenTransfer", 0, {}},
        {"CaptureTransfer", 2, {8, 38}},
        {"CommandLimiterTransfer", 3, {13, 33, 50}},
        {"ControlBoardTransfer", 2, {9, 33}},
        {"ControlBoardFirmwareTransfer", 0, {}},
        {"CurrentIndicationTransfer", 1, {33}},
        {"CurrentLoopTransfer", 1, {26}},
        {"CurrentStatusTransfer", 1, {33}},
        {"DriveConfigurationTransfer", 2, {8, 9}},
        {"EmulatedEncoderTransfer", 0, {}},
        {"EventsTransfer", 0, {}},
        {"EventActionsTransfer", 0, {}},
        {"EventCountersTransfer", 0, {}},
        {"FeedbackTransfer", 3, {8, 9, 26}},
        {"FollowingSourceTransfer", 2, {8, 13}},
        {"", 0, {}},
        {"HomingTransfer", 2, {33, 13}},
        {"IOBoardTransfer", 2, {9, 13}},
        {"JoggingTransfer", 2, {33, 13}},
        {"MotionEngineTransfer", 0, {}},
        {"MotionEngineStartupTransfer", 0, {}},
        {"MotorTransfer", 0, {}},
        {"NetworkTransfer", 1, {9}},
        {"PDIODeviceTransfer", 1, {8}},
        {"PhaseDetectTransfer", 1, {33}},
        {"PositionIndicationTransfer", 1, {13}},
        {"PositionLoopTransfer", 2, {13, 33}},
        {"PositionStatusTransfer", 1, {13}},
        {"PowerBoardTransfer", 0, {}},
        {"PowerBridgeStatusTransfer", 1, {33}},
        {"ProgLimitSwitchTransfer", 1, {13}},
        {"PWMSourceTransfer", 4, {8, 13, 26, 33}},
        {"PWMStatusTransfer", 1, {36}},
        {"SignalsTransfer", 6, {3, 8, 13, 26, 34, 50}},
        {"StartupOptionsTransfer", 0, {}},
        {"StepAndDirSourceTransfer", 3, {8, 13, 33}},
        {"TemperatureIndicationTransfer", 2, {26, 50}},
        {"ThermistorTransfer", 0, {}},
        {"TraceTransfer", 2, {50, 38}},
        {"UserParametersTransfer", 0, {}},
        {"UserUnitsTransfer", 2, {13, 26}},
        {"VelocityIndicationTransfer", 3, {13, 26, 33}},
        {"VelocityLoopTransfer", 3, {11, 13, 33}},
        {"VelocityStatusTransfer", 1, {13}},
        {"VoltageIndicationTransfer", 1, {33}},
        {"WorkingUnitsTransfer", 2, {13, 26}},
    }};
    return table;
}

// One past the last class number, so it can never be mistaken for a class; 0 would not do, being a
// real one.
constexpr int kNone = kTransferClassCount;

// Indexed by source kind. Several kinds may share a class: kinds 3 and 6 both give 18, and kind 12
// gives class 0.
constexpr std::array<int, 13> kSourceKindClasses = {kNone, 1, 3, 18, kNone, kNone, 18, kNone, kNone, 36, kNone, 40, 0};
// Indexed by device flag: 0 to 2 give class 6, 7 to 12 give 22, 13 gives 42, 14 and 15 give 0, and
// 16 gives 14.
constexpr std::array<int, 17> kDeviceFlagClasses = {6,  6,  6,  kNone, kNone, kNone, kNone, 22, 22,
                                                    22, 22, 22, 22,    42,    0,     0,     14};

}  // namespace transfer_class
}  // namespace

bool IsTransferClass(int cls)
{
    return cls >= 0 && cls < kTransferClassCount && cls != kNoTransferClass;
}

const char* GetTransferClassName(int cls)
{
    return IsTransferClass(cls) ? transfer_class::Classes()[static_cast<std::size_t>(cls)].name : "";
}

// The list handed out belongs to the static table, so the caller must not free it. A null classes
// pointer is accepted when just the count is wanted.
int GetTransferClassDependencies(int cls, const int** classes)
{
    // The class test comes first, so a bad number never reaches the table lookup.
    if (!IsTransferClass(cls) || transfer_class::Classes()[static_cast<std::size_t>(cls)].count == 0) {
        if (classes)
            *classes = nullptr;
        return 0;
    }
    const transfer_class::ClassEntry& entry = transfer_class::Classes()[static_cast<std::size_t>(cls)];
    if (classes)
        *classes = entry.dependencies.data();
    return entry.count;
}

int SourceKindToTransferClass(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(transfer_class::kSourceKindClasses.size()))
        return transfer_class::kNone;
    return transfer_class::kSourceKindClasses[static_cast<std::size_t>(kind)];
}

int DeviceFlagToTransferClass(int flag)
{
    if (flag < 0 || flag >= static_cast<int>(transfer_class::kDeviceFlagClasses.size()))
        return transfer_class::kNone;
    return transfer_class::kDeviceFlagClasses[static_cast<std::size_t>(flag)];
}

// From the low end: field in bits 0 to 3, kind in 4 to 7, subKind in 8 to 11, list in 12 and 13,
// source from 14. Source 2, field 3, kind 9, subKind 1 and list 1 give 0x9193. A part that is too
// large spills into its neighbour: field 16 with kind 0 reads back as kind 1, field 0.
int PackSourceSelection(int source, int field, int kind, int subKind, int list)
{
    return source << 14 | list << 12 | subKind << 8 | kind << 4 | field;
}

int SourceSelectionSource(int word)
{
    // The mask drops bits above 17, which no in-range source sets.
    return (word >> 14) & 0xF;
}
int SourceSelectionField(int word)
{
    return word & 0xF;
}
int SourceSelectionKind(int word)
{
    return (word >> 4) & 0xF;
}
int SourceSelectionSubKind(int word)
{
    return (word >> 8) & 0xF;
}
int SourceSelectionList(int word)
{
    return (word >> 12) & 0x3;
}

// A null output pointer skips that part.
void UnpackSourceSelection(int word, int* source, int* field, int* kind, int* subKind, int* list)
{
    if (source)
        *source = SourceSelectionSource(word);
    if (field)
        *field = SourceSelectionField(word);
    if (kind)
        *kind = SourceSelectionKind(word);
    if (subKind)
        *subKind = SourceSelectionSubKind(word);
    if (list)
        *list = SourceSelectionList(word);
}

}  // namespace qvx_drive
