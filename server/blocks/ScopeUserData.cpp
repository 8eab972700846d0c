/*
 * Presents the scope block's recording set-up in the oscilloscope's terms and turns recorded bytes
 * into user-unit doubles. The eight selectors are read as logical channels through the signal
 * table, and the descriptor of each channel's parameter supplies wire type, bit range, scale and
 * unit class. For a few signals the scale or unit class is worked out from the loop the drive
 * configuration selects. Trigger mode and trigger level are computed from the trigger signal in
 * force when they are written, so the trigger has to be set first. Trace conversion copies its
 * set-up under the store lock and converts after releasing it.
 */
#include "server/blocks/ScopeUserData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "server/blocks/ActiveModeStatus.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/RequestDescriptorSource.h"
#include "server/blocks/ScopeData.h"
#include "server/blocks/ScopeTraceData.h"

namespace {
namespace scope_user_data {

using Signal = CScopeUserData::Signal;

// The drive's scope signals: number, parameter, and the number of the
// second selector a 32-bit signal takes.
constexpr Signal kSignals[] = {
    {0, 0x000000, 0},     {1, 0x020000, 2},     {3, 0x020001, 0},     {4, 0x020002, 0},     {6, 0x020004, 7},
    {8, 0x020005, 0},     {9, 0x020006, 0},     {11, 0x020008, 12},   {13, 0x020009, 0},    {14, 0x02000A, 0},
    {15, 0x02000B, 0},    {16, 0x320000, 17},   {18, 0x320001, 19},   {20, 0x320002, 21},   {22, 0x320003, 23},
    {24, 0x320004, 25},   {26, 0x3B0000, 27},   {28, 0x3B0001, 29},   {30, 0x3B0002, 31},   {32, 0x3B0003, 33},
    {34, 0x3E0000, 35},   {36, 0x080000, 37},   {38, 0x080002, 39},   {40, 0x080001, 0},    {41, 0x0A0000, 42},
    {43, 0x0A0001, 44},   {45, 0x0A0002, 46},   {47, 0x0A0003, 48},   {49, 0x050000, 0},    {50, 0x050001, 0},
    {51, 0x070000, 0},    {52, 0x070001, 0},    {53, 0x070002, 0},    {54, 0x070003, 0},    {55, 0x0C0000, 0},
    {56, 0x0C0001, 0},    {57, 0x0C0002, 0},    {58, 0x360000, 59},   {60, 0x260000, 0},    {61, 0x260001, 62},
    {71, 0x090000, 0},    {72, 0x090001, 0},    {73, 0x090002, 0},    {74, 0x090003, 0},    {75, 0x090004, 0},
    {76, 0x090005, 0},    {77, 0x090006, 0},    {78, 0x090007, 0},    {80, 0x0C0003, 0},    {81, 0x02000C, 82},
    {83, 0x02000D, 0},    {84, 0x02000E, 0},    {85, 0x02000F, 0},    {86, 0x020010, 0},    {88, 0x340000, 89},
    {90, 0x340001, 91},   {92, 0x340002, 93},   {94, 0x340003, 95},   {96, 0x340004, 97},   {98, 0x340005, 99},
    {100, 0x340006, 101}, {102, 0x340007, 103}, {104, 0x500000, 105}, {106, 0x500001, 107}, {108, 0x500002, 109},
    {110, 0x540000, 111}, {112, 0x560000, 0},   {113, 0x560001, 0},   {114, 0x560002, 0},   {115, 0x590001, 0},
    {116, 0x590002, 117}, {118, 0x580000, 0},   {119, 0x5D0000, 120}, {121, 0x5D0001, 122}, {123, 0x5D0002, 124},
    {125, 0x5D0003, 126}, {127, 0x5D0004, 128}, {129, 0x5D0005, 130}, {137, 0x630000, 138}, {139, 0x640000, 0},
    {140, 0x260002, 0},   {141, 0x020011, 142}, {143, 0x020012, 144}, {145, 0x320005, 146}, {147, 0x320006, 148},
    {149, 0x3B0004, 150}, {151, 0x3B0005, 152}, {153, 0x3B0006, 154}, {155, 0x630001, 156}, {157, 0x7B0000, 158},
    {159, 0x7B0002, 0},   {160, 0x7B0008, 0},
};
static_assert(std::size(kSignals) == 92);

// FindSignal searches the table by halving, which needs the numbers in order. The >= also rejects
// a duplicate number, of which only the first would ever be found.
constexpr bool AscendingNumbers()
{
    for (std::size_t i = 1; i < std::size(kSignals); ++i)
        if (kSignals[i - 1].number >= kSignals[i].number)
            return false;
    return true;
}
static_assert(AscendingNumbers());

// Signals converted otherwise than their parameter alone says.
constexpr uint32_t kCommandProfilerValue = 0x360000;
constexpr uint32_t kDeadbandValue = 0x540000;
// Both ends belong to the range, so it covers eight ids. Their recorded values convert with scale
// 1.0 but keep their own unit class.
constexpr uint32_t kCommandedInputFirst = 0x340000;
constexpr uint32_t kCommandedInputLast = 0x340007;
// An id's distance from the first one is its bit number in the filter words below.
constexpr uint32_t kBiQuadOutputFirst = 0x5D0000;
constexpr uint32_t kBiQuadOutputLast = 0x5D0005;

// The loop signals they convert as.
constexpr uint32_t kCurrentTarget = 0x20000;
constexpr uint32_t kVelocityTarget = 0x320002;
constexpr uint32_t kPositionTarget = 0x3B0001;

// Drive configuration values the loop is read from.
constexpr uint32_t kVelocityLoopSource = 0x2F0002;
constexpr uint32_t kPositionLoopSource = 0x2F0005;
constexpr uint32_t kDriveCommandMode = 0x2F0027;    // D_C_M
constexpr uint32_t kDriveCommandModeC0 = 0x2F0047;  // D_C_M_C0
constexpr uint32_t kDriveCommandModeC1 = 0x2F0048;  // D_C_M_C1
// Read from the active mode block instead of the drive configuration; see ConfigurationValue.
constexpr uint32_t kActiveConfiguration = 0x710000;
// Filters named in this word belong to the position or the velocity loop depending on the command
// mode, so it is kept out of both lists below.
constexpr uint32_t kSharedFilters = 0x2F0030;  // B_S_C

// Filter words of the position loop and of the velocity loop.
constexpr uint32_t kPositionFilterWords[] = {
    0x2F002C,  // B_P_F_C
    0x2F0033,  // B_S_P
    0x2F003B,  // B_P_I_C
    0x2F003C,  // B_P_I_P
    0x2F002D,  // B_P_F_T
    0x2F002F,  // B_P_F_P
    0x2F002E,  // B_P_F_V
};
constexpr uint32_t kVelocityFilterWords[] = {
    0x2F0028,  // B_V_F_C
    0x2F0032,  // B_S_V
    0x2F0038,  // B_V_I_C
    0x2F003A,  // B_V_I_P
    0x2F0029,  // B_V_F_T
    0x2F002B,  // B_V_F_P
    0x2F0039,  // B_V_I_V
    0x2F002A,  // B_V_F_V
};

constexpr uint32_t kPositionUnitClass = 14;

// A missing divisor cell counts as 1.0 and a missing offset cell as 0.0, so an absent pair leaves
// the value unchanged.
double First(const UnitScalingTable::CellPair& pair)
{
    return pair[0] != nullptr ? *pair[0] : 1.0;
}

double Second(const UnitScalingTable::CellPair& pair)
{
    return pair[1] != nullptr ? *pair[1] : 0.0;
}

// Decides both how many selectors a signal is given and how many bytes its sample takes, so the
// two stay in step.
bool IsDoubleWidth(uint32_t wireType)
{
    return wireType == wire::kS32 || wireType == wire::kU32;
}

}  // namespace scope_user_data
}  // namespace

