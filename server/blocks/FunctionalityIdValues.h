#pragma once

// The functionality table block (block 0x4E, drive object 0x208E, section
// "Functionality ID Values"): which functions the drive's firmware offers
// and which resources and hardware inputs and outputs each takes. The drive
// reports it in one of two generations, chosen by the feature level:
//
// - the flag table (levels 12 to 49): a structure id and, for 21 functions,
//   five flags each (Supported, Pdi_Consumed, Resource_Consumed,
//   Resource_Required, Resource_Shared);
// - the word table (levels 52 and 53): two firmware functionality words and,
//   for 28 hardware groups, a support data word, a consumed hardware inputs
//   word and a consumed hardware outputs word, each readable whole and
//   through bit views.
//
// The server only reads the table. PackSupportWords converts the flag table
// into the word table when an older project is migrated.

#include <cstdint>

#include "server/params/ParameterData.h"

class CFunctionalityIdValues : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x404E0000;
    static constexpr uint32_t kFlagCount = 106;  // F0 (structure id) and five flags of 21 functions
    static constexpr uint32_t kWordCount = 86;   // W1, W2 and three words of 28 groups

    // The functions of the flag table, in table order.
    enum Function : uint32_t {
        Step,
        Dir,
        AuxEncoderA,
        AuxEncoderB,
        AuxEncoderI,
        Capture1,
        Capture2,
        Capture3,
        HallVelocity,
        EncoderEmulation,
        VelocityLoop,
        PositionLoop,
        Capture,
        CommandProfiler,
        SCurve,
        Pvt,
        EncoderFollowing,
        PwmInput,
        PwmDirInput,
        Thermistor,
        MotionEngine,
        kFunctionCount
    };
    // The five flags of a function, in table order.
    enum Flag : uint32_t { Supported, PdiConsumed, ResourceConsumed, ResourceRequired, ResourceShared };

    CFunctionalityIdValues();
    ~CFunctionalityIdValues() override;

    // Rewrites the support words that the flag table describes: the two
    // firmware functionality words and the support data and consumed inputs
    // words of the step and direction, auxiliary encoder, capture, PWM, Hall
    // velocity and encoder emulation groups. Every field is masked to its
    // width. Returns the block.
    CFunctionalityIdValues& PackSupportWords();

    // Fn for the flag table: flag `flag` of function `function`.
    uint32_t& FlagOf(Function function, Flag flag) { return flags[1 + 5 * function + flag]; }
    // Ws, s from 1 to 86.
    uint32_t& Word(uint32_t s) { return words[s - 1]; }

    uint32_t flags[kFlagCount] = {};
    uint32_t words[kWordCount] = {};
};
