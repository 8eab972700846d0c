// The commutation rules and their correction: the hall angles against the
// mask of valid hall states, and the motor type and synchronization mode
// against the feedback the motor has (or, where the drive keeps no motor
// type, the commutation mode against the synchronization mode).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "server/blocks/CommutationParameters.h"
#include "server/blocks/CurrentLoopControlData.h"
#include "server/blocks/StoredMotorData2.h"
#include "server/projectfiles/ProjectRules.h"
#include "server/projectfiles/RuleArithmetic.h"
#include "server/projectfiles/RuleBlocks.h"

namespace {
namespace commutation_rules {

constexpr uint32_t kHallAngle8Id = 0xB0018;
constexpr double kUnitsPerDegree = 182.04444;
// The tolerance in degrees: the fourth of the four doubles at byte 136 of
// the auto-commutation record.
constexpr std::size_t kHallToleranceOffset = 160;
// Beyond this a tolerance changes no comparison of 32-bit angles; the
// bound keeps the sums below within 64 bits.
constexpr int64_t kToleranceBound = int64_t{1} << 40;
constexpr int64_t kNearReference = 0x2AAA;
constexpr double kReferenceDegrees[] = {0, 60, 120, 180, 240, 300, 360};

CCommutationParameters* Commutation(IKdfProjectStore& s)
{
    return KdfBlockOf<CCommutationParameters>(s, 0x0B);
}

// The hall mask and angles the rules read: those of the commutation block
// where its layout still holds them, else those of the current loop block.
struct HallTable {
    uint32_t* mask = nullptr;
    uint32_t* angles = nullptr;
};

HallTable HallSource(IKdfProjectStore& store)
{
    if (HasDataSize(store, kHallAngle8Id)) {
        if (CCommutationParameters* c = Commutation(store))
            return {&c->validHallStateMask, c->hallAngles};
        return {};
    }
    if (CCurrentLoopControlData* loop = rule_blocks::CurrentLoop(store))
        return {&loop->validHallStateMask, loop->hallAngles};
    return {};
}

double HallToleranceDegrees(IKdfProjectStore& store)
{
    const AutoCommutationBytes bytes = store.GetAutoCommutation();
    double degrees = 0.0;
    std::memcpy(&degrees, bytes.data() + kHallToleranceOffset, sizeof degrees);
    return degrees;
}

// Whether every angle of a valid hall state lies near a multiple of 60
// degrees (within the tolerance and the table's mean offset), and every
// other angle is 0. Computed in 64 bits: the angles, the tolerance and the
// offset can each be set to any 32-bit value.
bool HallTableHolds(IKdfProjectStore& store, const HallTable& table)
{
    int64_t references[std::size(kReferenceDegrees)];
    for (std::size_t r = 0; r < std::size(kReferenceDegrees); ++r)
        references[r] = RuleInteger(kReferenceDegrees[r] * kUnitsPerDegree);

    int64_t sum = 0;
    int64_t count = 0;
    for (int i = 0; i < 8; ++i) {
        const int64_t a = static_cast<int32_t>(table.angles[i]);
        for (int64_t reference : references) {
            const int64_t difference = a - reference;
            if (difference > -kNearReference && difference < kNearReference) {
                sum += difference;
                if (a != 0)
                    ++count;
                break;
            }
        }
    }
    const int64_t offset = count != 0 ? sum / count : 0;
    const int64_t tolerance =
        std::clamp(RuleInteger(kUnitsPerDegree * HallToleranceDegrees(store)), -kToleranceBound, kToleranceBound);

    for (int i = 0; i < 8; ++i) {
        const int64_t a = static_cast<int32_t>(table.angles[i]);
        if (((*table.mask >> i) & 1) == 0) {
            if (a != 0)
                return false;
            continue;
        }
        bool near = false;
        for (std::size_t r = 0; r < std::size(kReferenceDegrees) && !near; ++r)
            near = references[r] <= a + tolerance + offset &&
                   static_cast<double>(a - tolerance - offset) <= kReferenceDegrees[r] * kUnitsPerDegree;
        if (!near)
            return false;
    }
    return true;
}

bool OneOf(uint32_t value, std::initializer_list<uint32_t> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

struct Feedback {
    bool halls = false;
    bool encoder = false;
    bool index = false;
};

Feedback MotorFeedback(IKdfProjectStore& store)
{
    Feedback f;
    if (const CStoredMotorData2* motor = rule_blocks::Motor2(store)) {
        f.halls =
            motor->hallCounterClockwiseSynchronizationCount >= 0 && motor->hallsClockwiseSynchronizationCount >= 0;
        f.index =
            motor->encoderCounterClockwiseSynchronizationCount >= 0 && motor->encoderClockwiseSynchronizationCount >= 0;
        f.encoder = (motor->motorFeedbackDevice & 1) != 0;
        if (motor->motorFeedbackDevice == 4)
            f.encoder = f.index = true;
    }
    return f;
}

bool CombinationValid(const Feedback& f, uint32_t motorType, uint32_t syncMode)
{
    const std::initializer_list<uint32_t> encoderMotors = {0, 2, 3, 4, 6, 8, 10, 12, 13, 14};
    if (f.halls)
        return f.encoder || f.index ||
               (OneOf(motorType, {0, 1, 3, 4, 5, 8, 9, 12, 13}) &&
                OneOf(syncMode, {0, 2, 4, 6, 8, 16, 18, 20, 22, 48, 50, 52, 54, 64}));
    if (!f.encoder && !f.index)
        return (motorType != 1 && motorType != 3) || syncMode == 64 || syncMode == 65;
    if (!f.encoder)
        return true;
    if (!f.index)
        return OneOf(motorType, encoderMotors) && syncMode == 8;
    return OneOf(motorType, encoderMotors) && !OneOf(syncMode, {2, 4, 6, 18, 20, 22, 50, 52, 54, 64});
}

bool CommutationModeValid(uint32_t mode, uint32_t syncMode)
{
    return (syncMode == 0 && mode >= 1 && mode <= 7) || ((syncMode == 1 || syncMode == 2) && mode >= 1 && mode <= 4);
}

bool HasMotorType(IKdfProjectStore& store)
{
    return HasDataSize(store, CCurrentLoopControlData::kMotorTypeId);
}

// Where the commutation block lays out no mode of its own (from the level
// at which the drive keeps its commutation in the current loop block), the
// block holds no value of the project or the drive: its modes are not
// judged.
bool HasCommutationMode(IKdfProjectStore& store)
{
    return HasDataSize(store, CCommutationParameters::kCommutationModeId);
}

}  // namespace commutation_rules
}  // namespace

int32_t ValidateCommutation(IKdfProjectStore& store, std::string& messages)
{
    const bool motorType = commutation_rules::HasMotorType(store);
    CRuleGroupText group(messages, motorType ? "Commutation Section" : "Current Section");
    const commutation_rules::HallTable table = commutation_rules::HallSource(store);
    if (table.mask != nullptr && !commutation_rules::HallTableHolds(store, table))
        group.Line("%s", "Valid Hall Mask does not coincide with the Hall angles.\n");
    if (motorType) {
        if (const CCurrentLoopControlData* loop = rule_blocks::CurrentLoop(store)) {
            const commutation_rules::Feedback f = commutation_rules::MotorFeedback(store);
            if (!commutation_rules::CombinationValid(f, loop->motorType, loop->synchronizationMode))
                group.Line("The Combination of %s-%s-%s: Motor Type (%d) and Synchronization Mode (%d) is not valid.\n",
                           f.halls ? "Halls" : "No Halls", f.encoder ? "Encoder" : "No Encoder",
                           f.index ? "Index" : "No Index", static_cast<int>(loop->motorType),
                           static_cast<int>(loop->synchronizationMode));
        }
    } else if (const CCommutationParameters* c =
                   commutation_rules::HasCommutationMode(store) ? commutation_rules::Commutation(store) : nullptr) {
        if (!commutation_rules::CommutationModeValid(c->commutationMode, c->synchronizationMode))
            group.Line("The Combination of Commutation Mode (%d) and Synchronization Mode (%d) is not valid.\n",
                       static_cast<int>(c->commutationMode), static_cast<int>(c->synchronizationMode));
    }
    return group.Result();
}

void CorrectCommutation(IKdfProjectStore& store)
{
    const commutation_rules::HallTable table = commutation_rules::HallSource(store);
    if (table.mask != nullptr && !commutation_rules::HallTableHolds(store, table)) {
        constexpr uint32_t kFixedAngles[7] = {0, 0, 0x2AAA, 0x5555, 0x7FFF, 0xAAAA, 0xD555};
        std::copy(std::begin(kFixedAngles), std::end(kFixedAngles), table.angles);
        *table.mask = 0x7C;
    }
    if (commutation_rules::HasMotorType(store)) {
        if (CCurrentLoopControlData* loop = rule_blocks::CurrentLoop(store))
            if (!commutation_rules::CombinationValid(commutation_rules::MotorFeedback(store), loop->motorType,
                                                     loop->synchronizationMode)) {
                loop->motorType = 3;
                loop->synchronizationMode = 8;
            }
    } else if (CCommutationParameters* c =
                   commutation_rules::HasCommutationMode(store) ? commutation_rules::Commutation(store) : nullptr) {
        if (!commutation_rules::CommutationModeValid(c->commutationMode, c->synchronizationMode)) {
            c->packedCommutationMode = 0;
            c->currentLoopSynchronizationMode = 1;
        }
    }
}
