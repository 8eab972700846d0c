#pragma once

// One drive object that may travel in a PDO: its catalogue name, index,
// sub-index and data type, with the texts the mapping pages show.

#include <cstdint>
#include <string>

#include "interfaces/PellixTypes.h"

class CPDOMappableObject {
public:
    CPDOMappableObject() = default;
    virtual ~CPDOMappableObject() = default;

    // Applied once to a new object. A data type outside the known five leaves
    // the size text, the type text and the flags as they were.
    void Configure(const std::string& name, uint32_t index, uint32_t subIndex, int32_t dataType, int32_t mappingId);

    // The object's size inside a PDO: an 8-bit object still takes one 16-bit
    // word, so everything that is neither 32 nor 64 bits counts as one word.
    uint32_t SizeInWords() const { return is64Bit ? 4u : (is32Bit ? 2u : 1u); }
    uint32_t SizeIn(bool byteUnits) const { return byteUnits ? SizeInWords() * 2u : SizeInWords(); }

    std::string name;
    std::string indexText;
    std::string subIndexText;
    std::string sizeText;
    std::string typeText = "INT";
    int32_t dataType = INTEGER;
    bool is32Bit = false;
    bool is64Bit = false;
    int32_t mappingId = EmptyMappingID;
    uint32_t index = 0;
    uint32_t subIndex = 0;
};
