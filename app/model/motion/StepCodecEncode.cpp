/*
 * Writes one step into the binary body of a motion record, mirroring the bit layout that Decode
 * reads. After checking code, size and index it clears the record's words, then a branch per code
 * packs the action's fields into them. Moves go to a separate encoder. The caller supplies the
 * target reference as a number, which is packed into nine or ten bits. Texts are stored last, once
 * an action record has been fully written. A change to any field here needs the same change in
 * Decode.
 */
#include "app/model/motion/StepCodec.h"

#include "app/model/motion/StepCodecSupport.h"

namespace qvx_drive {

using namespace step_codec;

// ---- Encoders --------------------------------------------------------------

bool StepCodec::Encode(uint8_t code, const Step& step, int stepIndex, uint32_t reference, std::span<uint8_t> body)
{
    // The code must be the one GetRecordCode gives for this step, since the static casts below
    // rely on it. The step index must fit one byte, 0 to 255. Refusals here leave the body
    // untouched.
    const std::size_t words = GetRecordBodyWords(code);
    if (words == 0 || body.size() < 2 * words || GetRecordCode(&step) != code || stepIndex < 0 || stepIndex > 0xFF)
        return false;
    // Bits and words that a branch does not set must read as 0. Only the record's own words are
    // cleared; bytes after them stay as they were.
    std::fill(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(2 * words), uint8_t{0});
    BodyWriter out(body);

    if (code == kMoveRecord) {
        const auto* moveStep = dynamic_cast<const MoveStep*>(&step);
        if (moveStep == nullptr || moveStep->GetMove() == nullptr)
            return false;
        // A move the step does not own is passed by its number; -1 marks one that the step owns.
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
        // Operand B wins whenever it is set, and bit 15 records that choice for the decoder.
        // Register 2 with operand B 3, no flags and kind 0 gives 2 + 0x0C00 + 0x8000 = 0x8C02.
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
        // Fills words 1 and 2. The cast keeps the bit pattern, so -1 is written as 0xFFFFFFFF and
        // reads back as -1.
        out.Long(1, static_cast<uint32_t>(a.GetValue()));
        break;
    }
    case kBitSetDyadicRecord: {
        const auto& a = static_cast<const BitSetDyadic&>(*action);
        const BitSetModify* op = a.GetOperator();
        // Here operand A wins if set, the reverse of the register form above, though bit 15 still
        // means B.
        const bool useA = a.GetOperandA() != BitSetDyadic::kNoOperandA;
        out.Word(0, Field(a.GetBitSet(), 0, 4) | Field(OperatorFlag(op, 0), 5, 1) |
                        Field(op ? op->GetKind() : BitSetModify::kNoOperation, 6, 3) |
                        Field(useA ? a.GetOperandA() : a.GetOperandB(), 10, 4) | Field(useA ? 0 : 1, 15, 1));
        break;
    }
    case kBitSetUnaryRecord: {
        const auto& a = static_cast<const BitSetUnary&>(*action);
        const BitSetModify* op = a.GetOperator();
        // Bit-set operators have one flag, so their kind starts at bit 6; register operators have
        // two and start at bit 7.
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
        // Dynamics follow word 0. Jerk is not passed on, which matches the decoder setting it to
        // 0.
        EncodeDynamics(a.GetVelocity(), a.GetAcceleration(), a.GetDeceleration(), body.subspan(2));
        break;
    }
    case kWaitRecord: {
        // A target that cannot be found packs as 1023, so the largest real reference is 1022. On
        // refusal the body has already been cleared, so a false result must not be taken as an
        // unchanged body.
        if (!PackReference(reference, 10, ref10))
            return false;
        if (const auto* wait = dynamic_cast<const WaitTime*>(action)) {
            out.Word(0, Field(wait->GetOutcome(), 0, 3) | Field(wait->GetOptionFlag() ? 1 : 0, 8, 1));
            out.Word(2, ref10);
            // Milliseconds round by adding a half and truncating: 0.0126 s is 12.6 ms and writes
            // 13.
            out.Long(3, static_cast<uint32_t>(ToMilliseconds32(wait->GetTimeout())));
        } else {
            const auto& a = static_cast<const RegisterWait&>(*action);
            const DataCompare* comparison = a.GetComparison();
            out.Word(0, Field(a.GetOutcome(), 0, 3) | Field(a.IsTimeoutEnabled() ? 0 : 1, 3, 1) |
                            Field(a.GetOptionFlag() ? 1 : 0, 8, 1) |
                            Field(comparison ? comparison->GetKind() : DataCompare::kNoCompare, 11, 4));
            // Sixteen bits hold at most 65535 ms, so a 70 s timeout is written as 65.535 s.
            // Without a timeout the word is 0 and bit 3 of word 0 is set.
            out.Word(1, a.IsTimeoutEnabled() ? ToMilliseconds16(a.GetTimeout()) : 0u);
            out.Word(2, ref10 | Field(a.GetRegister(), 10, 6));
            // Position registers are divided by the scale, so 2.0 at 0.001 writes 2000 counts.
            // Both paths round halves away from zero and clamp to 32 bits.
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
            // The 1 at bit 5 makes the decoder's two-bit select read 2, which is what marks a
            // TestNext. A RegisterTest sets only bit 4, so the two cannot be confused.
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
        // Transitions are shifted by 4 to stay clear of the four comparison codes, so transition
        // kind 2 writes 6. The cast of a null operator gives null, so the kind is read only from
        // an existing one.
        if (dynamic_cast<const BitSetTransition*>(op) != nullptr)
            operatorCode = op->GetKind() + 4;
        else if (op != nullptr) {
            operatorCode = op->GetKind();
            // Only comparison kinds 2 and up carry a pattern; for the rest word 4 is written as 0.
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
        // A missing operator writes 4, the first code the decoder does not take as a comparison.
        out.Word(0, Field(a.GetOutcome(), 0, 3) | Field(useA ? 0 : 1, 4, 1) | Field(a.GetOptionFlag() ? 1 : 0, 8, 1) |
                        Field(op ? op->GetKind() : 4, 11, 4));
        out.Word(2, ref10 | Field(useA ? a.GetSourceA() : a.GetSourceB(), 10, 6));
        out.Word(3, a.GetMask());
        out.Word(4, a.GetPattern());
        break;
    }
    case kFlowRecord: {
        uint32_t operation = 0;
        // Halt and end have no target, so the caller's reference is replaced and the field becomes
        // all ones: a halt writes 0xFF80. A jump to reference 5 writes 3 + 5 * 128 = 0x0283.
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
    // Reached only after a complete record, so a refused action leaves the stored texts alone.
    StoreStepTexts(*action, stepIndex);
    return true;
}

}  // namespace qvx_drive
