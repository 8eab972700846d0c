/*
 * Translates between the small unit codes stored in the drive and the unit objects of the
 * registry, and packs and unpacks the label texts and the two-set unit words. Reading a code is a
 * table lookup with a fallback unit. Writing goes the other way by comparing the given unit with
 * units built from the same tables, so both directions stay in step when a table changes. Codes
 * and units that are not known end in a default, not in an error.
 */
#include "app/model/transfer/UnitCodes.h"

#include "app/model/transfer/IParamTransfer.h"
#include "app/units/UnitRegistry.h"

#include <array>
#include <cctype>

namespace qvx_drive {

namespace {
namespace unit_codes {

constexpr int kNone = -1;
constexpr int kLabelWidth = 16;

// Registry unit ids by code.
constexpr std::array<int, 9> kLinearDistance = {kNone, 2, 15, 14, kNone, 18, 17, 16, 12};  // m cm mm ft in mil ct
// The position in each table is the stored code, so entries must not be reordered or closed up.
// Position 0 is kNone throughout, which makes a stored 0 read as the fallback unit.
constexpr std::array<int, 4> kRotaryDistance = {kNone, 12, 13, 1};                         // ct rev rad
constexpr std::array<int, 3> kTime = {kNone, 19, 4};                                       // min s
constexpr std::array<int, 4> kForce = {kNone, 48, 49, 50};                                 // N lb oz
constexpr std::array<int, 4> kTemperature = {kNone, 10, 9, 8};                             // F C K

constexpr int kMetre = 2;
constexpr int kRevolution = 13;
constexpr int kSecond = 4;
constexpr int kNewton = 48;
constexpr int kCelsius = 9;
constexpr int kRevolutionPerMinute = 25;
constexpr int kRevolutionPerMinutePerSecond = 28;

const Unit* RegistryUnit(int unitId)
{
    return UnitRegistry::Instance().GetUnit(unitId);
}

template <std::size_t N>
const Unit* UnitOfCode(const std::array<int, N>& table, int code, int fallbackId)
{
    // Both an out-of-range code and a gap give kNone and then the fallback. With kTime, code 1
    // gives id 19, while code 3 is past the end and gives the fallback id 4, seconds.
    const int id = code >= 0 && code < static_cast<int>(N) ? table[static_cast<std::size_t>(code)] : kNone;
    return RegistryUnit(id != kNone ? id : fallbackId);
}

bool SameUnit(const Unit* a, const Unit& b)
{
    return a != nullptr && a->Equals(b);
}

// -1 stands for no unit as well as for a unit the registry does not know; callers that switch on
// the id send both to their default case.
int RegistryIdOf(const Unit* unit)
{
    int id = -1;
    if (unit == nullptr || !UnitRegistry::Instance().FindUnitId(*unit, id))
        return -1;
    return id;
}

// The distance code d whose d divided by seconds `divisions` times equals the
// unit; the write fallback when none does.
int DistanceCodeOfRate(const Unit* unit, bool linear, int divisions)
{
    const int fallback = linear ? 1 : 2;
    const Unit* second = RegistryUnit(kSecond);
    if (unit == nullptr || second == nullptr)
        return fallback;
    const int count = linear ? static_cast<int>(kLinearDistance.size()) : static_cast<int>(kRotaryDistance.size());
    // Builds each candidate rate and returns the first match. For ft/s in a linear set with one
    // division, code 5 gives id 18, foot, which divided by the second equals the unit. With zero
    // divisions the distance itself is compared.
    for (int code = 0; code < count; ++code) {
        const int id =
            linear ? kLinearDistance[static_cast<std::size_t>(code)] : kRotaryDistance[static_cast<std::size_t>(code)];
        const Unit* distance = id != kNone ? RegistryUnit(id) : nullptr;
        if (distance == nullptr)
            continue;
        Unit rate = *distance;
        for (int i = 0; i < divisions; ++i)
            rate.DivideBy(*second);
        if (rate.Equals(*unit))
            return code;
    }
    return fallback;
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    // The casts are needed because isspace is undefined for negative char values. A text of blanks
    // only ends with first equal to last and gives an empty string.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// Always gives exactly 16 characters, so the second label starts at position 16: "rpm" is followed
// by 13 spaces.
std::string Field(const std::string& label)
{
    std::string field = label.substr(0, kLabelWidth);
    field.resize(kLabelWidth, ' ');
    return field;
}

}  // namespace unit_codes
}  // namespace

const Unit* DistanceUnitOfCode(int code, bool linear)
{
    return linear ? unit_codes::UnitOfCode(unit_codes::kLinearDistance, code, unit_codes::kMetre)
                  : unit_codes::UnitOfCode(unit_codes::kRotaryDistance, code, unit_codes::kRevolution);
}

const Unit* TimeUnitOfCode(int code)
{
    return unit_codes::UnitOfCode(unit_codes::kTime, code, unit_codes::kSecond);
}

const Unit* ForceUnitOfCode(int code)
{
    return unit_codes::UnitOfCode(unit_codes::kForce, code, unit_codes::kNewton);
}

const Unit* TemperatureUnitOfCode(int code)
{
    return unit_codes::UnitOfCode(unit_codes::kTemperature, code, unit_codes::kCelsius);
}

int DistanceCodeOf(const Unit* unit, bool linear)
{
    return unit_codes::DistanceCodeOfRate(unit, linear, 0);
}

void VelocityCodesOf(const Unit* unit, bool linear, int* distance, int* time)
{
    const Unit* rpm = unit_codes::RegistryUnit(unit_codes::kRevolutionPerMinute);
    // The general search divides only by seconds and could not find a per-minute unit, so rev/min
    // is tested first.
    if (!linear && rpm != nullptr && unit_codes::SameUnit(unit, *rpm)) {
        *distance = 2;
        *time = 1;
        return;
    }
    *time = 2;
    *distance = unit_codes::DistanceCodeOfRate(unit, linear, 1);
}

void AccelerationCodesOf(const Unit* unit, bool linear, int* distance, int* time1, int* time2)
{
    const Unit* rpmPerSecond = unit_codes::RegistryUnit(unit_codes::kRevolutionPerMinutePerSecond);
    if (!linear && rpmPerSecond != nullptr && unit_codes::SameUnit(unit, *rpmPerSecond)) {
        *distance = 2;
        *time1 = 1;
        *time2 = 2;
        return;
    }
    *time1 = 2;
    *time2 = 2;
    *distance = unit_codes::DistanceCodeOfRate(unit, linear, 2);
}

void TorqueCodesOf(const Unit* unit, int* force, int* distance)
{
    // The id decides, so a linear set's plain force and a rotary set's torque share a case: lb and
    // lb-ft both give force 2 (lb) and distance 5 (ft).
    switch (unit_codes::RegistryIdOf(unit)) {
    case 30:  // lb-ft
    case 49:  // lb
        *force = 2;
        *distance = 5;
        break;
    case 32:  // oz-in
    case 50:  // oz
        *force = 3;
        *distance = 6;
        break;
    default:
        *force = 1;
        *distance = 1;
        break;
    }
}

int TemperatureCodeOf(const Unit* unit)
{
    switch (unit_codes::RegistryIdOf(unit)) {
    case 8:  // K
        return 3;
    case 10:  // Fahrenheit
        return 1;
    default:
        return 2;
    }
}

std::string JoinUnitLabels(const std::string& first, const std::string& second)
{
    return unit_codes::Field(first) + unit_codes::Field(second);
}

// A text of 20 characters gives 16 to the first label and 4 to the second. The length test keeps
// substr from being given a start beyond the end, which would throw.
void SplitUnitLabels(const std::string& text, std::string* first, std::string* second)
{
    *first = unit_codes::Trimmed(text.substr(0, unit_codes::kLabelWidth));
    *second = text.size() > static_cast<std::size_t>(unit_codes::kLabelWidth)
                  ? unit_codes::Trimmed(text.substr(unit_codes::kLabelWidth, unit_codes::kLabelWidth))
                  : std::string();
}

int UnitByte(int word, int set)
{
    // For the word 0x0502, set 0 gives 5 and set 1 gives 2. Any set other than 0 is taken as the
    // low byte.
    return set == 0 ? (word >> 8) & 0xFF : word & 0xFF;
}

bool SetUnitByte(IParamTransfer& params, int code, int set, int value)
{
    int word = 0;
    if (!params.GetParameterValueInt(code, word))
        return false;
    // Masking keeps an oversized value from spilling into the other set's byte.
    const int byte = value & 0xFF;
    // With the word 0x0502 and value 6, set 0 gives 0x0602 and set 1 gives 0x0506.
    word = set == 0 ? (word & 0x00FF) | (byte << 8) : (word & 0xFF00) | byte;
    return params.SetParameterValueInt(code, word);
}

}  // namespace qvx_drive