// The search stops at the first entry not below the number, hence the equality test: 2 lands on
// entry 3 and gives null. The second number of a paired signal is therefore not found on its own.
const scope_user_data::Signal* CScopeUserData::FindSignal(uint32_t number)
{
    const auto found =
        std::lower_bound(std::begin(scope_user_data::kSignals), std::end(scope_user_data::kSignals), number,
                         [](const scope_user_data::Signal& s, uint32_t n) { return s.number < n; });
    return found != std::end(scope_user_data::kSignals) && found->number == number ? found : nullptr;
}

std::size_t CScopeUserData::SignalCount()
{
    return std::size(scope_user_data::kSignals);
}

// The first divisor applies before the scale and the first offset after it. With v = 200, scale
// 0.5 and factors 4, 5, 10, 1, 1, 0: 200 / 4 x 0.5 = 25, plus 5 is 30, / 10 is 3, plus 1 gives 4.
double CScopeUserData::ToUserUnits(double v, double scale, const UnitScalingTable::UnitEntry& unit)
{
    const double u0 = scope_user_data::First(unit.pairs[0]);
    const double u2 = scope_user_data::First(unit.pairs[1]);
    const double u4 = scope_user_data::First(unit.pairs[2]);
    // A factor of 0 (the phase-voltage factor before the first bus voltage)
    // stands for no known conversion.
    if (u0 == 0.0 || u2 == 0.0 || u4 == 0.0)
        return 0.0;
    return ((((v / u0) * scale + scope_user_data::Second(unit.pairs[0])) / u2 +
             scope_user_data::Second(unit.pairs[1])) /
            u4) +
           scope_user_data::Second(unit.pairs[2]);
}

