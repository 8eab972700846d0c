// Byte images of a block: the serial form (PackValues, UnpackValues), the
// CAN form (PackBlockParts, UnpackBlockParts, PackField, UnpackField) and the
// block checksum.
//
// Doubles reach integer wire fields through one conversion: the value is
// truncated toward zero and limited to the range of the target integer, an
// infinite value saturating like any other out-of-range value and NaN
// becoming 0. The serial form then saturates to the wire range; the CAN form
// keeps the low bytes. Members themselves may hold NaN; only packing maps it.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "server/params/ParameterData.h"
#include "server/params/RealToInteger.h"

namespace {

// Turns the fields of a block into little-endian bytes and back. EncodeField and DecodeField each
// handle one field, with a Form argument choosing between the serial and CAN rules; the Pack and
// Unpack methods choose the entry, walk its fields in order and add or test the checksum. Packing
// normally pops queue members and stores the checksum, so it changes the block unless consume is
// false. Unpacking moves one ByteReader through the image, so a wrong field width shifts every
// later field.
constexpr int64_t kS48Min = -(int64_t{1} << 47);
constexpr int64_t kS48Max = (int64_t{1} << 47) - 1;
constexpr uint64_t kU48Max = (uint64_t{1} << 48) - 1;
constexpr std::size_t kTextBytes = 32;

uint64_t ToUint64(double v, uint64_t hi)
{
    // Only NaN differs from itself, so this test catches it together with zero and negative
    // values.
    if (v != v || v <= 0.0)
        return 0;
    // UINT64_MAX rounds up to 2^64 as a double, so this test must come before the cast, which is
    // undefined for a value that large.
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<uint64_t>(v);
}

// Writes the low `width` bytes and drops the rest: 0x1234 with width 2 becomes 34 12. The width
// may be at most 8, since a shift by 64 is undefined.
void AppendLittleEndian(ByteList& image, uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        image.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t SignExtend(uint64_t value, std::size_t width)
{
    const unsigned bits = static_cast<unsigned>(8 * width);
    if (bits >= 64)
        return value;
    const uint64_t sign = uint64_t{1} << (bits - 1);
    value &= (sign << 1) - 1;
    // Flipping the sign bit and subtracting it again fills the upper bits with ones for a negative
    // value. For width 2, 0xFFFE becomes 0x7FFE, and subtracting 0x8000 gives -2 in 64 bits.
    return (value ^ sign) - sign;
}

// These codes take the shared integer path in both directions. A code added here also needs a case
// in the inner switch of EncodeField, or it would pack no bytes, and a width from SerialFieldSize
// for decoding.
bool IsIntegerCode(uint32_t code)
{
    switch (code) {
    case wire::kS16:
    case wire::kU16:
    case wire::kS32:
    case wire::kU32:
    case wire::kS48:
    case wire::kU48:
    case wire::kU8:
    case wire::kS8:
    case wire::kS64:
    case wire::kU64:
        return true;
    default:
        return false;
    }
}

bool IsSignedCode(uint32_t code)
{
    return code == wire::kS16 || code == wire::kS32 || code == wire::kS48 || code == wire::kS8 || code == wire::kS64;
}

// A scaled value within a few rounding steps of an integer is that integer.
// Unpacking divides a raw value by the unit factors and packing multiplies
// it back; the product may land just below the raw value, and truncation
// toward zero would then pack the integer below it (so a value read from a
// drive would not pack to what the drive sent).
double SnapToInteger(double v)
{
    const double nearest = std::nearbyint(v);
    // The tolerance grows with the value: near 123 it is about 2e-13, so 122.99999999999999
    // becomes 123 while 2.5 stays as it is. Around 0 it is zero, so small fractions are not
    // swallowed. NaN and infinities pass through.
    if (std::isfinite(v) && std::fabs(v - nearest) <= 8 * std::numeric_limits<double>::epsilon() * std::fabs(nearest))
        return nearest;
    return v;
}

bool IsTraceBlockCode(uint32_t code)
{
    return code >= wire::kTraceFirst && code <= wire::kTraceLast;
}

// The front point of a queue, removed when `consume` is set.
bool TakeFrontPoint(PvtPointQueue& queue, PvtPointRecord& point, bool consume)
{
    if (consume)
        return queue.PopFront(point);
    // The lock covers both the emptiness test and the copy, so no thread that takes the same lock
    // can pop the point in between.
    const auto guard = queue.Lock();
    if (queue.points.empty())
        return false;
    point = queue.points.front();
    return true;
}

}  // namespace

// Reads fields from the front of a received image without copying it.
class CParameterData::ByteReader {
public:
    explicit ByteReader(const ByteList& bytes) : bytes_(bytes) {}

