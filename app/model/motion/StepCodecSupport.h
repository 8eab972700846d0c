#pragma once

// What the step codec's files share: its messages, constants and helpers.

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

namespace qvx_drive::step_codec {

// ---- Fixed-width fields ----------------------------------------------------

template <typename T>
inline T Saturate(double value)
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
inline double RoundUpHalf(double value)
{
    return std::trunc(value + 0.5);
}

// Halves away from zero: positions and register values.
inline double RoundAway(double value)
{
    return std::round(value);
}

// A quotient whose divisor is 0 is not a number, and so writes 0.
inline double Divide(double numerator, double divisor)
{
    return divisor != 0.0 ? numerator / divisor : std::numeric_limits<double>::quiet_NaN();
}

inline int32_t ToCounts(double value, double scale)
{
    return Saturate<int32_t>(RoundAway(Divide(value, scale)));
}

inline uint16_t ToMilliseconds16(double seconds)
{
    return Saturate<uint16_t>(RoundUpHalf(seconds * 1000.0));
}

inline int32_t ToMilliseconds32(double seconds)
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

inline uint32_t Bits(uint32_t word, int first, int count)
{
    return (word >> first) & ((1u << count) - 1);
}

// The operator of a register step: the two flags and, when valid, its kind.
inline std::unique_ptr<DataModify> DecodeDataModify(uint32_t w0)
{
    auto op = std::make_unique<DataModify>();
    op->SetFlag(0, Bits(w0, 5, 1) != 0);
    op->SetFlag(1, Bits(w0, 6, 1) != 0);
    if (Bits(w0, 7, 3) < 5)
        op->SetKind(Bits(w0, 7, 3));
    return op;
}

// The operator of a bit-set step: its flag and, below `kinds`, its kind.
inline std::unique_ptr<BitSetModify> DecodeBitSetModify(uint32_t w0, uint32_t kinds)
{
    auto op = std::make_unique<BitSetModify>();
    op->SetFlag(0, Bits(w0, 5, 1) != 0);
    if (Bits(w0, 6, 3) < kinds)
        op->SetKind(Bits(w0, 6, 3));
    return op;
}

inline uint32_t Field(uint32_t value, int first, int count)
{
    return (value & ((1u << count) - 1)) << first;
}

// The reference field of `bits` bits: all ones for a target that cannot be
// found; a value that would read as that, or does not fit, is refused.
inline bool PackReference(uint32_t reference, int bits, uint32_t& field)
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

inline uint16_t UnpackReference(uint32_t field, int bits)
{
    return field == (1u << bits) - 1 ? StepCodec::kNoReference : static_cast<uint16_t>(field);
}

// ---- Texts -----------------------------------------------------------------

inline qvx_sam::StorageItem StringItem(const std::string& text)
{
    qvx_sam::StorageItem item(text.begin(), text.end());
    item.push_back(0);
    return item;
}

inline std::string ItemString(std::span<const uint8_t> item)
{
    std::size_t length = 0;
    while (length < item.size() && item[length] != 0)
        ++length;
    return std::string(item.begin(), item.begin() + static_cast<std::ptrdiff_t>(length));
}

inline qvx_sam::StorageItem DoubleItem(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qvx_sam::StorageItem item(8);
    for (std::size_t i = 0; i < 8; ++i)
        item[i] = static_cast<uint8_t>(bits >> (8 * i));
    return item;
}

inline bool ItemDouble(std::span<const uint8_t> item, double& value)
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

inline uint32_t IndexKey(int32_t number)
{
    const auto n = static_cast<uint32_t>(number);
    return n * 0x10000u + (n & 0xFFFF);
}

// ---- Dynamics formats ------------------------------------------------------

inline const FixedPointFormat& VelocityFormat()
{
    return *GetFixedPointFormat(true, 64, 32);
}

inline const FixedPointFormat& RampFormat()
{
    return *GetFixedPointFormat(true, 32, 27);
}

constexpr uint32_t kJerkWord = 0x10000000;
constexpr std::size_t kDynamicsWords = 10;

inline uint32_t OperatorFlag(const OperatorFlags* flags, uint32_t bit)
{
    return flags != nullptr && flags->TestFlag(bit) ? 1u : 0u;
}

// The option flag of a wait or test is taken when bits 8 and 9 read 1 and 0.
inline bool OptionFlagOf(uint32_t w0)
{
    return Bits(w0, 8, 2) == 1;
}

template <typename T>
inline StepCodec::Decoded Finish(std::unique_ptr<T> action, uint16_t reference = StepCodec::kNoReference)
{
    StepCodec::Decoded decoded;
    decoded.step = std::make_unique<ActionStep>(std::move(action));
    decoded.reference = reference;
    return decoded;
}

}  // namespace qvx_drive::step_codec