// Id 0 stands for no parameter, so callers can pass on the result of a failed signal lookup
// without testing it first.
ParameterEntry CScopeUserData::Descriptor(uint32_t id) const
{
    return descriptors != nullptr && id != 0 ? descriptors->GetRequestDescriptor(1, id) : ParameterEntry{};
}

// Gives 0 when the block concerned is not linked. The status of GetRawValue is not looked at, so
// the initial 0 is what remains if that call leaves the variable untouched.
uint32_t CScopeUserData::ConfigurationValue(uint32_t id) const
{
    uint32_t value = 0;
    if (id == scope_user_data::kActiveConfiguration) {
        // The whole word, whether or not this firmware lays out its bits.
        if (activeModeStatus != nullptr)
            value = activeModeStatus->activeModeWord;
    } else if (driveConfiguration != nullptr) {
        driveConfiguration->GetRawValue(id, value);
    }
    return value;
}

// A paired signal takes two selectors but yields one entry, and zeros at the end make up for the
// difference. Selectors {1, 2, 3, 0, 0, 0, 0, 0} give {1, 3, 0, 0, 0, 0, 0, 0}, because signal 1
// is paired with 2.
std::vector<uint32_t> CScopeUserData::GetLogicalChannelSignals() const
{
    std::vector<uint32_t> channels;
    if (scopeData == nullptr)
        return std::vector<uint32_t>(kChannelCount, 0);
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < kChannelCount;) {
        const uint32_t selector = scopeData->parameterSelectors[i];
        const scope_user_data::Signal* signal = selector != 0 ? FindSignal(selector) : nullptr;
        // An unknown selector keeps its place as 0. The trace methods stop at the first 0, so
        // channels behind it are not converted.
        channels.push_back(signal != nullptr ? selector : 0);
        // The second selector is stepped over without being looked at. A paired signal in the last
        // slot still counts as skipped, so the list then has nine entries, one more than
        // kChannelCount.
        if (signal != nullptr && signal->paired != 0) {
            ++skipped;
            i += 2;
        } else {
            ++i;
        }
    }
    // Keeps the list at eight entries or more, which GetRawValue relies on when it indexes by
    // channel.
    channels.insert(channels.end(), skipped, 0);
    return channels;
}

// Positions match the logical channels. Signal 0 and unknown numbers both come out as parameter 0,
// the mark at which the trace methods stop.
std::vector<uint32_t> CScopeUserData::GetChannelParameterIds() const
{
    std::vector<uint32_t> ids;
    for (const uint32_t number : GetLogicalChannelSignals()) {
        const scope_user_data::Signal* signal = number != 0 ? FindSignal(number) : nullptr;
        ids.push_back(signal != nullptr ? signal->parameterId : 0);
    }
    return ids;
}

// Goes the opposite way to GetLogicalChannelSignals: each signal whose descriptor has a 32-bit
// wire type is followed by its second selector. With signal 1 being 32 bits wide, {1, 3, 0}
// becomes {1, 2, 3} and the remaining selectors are cleared.
void CScopeUserData::BuildChannelSelectors(const std::vector<uint32_t>& signals)
{
    if (scopeData == nullptr)
        return;
    uint32_t selectors[kChannelCount] = {};
    std::size_t n = 0;
    for (const uint32_t number : signals) {
        // The first 0 ends the list, so {3, 0, 4} stores only 3. Channels therefore have to be
        // filled from the first upwards, and clearing one drops those behind it.
        if (number == 0 || n >= kChannelCount)
            break;
        selectors[n++] = number;
        const scope_user_data::Signal* signal = FindSignal(number);
        // A number without a known parameter keeps its single selector; there is no descriptor to
        // take a width from.
        if (signal == nullptr || signal->parameterId == 0)
            continue;
        // The width comes from the descriptor, not from the table's paired number. In the last
        // slot there is no room for the second selector, and the first is stored alone.
        if (scope_user_data::IsDoubleWidth(Descriptor(signal->parameterId).binding.wireType) && n < kChannelCount)
            selectors[n++] = signal->paired;
    }
    std::copy(std::begin(selectors), std::end(selectors), scopeData->parameterSelectors);
}