    bool Empty() const { return pos_ >= bytes_.size(); }
    std::size_t Consumed() const { return pos_; }

    // `width` bytes little-endian; a field cut short by the end of the image
    // is consumed and not delivered.
    bool Read(std::size_t width, uint64_t& value)
    {
        // Comparing against the bytes left avoids a sum that could overflow. On failure `value`
        // keeps what it held.
        if (bytes_.size() - pos_ < width) {
            pos_ = bytes_.size();
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= uint64_t{bytes_[pos_ + i]} << (8 * i);
        pos_ += width;
        return true;
    }
    // Hands out a pointer into the image, not a copy, so it is valid only while the list is
    // unchanged. A short image is used up, as in Read.
    bool ReadBytes(std::size_t n, const uint8_t*& data)
    {
        if (bytes_.size() - pos_ < n) {
            pos_ = bytes_.size();
            return false;
        }
        data = bytes_.data() + pos_;
        pos_ += n;
        return true;
    }
    void Skip(std::size_t n) { pos_ = std::min(bytes_.size(), pos_ + n); }
    // The rest of the image, which is then consumed.
    ByteList TakeRest()
    {
        ByteList rest(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.end());
        pos_ = bytes_.size();
        return rest;
    }

private:
    // Only a reference is held, so the list must outlive the reader. UnpackField shortens its list
    // only after the last read.
    const ByteList& bytes_;
    // Never passes bytes_.size(); the subtractions in Read and ReadBytes would wrap around if it
    // did.
    std::size_t pos_ = 0;
};

// Appends one field to the image. The result tells the walk in PackSerial whether to go on to the
// next field; the CAN methods ignore it. With `consume` false, queues keep their items.
bool CParameterData::EncodeField(ByteList& image, const ParameterBinding& f, const UnitScalingTable& units, Form form,
                                 bool consume)
{
    const uint32_t code = f.wireType;
    const bool can = form == Form::Can;
    auto scaled = [&](double member) {
        // Goes from member units to wire units and is undone by `unscaled` in DecodeField. With
        // factors 100 and 1 and a scale of 1, a member of 2.5 is sent as 250.
        return SnapToInteger(member * units.FactorA(f.unitClass) * units.FactorB(f.unitClass) / f.scale);
    };

    if (IsIntegerCode(code)) {
        // The member as an exact integer (integer members) or a scaled double.
        bool integer = f.memberType == code || f.memberType == wire::kBitField;
        int64_t s = 0;
        uint64_t u = 0;
        double d = 0.0;
        // A member of the wire's own type, or a bit field, is copied without unit factors and
        // without passing through double, which would lose digits above 2^53. Both s and u are set
        // because the signedness of member and code may differ. If no member type matches, zeros
        // are written and the following fields keep their place.
        if (integer) {
            if (const int32_t* m = MemberOf<int32_t>(f))
                s = *m, u = static_cast<uint64_t>(s);
            else if (const uint32_t* m = MemberOf<uint32_t>(f))
                u = *m, s = static_cast<int64_t>(u);
            else if (const int64_t* m = MemberOf<int64_t>(f))
                s = *m, u = static_cast<uint64_t>(s);
            else if (const uint64_t* m = MemberOf<uint64_t>(f))
                u = *m, s = static_cast<int64_t>(u);
        } else if (const double* m = MemberOf<double>(f)) {
            d = scaled(*m);
        } else if (const float* m = MemberOf<float>(f)) {
            d = scaled(*m);
        }
        // Serial: saturate to the wire range; CAN: keep the low bytes (code 2
        // saturates in both). The 48-bit codes always stay inside 48 bits.
        auto signedField = [&](int64_t lo, int64_t hi) -> uint64_t {
            // A member of 40000 in a kS16 field goes out as 32767 (FF 7F) in the serial form, but
            // as its low bytes 40 9C in the CAN form.
            if (integer)
                return static_cast<uint64_t>(can ? s : std::clamp(s, lo, hi));
            return static_cast<uint64_t>(TruncateToInt64(d, can ? INT64_MIN : lo, can ? INT64_MAX : hi));
        };
        auto unsignedField = [&](uint64_t hi) -> uint64_t {
            if (integer)
                return can ? u : std::min(u, hi);
            if (can)
                return d >= 0.0 ? ToUint64(d, UINT64_MAX) : static_cast<uint64_t>(TruncateToInt64(d, INT64_MIN, 0));
            return ToUint64(d, hi);
        };
        switch (code) {
        case wire::kS16:
            AppendLittleEndian(image, signedField(INT16_MIN, INT16_MAX), 2);
            break;
        case wire::kU16:
            AppendLittleEndian(image, unsignedField(UINT16_MAX), 2);
            break;
        case wire::kS32:
            AppendLittleEndian(image,
                               integer ? static_cast<uint64_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX))
                                       : static_cast<uint64_t>(TruncateToInt64(d, INT32_MIN, INT32_MAX)),
                               4);
            break;
        case wire::kU32:
            AppendLittleEndian(image, unsignedField(UINT32_MAX), 4);
            break;
        case wire::kU8:
            AppendLittleEndian(image, unsignedField(UINT8_MAX), can ? 1 : 2);
            break;
        case wire::kS8:
            // An 8-bit value fills a 16-bit word in the serial form. The upper byte carries the
            // sign: -5 is sent as FB FF, and as FB alone over CAN.
            AppendLittleEndian(image, signedField(INT8_MIN, INT8_MAX), can ? 1 : 2);
            break;
        case wire::kS48:
            AppendLittleEndian(
                image,
                static_cast<uint64_t>(integer ? std::clamp(s, kS48Min, kS48Max) : TruncateToInt64(d, kS48Min, kS48Max)),
                6);
            break;
        case wire::kU48:
            AppendLittleEndian(image, integer ? std::min(u, kU48Max) : ToUint64(d, kU48Max), 6);
            break;
        case wire::kS64:
            AppendLittleEndian(image, signedField(INT64_MIN, INT64_MAX), 8);
            break;
        case wire::kU64:
            AppendLittleEndian(image, unsignedField(UINT64_MAX), 8);
            break;
        }
        return true;
    }

