#pragma once

// The descriptor records of a parameter block: the value cells of the
// validation rules, the key names, the reference from a descriptor to the
// block member that holds the value, the binding, the request entry and the
// layout entry, and the wire type codes with their counted sizes.
// All of them are literal types, so block tables are compile-time data.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "server/params/PvtPointQueue.h"
#include "server/params/RealToInteger.h"
#include "server/params/ValueQueue.h"

class CParameterData;

// A byte image of a block: little-endian values in wire order.
using ByteList = std::vector<uint8_t>;

// Wire type codes (ParameterBinding::wireType); memberType uses the same
// codes for the member's own type, plus kBitField. Tables may write the
// numbers directly.
namespace wire {
inline constexpr uint32_t kS16 = 0;           // signed 16-bit
inline constexpr uint32_t kU16 = 1;           // unsigned 16-bit
inline constexpr uint32_t kS32 = 2;           // signed 32-bit
inline constexpr uint32_t kU32 = 3;           // unsigned 32-bit
inline constexpr uint32_t kImage = 4;         // byte list replacing the image so far
inline constexpr uint32_t kFloat = 5;         // IEEE single
inline constexpr uint32_t kDouble = 6;        // IEEE double
inline constexpr uint32_t kText = 7;          // text, 32 bytes
inline constexpr uint32_t kBytes = 8;         // byte list, ends the image
inline constexpr uint32_t kNothing = 9;       // no bytes
inline constexpr uint32_t kS48 = 10;          // signed 48-bit
inline constexpr uint32_t kU48 = 11;          // unsigned 48-bit
inline constexpr uint32_t kWordQueue = 12;    // unsigned 16-bit from a word queue
inline constexpr uint32_t kIntQueue = 13;     // signed 32-bit from a queue
inline constexpr uint32_t kWordQueueB = 14;   // as 12, received words only consumed
inline constexpr uint32_t kDoubleQueue = 15;  // signed 32-bit from a scaled double queue
inline constexpr uint32_t kPvtCan = 16;       // PVT point, CAN form
inline constexpr uint32_t kU8 = 17;           // unsigned byte (16 bits on serial)
inline constexpr uint32_t kS8 = 18;           // signed byte (16 bits on serial)
inline constexpr uint32_t kPvtSerial = 19;    // PVT point, serial form, ends the image
inline constexpr uint32_t kS64 = 20;          // signed 64-bit
inline constexpr uint32_t kU64 = 21;          // unsigned 64-bit
inline constexpr uint32_t kBytes64 = 22;      // byte list, ends the image
inline constexpr uint32_t kTraceFirst = 23;   // 23..29: byte blocks, unpack only
inline constexpr uint32_t kTraceLast = 29;
inline constexpr uint32_t kBytes256 = 30;  // byte list, ends the image
inline constexpr uint32_t kLast = 30;
inline constexpr uint32_t kBitField = 9;  // memberType: unsigned 32-bit shared by bit ranges
}  // namespace wire

// Counted sizes of one field of a wire type in a serial message and in a
// CAN transfer; codes above 30 count 0.
uint32_t SerialFieldSize(uint32_t wireType);
uint32_t CanFieldSize(uint32_t wireType);

// Validation kinds (ParameterBinding::validation).
namespace check {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kRange = 1;   // minimum..maximum
inline constexpr uint32_t kMask = 2;    // forbidden bits in maximum
inline constexpr uint32_t kAccept = 3;  // listValues
inline constexpr uint32_t kReject = 4;  // listValues
inline constexpr uint32_t kLength = 5;  // text length limit in maximum
}  // namespace check

// 2 to the power n; |n| must be below 63.
constexpr double PowerOfTwo(int32_t n)
{
    const uint32_t magnitude = n < 0 ? static_cast<uint32_t>(-n) : static_cast<uint32_t>(n);
    const double p = static_cast<double>(uint64_t{1} << magnitude);
    return n < 0 ? 1.0 / p : p;
}

// A value of a validation rule. It remembers whether it was written as a
// signed, an unsigned or a floating-point number and converts by value to the
// type the member needs (an unsigned 4294967295 read as signed 32-bit is -1).
class ValueCell {
public:
    constexpr ValueCell() = default;
    template <std::integral T>
    constexpr ValueCell(T v)
        : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          bits_(static_cast<uint64_t>(v))
    {
    }
    template <std::floating_point T>
    constexpr ValueCell(T v) : kind_(Kind::Real),
                               real_(static_cast<double>(v))
    {
    }

    constexpr bool IsReal() const { return kind_ == Kind::Real; }
    constexpr uint64_t AsUint64() const
    {
        return kind_ == Kind::Real ? static_cast<uint64_t>(TruncateToInt64(real_)) : bits_;
    }
    constexpr int64_t AsInt64() const { return static_cast<int64_t>(AsUint64()); }
    constexpr uint32_t AsUint32() const { return static_cast<uint32_t>(AsUint64()); }
    constexpr int32_t AsInt32() const { return static_cast<int32_t>(AsUint32()); }
    constexpr double AsDouble() const
    {
        switch (kind_) {
        case Kind::Real:
            return real_;
        case Kind::Signed:
            return static_cast<double>(static_cast<int64_t>(bits_));
        default:
            return static_cast<double>(bits_);
        }
    }
    constexpr float AsFloat() const { return static_cast<float>(AsDouble()); }