// Tries three descriptions of the closed loop in turn and uses the first one the descriptors give
// an address: the loop source values, the two per-configuration command modes, then the single
// command mode. Each yields the position class, the velocity signal's own class, or 0 for neither
// loop.
uint32_t CScopeUserData::ResolvePositionSignalUnit()
{
    const auto velocityUnit = [&] { return Descriptor(scope_user_data::kVelocityTarget).binding.unitClass; };
    if (Descriptor(scope_user_data::kPositionLoopSource).address != 0) {
        // Position is tested first, so it wins when both loop sources are set.
        if (ConfigurationValue(scope_user_data::kPositionLoopSource) != 0)
            return scope_user_data::kPositionUnitClass;
        return ConfigurationValue(scope_user_data::kVelocityLoopSource) != 0 ? velocityUnit() : 0;
    }
    if (Descriptor(scope_user_data::kDriveCommandModeC0).address != 0) {
        const uint32_t active = ConfigurationValue(scope_user_data::kActiveConfiguration);
        // Active values 0 and 1 select one of the two stored modes; any other value is itself
        // taken as the mode word.
        const uint32_t mode = active == 0   ? ConfigurationValue(scope_user_data::kDriveCommandModeC0)
                              : active == 1 ? ConfigurationValue(scope_user_data::kDriveCommandModeC1)
                                            : active;
        // The loop code sits in bits 1 to 3: mode 0x06 gives 3 and the position class, 0x04 gives
        // 2 and the velocity class.
        const uint32_t k = (mode >> 1) & 7;
        if (k == 3 || k == 4)
            return scope_user_data::kPositionUnitClass;
        return k == 2 ? velocityUnit() : 0;
    }
    // Bit 7 stands for position and bit 6 for velocity, so 0x40 gives the velocity class and 0xC0
    // the position class.
    const uint32_t low = ConfigurationValue(scope_user_data::kDriveCommandMode) & 0xFF;
    if ((low & 0x80) != 0)
        return scope_user_data::kPositionUnitClass;
    return (low & 0x40) != 0 ? velocityUnit() : 0;
}

// Determines the command mode, collects the filter bits claimed by the position and velocity
// loops, and takes scale and unit class from the target signal of the loop that claims this
// filter.
void CScopeUserData::ResolveFilterOutputScaling(uint32_t id, double& scale, uint32_t& unitClass)
{
    // Set before the range test so that both outputs are defined for an id outside the range too.
    scale = 1.0;
    unitClass = 0;
    if (id < scope_user_data::kBiQuadOutputFirst || id > scope_user_data::kBiQuadOutputLast)
        return;
    uint32_t mode = 0;
    const ParameterEntry commandMode = Descriptor(scope_user_data::kDriveCommandMode);
    if (commandMode.address != 0 || commandMode.subIndex != 0) {
        mode = (ConfigurationValue(scope_user_data::kDriveCommandMode) >> 6) & 0xFF;
    } else {
        // Any of bits 1 to 3 makes the word itself the mode. Otherwise bit 0 chooses which stored
        // command mode supplies its bits 1 to 3.
        const uint32_t w = ConfigurationValue(scope_user_data::kActiveConfiguration);
        if ((w & 0x0E) != 0)
            mode = w;
        else if ((w & 1) != 0)
            mode = (ConfigurationValue(scope_user_data::kDriveCommandModeC1) >> 1) & 7;
        else
            mode = (ConfigurationValue(scope_user_data::kDriveCommandModeC0) >> 1) & 7;
    }
    // Output 0x5D0003 tests bit 3, mask 8.
    const uint32_t bit = 1u << (id - scope_user_data::kBiQuadOutputFirst);
    uint32_t position = 0;
    // The words are merged because a bit in any one of them is enough to place the filter in that
    // loop.
    for (const uint32_t word : scope_user_data::kPositionFilterWords)
        position |= ConfigurationValue(word);
    // The shared word counts for position in modes 3 and 4 and for velocity in mode 2. In other
    // modes it counts for neither.
    if (mode == 3 || mode == 4)
        position |= ConfigurationValue(scope_user_data::kSharedFilters);
    uint32_t velocity = 0;
    for (const uint32_t word : scope_user_data::kVelocityFilterWords)
        velocity |= ConfigurationValue(word);
    if (mode == 2)
        velocity |= ConfigurationValue(scope_user_data::kSharedFilters);
    // A filter claimed by both loops converts as position, one claimed by neither as current.
    const uint32_t loop = (position & bit) != 0   ? scope_user_data::kPositionTarget
                          : (velocity & bit) != 0 ? scope_user_data::kVelocityTarget
                                                  : scope_user_data::kCurrentTarget;
    const ParameterEntry entry = Descriptor(loop);
    scale = entry.binding.scale;
    unitClass = entry.binding.unitClass;
}