    switch (code) {
    case wire::kFloat: {
        const float* m = MemberOf<float>(f);
        // The bits of the float are copied without unit factors. A missing member still writes
        // four zero bytes to hold the field's place.
        AppendLittleEndian(image, std::bit_cast<uint32_t>(m != nullptr ? *m : 0.0f), 4);
        return true;
    }
    case wire::kDouble: {
        const double* m = MemberOf<double>(f);
        AppendLittleEndian(image, std::bit_cast<uint64_t>(m != nullptr ? *m : 0.0), 8);
        return true;
    }
    case wire::kText: {
        // Exactly 32 bytes: the text, cut there, padded with NUL.
        const std::string* m = MemberOf<std::string>(f);
        const std::size_t n = m != nullptr ? std::min(m->size(), kTextBytes) : 0;
        // n is above 0 only if the member exists, so m is not dereferenced when null.
        if (n > 0)
            image.insert(image.end(), m->begin(), m->begin() + static_cast<std::ptrdiff_t>(n));
        image.insert(image.end(), kTextBytes - n, 0);
        return true;
    }
    case wire::kImage:
        if (const ByteList* m = MemberOf<ByteList>(f))
            image = *m;
        return true;
    case wire::kBytes:
    case wire::kBytes64:
    case wire::kBytes256:
        if (const ByteList* m = MemberOf<ByteList>(f))
            image.insert(image.end(), m->begin(), m->end());
        // In the serial form a byte list ends the walk, because its length is not sent and
        // DecodeField gives it the whole rest of the image.
        return can;
    case wire::kWordQueue:
    case wire::kWordQueueB: {
        uint32_t word = 0;
        // An empty queue sends 0 instead of leaving the field out, so the image keeps its length.
        if (ValueQueue<uint32_t>* q = MemberOf<ValueQueue<uint32_t>>(f); q != nullptr && !q->items.empty()) {
            word = q->items.front();
            if (consume)
                q->items.pop_front();
        }
        AppendLittleEndian(image, word & 0xFFFF, 2);
        return true;
    }
    case wire::kIntQueue: {
        int32_t value = 0;
        if (ValueQueue<int32_t>* q = MemberOf<ValueQueue<int32_t>>(f); q != nullptr && !q->items.empty()) {
            value = q->items.front();
            if (consume)
                q->items.pop_front();
        }
        AppendLittleEndian(image, static_cast<uint32_t>(value), 4);
        return true;
    }
    case wire::kDoubleQueue: {
        int64_t value = 0;
        if (ValueQueue<double>* q = MemberOf<ValueQueue<double>>(f); q != nullptr && !q->items.empty()) {
            // Queued values are scaled like double members and then limited to 32 bits in both
            // forms.
            value = TruncateToInt64(scaled(q->items.front()), INT32_MIN, INT32_MAX);
            if (consume)
                q->items.pop_front();
        }
        AppendLittleEndian(image, static_cast<uint64_t>(value), 4);
        return true;
    }
    case wire::kPvtSerial: {
        PvtPointRecord p;
        PvtPointQueue* q = MemberOf<PvtPointQueue>(f);
        // A point takes 16 bytes: 4 each for position and velocity, then four 2-byte words. An
        // empty queue adds nothing. In the serial form the walk ends here either way.
        if (q != nullptr && TakeFrontPoint(*q, p, consume)) {
            AppendLittleEndian(image, static_cast<uint64_t>(TruncateToInt64(p.absolutePosition, INT64_MIN, INT64_MAX)),
                               4);
            AppendLittleEndian(image, static_cast<uint64_t>(TruncateToInt64(p.velocity, INT64_MIN, INT64_MAX)), 4);
            AppendLittleEndian(image, static_cast<uint32_t>(p.time), 2);
            AppendLittleEndian(image, p.sequenceNumber, 2);
            AppendLittleEndian(image, p.kind, 2);
            AppendLittleEndian(image, p.clearCount, 2);
        }
        return can;
    }
    case wire::kPvtCan: {
        if (!can)
            return true;
        PvtPointRecord p;
        PvtPointQueue* q = MemberOf<PvtPointQueue>(f);
        if (q == nullptr || !TakeFrontPoint(*q, p, consume)) {
            // The CAN point is 8 bytes, the most a classic CAN frame holds: 3 for position, 3 for
            // velocity, 1 for time and 1 for the sequence number. With no point waiting, the same
            // length is filled with zeros.
            image.insert(image.end(), 8, 0);
            return true;
        }
        AppendLittleEndian(image, static_cast<uint64_t>(TruncateToInt64(p.absolutePosition, INT64_MIN, INT64_MAX)), 3);
        AppendLittleEndian(image, static_cast<uint64_t>(TruncateToInt64(p.velocity, INT64_MIN, INT64_MAX)), 3);
        AppendLittleEndian(image, static_cast<uint32_t>(p.time), 1);
        // Only the low byte fits, so number 258 is sent as 2.
        AppendLittleEndian(image, p.sequenceNumber, 1);
        return true;
    }
    default:  // 9, 23..29 and codes above 30 carry nothing
        return true;
    }
}

