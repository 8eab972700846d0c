// Values of a block by parameter id: raw words with bit ranges, and the
// typed float, double, 64-bit and text values.

#include "server/params/ParameterData.h"

namespace {

// The bits firstBit..lastBit of a word; firstBit 16 stands for the whole word.
uint32_t RangeMask(const ParameterEntry& e)
{
    // The mask is right-aligned, so callers shift either it or the word by firstBit. Both callers
    // test IsWholeWord first: the whole-word marker 16..16 would give width 1 here, a mask of a
    // single bit.
    const uint32_t width = e.lastBit - e.firstBit + 1;
    // Shifting a 64-bit one keeps the full range 0..31 defined: width 32 gives 4294967295, where a
    // 32-bit shift by 32 would be undefined. For 4..6 the width is 3 and the mask 7.
    return static_cast<uint32_t>((uint64_t{1} << width) - 1);
}

bool IsWholeWord(const ParameterEntry& e)
{
    return e.firstBit == 16;
}

// A bit view (or the whole-word id of a bit-field word) that the applied
// layout does not list has no bits of its own: reading or writing it would
// reach bit 0 of the word.
bool IsUnplacedBitView(const ParameterEntry& e)
{
    return e.binding.memberType == wire::kBitField && e.inLayout == 0;
}

}  // namespace

// Shared by GetRawValue and PeekRawValue; consumeQueue matters only to kWordQueue. On
// kBlockUnsuitable the caller's value stays as it was.
int32_t CParameterData::ReadRaw(uint32_t id, uint32_t& value, bool consumeQueue)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr)
        return kBlockUnsuitable;
    const ParameterBinding& b = e->binding;

    // memberType is tested before the wire type because a bit view travels as an ordinary integer
    // type; the switch below would return the whole word instead of its own bits.
    if (b.memberType == wire::kBitField) {
        const uint32_t* word = MemberOf<uint32_t>(b);
        if (word == nullptr || IsUnplacedBitView(*e))
            return kBlockUnsuitable;
        // With bits 4..6 and a word of 0x5F, the shift gives 5 and the mask 7 keeps 5.
        value = IsWholeWord(*e) ? *word : (*word >> e->firstBit) & RangeMask(*e);
        return kBlockOk;
    }
    switch (b.wireType) {
    case wire::kS16:
    case wire::kU16:
    case wire::kS32:
    case wire::kU32:
    case wire::kU8:
    case wire::kS8:
        // Only a 32-bit integer member has a raw word; a scaled double or
        // float member is reached through the typed operations.
        if (const uint32_t* u = MemberOf<uint32_t>(b)) {
            value = *u;
            return kBlockOk;
        }
        // A signed member is handed out as its two's complement pattern, so -1 reads as
        // 4294967295; SetRawValue turns it back.
        if (const int32_t* s = MemberOf<int32_t>(b)) {
            value = static_cast<uint32_t>(*s);
            return kBlockOk;
        }
        return kBlockUnsuitable;
    case wire::kWordQueue: {
        ValueQueue<uint32_t>* q = MemberOf<ValueQueue<uint32_t>>(b);
        if (q == nullptr)
            return kBlockUnsuitable;
        // An empty queue still answers kBlockOk with 0, which a caller cannot tell from a queued
        // 0. The front is copied before the pop removes it.
        value = q->items.empty() ? 0 : q->items.front();
        if (consumeQueue && !q->items.empty())
            q->items.pop_front();
        return kBlockOk;
    }
    // This queue and kWordQueueB answer with lastReceived and leave items alone, so a value that
    // SetRawValue has just appended does not show up in a read through here.
    case wire::kIntQueue:
        if (const ValueQueue<int32_t>* q = MemberOf<ValueQueue<int32_t>>(b)) {
            value = static_cast<uint32_t>(q->lastReceived);
            return kBlockOk;
        }
        return kBlockUnsuitable;
    case wire::kWordQueueB:
        if (const ValueQueue<uint32_t>* q = MemberOf<ValueQueue<uint32_t>>(b)) {
            value = q->lastReceived;
            return kBlockOk;
        }
        return kBlockUnsuitable;
    default:
        return kBlockUnsuitable;
    }
}