    constexpr bool operator==(const ValueCell&) const = default;

private:
    enum class Kind : uint8_t { Signed, Unsigned, Real };

    Kind kind_ = Kind::Signed;
    uint64_t bits_ = 0;
    double real_ = 0.0;
};

// The INI key names of a value: the long name first, then aliases.
struct KeyNames {
    static constexpr uint32_t kCapacity = 4;
    std::array<std::string_view, kCapacity> names{};
    uint32_t count = 0;

    constexpr bool empty() const { return count == 0; }
    constexpr uint32_t size() const { return count; }
    constexpr const std::string_view* begin() const { return names.data(); }
    constexpr const std::string_view* end() const { return names.data() + count; }
    constexpr std::string_view front() const { return names[0]; }
    constexpr std::string_view operator[](uint32_t i) const { return names[i]; }
    constexpr bool operator==(const KeyNames&) const = default;
};

// The C++ kind of a bound member.
enum class MemberKind : uint8_t {
    None,
    Int32,        // int32_t
    Uint32,       // uint32_t
    Int64,        // int64_t
    Uint64,       // uint64_t
    Float,        // float
    Double,       // double
    Text,         // std::string
    Bytes,        // ByteList
    WordQueue,    // ValueQueue<uint32_t>
    IntQueue,     // ValueQueue<int32_t>
    DoubleQueue,  // ValueQueue<double>
    PvtQueue,     // PvtPointQueue
};

template <class T>
constexpr MemberKind MemberKindOf()
{
    if constexpr (std::is_same_v<T, int32_t>)
        return MemberKind::Int32;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return MemberKind::Uint32;
    else if constexpr (std::is_same_v<T, int64_t>)
        return MemberKind::Int64;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return MemberKind::Uint64;
    else if constexpr (std::is_same_v<T, float>)
        return MemberKind::Float;
    else if constexpr (std::is_same_v<T, double>)
        return MemberKind::Double;
    else if constexpr (std::is_same_v<T, std::string>)
        return MemberKind::Text;
    else if constexpr (std::is_same_v<T, ByteList>)
        return MemberKind::Bytes;
    else if constexpr (std::is_same_v<T, ValueQueue<uint32_t>>)
        return MemberKind::WordQueue;
    else if constexpr (std::is_same_v<T, ValueQueue<int32_t>>)
        return MemberKind::IntQueue;
    else if constexpr (std::is_same_v<T, ValueQueue<double>>)
        return MemberKind::DoubleQueue;
    else if constexpr (std::is_same_v<T, PvtPointQueue>)
        return MemberKind::PvtQueue;
    else
        return MemberKind::None;
}

// Which member of the block holds a value. It names the member, not an
// address: `locate` finds the member inside whichever block object it is
// asked about, so a copied block reads and writes its own members. `index`
// selects an element when the member is an array.
struct MemberRef {
    MemberKind kind = MemberKind::None;
    void* (*locate)(CParameterData&) = nullptr;
    uint32_t index = 0;

    constexpr bool IsBound() const { return locate != nullptr; }
};

// The value attributes of a parameter.
struct ParameterBinding {
    KeyNames keyNames;
    std::string_view section;
    double scale = 1.0;
    uint32_t unitClass = 1;
    uint32_t wireType = 0;
    uint32_t memberType = 0;
    uint32_t unpackAction = 0;  // 2: OnDataReceived after unpacking
    uint32_t validation = 0;
    ValueCell minimum;
    ValueCell maximum;
    std::span<const ValueCell> listValues;
    uint8_t blockTransferCopy = 0;
    MemberRef member;
};

// One declared parameter id as the active layout addresses it; also the
// request descriptor handed to the communication manager.
struct ParameterEntry {
    uint32_t address = 0;   // serial index or CANopen object; 0: not on this firmware
    uint32_t access = 0;    // bit 0 readable, bit 1 writable
    uint32_t subIndex = 0;  // 1-based field position
    uint32_t firstBit = 0;
    uint32_t lastBit = 0;
    uint8_t blockTransfer = 0;
    uint8_t wholeBlock = 0;
    uint8_t reservedOption = 0;
    uint8_t pdoMappable = 0;
    // 1 when the applied layout lists the id. A bit view whose layout does
    // not list it has no bit range of its own (its range reads 0..0).
    uint8_t inLayout = 0;
    std::string_view description;
    ParameterBinding binding;
};

// One parameter id in one layout (both address columns).
struct LayoutEntry {
    uint32_t id = 0;
    uint32_t canObject = 0;
    uint32_t serialIndex = 0;
    uint32_t access = 0;
    uint32_t canSubIndex = 0;
    uint32_t serialSubIndex = 0;
    uint32_t firstBit = 16;
    uint32_t lastBit = 16;
    uint8_t blockTransfer = 0;
    uint8_t pdoMappable = 0;
    uint8_t reservedOption = 0;
    uint8_t wholeBlock = 0;
    std::string_view description;
    ParameterBinding binding;
};

// A layout: its entries (one per id, in the order the table lists them).
using ParameterLayout = std::span<const LayoutEntry>;