// Reads one field into its member. False means that there is nothing more to decode: the field was
// cut short, or it took the rest of the image. A field cut short leaves its member unchanged.
bool CParameterData::DecodeField(ByteReader& reader, const ParameterBinding& f, uint32_t mergeFlag,
                                 const UnitScalingTable& units, Form form)
{
    const uint32_t code = f.wireType;
    const bool can = form == Form::Can;
    // A unit factor of 0 (the power bridge's before the first bus voltage,
    // or for a bus of 0 V) stands for no known conversion: the value is 0.
    auto unscaled = [&](double raw) {
        const double a = units.FactorA(f.unitClass);
        const double b = units.FactorB(f.unitClass);
        // Without this test a zero factor would put an infinity or NaN into the member. Otherwise
        // raw 250 with scale 1 and factors 100 and 1 gives back 2.5.
        return a == 0.0 || b == 0.0 ? 0.0 : raw * f.scale / a / b;
    };

    if (IsIntegerCode(code)) {
        std::size_t width = SerialFieldSize(code);
        // Matches the single byte that EncodeField writes for the 8-bit codes in the CAN form.
        if (can && (code == wire::kU8 || code == wire::kS8))
            width = 1;
        uint64_t raw = 0;
        if (!reader.Read(width, raw))
            return false;
        // Must come before the value is stored: bytes FE FF of a kS16 field would otherwise reach
        // an int32_t member as 65534 instead of -2.
        if (IsSignedCode(code))
            raw = SignExtend(raw, width);
        if (f.memberType == code || f.memberType == wire::kBitField) {
            if (int32_t* m = MemberOf<int32_t>(f))
                *m = static_cast<int32_t>(raw);
            else if (uint32_t* m = MemberOf<uint32_t>(f))
                *m = static_cast<uint32_t>(raw);
            else if (int64_t* m = MemberOf<int64_t>(f))
                *m = static_cast<int64_t>(raw);
            else if (uint64_t* m = MemberOf<uint64_t>(f))
                *m = raw;
        } else {
            // A signed value has to pass through int64_t first; converted directly, the unsigned
            // pattern of -2 would become about 1.8e19.
            const double value = unscaled(IsSignedCode(code) ? static_cast<double>(static_cast<int64_t>(raw))
                                                             : static_cast<double>(raw));
            if (double* m = MemberOf<double>(f))
                *m = value;
            else if (float* m = MemberOf<float>(f))
                *m = static_cast<float>(value);
        }
        return true;
    }

    uint64_t raw = 0;
    switch (code) {
    case wire::kFloat:
        if (!reader.Read(4, raw))
            return false;
        if (float* m = MemberOf<float>(f))
            *m = std::bit_cast<float>(static_cast<uint32_t>(raw));
        return true;
    case wire::kDouble:
        if (!reader.Read(8, raw))
            return false;
        if (double* m = MemberOf<double>(f))
            *m = std::bit_cast<double>(raw);
        return true;
    case wire::kText: {
        const uint8_t* data = nullptr;
        if (!reader.ReadBytes(kTextBytes, data))
            return false;
        if (std::string* m = MemberOf<std::string>(f)) {
            // The text ends at its first NUL; erased bytes (0xFF) are dropped.
            const auto end = std::find(data, data + kTextBytes, uint8_t{0});
            m->assign(data, end);
            std::erase(*m, '\xFF');
        }
        return true;
    }
    case wire::kBytes:
    case wire::kBytes64:
    case wire::kBytes256:
        if (ByteList* m = MemberOf<ByteList>(f))
            MergeByteList(*m, reader.TakeRest(), mergeFlag);
        else
            reader.TakeRest();
        return false;
    case wire::kWordQueue:
        if (!reader.Read(2, raw))
            return false;
        // The two bytes are consumed in every case, but the word is queued only if the member type
        // is kU16.
        if (ValueQueue<uint32_t>* q = MemberOf<ValueQueue<uint32_t>>(f); q != nullptr && f.memberType == wire::kU16)
            q->items.push_back(static_cast<uint32_t>(raw));
        return true;
    case wire::kIntQueue:
        if (!reader.Read(4, raw))
            return false;
        // A received value goes to lastReceived and not into the items waiting to be packed. The
        // CAN form reads the four bytes and drops them.
        if (ValueQueue<int32_t>* q = MemberOf<ValueQueue<int32_t>>(f);
            q != nullptr && !can && f.memberType == wire::kS32)
            q->lastReceived = static_cast<int32_t>(static_cast<uint32_t>(raw));
        return true;
    case wire::kWordQueueB:
        // The word is read only to move past it; no member changes.
        return reader.Read(2, raw);
    case wire::kDoubleQueue:
        if (!reader.Read(4, raw))
            return false;
        if (ValueQueue<double>* q = MemberOf<ValueQueue<double>>(f);
            q != nullptr && (can || f.memberType == wire::kDoubleQueue))
            q->lastReceived = unscaled(static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(raw))));
        return true;
    default:
        break;
    }
    if (IsTraceBlockCode(code)) {
        if (can)
            reader.Skip(4);
        ByteList rest = reader.TakeRest();
        // Counts 16-bit words, rounding up so that an odd last byte is included: 5 bytes give 3
        // words.
        const uint32_t words = static_cast<uint32_t>((rest.size() + 1) / 2);
        ByteList discard;
        ByteList* member = MemberOf<ByteList>(f);
        SliceByteList(member != nullptr ? *member : discard, rest, 0, words);
        return false;
    }
    return true;  // 4, 9, 16, 19 and codes above 30 consume nothing
}

