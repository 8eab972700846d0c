#pragma once

// A block for the text entries of project files: one field per text form
// and validation rule, all in one layout, in the sections "Text Probe" and
// "Other Probe".

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

class CTextProbeBlock : public CParameterData {
public:
    CTextProbeBlock();

    // Ids (in sub-index order but for kBytes, which comes last); the key of
    // each is in the layout table.
    enum Id : uint32_t {
        kRangeS32 = 0x7B0000,  // s32, 0..100
        kRangeU32,             // u32, 0..100
        kRangeF,               // float, 0..100
        kRangeD,               // double, 0..100
        kMinusOne,             // u32, 4294967295 (-1)..10
        kMaskS,                // s32, forbidden 0xF0
        kMaskU,                // u32, forbidden 0xF0
        kAcceptU,              // u32, one of 1, 2, 4
        kRejectU,              // u32, none of 1, 2, 4
        kAcceptD,              // double, one of 2.5, 5
        kAcceptF,              // float, one of 2.5, 5
        kText,                 // text, 32 at most
        kLongText,             // text, 64 at most
        kUnit0,                // double, unit class 0, 0..60
        kUnit15,               // double, unit class 15, 0..5
        kS16,                  // 16-bit signed in an s32
        kU16,                  // 16-bit unsigned in a u32
        kU8,                   // 8-bit unsigned in a u32
        kS8,                   // 8-bit signed in an s32
        kU64,                  // u64, read back
        kS64,                  // s64, written only
        kBytes,                // byte list, written only
        kAlias,                // keys "Long_Name" and "Alias"
        kNoKey,                // section, no key, 0..100
        kNoSection,            // key, no section
        kPlainD,               // double, no rule
        kPlainF,               // float, no rule
        kOther,                // u32 in "Other Probe"
        kOtherMissing,         // u32 in "Other Probe"
        kIdCount = kOtherMissing - kRangeS32 + 1
    };

    int32_t s32[kIdCount] = {};
    uint32_t u32[kIdCount] = {};
    float f[kIdCount] = {};
    double d[kIdCount] = {};
    std::string text[kIdCount];
    uint64_t u64 = 0;
    int64_t s64 = 0;
    ByteList bytes = {'A', 'B'};  // as long as its counted size, so the image is whole
};
