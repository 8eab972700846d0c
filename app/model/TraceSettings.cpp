#include "app/model/TraceSettings.h"

#include <unistd.h>

namespace qvx_drive {

TraceSettings::~TraceSettings()
{
    CloseHandle();
}

void TraceSettings::SetHandle(int handle)
{
    const int previous = m_handle.exchange(handle);
    if (previous >= 0 && previous != handle)
        ::close(previous);
}

void TraceSettings::CloseHandle()
{
    const int handle = TakeHandle();
    if (handle >= 0)
        ::close(handle);
}

bool TraceSettings::Equals(const TraceSettings& other) const
{
    if (m_channels != other.m_channels)
        return false;
    if (m_sampleRate != other.m_sampleRate || m_sampleMemory != other.m_sampleMemory ||
        m_thirdValue != other.m_thirdValue || m_triggerMode != other.m_triggerMode)
        return false;
    if (m_triggerSignal != other.m_triggerSignal) {
        if (m_triggerSignal == nullptr || other.m_triggerSignal == nullptr ||
            !m_triggerSignal->Equals(*other.m_triggerSignal))
            return false;
    }
    return m_duration == other.m_duration && m_triggerDelay == other.m_triggerDelay &&
           m_triggerLevel == other.m_triggerLevel && m_triggerEdge == other.m_triggerEdge &&
           m_eighthValue == other.m_eighthValue;
}

void TraceSettings::CopyFrom(const TraceSettings& other)
{
    if (&other == this)
        return;
    m_sampleRate = other.m_sampleRate;
    m_sampleMemory = other.m_sampleMemory;
    m_thirdValue = other.m_thirdValue;
    m_triggerMode = other.m_triggerMode;
    m_duration = other.m_duration;
    m_triggerSignal = other.m_triggerSignal;
    m_triggerDelay = other.m_triggerDelay;
    m_triggerLevel = other.m_triggerLevel;
    m_triggerEdge = other.m_triggerEdge;
    m_eighthValue = other.m_eighthValue;
    m_channels = other.m_channels;
}

}  // namespace qvx_drive