void CParameterData::AppendChecksum(ByteList& image, const ParameterBinding* lastField, bool store)
{
    // The last two bytes are the checksum field itself; the checksum covers
    // what comes before it and goes out high byte first.
    image.resize(image.size() >= 2 ? image.size() - 2 : 0);
    const uint16_t sum = crc.Compute(image.data(), static_cast<int32_t>(image.size()));
    image.push_back(static_cast<uint8_t>(sum >> 8));
    image.push_back(static_cast<uint8_t>(sum & 0xFF));
    if (lastField == nullptr || !store)
        return;
    // The member holds it byte-swapped, so that packing it little-endian
    // gives the same two bytes.
    const uint32_t swapped = static_cast<uint32_t>(((sum & 0xFF) << 8) | (sum >> 8));
    if (uint32_t* u = MemberOf<uint32_t>(*lastField))
        *u = swapped;
    else if (int32_t* s = MemberOf<int32_t>(*lastField))
        *s = static_cast<int32_t>(swapped);
}

// Finds the entry to pack for an id and reports whether a checksum is due. The block's own id
// stands for writeEntryId. The result may be null, which callers answer with an empty image.
const ParameterEntry* CParameterData::WriteEntry(uint32_t id, bool& checksum) const
{
    if (id == blockId)
        id = writeEntryId;
    const ParameterEntry* e = Find(id);
    checksum = e != nullptr && e->wholeBlock;
    // A value of a checksummed block always travels with the whole block.
    return checksum ? Find(writeEntryId) : e;
}