// Starts from the parameter's own descriptor and replaces only scale or unit class, so wire type
// and bit range remain those of the recorded parameter. Trigger level and trace conversion both go
// through here and so agree on units.
ParameterEntry CScopeUserData::ResolvedDescriptor(uint32_t id)
{
    ParameterEntry entry = Descriptor(id);
    if (id == scope_user_data::kCommandProfilerValue || id == scope_user_data::kDeadbandValue)
        entry.binding.unitClass = ResolvePositionSignalUnit();
    else if (id >= scope_user_data::kCommandedInputFirst && id <= scope_user_data::kCommandedInputLast)
        entry.binding.scale = 1.0;
    else if (id >= scope_user_data::kBiQuadOutputFirst && id <= scope_user_data::kBiQuadOutputLast)
        ResolveFilterOutputScaling(id, entry.binding.scale, entry.binding.unitClass);
    return entry;
}

// Turns modes 4 and 5 into a variant for the trigger's wire type: 6 and 7 for signed 16 bits, 8
// and 9 for unsigned 32, 10 and 11 for signed 32. Other modes, other types and an unknown trigger
// leave the mode as given.
uint32_t CScopeUserData::TraceModeRaise(uint32_t mode)
{
    if ((mode != 4 && mode != 5) || scopeData == nullptr)
        return mode;
    const scope_user_data::Signal* trigger = FindSignal(scopeData->triggerSelector);
    if (trigger == nullptr || trigger->parameterId == 0)
        return mode;
    switch (Descriptor(trigger->parameterId).binding.wireType) {
    case wire::kS16:
        return mode + 2;
    case wire::kS32:
        return mode + 6;
    case wire::kU32:
        return mode + 4;
    default:
        return mode;
    }
}

// Returns 0 when answered and 1 when refused. The trigger level is refused here, since it is a
// double and goes through GetDoubleValue.
int32_t CScopeUserData::GetRawValue(uint32_t id, uint32_t& value, const UnitScalingTable&)
{
    if (scopeData == nullptr)
        return 1;
    // The caller's variable is written, never read: what it held on entry
    // has no say in the answer.
    const CScopeData& s = *scopeData;
    switch (id) {
    case kTraceMode:
        value = s.traceMode;
        return 0;
    // Answers with the parameter id, whereas SetRawValue stores the signal number: after writing
    // 3, a read gives 0x020001.
    case kTriggerParameter: {
        const scope_user_data::Signal* trigger = FindSignal(s.triggerSelector);
        value = trigger != nullptr ? trigger->parameterId : 0;
        return 0;
    }
    case kTriggerCount:
        value = s.triggerCount;
        return 0;
    case kPostTriggerCount:
        value = s.postTriggerCount;
        return 0;
    case kInitialSkipCount:
        value = s.initialSkipCount;
        return 0;
    case kSkipCount:
        value = s.skipCount;
        return 0;
    case kBufferSize:
        value = s.bufferSize;
        return 0;
    default:
        break;
    }
    if (id >= kFirstChannel && id < kFirstChannel + kChannelCount) {
        value = GetLogicalChannelSignals()[id - kFirstChannel];
        return 0;
    }
    return 1;
}

