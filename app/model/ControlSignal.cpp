/*
 * Identifies a signal by kind and index, both fixed at construction, and classes it as digital or
 * analog by kind.
 */
#include "app/model/ControlSignal.h"

namespace qvx_drive {

ControlSignal::ControlSignal() : m_kind(kSignalNone), m_index(0) {}

ControlSignal::ControlSignal(int32_t kind, int32_t index) : m_kind(kind), m_index(index) {}

bool ControlSignal::Equals(const ControlSignal& other) const
{
    return m_kind == other.m_kind && m_index == other.m_index;
}

bool ControlSignal::IsDigital() const
{
    switch (m_kind) {
    case kSignalAnalogInput:
    case kSignalAnalogOutput:
    case kSignalCurrentSense:
    case kSignalThermistorInput:
        return false;
    // A kind added to the enum counts as digital unless listed above.
    default:
        return true;
    }
}

}  // namespace qvx_drive