int32_t CParameterData::GetRawValue(uint32_t id, uint32_t& value)
{
    return ReadRaw(id, value, true);
}

int32_t CParameterData::PeekRawValue(uint32_t id, uint32_t& value)
{
    const ParameterEntry* e = Find(id);
    // A word queue is read directly with consumeQueue false, since GetRawValue would pop its front
    // element. The bit-field test mirrors ReadRaw, which handles such a member before it looks at
    // the wire type. An unknown id falls through to GetRawValue.
    if (e != nullptr && e->binding.wireType == wire::kWordQueue && e->binding.memberType != wire::kBitField)
        return ReadRaw(id, value, false);
    // Nothing else consumes; a block that overrides GetRawValue is read
    // through its override.
    return GetRawValue(id, value);
}

int32_t CParameterData::SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable&)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr)
        return kBlockUnsuitable;
    const ParameterBinding& b = e->binding;

    if (b.memberType == wire::kBitField) {
        uint32_t* word = MemberOf<uint32_t>(b);
        if (word == nullptr || IsUnplacedBitView(*e))
            return kBlockUnsuitable;
        if (IsWholeWord(*e)) {
            *word = value;
        } else {
            // Only the range changes and neighbouring bits survive. For bits 4..6, word 0xFF and
            // value 10, clearing 0x70 leaves 0x8F, 10 & 7 is 2, shifted 0x20, and the word becomes
            // 0xAF. Bits of the value above the range's width are dropped without an error.
            const uint32_t mask = RangeMask(*e);
            *word = (*word & ~(mask << e->firstBit)) | ((value & mask) << e->firstBit);
        }
        return kBlockOk;
    }
    switch (b.wireType) {
    case wire::kS16:
    case wire::kU16:
    case wire::kS32:
    case wire::kU32:
    case wire::kU8:
    case wire::kS8:
        if (uint32_t* u = MemberOf<uint32_t>(b)) {
            *u = value;
            return kBlockOk;
        }
        if (int32_t* s = MemberOf<int32_t>(b)) {
            *s = static_cast<int32_t>(value);
            return kBlockOk;
        }
        return kBlockUnsuitable;
    case wire::kWordQueue:
    case wire::kWordQueueB:
        // A write adds to the end, so several writes stay in order; lastReceived is not touched.
        if (ValueQueue<uint32_t>* q = MemberOf<ValueQueue<uint32_t>>(b)) {
            q->items.push_back(value);
            return kBlockOk;
        }
        return kBlockUnsuitable;
    case wire::kIntQueue:
        if (ValueQueue<int32_t>* q = MemberOf<ValueQueue<int32_t>>(b)) {
            q->items.push_back(static_cast<int32_t>(value));
            return kBlockOk;
        }
        return kBlockUnsuitable;
    default:
        return kBlockUnsuitable;
    }
}

int32_t CParameterData::GetFloatValue(uint32_t id, float& value)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr)
        return kBlockUnsuitable;
    // The member's own type decides, not the wire type, so an integer parameter scaled into a
    // float member is answered here as well.
    const float* member = MemberOf<float>(e->binding);
    if (member == nullptr)
        return kBlockUnsuitable;
    value = *member;
    return kBlockOk;
}

int32_t CParameterData::SetFloatValue(uint32_t id, float value, const UnitScalingTable&)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr)
        return kBlockUnsuitable;
    float* member = MemberOf<float>(e->binding);
    if (member == nullptr)
        return kBlockUnsuitable;
    *member = value;
    return kBlockOk;
}

