#include "app/model/motion/StepCodec.h"

#include "app/framework/units/FixedPointFormat.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/BitSetCompare.h"
#include "app/model/motion/BitSetDyadic.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetTransition.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/Home.h"
#include "app/model/motion/ModifyDynamics.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/ParamSelect.h"
#include "app/model/motion/RegDyadic.h"
#include "app/model/motion/RegUnary.h"
#include "app/model/motion/RegisterTest.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/SeqEnd.h"
#include "app/model/motion/SeqHalt.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/StorageRecordSet.h"
#include "app/model/motion/TestNext.h"
#include "app/model/motion/WaitTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qvx_drive {

namespace {

// ---- Fixed-width fields ----------------------------------------------------

template <typename T>
T Saturate(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The limits as doubles: the upper one of 64 bits rounds up to 2^63,
    // which no value at or above may reach.
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    if (value <= low)
        return std::numeric_limits<T>::min();
    if (value >= high)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// truncate(x + 0.5): the drive's rounding of times and dynamics.
double RoundUpHalf(double value)
{
    return std::trunc(value + 0.5);
}

// Halves away from zero: positions and register values.
double RoundAway(double value)
{
    return std::round(value);
}

// A quotient whose divisor is 0 is not a number, and so writes 0.
double Divide(double numerator, double divisor)
{
    return divisor != 0.0 ? numerator / divisor : std::numeric_limits<double>::quiet_NaN();
}

int32_t ToCounts(double value, double scale)
{
    return Saturate<int32_t>(RoundAway(Divide(value, scale)));
}

uint16_t ToMilliseconds16(double seconds)
{
    return Saturate<uint16_t>(RoundUpHalf(seconds * 1000.0));
}

int32_t ToMilliseconds32(double seconds)
{
    return Saturate<int32_t>(RoundUpHalf(seconds * 1000.0));
}

// ---- Little-endian body access ---------------------------------------------

class BodyWriter {
public:
    explicit BodyWriter(std::span<uint8_t> body) : m_body(body) {}
    void Word(std::size_t word, uint32_t value) { Put(2 * word, value, 2); }
    void Long(std::size_t word, uint32_t value) { Put(2 * word, value, 4); }
    void Quad(std::size_t word, uint64_t value) { Put(2 * word, value, 8); }

private:
    void Put(std::size_t at, uint64_t value, std::size_t bytes)
    {
        for (std::size_t i = 0; i < bytes && at + i < m_body.size(); ++i)
            m_body[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    std::span<uint8_t> m_body;
};

class BodyReader {
public:
    explicit BodyReader(std::span<const uint8_t> body) : m_body(body) {}
    uint16_t Word(std::size_t word) const { return static_cast<uint16_t>(Get(2 * word, 2)); }
    uint32_t Long(std::size_t word) const { return static_cast<uint32_t>(Get(2 * word, 4)); }
    uint64_t Quad(std::size_t word) const { return Get(2 * word, 8); }

private:
    uint64_t Get(std::size_t at, std::size_t bytes) const
    {
        uint64_t value = 0;
        for (std::size_t i = 0; i < bytes && at + i < m_body.size(); ++i)
            value |= static_cast<uint64_t>(m_body[at + i]) << (8 * i);
        return value;
    }
    std::span<const uint8_t> m_body;
};

uint32_t Bits(uint32_t word, int first, int count)
{
    return (word >> first) & ((1u << count) - 1);
}

// The operator of a register step: the two flags and, when valid, its kind.
std::unique_ptr<DataModify> DecodeDataModify(uint32_t w0)
{
    auto op = std::make_unique<DataModify>();
    op->SetFlag(0, Bits(w0, 5, 1) != 0);
    op->SetFlag(1, Bits(w0, 6, 1) != 0);
    if (Bits(w0, 7, 3) < 5)
        op->SetKind(Bits(w0, 7, 3));
    return op;
}

// The operator of a bit-set step: its flag and, below `kinds`, its kind.
std::unique_ptr<BitSetModify> DecodeBitSetModify(uint32_t w0, uint32_t kinds)
{
    auto op = std::make_unique<BitSetModify>();
    op->SetFlag(0, Bits(w0, 5, 1) != 0);
    if (Bits(w0, 6, 3) < kinds)
        op->SetKind(Bits(w0, 6, 3));
    return op;
}

uint32_t Field(uint32_t value, int first, int count)
{
    return (value & ((1u << count) - 1)) << first;
}

// The reference field of `bits` bits: all ones for a target that cannot be
// found; a value that would read as that, or does not fit, is refused.
bool PackReference(uint32_t reference, int bits, uint32_t& field)
{
    const uint32_t ones = (1u << bits) - 1;
    if (reference == StepCodec::kTargetNotFound) {
        field = ones;
        return true;
    }
    if (reference >= ones)
        return false;
    field = reference;
    return true;
}

uint16_t UnpackReference(uint32_t field, int bits)
{
    return field == (1u << bits) - 1 ? StepCodec::kNoReference : static_cast<uint16_t>(field);
}

// ---- Texts -----------------------------------------------------------------

qvx_sam::StorageItem StringItem(const std::string& text)
{
    qvx_sam::StorageItem item(text.begin(), text.end());
    item.push_back(0);
    return item;
}

std::string ItemString(std::span<const uint8_t> item)
{
    std::size_t length = 0;
    while (length < item.size() && item[length] != 0)
        ++length;
    return std::string(item.begin(), item.begin() + static_cast<std::ptrdiff_t>(length));
}

qvx_sam::StorageItem DoubleItem(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qvx_sam::StorageItem item(8);
    for (std::size_t i = 0; i < 8; ++i)
        item[i] = static_cast<uint8_t>(bits >> (8 * i));
    return item;
}

bool ItemDouble(std::span<const uint8_t> item, double& value)
{
    if (item.size() != 8)
        return false;
    uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(item[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

constexpr int32_t kIndexTextType = 0;
constexpr int32_t kStepTextType = 1;
constexpr uint16_t kSequenceNameId = 0;
constexpr uint16_t kCommentId = 1;
constexpr uint16_t kLabelId = 2;
constexpr uint16_t kIndexReferenceId = 3;
constexpr uint16_t kIndexNamesId = 1;
constexpr uint16_t kIndexValueNamesId = 2;
// An index reference record is kept for index moves below this number.
constexpr int32_t kReferencedIndexLimit = 32;

uint32_t IndexKey(int32_t number)
{
    const auto n = static_cast<uint32_t>(number);
    return n * 0x10000u + (n & 0xFFFF);
}

// ---- Dynamics formats ------------------------------------------------------

const FixedPointFormat& VelocityFormat()
{
    return *GetFixedPointFormat(true, 64, 32);
}

const FixedPointFormat& RampFormat()
{
    return *GetFixedPointFormat(true, 32, 27);
}

constexpr uint32_t kJerkWord = 0x10000000;
constexpr std::size_t kDynamicsWords = 10;

uint32_t OperatorFlag(const OperatorFlags* flags, uint32_t bit)
{
    return flags != nullptr && flags->TestFlag(bit) ? 1u : 0u;
}

// The option flag of a wait or test is taken when bits 8 and 9 read 1 and 0.
bool OptionFlagOf(uint32_t w0)
{
    return Bits(w0, 8, 2) == 1;
}

template <typename T>
StepCodec::Decoded Finish(std::unique_ptr<T> action, uint16_t reference = StepCodec::kNoReference)
{
    StepCodec::Decoded decoded;
    decoded.step = std::make_unique<ActionStep>(std::move(action));
    decoded.reference = reference;
    return decoded;
}

}  // namespace

// ---- Record table ----------------------------------------------------------

uint8_t GetRecordCode(const Step* step)
{
    if (step == nullptr)
        return kNoRecord;
    uint32_t kind = 0;
    switch (step->GetCategory()) {
    case kMotionCategory:
        kind = step->GetMotionKind();
        break;
    case kSequenceControlCategory:
        kind = step->GetControlKind();
        break;
    case kSetupCategory:
        kind = step->GetSetupKind();
        break;
    default:
        return kNoRecord;
    }
    switch (kind) {
    case kHomeKind:
        return kHomeRecord;
    case kMoveKind:
        return kMoveRecord;
    case kSeqStartKind:
    case kSeqEndKind:
    case kSeqHaltKind:
    case kStepJumpKind:
        return kFlowRecord;
    case kBitSetWaitKind:
        return kBitSetWaitRecord;
    case kRegisterWaitKind:
    case kWaitTimeKind:
        return kWaitRecord;
    case kBitSetTestKind:
        return kBitSetTestRecord;
    case kRegisterTestKind:
    case kTestNextKind:
        return kRegisterTestRecord;
    case kRegUnaryKind:
        return kRegUnaryRecord;
    case kRegDyadicKind:
        return kRegDyadicRecord;
    case kBitSetUnaryKind:
        return kBitSetUnaryRecord;
    case kBitSetDyadicKind:
        return kBitSetDyadicRecord;
    case kModifyDynamicsKind:
        return kModifyDynamicsRecord;
    case kParamSelectKind:
        return kParamSelectRecord;
    default:
        return kNoRecord;
    }
}

std::size_t GetRecordBodyWords(uint8_t code)
{
    switch (code) {
    case kHomeRecord:
    case kRegDyadicRecord:
    case kBitSetDyadicRecord:
    case kParamSelectRecord:
    case kFlowRecord:
        return 1;
    case kRegUnaryRecord:
    case kBitSetUnaryRecord:
        return 3;
    case kWaitRecord:
    case kRegisterTestRecord:
    case kBitSetWaitRecord:
    case kBitSetTestRecord:
        return 5;
    case kModifyDynamicsRecord:
        return 11;
    case kMoveRecord:
        return 15;
    default:
        return 0;
    }
}

// ---- Context ---------------------------------------------------------------

void StepCodec::Reset()
{
    m_area = 0;
    m_sequence = 0;
}

uint32_t StepCodec::StepKey(int stepIndex) const
{
    return static_cast<uint32_t>(m_area) * 0x10000u + static_cast<uint32_t>(m_sequence) * 0x100u +
           static_cast<uint32_t>(stepIndex);
}

// ---- Texts -----------------------------------------------------------------

void StepCodec::StoreStepTexts(const Action& action, int stepIndex)
{
    if (!m_storeTexts || !m_texts)
        return;
    const auto* label = dynamic_cast<const StepLabel*>(&action);
    qvx_sam::RecordQuery query{kStepTextType, label ? kLabelId : kCommentId, StepKey(stepIndex), 0};
    std::vector<qvx_sam::StorageItem> items;
    if (label)
        items.push_back(StringItem(label->GetLabelName()));
    else if (action.GetComment().empty())
        return;  // no record reads back as no comment
    items.push_back(StringItem(action.GetComment()));
    m_texts->PutItems(query, std::move(items));
}

void StepCodec::LoadStepTexts(Action& action, int stepIndex) const
{
    if (!m_texts)
        return;
    auto* label = dynamic_cast<StepLabel*>(&action);
    qvx_sam::RecordQuery query{kStepTextType, label ? kLabelId : kCommentId, StepKey(stepIndex), 0};
    std::vector<std::span<const uint8_t>> items;
    if (!m_texts->GetItems(query, items))
        return;
    std::size_t next = 0;
    if (label && next < items.size())
        label->SetLabelName(ItemString(items[next++]));
    if (next < items.size())
        action.SetComment(ItemString(items[next]));
}

bool StepCodec::HasLabelTexts(int stepIndex) const
{
    if (!m_texts)
        return false;
    qvx_sam::RecordQuery query{kStepTextType, kLabelId, StepKey(stepIndex), 0};
    std::vector<std::span<const uint8_t>> items;
    return m_texts->GetItems(query, items);
}

void StepCodec::StoreSequenceName(const Sequence& sequence)
{
    if (!m_storeTexts || !m_texts || sequence.GetName().empty())
        return;
    qvx_sam::RecordQuery query{kStepTextType, kSequenceNameId,
                               0x01000000u + static_cast<uint32_t>(m_area) * 0x10000u +
                                   static_cast<uint32_t>(sequence.GetNumber()) * 0x100u,
                               0};
    m_texts->PutItem(query, StringItem(sequence.GetName()));
}

void StepCodec::LoadSequenceName(Sequence& sequence) const
{
    if (!m_texts)
        return;
    qvx_sam::RecordQuery query{kStepTextType, kSequenceNameId,
                               0x01000000u + static_cast<uint32_t>(m_area) * 0x10000u +
                                   static_cast<uint32_t>(sequence.GetNumber()) * 0x100u,
                               0};
    std::vector<std::span<const uint8_t>> items;
    if (m_texts->GetItems(query, items) && !items.empty())
        sequence.SetName(ItemString(items[0]));
}

// ---- Dynamics --------------------------------------------------------------

void StepCodec::EncodeDynamics(double velocity, double acceleration, double deceleration,
                               std::span<uint8_t> block) const
{
    const double s = m_scales.position;
    const double r = m_scales.updateRate;
    BodyWriter out(block);
    const double velocityRaw = Divide(Divide(velocity, s), r) * std::ldexp(1.0, 32);
    const double accelerationRaw = Divide(Divide(acceleration, velocity), r) * std::ldexp(1.0, 27);
    const double decelerationRaw = Divide(Divide(deceleration, velocity), r) * std::ldexp(1.0, 27);
    out.Quad(0, static_cast<uint64_t>(Saturate<int64_t>(RoundUpHalf(velocityRaw))));
    out.Long(4, static_cast<uint32_t>(Saturate<int32_t>(RoundUpHalf(accelerationRaw))));
    out.Long(6, static_cast<uint32_t>(Saturate<int32_t>(RoundUpHalf(decelerationRaw))));
    out.Long(8, kJerkWord);
}

void StepCodec::DecodeDynamics(std::span<const uint8_t> block, double& velocity, double& acceleration,
                               double& deceleration) const
{
    const double s = m_scales.position;
    const double r = m_scales.updateRate;
    BodyReader in(block);
    const double rawVelocity = static_cast<double>(static_cast<int64_t>(in.Quad(0)));
    const double rawAcceleration = static_cast<double>(static_cast<int32_t>(in.Long(4)));
    const double rawDeceleration = static_cast<double>(static_cast<int32_t>(in.Long(6)));
    velocity = VelocityFormat().QuantizeScaled(rawVelocity * std::ldexp(1.0, -32) * s * r, s * r, 1.0);
    acceleration =
        RampFormat().QuantizeScaled(rawAcceleration * std::ldexp(1.0, -27) * velocity * r, velocity * r, 1.0);
    deceleration =
        RampFormat().QuantizeScaled(rawDeceleration * std::ldexp(1.0, -27) * velocity * r, velocity * r, 1.0);
}

// ---- Move record -----------------------------------------------------------

bool StepCodec::EncodeMoveRecord(const Move& move, int stepIndex, int referencedIndex, std::span<uint8_t> body)
{
    const auto* index = dynamic_cast<const Index*>(&move);
    if (index == nullptr || body.size() < 2 * GetRecordBodyWords(kMoveRecord))
        return false;
    double position = 0.0;
    uint16_t option = 0;
    const bool relative = index->GetIndexType() == Index::kRelative;
    if (const auto* absolute = dynamic_cast<const AbsoluteIndex*>(index))
        position = absolute->GetPosition();
    else if (const auto* relativeIndex = dynamic_cast<const RelativeIndex*>(index)) {
        position = relativeIndex->GetDistance();
        option = relativeIndex->GetRelativeOption();
    } else if (const auto* rotary = dynamic_cast<const RotaryIndex*>(index))
        position = rotary->GetPosition();
    else if (const auto* registration = dynamic_cast<const RegistrationIndex*>(index))
        position = registration->GetSearchDistance();

    BodyWriter out(body);
    out.Word(0, 0x8u | (relative ? 0x10u : 0u));
    out.Word(1, relative ? option : 0u);
    out.Word(2, ToMilliseconds16(index->GetDwell()));
    out.Long(3, static_cast<uint32_t>(ToCounts(position, m_scales.position)));
    EncodeDynamics(index->GetVelocity(), index->GetAcceleration(), index->GetDeceleration(), body.subspan(10));

    if (!m_storeTexts || !m_texts)
        return true;
    if (m_area == 0) {
        double display = 0.0;
        bool withValue = false;
        if (const auto* absolute = dynamic_cast<const AbsoluteIndex*>(index)) {
            display = absolute->GetDisplayValue();
            withValue = true;
        } else if (const auto* registration = dynamic_cast<const RegistrationIndex*>(index)) {
            display = registration->GetDisplayValue();
            withValue = true;
        }
        qvx_sam::RecordQuery query{kIndexTextType, withValue ? kIndexValueNamesId : kIndexNamesId,
                                   IndexKey(index->GetNumber()), 0};
        std::vector<qvx_sam::StorageItem> items;
        if (withValue)
            items.push_back(DoubleItem(display));
        items.push_back(StringItem(index->GetName()));
        items.push_back(StringItem(index->GetSecondName()));
        m_texts->PutItems(query, std::move(items));
    } else if (referencedIndex >= 0 && referencedIndex < kReferencedIndexLimit) {
        qvx_sam::RecordQuery query{kStepTextType, kIndexReferenceId, StepKey(stepIndex), 0};
        const auto number = static_cast<uint16_t>(referencedIndex);
        m_texts->PutItem(query,
                         qvx_sam::StorageItem{static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8)});
    }
    return true;
}

StepCodec::Decoded StepCodec::DecodeMoveRecord(int stepIndex, std::span<const uint8_t> body)
{
    Decoded decoded;
    if (body.size() < 2 * GetRecordBodyWords(kMoveRecord))
        return decoded;
    BodyReader in(body);
    const uint16_t w0 = in.Word(0);

    int32_t number = m_sequence;
    if (m_area != 0) {
        number = kNoReference;
        std::span<const uint8_t> item;
        qvx_sam::RecordQuery query{kStepTextType, kIndexReferenceId, StepKey(stepIndex), 0};
        if (m_texts && m_texts->GetSingleItem(query, item) && item.size() == 2)
            number = item[0] | item[1] << 8;
        decoded.reference = static_cast<uint16_t>(number);
    }

    const double position = static_cast<double>(static_cast<int32_t>(in.Long(3))) * m_scales.position;
    std::unique_ptr<Index> index;
    if (Bits(w0, 4, 1) != 0) {
        auto relative = std::make_unique<RelativeIndex>(number);
        relative->SetRelativeOption(in.Word(1));
        relative->SetDistance(position);
        index = std::move(relative);
    } else {
        auto absolute = std::make_unique<AbsoluteIndex>(number);
        absolute->SetPosition(position);
        index = std::move(absolute);
    }
    index->SetDwell(in.Word(2) / 1000.0);
    double velocity = 0.0, acceleration = 0.0, deceleration = 0.0;
    DecodeDynamics(body.subspan(10), velocity, acceleration, deceleration);
    index->SetVelocity(velocity);
    index->SetAcceleration(acceleration);
    index->SetDeceleration(deceleration);

    if (m_area == 0 && m_texts) {
        auto* absolute = dynamic_cast<AbsoluteIndex*>(index.get());
        qvx_sam::RecordQuery query{kIndexTextType, absolute ? kIndexValueNamesId : kIndexNamesId, IndexKey(number), 0};
        std::vector<std::span<const uint8_t>> items;
        if (m_texts->GetItems(query, items)) {
            std::size_t next = 0;
            double display = 0.0;
            if (absolute && next < items.size() && ItemDouble(items[next++], display))
                absolute->SetDisplayValue(display);
            if (next < items.size())
                index->SetName(ItemString(items[next++]));
            if (next < items.size())
                index->SetSecondName(ItemString(items[next]));
        }
    }
    auto step = std::make_unique<MoveStep>();
    step->SetMove(std::move(index));
    decoded.step = std::move(step);
    return decoded;
}

// ---- Encoders --------------------------------------------------------------

bool StepCodec::Encode(uint8_t code, const Step& step, int stepIndex, uint32_t reference, std::span<uint8_t> body)
{
    const std::size_t words = GetRecordBodyWords(code);
    if (words == 0 || body.size() < 2 * words || GetRecordCode(&step) != code || stepIndex < 0 || stepIndex > 0xFF)
        return false;
    std::fill(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(2 * words), uint8_t{0});
    BodyWriter out(body);

    if (code == kMoveRecord) {
        const auto* moveStep = dynamic_cast<const MoveStep*>(&step);
        if (moveStep == nullptr || moveStep->GetMove() == nullptr)
            return false;
        const int referenced = moveStep->OwnsMove() ? -1 : moveStep->GetMove()->GetNumber();
        return EncodeMoveRecord(*moveStep->GetMove(), stepIndex, referenced, body);
    }

    const Action* action = ActionOf(step);
    if (action == nullptr)
        return false;
    uint32_t ref10 = 0;
    uint32_t ref9 = 0;
    switch (code) {
    case kHomeRecord:
        break;
    case kRegDyadicRecord: {
        const auto& a = static_cast<const RegDyadic&>(*action);
        const DataModify* op = a.GetOperator();
        const bool useB = a.GetOperandB() != RegDyadic::kNoOperandB;
        out.Word(0, Field(a.GetRegister(), 0, 4) | Field(OperatorFlag(op, 0), 5, 1) | Field(OperatorFlag(op, 1), 6, 1) |
                        Field(op ? op->GetKind() : DataModify::kNoOperation, 7, 3) |
                        Field(useB ? a.GetOperandB() : a.GetOperandA(), 10, 4) | Field(useB ? 1 : 0, 15, 1));
        break;
    }
    case kRegUnaryRecord: {
        const auto& a = static_cast<const RegUnary&>(*action);
        const DataModify* op = a.GetOperator();
        out.Word(0, Field(a.GetRegister(), 0, 4) | Field(OperatorFlag(op, 0), 5, 1) | Field(OperatorFlag(op, 1), 6, 1) |
                        Field(op ? op->GetKind() : DataModify::kNoOperation, 7, 3));
        out.Long(1, static_cast<uint32_t>(a.GetValue()));
        break;
    }
    case kBitSetDyadicRecord: {
        const auto& a = static_cast<const BitSetDyadic&>(*action);
        const BitSetModify* op = a.GetOperator();
        const bool useA = a.GetOperandA() != BitSetDyadic::kNoOperandA;
        out.Word(0, Field(a.GetBitSet(), 0, 4) | Field(OperatorFlag(op, 0), 5, 1) |
                        Field(op ? op->GetKind() : BitSetModify::kNoOperation, 6, 3) |
                        Field(useA ? a.GetOperandA() : a.GetOperandB(), 10, 4) | Field(useA ? 0 : 1, 15, 1));
        break;
    }
    case kBitSetUnaryRecord: {
        const auto& a = static_cast<const BitSetUnary&>(*action);
        const BitSetModify* op = a.GetOperator();
        out.Word(0, Field(a.GetBitSet(), 0, 4) | Field(OperatorFlag(op, 0), 5, 1) |
                        Field(op ? op->GetKind() : BitSetModify::kNoOperation, 6, 3));
        out.Word(1, a.GetMask());
        break;
    }
    case kParamSelectRecord: {
        const auto& a = static_cast<const ParamSelect&>(*action);
        out.Word(0, Field(a.GetParameterSet(), 0, 3) | Field(a.GetFlag() ? 1 : 0, 4, 1) | Field(a.GetGroup(), 6, 2));
        break;
    }
    case kModifyDynamicsRecord: {
        const auto& a = static_cast<const ModifyDynamics&>(*action);
        out.Word(0, Field(a.GetFlag() ? 1 : 0, 4, 1));
        EncodeDynamics(a.GetVelocity(), a.GetAcceleration(), a.GetDeceleration(), body.subspan(2));
        break;
    }
    case kWaitRecord: {
        if (!PackReference(reference, 10, ref10))
            return false;
        if (const auto* wait = dynamic_cast<const WaitTime*>(action)) {
            out.Word(0, Field(wait->GetOutcome(), 0, 3) | Field(wait->GetOptionFlag() ? 1 : 0, 8, 1));
            out.Word(2, ref10);
            out.Long(3, static_cast<uint32_t>(ToMilliseconds32(wait->GetTimeout())));
        } else {
            const auto& a = static_cast<const RegisterWait&>(*action);
            const DataCompare* comparison = a.GetComparison();
            out.Word(0, Field(a.GetOutcome(), 0, 3) | Field(a.IsTimeoutEnabled() ? 0 : 1, 3, 1) |
                            Field(a.GetOptionFlag() ? 1 : 0, 8, 1) |
                            Field(comparison ? comparison->GetKind() : DataCompare::kNoCompare, 11, 4));
            out.Word(1, a.IsTimeoutEnabled() ? ToMilliseconds16(a.GetTimeout()) : 0u);
            out.Word(2, ref10 | Field(a.GetRegister(), 10, 6));
            const bool position = a.GetRegister() == 1 || a.GetRegister() == 2;
            out.Long(3, static_cast<uint32_t>(position ? ToCounts(a.GetValue(), m_scales.position)
                                                       : Saturate<int32_t>(RoundAway(a.GetValue()))));
        }
        break;
    }
    case kRegisterTestRecord: {
        if (!PackReference(reference, 10, ref10))
            return false;
        if (const auto* next = dynamic_cast<const TestNext*>(action)) {
            const DataCompare* comparison = next->GetComparison();
            out.Word(0, Field(3, 0, 3) | Field(1, 5, 1) | Field(next->GetOptionFlag() ? 1 : 0, 8, 1) |
                            Field(comparison ? comparison->GetKind() : DataCompare::kNoCompare, 11, 4));
            out.Word(2, ref10 | Field(next->GetOperand(), 10, 6));
            out.Long(3, static_cast<uint32_t>(next->GetValue()));
        } else {
            const auto& a = static_cast<const RegisterTest&>(*action);
            const DataCompare* comparison = a.GetComparison();
            const bool useA = a.GetSourceA() != RegisterTest::kNoSourceA;
            out.Word(0, Field(a.GetOutcome(), 0, 3) | Field(useA ? 0 : 1, 4, 1) |
                            Field(a.GetOptionFlag() ? 1 : 0, 8, 1) |
                            Field(comparison ? comparison->GetKind() : DataCompare::kNoCompare, 11, 4));
            out.Word(2, ref10 | Field(useA ? a.GetSourceA() : a.GetSourceB(), 10, 6));
            out.Long(3, static_cast<uint32_t>(a.GetValue()));
        }
        break;
    }
    case kBitSetWaitRecord: {
        if (!PackReference(reference, 10, ref10))
            return false;
        const auto& a = static_cast<const BitSetWait&>(*action);
        const BitSetOperator* op = a.GetOperator();
        uint32_t operatorCode = 0;
        bool withPattern = false;
        if (dynamic_cast<const BitSetTransition*>(op) != nullptr)
            operatorCode = op->GetKind() + 4;
        else if (op != nullptr) {
            operatorCode = op->GetKind();
            withPattern = op->GetKind() >= 2;
        }
        out.Word(0, Field(a.GetOutcome(), 0, 3) | Field(a.IsTimeoutEnabled() ? 0 : 1, 3, 1) |
                        Field(a.GetOptionFlag() ? 1 : 0, 8, 1) | Field(operatorCode, 11, 4));
        out.Word(1, a.IsTimeoutEnabled() ? ToMilliseconds16(a.GetTimeout()) : 0u);
        out.Word(2, ref10 | Field(a.GetBitSet(), 10, 6));
        out.Word(3, a.GetMask());
        out.Word(4, withPattern ? a.GetPattern() : 0u);
        break;
    }
    case kBitSetTestRecord: {
        if (!PackReference(reference, 10, ref10))
            return false;
        const auto& a = static_cast<const BitSetTest&>(*action);
        const BitSetCompare* op = a.GetOperator();
        const bool useA = a.GetSourceA() != BitSetTest::kNoSourceA;
        out.Word(0, Field(a.GetOutcome(), 0, 3) | Field(useA ? 0 : 1, 4, 1) | Field(a.GetOptionFlag() ? 1 : 0, 8, 1) |
                        Field(op ? op->GetKind() : 4, 11, 4));
        out.Word(2, ref10 | Field(useA ? a.GetSourceA() : a.GetSourceB(), 10, 6));
        out.Word(3, a.GetMask());
        out.Word(4, a.GetPattern());
        break;
    }
    case kFlowRecord: {
        uint32_t operation = 0;
        switch (action->GetKind()) {
        case kSeqHaltKind:
            operation = 0;
            reference = kTargetNotFound;
            break;
        case kSeqEndKind:
            operation = 1;
            reference = kTargetNotFound;
            break;
        case kSeqStartKind:
            operation = 2;
            break;
        default:
            operation = 3;
            break;
        }
        if (!PackReference(reference, 9, ref9))
            return false;
        out.Word(0, Field(operation, 0, 3) | Field(ref9, 7, 9));
        break;
    }
    default:
        return false;
    }
    StoreStepTexts(*action, stepIndex);
    return true;
}

// ---- Decoders --------------------------------------------------------------

StepCodec::Decoded StepCodec::Decode(uint8_t code, std::span<const uint8_t> body, int stepIndex)
{
    const std::size_t words = GetRecordBodyWords(code);
    if (words == 0 || body.size() < 2 * words)
        return {};
    if (code == kMoveRecord)
        return DecodeMoveRecord(stepIndex, body);

    BodyReader in(body);
    const uint32_t w0 = in.Word(0);
    std::unique_ptr<Action> action;
    uint16_t reference = kNoReference;
    bool checkValid = true;

    switch (code) {
    case kHomeRecord:
        action = std::make_unique<Home>();
        break;
    case kRegDyadicRecord: {
        auto a = std::make_unique<RegDyadic>();
        auto op = DecodeDataModify(w0);
        if (Bits(w0, 0, 4) < 6)
            a->SetRegister(Bits(w0, 0, 4));
        const uint32_t operand = Bits(w0, 10, 4);
        if (Bits(w0, 15, 1) != 0) {
            if (operand < 6)
                a->SetOperandB(operand);
        } else if (operand < 3)
            a->SetOperandA(operand);
        a->SetOperator(std::move(op));
        action = std::move(a);
        break;
    }
    case kRegUnaryRecord: {
        auto a = std::make_unique<RegUnary>();
        auto op = DecodeDataModify(w0);
        if (Bits(w0, 0, 4) < 6)
            a->SetRegister(Bits(w0, 0, 4));
        a->SetValue(static_cast<int32_t>(in.Long(1)));
        a->SetOperator(std::move(op));
        action = std::move(a);
        break;
    }
    case kBitSetDyadicRecord: {
        auto a = std::make_unique<BitSetDyadic>();
        auto op = DecodeBitSetModify(w0, 4);
        if (Bits(w0, 0, 4) < 6)
            a->SetBitSet(Bits(w0, 0, 4));
        const uint32_t operand = Bits(w0, 10, 4);
        if (Bits(w0, 15, 1) != 0) {
            if (operand < 6)
                a->SetOperandB(operand);
        } else if (operand < 4)
            a->SetOperandA(operand);
        a->SetOperator(std::move(op));
        action = std::move(a);
        break;
    }
    case kBitSetUnaryRecord: {
        auto a = std::make_unique<BitSetUnary>();
        auto op = DecodeBitSetModify(w0, 5);
        if (Bits(w0, 0, 4) < 6)
            a->SetBitSet(Bits(w0, 0, 4));
        a->SetMask(in.Word(1));
        a->SetOperator(std::move(op));
        action = std::move(a);
        break;
    }
    case kParamSelectRecord: {
        auto a = std::make_unique<ParamSelect>();
        if (Bits(w0, 0, 3) < 2)
            a->SetParameterSet(Bits(w0, 0, 3));
        a->SetFlag(Bits(w0, 4, 1) != 0);
        a->SetGroup(Bits(w0, 6, 2));
        action = std::move(a);
        break;
    }
    case kModifyDynamicsRecord: {
        auto a = std::make_unique<ModifyDynamics>();
        a->SetFlag(Bits(w0, 4, 1) != 0);
        double velocity = 0.0, acceleration = 0.0, deceleration = 0.0;
        DecodeDynamics(body.subspan(2), velocity, acceleration, deceleration);
        a->SetVelocity(velocity);
        a->SetAcceleration(acceleration);
        a->SetDeceleration(deceleration);
        a->SetJerk(0.0);
        action = std::move(a);
        break;
    }
    case kWaitRecord: {
        const uint32_t w2 = in.Word(2);
        reference = UnpackReference(Bits(w2, 0, 10), 10);
        const uint32_t outcome = Bits(w0, 0, 3);
        if (Bits(w0, 4, 2) == 0 && Bits(w2, 10, 6) == 0) {
            auto a = std::make_unique<WaitTime>();
            if (outcome >= 1 && outcome <= 4)
                a->SetOutcome(outcome);
            a->SetOptionFlag(OptionFlagOf(w0));
            a->SetTimeout(static_cast<int32_t>(in.Long(3)) / 1000.0);
            action = std::move(a);
        } else {
            auto a = std::make_unique<RegisterWait>();
            if (outcome >= 1 && outcome <= 4)
                a->SetOutcome(outcome);
            a->SetOptionFlag(OptionFlagOf(w0));
            if (Bits(w0, 3, 1) != 0)
                a->ClearTimeout();
            else
                a->SetTimeout(in.Word(1) / 1000.0);
            auto comparison = std::make_unique<DataCompare>();
            if (Bits(w0, 11, 4) < 6)
                comparison->SetKind(Bits(w0, 11, 4));
            a->SetComparison(std::move(comparison));
            const uint32_t reg = Bits(w2, 10, 6);
            if (reg < 3)
                a->SetRegister(reg);
            const double raw = static_cast<double>(static_cast<int32_t>(in.Long(3)));
            a->SetValue(reg == 1 || reg == 2 ? raw * m_scales.position : raw);
            action = std::move(a);
        }
        break;
    }
    case kRegisterTestRecord: {
        const uint32_t w2 = in.Word(2);
        reference = UnpackReference(Bits(w2, 0, 10), 10);
        auto comparison = std::make_unique<DataCompare>();
        if (Bits(w0, 4, 2) == 2) {
            auto a = std::make_unique<TestNext>();
            a->SetOptionFlag(OptionFlagOf(w0));
            if (Bits(w0, 11, 4) < 4)
                comparison->SetKind(Bits(w0, 11, 4));
            if (Bits(w2, 10, 6) < 5)
                a->SetOperand(Bits(w2, 10, 6));
            a->SetValue(static_cast<int32_t>(in.Long(3)));
            a->SetComparison(std::move(comparison));
            action = std::move(a);
        } else {
            auto a = std::make_unique<RegisterTest>();
            if (Bits(w0, 0, 3) <= 3)
                a->SetOutcome(Bits(w0, 0, 3));
            a->SetOptionFlag(OptionFlagOf(w0));
            if (Bits(w0, 11, 4) < 6)
                comparison->SetKind(Bits(w0, 11, 4));
            const uint32_t source = Bits(w2, 10, 6);
            if (Bits(w0, 4, 2) == 0) {
                if (source < 3)
                    a->SetSourceA(source);
            } else if (source < 6)
                a->SetSourceB(source);
            a->SetValue(static_cast<int32_t>(in.Long(3)));
            a->SetComparison(std::move(comparison));
            action = std::move(a);
        }
        break;
    }
    case kBitSetWaitRecord: {
        const uint32_t w2 = in.Word(2);
        reference = UnpackReference(Bits(w2, 0, 10), 10);
        auto a = std::make_unique<BitSetWait>();
        const uint32_t outcome = Bits(w0, 0, 3);
        if (outcome >= 1 && outcome <= 4)
            a->SetOutcome(outcome);
        a->SetOptionFlag(OptionFlagOf(w0));
        if (Bits(w0, 3, 1) != 0)
            a->ClearTimeout();
        else
            a->SetTimeout(in.Word(1) / 1000.0);
        const uint32_t operatorCode = Bits(w0, 11, 4);
        if (operatorCode < 4) {
            auto op = std::make_unique<BitSetCompare>();
            op->SetKind(operatorCode);
            a->SetOperator(std::move(op));
        } else {
            auto op = std::make_unique<BitSetTransition>();
            op->SetKind(operatorCode - 4);
            a->SetOperator(std::move(op));
        }
        if (Bits(w2, 10, 6) < 4)
            a->SetBitSet(Bits(w2, 10, 6));
        a->SetMask(in.Word(3));
        a->SetPattern(in.Word(4));
        action = std::move(a);
        break;
    }
    case kBitSetTestRecord: {
        const uint32_t w2 = in.Word(2);
        reference = UnpackReference(Bits(w2, 0, 10), 10);
        auto a = std::make_unique<BitSetTest>();
        if (Bits(w0, 0, 3) <= 3)
            a->SetOutcome(Bits(w0, 0, 3));
        a->SetOptionFlag(OptionFlagOf(w0));
        const uint32_t source = Bits(w2, 10, 6);
        if (Bits(w0, 4, 2) == 0) {
            if (source < 4)
                a->SetSourceA(source);
        } else if (source < 6)
            a->SetSourceB(source);
        if (Bits(w0, 11, 4) < 4) {
            auto op = std::make_unique<BitSetCompare>();
            op->SetKind(Bits(w0, 11, 4));
            a->SetOperator(std::move(op));
        }
        a->SetMask(in.Word(3));
        a->SetPattern(in.Word(4));
        action = std::move(a);
        break;
    }
    case kFlowRecord: {
        // The targets are resolved once the whole sequence is read.
        checkValid = false;
        reference = UnpackReference(Bits(w0, 7, 9), 9);
        switch (Bits(w0, 0, 3)) {
        case 0:
            action = std::make_unique<SeqHalt>();
            break;
        case 1:
            action = std::make_unique<SeqEnd>();
            break;
        case 2:
            action = std::make_unique<SeqStart>();
            break;
        case 3:
            action = std::make_unique<StepJump>();
            break;
        default:
            return {};
        }
        break;
    }
    default:
        return {};
    }
    if (checkValid && !action->IsValid())
        return {};
    LoadStepTexts(*action, stepIndex);
    return Finish(std::move(action), reference);
}

}  // namespace qvx_drive