// Writes go into the scope block at once. Any value with its top bit set is refused before the id
// is looked at.
int32_t CScopeUserData::SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable&)
{
    if (scopeData == nullptr || static_cast<int32_t>(value) < 0)
        return 1;
    CScopeData& s = *scopeData;
    switch (id) {
    case kTraceMode:
        // The raised mode is what gets stored and read back. A later change of trigger does not
        // revisit it, so the mode has to be written after the trigger.
        s.traceMode = TraceModeRaise(value);
        return 0;
    case kTriggerParameter:
        s.triggerSelector = value;
        return 0;
    case kTriggerCount:
        s.triggerCount = value;
        return 0;
    case kPostTriggerCount:
        s.postTriggerCount = value;
        return 0;
    case kInitialSkipCount:
        s.initialSkipCount = value;
        return 0;
    case kSkipCount:
        s.skipCount = value;
        return 0;
    case kBufferSize:
        s.bufferSize = value;
        return 0;
    default:
        break;
    }
    if (id >= kFirstChannel && id < kFirstChannel + kChannelCount) {
        // One channel changes by unpacking all selectors, replacing an entry and packing again, as
        // a change of width shifts the selectors behind it. With selectors {1, 2, 3}, writing 4 to
        // the second channel gives {1, 2, 4}.
        std::vector<uint32_t> signals = GetLogicalChannelSignals();
        const std::size_t k = id - kFirstChannel;
        if (k < signals.size()) {
            signals[k] = value;
            BuildChannelSelectors(signals);
        }
        return 0;
    }
    return 1;
}

// Stores the level as a raw threshold, using the scale and units of the present trigger. Changing
// the trigger afterwards leaves that raw number as it is, so the level has to be written again.
int32_t CScopeUserData::SetDoubleValue(uint32_t id, double value, const UnitScalingTable& units)
{
    if (id != kTriggerLevel || scopeData == nullptr || !std::isfinite(value))
        return 1;
    const scope_user_data::Signal* trigger = FindSignal(scopeData->triggerSelector);
    const ParameterEntry entry = ResolvedDescriptor(trigger != nullptr ? trigger->parameterId : 0);
    const UnitScalingTable::UnitEntry& unit = units.Unit(entry.binding.unitClass);
    const double s = entry.binding.scale;
    const double raw = ((value - scope_user_data::Second(unit.pairs[1])) * scope_user_data::First(unit.pairs[1]) *
                            scope_user_data::First(unit.pairs[0]) -
                        scope_user_data::Second(unit.pairs[0])) /
                       s;
    // A scale of 0 gives NaN when the numerator is 0 as well, and that is refused; otherwise it
    // gives an infinity, which the clamp below brings to an end of the range.
    if (std::isnan(raw))
        return 1;
    // Saturated to the signed 32-bit range, as packing does.
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // The clamp must precede the cast, because converting a double outside the int32_t range is
    // undefined. Fractions are cut towards zero: -2.7 becomes -2.
    scopeData->triggerThreshold = static_cast<int32_t>(std::trunc(std::clamp(raw, kLow, kHigh)));
    return 0;
}

int32_t CScopeUserData::GetDoubleValue(uint32_t id, double& value, const UnitScalingTable& units)
{
    if (id != kTriggerLevel || scopeData == nullptr)
        return 1;
    const scope_user_data::Signal* trigger = FindSignal(scopeData->triggerSelector);
    const ParameterEntry entry = ResolvedDescriptor(trigger != nullptr ? trigger->parameterId : 0);
    // The raw threshold converts exactly as a recorded sample would, including the 0.0 result for
    // a zero divisor.
    value = ToUserUnits(static_cast<double>(scopeData->triggerThreshold), entry.binding.scale,
                        units.Unit(entry.binding.unitClass));
    return 0;
}

// Counts up to the first channel without a parameter, the same stop GetScaledTraceData uses, so
// its output needs room for the depth times this count.
std::size_t CScopeUserData::TraceChannelCount()
{
    // Starts out owning nothing and locks only if a store lock was linked. The mutex is recursive,
    // so a thread already holding it may call this.
    std::unique_lock<std::recursive_mutex> guard;
    if (storeLock != nullptr)
        guard = std::unique_lock(*storeLock);
    std::size_t n = 0;
    for (const uint32_t id : GetChannelParameterIds()) {
        if (id == 0 || n == kChannelCount)
            break;
        ++n;
    }
    return n;
}

