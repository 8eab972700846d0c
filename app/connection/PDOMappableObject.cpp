/*
 * Fills one catalogue object with its numbers and the texts shown for them, and sets the width
 * flags from the data type, on which SizeInWords depends.
 */
#include "app/connection/PDOMappableObject.h"

#include <cstdio>

void CPDOMappableObject::Configure(const std::string& newName, uint32_t newIndex, uint32_t newSubIndex,
                                   int32_t newDataType, int32_t newMappingId)
{
    name = newName;
    index = newIndex;
    subIndex = newSubIndex;
    char text[32];
    // The index text is bare upper-case hexadecimal, the sub-index text decimal with at least two
    // digits: 0x60FF with sub-index 5 gives "60FF" and "05".
    std::snprintf(text, sizeof text, "%X", newIndex);
    indexText = text;
    std::snprintf(text, sizeof text, "%02u", newSubIndex);
    subIndexText = text;
    dataType = newDataType;
    mappingId = newMappingId;
    switch (newDataType) {
    case U_S_INTEGER:
        sizeText = "16";
        typeText = "USINT";
        break;
    case INTEGER:
        sizeText = "16";
        typeText = "INT";
        break;
    case U_INTEGER:
        sizeText = "16";
        typeText = "UINT";
        break;
    case D_INTEGER:
        sizeText = "32";
        typeText = "DINT";
        is32Bit = true;
        break;
    case U_LONG_INTEGER:
        sizeText = "64";
        typeText = "ULINT";
        is64Bit = true;
        break;
    default:
        break;
    }
}
