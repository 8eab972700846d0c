#pragma once

#include <cstdint>

#include "server/params/ParameterData.h"

// The motion engine's dynamic program (structure index 0x73, from feature
// level 49): 28 program words of one motion step the drive runs at once,
// written as a whole block.
class CMotionEngineDynamicProgram : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x40730000;
    static constexpr uint32_t kProgramWords = 28;

    CMotionEngineDynamicProgram();

    // Sets every program word to 0.
    void ClearProgram();
    // Clears the program, then takes words off the front of the list, low
    // byte first (an odd last byte is a word's low byte), up to 28 words;
    // the bytes beyond them stay in the list.
    bool LoadProgramWords(ByteList& bytes);

    uint32_t programWords[kProgramWords] = {};  // 0x730000 + k
};
