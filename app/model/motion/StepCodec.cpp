/*
 * Maps steps to record codes and body sizes, and converts index moves to and from the Move record
 * body. Position, dwell and dynamics go into the body as scaled integers, and decoding builds a
 * new step from them. Names, display values and index references travel separately through the
 * text record set, under keys built from the current area and sequence or the index number. Area,
 * sequence, scales and text set are therefore context to be set before a call, and must be the
 * same for decoding as for encoding.
 */
#include "app/model/motion/StepCodec.h"

#include "app/model/motion/StepCodecSupport.h"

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
#include "app/units/FixedPointFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qvx_drive {

using namespace step_codec;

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
    // Kind codes are unique across the categories, so one switch serves all three. Kinds without a
    // case, such as stop (3) and label (9), end in kNoRecord.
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
    // Sizes count 16-bit words, so callers double them for bytes: a Move body of 15 words needs 30
    // bytes, 5 words of its own fields and 10 of dynamics.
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
    // Area 1, sequence 2, step 3 gives 0x10203. A step index above 255 would carry into the
    // sequence's byte and collide with another sequence's key.
    return static_cast<uint32_t>(m_area) * 0x10000u + static_cast<uint32_t>(m_sequence) * 0x100u +
           static_cast<uint32_t>(stepIndex);
}

// ---- Dynamics --------------------------------------------------------------

void StepCodec::EncodeDynamics(double velocity, double acceleration, double deceleration,
                               std::span<uint8_t> block) const
{
    const double s = m_scales.position;
    const double r = m_scales.updateRate;
    BodyWriter out(block);
    // Velocity becomes counts per update with 32 fraction bits. For velocity 10, scale 0.01 and
    // rate 1000 that is 1000 counts per second, or 1 per update, so the raw value is 2^32.
    const double velocityRaw = Divide(Divide(velocity, s), r) * std::ldexp(1.0, 32);
    // Ramps are stored relative to the velocity, as the fraction of it gained or lost per update,
    // with 27 fraction bits. Acceleration 100 at velocity 10 and rate 1000 is 0.01 per update.
    const double accelerationRaw = Divide(Divide(acceleration, velocity), r) * std::ldexp(1.0, 27);
    const double decelerationRaw = Divide(Divide(deceleration, velocity), r) * std::ldexp(1.0, 27);
    // The quad fills words 0 to 3, which is why the ramps start at words 4 and 6. The casts to
    // unsigned keep the sign bits, and DecodeDynamics casts them back.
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
    // Velocity must be computed first, because both ramps below are multiplied by this quantized
    // result. The jerk word is not read back.
    velocity = VelocityFormat().QuantizeScaled(rawVelocity * std::ldexp(1.0, -32) * s * r, s * r, 1.0);
    acceleration =
        RampFormat().QuantizeScaled(rawAcceleration * std::ldexp(1.0, -27) * velocity * r, velocity * r, 1.0);
    deceleration =
        RampFormat().QuantizeScaled(rawDeceleration * std::ldexp(1.0, -27) * velocity * r, velocity * r, 1.0);
}

// ---- Move record -----------------------------------------------------------

