#pragma once

// Small blocks declared the way the real blocks are, for the tests of the
// parameter data core.

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// One member of every kind and one id per (wire type, member type) pair.
// Feature level (id & 0xFFFF) + 1 makes that id alone the block's only
// field, so a pack of the id is exactly its own encoding.
class CProbeBlock : public CParameterData {
public:
    CProbeBlock();

    static constexpr uint32_t kS16 = 0x7C0000;        // 0 / 0, int32
    static constexpr uint32_t kU16 = 0x7C0001;        // 1 / 1, uint32
    static constexpr uint32_t kS32 = 0x7C0002;        // 2 / 2
    static constexpr uint32_t kU32 = 0x7C0003;        // 3 / 3
    static constexpr uint32_t kU8 = 0x7C0004;         // 17 / 17
    static constexpr uint32_t kS8 = 0x7C0005;         // 18 / 18
    static constexpr uint32_t kS48 = 0x7C0006;        // 10 / 10, int64
    static constexpr uint32_t kU48 = 0x7C0007;        // 11 / 11, uint64
    static constexpr uint32_t kS64 = 0x7C0008;        // 20 / 20
    static constexpr uint32_t kU64 = 0x7C0009;        // 21 / 21
    static constexpr uint32_t kS16D = 0x7C000A;       // 0 / 6, double
    static constexpr uint32_t kU16D = 0x7C000B;       // 1 / 6
    static constexpr uint32_t kS32D = 0x7C000C;       // 2 / 6, scale 2^-14
    static constexpr uint32_t kU32D = 0x7C000D;       // 3 / 6
    static constexpr uint32_t kU8D = 0x7C000E;        // 17 / 6
    static constexpr uint32_t kS8D = 0x7C000F;        // 18 / 6
    static constexpr uint32_t kS48D = 0x7C0010;       // 10 / 6
    static constexpr uint32_t kU48D = 0x7C0011;       // 11 / 6
    static constexpr uint32_t kS64D = 0x7C0012;       // 20 / 6
    static constexpr uint32_t kU64D = 0x7C0013;       // 21 / 6
    static constexpr uint32_t kU16F = 0x7C0014;       // 1 / 5, float
    static constexpr uint32_t kFloat = 0x7C0015;      // 5 / 5
    static constexpr uint32_t kDouble = 0x7C0016;     // 6 / 6
    static constexpr uint32_t kText = 0x7C0017;       // 7 / 7
    static constexpr uint32_t kBytes = 0x7C0018;      // 8 / 8
    static constexpr uint32_t kWords = 0x7C0019;      // 12 / 1, word queue
    static constexpr uint32_t kInts = 0x7C001A;       // 13 / 2, int queue
    static constexpr uint32_t kDoubles = 0x7C001B;    // 15 / 15, double queue
    static constexpr uint32_t kPvtSerial = 0x7C001C;  // 19 / 19
    static constexpr uint32_t kPvtCan = 0x7C001D;     // 16 / 16
    static constexpr uint32_t kTrace = 0x7C001E;      // 24 / 24, byte list
    static constexpr uint32_t kUnitD = 0x7C001F;      // 2 / 6, unit class 5
    static constexpr uint32_t kNotify = 0x7C0020;     // 2 / 6, unpack action 2

    static constexpr uint32_t LevelOf(uint32_t id) { return (id & 0xFFFF) + 1; }

    void OnDataReceived() override { ++dataReceivedCalls; }
    void OnValuesUpdated() override { ++valuesUpdatedCalls; }

    int32_t s32 = 0;
    uint32_t u32 = 0;
    int64_t s64 = 0;
    uint64_t u64 = 0;
    double d = 0.0;
    float f = 0.0f;
    std::string text;
    ByteList bytes;
    ValueQueue<uint32_t> words;
    ValueQueue<int32_t> ints;
    ValueQueue<double> doubles;
    PvtPointQueue points;

    int dataReceivedCalls = 0;
    int valuesUpdatedCalls = 0;
};

// A word before, a bit-field word with four bit ranges, a word after.
// Level 1 gives the bit ranges one sub-index; level 2 gives them sub-indices
// of their own (consecutive fields on one word).
class CBitFieldBlock : public CParameterData {
public:
    CBitFieldBlock();

    static constexpr uint32_t kBefore = 0x7D0000;
    static constexpr uint32_t kWord = 0x7D0001;  // whole word
    static constexpr uint32_t kHigh = 0x7D0002;  // bits 8..15
    static constexpr uint32_t kLow = 0x7D0003;   // bits 0..7
    static constexpr uint32_t kBit3 = 0x7D0004;  // bit 3
    static constexpr uint32_t kTop = 0x7D0005;   // bits 9..15
    static constexpr uint32_t kAfter = 0x7D0006;

    uint32_t before = 0;
    uint32_t flags = 0;
    uint32_t after = 0;
};

// A stored block: every value travels with the whole block, which ends in
// its checksum.
class CStoredBlock : public CParameterData {
public:
    CStoredBlock();

    static constexpr uint32_t kBlockId = 0x407E0000;
    static constexpr uint32_t kSpeed = 0x7E0000;     // unsigned 16-bit
    static constexpr uint32_t kOffset = 0x7E0001;    // signed 32-bit
    static constexpr uint32_t kChecksum = 0x7E0002;  // unsigned 16-bit

    uint32_t speed = 0;
    int32_t offset = 0;
    uint32_t checksum = 0;
};

// Address columns: a parameter only the serial link has, read-only and
// write-only parameters, two ids on one sub-index, values in an array.
class CColumnBlock : public CParameterData {
public:
    CColumnBlock();

    static constexpr uint32_t kBlockId = 0x407F0000;
    static constexpr uint32_t kBoth = 0x7F0000;          // sub 1, both columns
    static constexpr uint32_t kSerialOnly = 0x7F0001;    // sub 2, CAN object 0
    static constexpr uint32_t kReadOnly = 0x7F0002;      // sub 3, access 1
    static constexpr uint32_t kTwinLow = 0x7F0003;       // sub 4
    static constexpr uint32_t kTwinHigh = 0x7F0004;      // sub 4 as well
    static constexpr uint32_t kWriteOnly = 0x7F0005;     // sub 5, access 2
    static constexpr uint32_t kOnlyInLevel1 = 0x7F0006;  // sub 6 at level 1, absent at level 2

    uint32_t slots[7] = {10, 11, 12, 13, 14, 15, 16};
};
