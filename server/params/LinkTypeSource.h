#pragma once

#include "interfaces/PellixTypes.h"

// Tells a block which kind of link its session uses, so that a layout is
// applied with the serial or the CAN address column. The session (through
// its communication manager) implements it; a block that is given none
// uses the serial column.
class ILinkTypeSource {
public:
    virtual ~ILinkTypeSource() = default;
    virtual PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const = 0;
};