ByteList CParameterData::PackSerial(uint32_t id, const UnitScalingTable& units, bool consume)
{
    bool checksum = false;
    const ParameterEntry* e = WriteEntry(id, checksum);
    if (e == nullptr)
        return {};
    ByteList image;
    const ParameterBinding* last = nullptr;
    ForEachField(e->subIndex, [&](const ParameterBinding& field) {
        // Set before encoding, so that a field that ends the walk still counts as the last one,
        // whose member receives the checksum.
        last = &field;
        return EncodeField(image, field, units, Form::Serial, consume);
    });
    if (checksum)
        AppendChecksum(image, last, consume);
    return image;
}

ByteList CParameterData::PackValues(uint32_t id, const UnitScalingTable& units)
{
    // Each call takes an item from the queues it packs, so a second call sends the next item and
    // not the same bytes again.
    return PackSerial(id, units, true);
}

uint32_t CParameterData::GetPackedSize(uint32_t id, const UnitScalingTable& units)
{
    // The size comes from a full trial packing, since byte lists and queued points vary in length.
    // Passing false leaves queues and the checksum member alone. An unknown id gives 0.
    return static_cast<uint32_t>(PackSerial(id, units, false).size());
}

int32_t CParameterData::UnpackValues(ByteList bytes, uint32_t id, uint32_t mergeFlag, const UnitScalingTable& units)
{
    if (id == blockId)
        id = readEntryId;
    const ParameterEntry* e = Find(id);
    if (e == nullptr) {
        // An id without an entry is no error: nothing is decoded, yet the update is still
        // reported.
        OnValuesUpdated();
        return kBlockOk;
    }
    if (e->wholeBlock) {
        // The stored checksum is read from the last two bytes, so a shorter image fails before the
        // access. A failure returns before any member changes or any callback runs.
        if (bytes.size() < 2)
            return kBlockChecksumFailed;
        const uint16_t stored = static_cast<uint16_t>((bytes[bytes.size() - 2] << 8) | bytes.back());
        // Erased (0x0000) and factory-default (0xCDCD) images carry no checksum.
        if (stored != 0x0000 && stored != 0xCDCD && crc.Compute(bytes.data(), static_cast<int32_t>(bytes.size())) != 0)
            return kBlockChecksumFailed;
    }
    ByteReader reader(bytes);
    bool notify = false;
    ForEachField(e->subIndex, [&](const ParameterBinding& field) {
        const bool more = DecodeField(reader, field, mergeFlag, units, Form::Serial);
        notify = notify || field.unpackAction == 2;
        // Once the image is used up the walk stops, so a short image leaves the later members at
        // their old values.
        return more && !reader.Empty();
    });
    // Called once after the whole walk, however many fields ask for it, and before
    // OnValuesUpdated. The CAN form calls it after each such field.
    if (notify)
        OnDataReceived();
    OnValuesUpdated();
    return kBlockOk;
}

