/*
 * Keeps, for six transmit events, the set of TPDOs each one sends together with the event's own
 * settings. The setters replace a whole set and its settings at once, while Assign, Unassign and
 * IsAssigned work on a single TPDO's bit. Those three find the set through SetOf and the bit
 * through TpdoBit. Nothing here is sent anywhere; the values just stay in the public fields.
 */
#include "app/connection/AsynchronousTransmission.h"

#include "interfaces/PellixTypes.h"

void CAsynchronousTransmission::SetTimer1(uint32_t tpdos, uint32_t cycleTime)
{
    timer1Tpdos = tpdos;
    timer1CycleTime = cycleTime;
}

void CAsynchronousTransmission::SetTimer2(uint32_t tpdos, uint32_t cycleTime)
{
    timer2Tpdos = tpdos;
    timer2CycleTime = cycleTime;
}

// The value comes before the delta here, but the fields are declared the other way round. All
// parameters are uint32_t, so swapped arguments still compile.
void CAsynchronousTransmission::SetValueChanged(uint32_t tpdos, uint32_t object, uint32_t objectValue, uint32_t delta)
{
    valueChangedTpdos = tpdos;
    valueChangedObject = object;
    valueChangedObjectValue = objectValue;
    valueChangedDelta = delta;
}

void CAsynchronousTransmission::SetValueReached(uint32_t tpdos, uint32_t object, uint32_t objectValue, uint32_t target,
                                                uint32_t direction)
{
    valueReachedTpdos = tpdos;
    valueReachedObject = object;
    valueReachedObjectValue = objectValue;
    valueReachedTarget = target;
    valueReachedDirection = direction;
}

void CAsynchronousTransmission::SetBitMonitor1(uint32_t tpdos, uint32_t object, uint32_t objectValue, uint32_t mask)
{
    bitMonitor1Tpdos = tpdos;
    bitMonitor1Object = object;
    bitMonitor1ObjectValue = objectValue;
    bitMonitor1Mask = mask;
}

void CAsynchronousTransmission::SetBitMonitor2(uint32_t tpdos, uint32_t object, uint32_t objectValue, uint32_t mask)
{
    bitMonitor2Tpdos = tpdos;
    bitMonitor2Object = object;
    bitMonitor2ObjectValue = objectValue;
    bitMonitor2Mask = mask;
}

// Only 1, 3 to 5 and 21 to 26 have a bit. For another number, such as 2, the 0 makes Assign and
// Unassign leave the set as it was.
uint32_t CAsynchronousTransmission::TpdoBit(int tpdoNumber)
{
    switch (tpdoNumber) {
    case 1:
        return TPDO1;
    case 3:
        return TPDO3;
    case 4:
        return TPDO4;
    case 5:
        return TPDO5;
    case 21:
        return TPDO21;
    case 22:
        return TPDO22;
    case 23:
        return TPDO23;
    case 24:
        return TPDO24;
    case 25:
        return TPDO25;
    case 26:
        return TPDO26;
    default:
        return 0;
    }
}

// The pointer leads into this object, so writing through it changes the field itself. An unknown
// kind gives null, which each caller tests before use.
uint32_t* CAsynchronousTransmission::SetOf(int kind)
{
    switch (kind) {
    case Timer1:
        return &timer1Tpdos;
    case Timer2:
        return &timer2Tpdos;
    case BitMonitor1:
        return &bitMonitor1Tpdos;
    case BitMonitor2:
        return &bitMonitor2Tpdos;
    case ValueChanged:
        return &valueChangedTpdos;
    case ValueReached:
        return &valueReachedTpdos;
    default:
        return nullptr;
    }
}

bool CAsynchronousTransmission::IsAssigned(int kind, int tpdoNumber) const
{
    // SetOf is not const; the cast is harmless because the set is only read here.
    const uint32_t* set = const_cast<CAsynchronousTransmission*>(this)->SetOf(kind);
    const uint32_t bit = TpdoBit(tpdoNumber);
    return set && bit != 0 && (*set & bit) != 0;
}

void CAsynchronousTransmission::Assign(int kind, int tpdoNumber)
{
    uint32_t* set = SetOf(kind);
    if (set)
        *set |= TpdoBit(tpdoNumber);
}

void CAsynchronousTransmission::Unassign(int kind, int tpdoNumber)
{
    uint32_t* set = SetOf(kind);
    if (set)
        *set &= ~TpdoBit(tpdoNumber);
}