// Works in three steps: copy the channel set-up under the lock, take the bytes for the requested
// rows, then convert row by row.
std::size_t CScopeUserData::GetScaledTraceData(int32_t traceDepth, double* out)
{
    if (traceDepth < 0 || traceData == nullptr)
        return 0;
    // The set-up, the descriptors and the unit factors as they are now,
    // taken under the store lock; the samples under the trace block's own.
    std::vector<Channel> channels;
    {
        std::unique_lock<std::recursive_mutex> guard;
        if (storeLock != nullptr)
            guard = std::unique_lock(*storeLock);
        const UnitScalingTable defaultUnits;
        const UnitScalingTable& units = unitTable != nullptr ? *unitTable : defaultUnits;
        for (const uint32_t id : GetChannelParameterIds()) {
            if (id == 0 || channels.size() == kChannelCount)
                break;
            const ParameterEntry entry = ResolvedDescriptor(id);
            Channel c;
            c.wireType = entry.binding.wireType;
            c.firstBit = entry.firstBit;
            c.lastBit = entry.lastBit;
            c.laidOut = entry.address != 0;
            c.scale = entry.binding.scale;
            const UnitScalingTable::UnitEntry& unit = units.Unit(entry.binding.unitClass);
            // A unit entry holds pointers to its cells, so the values themselves are copied while
            // the lock is held. The conversion below runs without it and must not read those
            // cells.
            for (std::size_t p = 0; p < 3; ++p) {
                c.factors[2 * p] = scope_user_data::First(unit.pairs[p]);
                c.factors[2 * p + 1] = scope_user_data::Second(unit.pairs[p]);
            }
            channels.push_back(c);
        }
    }
    // Comes before the test of the output pointer, so these cases empty the samples even when it
    // is null.
    if (channels.empty() || traceDepth == 0) {
        traceData->ClearSamples(0);
        return 0;
    }
    // Returns before any bytes are taken, so the samples stay for a later call.
    if (out == nullptr)
        return 0;
    // A row holds one sample of each channel: a signed 32-bit and an unsigned 16-bit channel make
    // 6 bytes, and 100 rows take 600.
    std::size_t rowBytes = 0;
    for (const Channel& c : channels)
        rowBytes += scope_user_data::IsDoubleWidth(c.wireType) ? 4 : 2;
    const std::size_t rows = static_cast<std::size_t>(traceDepth);
    // Only the bytes present are taken (at most a row size times the
    // depth); the rest of the rows converts from zeros without being held.
    const ByteList bytes = traceData->TakeLeadingSamples(rowBytes * rows);
    std::size_t at = 0;
    // Assembles a value with its low byte first: 0x34, 0x12 gives 0x1234. The position advances
    // past the end of the data too, so absent bytes read as 0 and later channels stay aligned.
    const auto take = [&](std::size_t width) {
        uint32_t v = 0;
        for (std::size_t i = 0; i < width; ++i, ++at)
            if (at < bytes.size())
                v |= static_cast<uint32_t>(bytes[at]) << (8 * i);
        return v;
    };
    std::size_t written = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        for (const Channel& c : channels) {
            double v = 0.0;
            switch (c.wireType) {
            case wire::kS32:
                v = static_cast<int32_t>(take(4));
                break;
            case wire::kU32:
                v = take(4);
                break;
            case wire::kU16: {
                // A bit range within the word is shifted down and masked: bits 4 to 7 of 0x12A5
                // give 0xA. A first bit of 16 means the whole word, as does a parameter without an
                // address.
                uint32_t word = take(2);
                if (c.laidOut && c.firstBit != 16 && c.firstBit <= c.lastBit && c.lastBit < 16)
                    word = (word >> c.firstBit) & ((1u << (c.lastBit - c.firstBit + 1)) - 1);
                v = word;
                break;
            }
            // Every other wire type is read as a signed 16-bit word, matching the 2 bytes counted
            // for it in the row size: 0xFFFE gives -2.
            default:
                v = static_cast<int16_t>(take(2));
                break;
            }
            // Points at the channel's copied factors, so ToUserUnits can be used without touching
            // the store's table.
            UnitScalingTable::UnitEntry unit;
            for (std::size_t p = 0; p < 3; ++p)
                unit.pairs[p] = {&c.factors[2 * p], &c.factors[2 * p + 1]};
            out[written++] = ToUserUnits(v, c.scale, unit);
        }
    }
    return written;
}
