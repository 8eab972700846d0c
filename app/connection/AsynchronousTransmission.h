#pragma once

// The event settings of the transmit PDOs: which TPDOs each event sends, with
// the event's own settings. A TPDO set holds one bit per TPDO number (there is
// no TPDO 2).

#include <cstdint>

class CAsynchronousTransmission {
public:
    // Event kinds as the pages number them.
    enum Kind { Timer1 = 0, Timer2 = 1, BitMonitor1 = 2, BitMonitor2 = 3, ValueChanged = 4, ValueReached = 5 };

    virtual ~CAsynchronousTransmission() = default;

    void SetTimer1(uint32_t tpdos, uint32_t cycleTime);
    void SetTimer2(uint32_t tpdos, uint32_t cycleTime);
    void SetValueChanged(uint32_t tpdos, uint32_t object, uint32_t objectValue, uint32_t delta);
    void SetValueReached(uint32_t tpdos, uint32_t object, uint32_t objectValue, uint32_t target, uint32_t direction);
    void SetBitMonitor1(uint32_t tpdos, uint32_t object, uint32_t objectValue, uint32_t mask);
    void SetBitMonitor2(uint32_t tpdos, uint32_t object, uint32_t objectValue, uint32_t mask);

    bool IsAssigned(int kind, int tpdoNumber) const;
    void Assign(int kind, int tpdoNumber);
    void Unassign(int kind, int tpdoNumber);

    // The bit of a TPDO number in a TPDO set, 0 for a number without one.
    static uint32_t TpdoBit(int tpdoNumber);

    uint32_t timer1Tpdos = 0;
    uint32_t timer1CycleTime = 0;
    uint32_t timer2Tpdos = 0;
    uint32_t timer2CycleTime = 0;
    uint32_t valueChangedTpdos = 0;
    uint32_t valueChangedObject = 0;
    uint32_t valueChangedDelta = 0;
    uint32_t valueChangedObjectValue = 0;
    uint32_t valueReachedTpdos = 0;
    uint32_t valueReachedObject = 0;
    uint32_t valueReachedTarget = 0;
    uint32_t valueReachedDirection = 0;
    uint32_t valueReachedObjectValue = 0;
    uint32_t bitMonitor1Tpdos = 0;
    uint32_t bitMonitor1Object = 0;
    uint32_t bitMonitor1Mask = 0;
    uint32_t bitMonitor1ObjectValue = 0;
    uint32_t bitMonitor2Tpdos = 0;
    uint32_t bitMonitor2Object = 0;
    uint32_t bitMonitor2Mask = 0;
    uint32_t bitMonitor2ObjectValue = 0;

private:
    uint32_t* SetOf(int kind);
};
