/*
 * Works out the sampling figures of a trace from its settings and manages one file descriptor.
 * Nothing derived is stored: GetTotalWords uses GetSamples, which uses GetDivider, and each of
 * them asks GetChannelWords, so a changed channel shows at the next call. The descriptor changes
 * hands by atomic exchange, so two concurrent callers cannot both take the same one.
 */
#include "app/model/TraceSettings.h"

#include "app/model/transfer/ParameterConversion.h"

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace qvx_drive {

TraceSettings::~TraceSettings()
{
    CloseHandle();
}

void TraceSettings::SetHandle(int handle)
{
    const int previous = m_handle.exchange(handle);
    // Setting the handle already held must not close it, or the record would keep a closed
    // descriptor.
    if (previous >= 0 && previous != handle)
        ::close(previous);
}

void TraceSettings::CloseHandle()
{
    const int handle = TakeHandle();
    if (handle >= 0)
        ::close(handle);
}

namespace {

// Rounded half up, saturating at the 32-bit range; NaN gives 0.
int32_t RoundHalfUp(double value)
{
    // The floor makes the value whole, so truncating drops nothing more: 2.5 gives floor(3.0) = 3
    // and -2.5 gives floor(-2.0) = -2.
    return ToParameterInt(std::floor(value + 0.5), Rounding::kTruncate);
}

}  // namespace

int32_t TraceSettings::GetChannelWords() const
{
    int64_t words = 0;
    for (const SignalEntry* channel : m_channels) {
        if (channel != nullptr)
            words += channel->width;
    }
    // Summed in 64 bits and clamped; a negative sum becomes 0, which the callers treat as having
    // no channels.
    return static_cast<int32_t>(std::clamp<int64_t>(words, 0, INT32_MAX));
}

int32_t TraceSettings::GetDivider() const
{
    const int32_t words = GetChannelWords();
    if (words == 0)
        return 0;
    const int32_t perChannel = m_sampleMemory / words;
    const int32_t count = RoundHalfUp(m_duration * m_sampleRate);
    // Without room for one sample per channel there is nothing to divide.
    if (perChannel <= 0 || count < perChannel)
        return 0;
    // With rate 20000, memory 800, duration 0.1 and one channel of width 1, count is 2000 and
    // perChannel 800; 2000 / 800 is 2 in whole numbers, so the divider is 1.
    return count / perChannel - 1;
}

int32_t TraceSettings::GetSamples() const
{
    const int32_t words = GetChannelWords();
    if (words == 0 || m_triggerMode == 3)
        return 0;
    // Adding 1 in double cannot overflow. In the same example 2000 / 2 gives 1000, which the
    // memory limit cuts to 800.
    const double divided = m_sampleRate * m_duration / (static_cast<double>(GetDivider()) + 1.0);
    return std::max(0, std::min(ToParameterInt(divided, Rounding::kTruncate), m_sampleMemory / words));
}

int32_t TraceSettings::GetDelaySamples() const
{
    return RoundHalfUp(m_triggerDelay * m_sampleRate);
}

int32_t TraceSettings::GetTotalWords() const
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(GetChannelWords()) * GetSamples(), INT32_MIN, INT32_MAX));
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