void CParameterData::PackField(ByteList& image, const ParameterBinding& field, const UnitScalingTable& units)
{
    // The CAN form has no trial packing: each call takes from the queues.
    EncodeField(image, field, units, Form::Can, true);
}

ByteList CParameterData::PackBlockParts(uint32_t id, const UnitScalingTable& units)
{
    bool checksum = false;
    const ParameterEntry* e = WriteEntry(id, checksum);
    if (e == nullptr)
        return {};
    ByteList image;
    const ParameterBinding* last = nullptr;
    // Without block transfer only the entry's own field is sent. Otherwise the parts are taken
    // from the front of fieldList, whichever id was asked for.
    if (!e->blockTransfer) {
        last = &e->binding;
        PackField(image, e->binding, units);
    } else {
        // The smaller of the two counts keeps the index inside fieldList.
        const std::size_t n = std::min<std::size_t>(BlockPartCount(), fieldList.size());
        for (std::size_t i = 0; i < n; ++i) {
            last = &fieldList[i];
            PackField(image, fieldList[i], units);
        }
    }
    if (checksum)
        AppendChecksum(image, last, true);
    return image;
}

void CParameterData::DecodeCanField(ByteReader& reader, const ParameterBinding& field, uint32_t mergeFlag,
                                    const UnitScalingTable& units)
{
    // The result is not needed here, since UnpackBlockParts checks the reader itself for remaining
    // bytes.
    DecodeField(reader, field, mergeFlag, units, Form::Can);
    if (field.unpackAction == 2)
        OnDataReceived();
}

void CParameterData::UnpackField(ByteList& image, const ParameterBinding& field, uint32_t mergeFlag,
                                 const UnitScalingTable& units)
{
    ByteReader reader(image);
    DecodeCanField(reader, field, mergeFlag, units);
    // Removes what the field used, so the caller can pass the same image on for the next field. A
    // field cut short empties it.
    image.erase(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(reader.Consumed()));
}

int32_t CParameterData::UnpackBlockParts(ByteList bytes, uint32_t id, uint32_t mergeFlag, const UnitScalingTable& units)
{
    if (id == blockId)
        id = readEntryId;
    const ParameterEntry* e = Find(id);
    if (e == nullptr) {
        OnValuesUpdated();
        return kBlockOk;
    }
    // Unlike in UnpackValues, stored values of 0x0000 and 0xCDCD are not exempt from the check.
    if (e->wholeBlock && crc.Compute(bytes.data(), static_cast<int32_t>(bytes.size())) != 0)
        return kBlockChecksumFailed;
    ByteReader reader(bytes);
    // The first field decides for the whole block: 0 means that the image holds just the entry's
    // own field, any other value that it holds the parts in order. With no fields nothing is
    // decoded, and the call still succeeds.
    if (!fieldList.empty() && fieldList.front().blockTransferCopy == 0) {
        DecodeCanField(reader, e->binding, mergeFlag, units);
    } else if (!fieldList.empty()) {
        const std::size_t n = std::min<std::size_t>(BlockPartCount(), fieldList.size());
        // The first part is tried even on an empty image. Its member then stays unchanged, but an
        // unpackAction of 2 still triggers OnDataReceived.
        for (std::size_t i = 0; i < n && !(i > 0 && reader.Empty()); ++i)
            DecodeCanField(reader, fieldList[i], mergeFlag, units);
    }
    OnValuesUpdated();
    return kBlockOk;
}