bool StepCodec::EncodeMoveRecord(const Move& move, int stepIndex, int referencedIndex, std::span<uint8_t> body)
{
    // A move that is not an index, or a body under 30 bytes, is refused before anything is written
    // or stored.
    const auto* index = dynamic_cast<const Index*>(&move);
    if (index == nullptr || body.size() < 2 * GetRecordBodyWords(kMoveRecord))
        return false;
    double position = 0.0;
    uint16_t option = 0;
    const bool relative = index->GetIndexType() == Index::kRelative;
    // The index types share one position field; what it holds depends on the type, such as a
    // distance for a relative index or the search distance for a registration index.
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
    // The first word is 0x18 for a relative index and 0x08 otherwise. Decoding picks the type from
    // bit 4 alone.
    out.Word(0, 0x8u | (relative ? 0x10u : 0u));
    out.Word(1, relative ? option : 0u);
    out.Word(2, ToMilliseconds16(index->GetDwell()));
    out.Long(3, static_cast<uint32_t>(ToCounts(position, m_scales.position)));
    // Byte 10 is word 5, just after the two-word position at words 3 and 4.
    EncodeDynamics(index->GetVelocity(), index->GetAcceleration(), index->GetDeceleration(), body.subspan(10));

    // The body is complete here, so having no texts to store still counts as success.
    if (!m_storeTexts || !m_texts)
        return true;
    // Area 0 stores the index's own texts under its number; other areas store which index the step
    // refers to, under the step's key.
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
        // The record id tells the two layouts apart: display value, name, second name, or just the
        // two names. DecodeMoveRecord relies on this item order.
        qvx_sam::RecordQuery query{kIndexTextType, withValue ? kIndexValueNamesId : kIndexNamesId,
                                   IndexKey(index->GetNumber()), 0};
        std::vector<qvx_sam::StorageItem> items;
        if (withValue)
            items.push_back(DoubleItem(display));
        items.push_back(StringItem(index->GetName()));
        items.push_back(StringItem(index->GetSecondName()));
        // Outside this range no reference is written by this call, so a step with -1 adds no
        // record.
        m_texts->PutItems(query, std::move(items));
    } else if (referencedIndex >= 0 && referencedIndex < kReferencedIndexLimit) {
        qvx_sam::RecordQuery query{kStepTextType, kIndexReferenceId, StepKey(stepIndex), 0};
        const auto number = static_cast<uint16_t>(referencedIndex);
        // The low byte goes first, so index 5 is stored as 5, 0.
        m_texts->PutItem(query,
                         qvx_sam::StorageItem{static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8)});
    }
    return true;
}

// Rebuilds the move in a fixed order: index number, type and position, dwell and dynamics, then
// texts. Unlike encoding, it reads texts whenever a record set is present, whatever the
// store-texts flag says. A short body returns with no step and no reference.
StepCodec::Decoded StepCodec::DecodeMoveRecord(int stepIndex, std::span<const uint8_t> body)
{
    Decoded decoded;
    if (body.size() < 2 * GetRecordBodyWords(kMoveRecord))
        return decoded;
    BodyReader in(body);
    const uint16_t w0 = in.Word(0);

    // In area 0 the current sequence number serves as the index number. Elsewhere the number comes
    // from the reference record and stays 0xFFFF when that is absent or not two bytes long.
    int32_t number = m_sequence;
    if (m_area != 0) {
        number = kNoReference;
        std::span<const uint8_t> item;
        qvx_sam::RecordQuery query{kStepTextType, kIndexReferenceId, StepKey(stepIndex), 0};
        if (m_texts && m_texts->GetSingleItem(query, item) && item.size() == 2)
            number = item[0] | item[1] << 8;
        decoded.reference = static_cast<uint16_t>(number);
    }

    // The cast to int32_t restores the sign: raw 0xFFFFFF9C is -100 counts, or -1.0 at a scale of
    // 0.01.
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
    // The dwell is held in milliseconds, so 1500 reads back as 1.5.
    index->SetDwell(in.Word(2) / 1000.0);
    double velocity = 0.0, acceleration = 0.0, deceleration = 0.0;
    DecodeDynamics(body.subspan(10), velocity, acceleration, deceleration);
    index->SetVelocity(velocity);
    index->SetAcceleration(acceleration);
    index->SetDeceleration(deceleration);

    if (m_area == 0 && m_texts) {
        auto* absolute = dynamic_cast<AbsoluteIndex*>(index.get());
        // The id must match the one used when encoding, so it follows the decoded type: an
        // absolute index looks for the layout with a display value.
        qvx_sam::RecordQuery query{kIndexTextType, absolute ? kIndexValueNamesId : kIndexNamesId, IndexKey(number), 0};
        std::vector<std::span<const uint8_t>> items;
        if (m_texts->GetItems(query, items)) {
            std::size_t next = 0;
            double display = 0.0;
            // The position advances even when the item is not a readable double, so the names
            // after it are still taken from their own places. Items missing at the end leave their
            // fields unset.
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

}  // namespace qvx_drive