int32_t CParameterData::GetDoubleValue(uint32_t id, double& value)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr)
        return kBlockUnsuitable;
    // The queue is looked at only under its own wire type; any other wire type is served if its
    // member is a double, which includes integers scaled into a double. Reading lastReceived takes
    // nothing out of the queue.
    if (e->binding.wireType == wire::kDoubleQueue) {
        if (const ValueQueue<double>* q = MemberOf<ValueQueue<double>>(e->binding)) {
            value = q->lastReceived;
            return kBlockOk;
        }
    } else if (const double* member = MemberOf<double>(e->binding)) {
        value = *member;
        return kBlockOk;
    }
    return kBlockUnsuitable;
}

int32_t CParameterData::SetDoubleValue(uint32_t id, double value, const UnitScalingTable&)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr)
        return kBlockUnsuitable;
    const ParameterBinding& b = e->binding;
    if (b.wireType == wire::kDoubleQueue) {
        ValueQueue<double>* q = MemberOf<ValueQueue<double>>(b);
        if (q == nullptr)
            return kBlockUnsuitable;
        q->items.push_back(value);
    } else {
        double* member = MemberOf<double>(b);
        if (member == nullptr)
            return kBlockUnsuitable;
        *member = value;
    }
    // The hook runs after the value is stored or queued, so it sees the new state; the failing
    // paths have returned by now and do not trigger it.
    if (b.unpackAction == 2)
        OnDataReceived();
    return kBlockOk;
}

int32_t CParameterData::GetInt64Value(uint32_t id, int64_t& value)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr)
        return kBlockUnsuitable;
    switch (e->binding.wireType) {
    case wire::kS48:
    case wire::kU48:
    case wire::kS64:
    case wire::kU64:
        // Only a 64-bit integer member; a scaled double member answers
        // through GetDoubleValue.
        if (const int64_t* s = MemberOf<int64_t>(e->binding)) {
            value = *s;
            return kBlockOk;
        }
        // The bit pattern is kept: an unsigned value of 2^63 or more comes back negative,
        // 18446744073709551615 as -1.
        if (const uint64_t* u = MemberOf<uint64_t>(e->binding)) {
            value = static_cast<int64_t>(*u);
            return kBlockOk;
        }
        return kBlockUnsuitable;
    default:
        return kBlockUnsuitable;
    }
}

int32_t CParameterData::SetInt64Value(uint32_t id, int64_t value, const UnitScalingTable&)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr)
        return kBlockUnsuitable;
    const uint32_t code = e->binding.wireType;
    if (code != wire::kS48 && code != wire::kU48 && code != wire::kS64 && code != wire::kU64)
        return kBlockUnsuitable;
    // A negative number is refused for the unsigned codes, because the cast below would turn -1
    // into 18446744073709551615.
    if ((code == wire::kU48 || code == wire::kU64) && value < 0)
        return kBlockUnsuitable;
    if (int64_t* s = MemberOf<int64_t>(e->binding)) {
        *s = value;
        return kBlockOk;
    }
    if (uint64_t* u = MemberOf<uint64_t>(e->binding)) {
        *u = static_cast<uint64_t>(value);
        return kBlockOk;
    }
    return kBlockUnsuitable;
}

int32_t CParameterData::GetTextValue(uint32_t id, std::string& value)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr || e->binding.wireType != wire::kText)
        return kBlockUnsuitable;
    const std::string* member = MemberOf<std::string>(e->binding);
    if (member == nullptr)
        return kBlockUnsuitable;
    value = *member;
    return kBlockOk;
}

int32_t CParameterData::SetTextValue(uint32_t id, const std::string& value, const UnitScalingTable&)
{
    const ParameterEntry* e = Find(id);
    if (e == nullptr || e->binding.wireType != wire::kText)
        return kBlockUnsuitable;
    std::string* member = MemberOf<std::string>(e->binding);
    if (member == nullptr)
        return kBlockUnsuitable;
    *member = value;
    return kBlockOk;
}
