/*
 * Turns one binary motion-step record back into a step object. The record code picks a branch,
 * which builds a concrete action from bit fields of the first word and any words after it. The
 * finished action must pass its own validity check, then takes its stored texts and is wrapped
 * together with the raw step reference. Any refusal returns a default Decoded. References stay
 * numbers here, because a jump's target step may not have been read yet.
 */
#include "app/model/motion/StepCodec.h"

#include "app/model/motion/StepCodecSupport.h"

namespace qvx_drive {

using namespace step_codec;

// ---- Decoders --------------------------------------------------------------

StepCodec::Decoded StepCodec::Decode(uint8_t code, std::span<const uint8_t> body, int stepIndex)
{
    // A word is two bytes, so a three-word record needs at least six; extra bytes are ignored.
    // This check lets the branches read their words without testing the length again, as
    // BodyReader would quietly give 0 past the end.
    const std::size_t words = GetRecordBodyWords(code);
    if (words == 0 || body.size() < 2 * words)
        return {};
    // Move records have their own layout and decoder, so they leave before any word is read as an
    // action field.
    if (code == kMoveRecord)
        return DecodeMoveRecord(stepIndex, body);

    BodyReader in(body);
    const uint32_t w0 = in.Word(0);
    std::unique_ptr<Action> action;
    uint16_t reference = kNoReference;
    // Cleared only for flow records: a StepJump has no target yet at this point, so its IsValid
    // would reject it.
    bool checkValid = true;

    switch (code) {
    case kHomeRecord:
        action = std::make_unique<Home>();
        break;
    case kRegDyadicRecord: {
        auto a = std::make_unique<RegDyadic>();
        auto op = DecodeDataModify(w0);
        // Here and below, a code outside the accepted range skips the setter. The action keeps its
        // constructed value, and the IsValid check at the end decides whether the step stands.
        if (Bits(w0, 0, 4) < 6)
            a->SetRegister(Bits(w0, 0, 4));
        const uint32_t operand = Bits(w0, 10, 4);
        // Bit 15 tells which operand set bits 10 to 13 index. For 0x8C02 the register is 2, the
        // operand 3 and bit 15 is set, so this becomes operand B 3.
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
        // The dyadic form accepts operator kinds 0 to 3, the unary form below also kind 4.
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
        // The dynamics start after word 0, hence the two bytes skipped. Jerk is not among the
        // values read back, so it is set to 0.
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
        // A field of all ones, 1023 in ten bits, means no reference; anything else is passed on as
        // it stands.
        reference = UnpackReference(Bits(w2, 0, 10), 10);
        const uint32_t outcome = Bits(w0, 0, 3);
        // Both wait types share this record code. Only when the two select bits and the register
        // field are all 0 is it a plain time wait, whose 32-bit milliseconds sit in words 3 and 4:
        // 2500 gives 2.5 s.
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
            // Bit 3 set means no timeout, and word 1 is then not read.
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
            // Registers 1 and 2 hold positions in counts, so 2000 counts at a scale of 0.001
            // become 2.0. Other values are plain numbers. The encoder must divide by the same
            // scale for the same registers.
            a->SetValue(reg == 1 || reg == 2 ? raw * m_scales.position : raw);
            action = std::move(a);
        }
        break;
    }
    case kRegisterTestRecord: {
        const uint32_t w2 = in.Word(2);
        reference = UnpackReference(Bits(w2, 0, 10), 10);
        auto comparison = std::make_unique<DataCompare>();
        // Bits 4 and 5 choose the form: 2 is a TestNext, 0 a RegisterTest on source A, and 1 or 3
        // a RegisterTest on source B.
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
        // One four-bit code covers two operator classes: 0 to 3 are comparisons, and from 4 up
        // transitions counted from 0 again, so 6 is transition kind 2.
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
        // Tests accept outcomes 0 to 3, whereas the waits accept 1 to 4.
        if (Bits(w0, 0, 3) <= 3)
            a->SetOutcome(Bits(w0, 0, 3));
        a->SetOptionFlag(OptionFlagOf(w0));
        const uint32_t source = Bits(w2, 10, 6);
        if (Bits(w0, 4, 2) == 0) {
            if (source < 4)
                a->SetSourceA(source);
        } else if (source < 6)
            a->SetSourceB(source);
        // The encoder writes 4 for a missing operator, which therefore sets none here.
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
        // Flow records keep the reference in the upper nine bits of word 0, so 511 is the value
        // for none.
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
    // Checked before the texts are loaded, so a rejected record never reaches the text store.
    if (checkValid && !action->IsValid())
        return {};
    LoadStepTexts(*action, stepIndex);
    return Finish(std::move(action), reference);
}

}  // namespace qvx_drive
