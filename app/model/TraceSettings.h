#pragma once

#include "app/model/SignalEntry.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace qvx_drive {

// The trace: sample rate and memory, trigger and duration, and the channels,
// which point to entries of the scope signals' array (never owned here).
// Two run-time members take no part in comparison or copy: the sample buffer
// and a system handle (a descriptor, -1 for none) the record owns and closes.
class TraceSettings {
public:
    TraceSettings() = default;
    TraceSettings(const TraceSettings&) = delete;
    TraceSettings& operator=(const TraceSettings&) = delete;
    ~TraceSettings();

    // The same channel entries in order (the same objects), the trigger
    // signal the same entry or an equal one, and every value equal.
    bool Equals(const TraceSettings& other) const;
    // Every value; the channels and the trigger as the same entries.
    void CopyFrom(const TraceSettings& other);

    uint32_t GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(uint32_t value) { m_sampleRate = value; }
    int32_t GetSampleMemory() const { return m_sampleMemory; }
    void SetSampleMemory(int32_t value) { m_sampleMemory = value; }
    int32_t GetThirdValue() const { return m_thirdValue; }
    void SetThirdValue(int32_t value) { m_thirdValue = value; }
    int32_t GetTriggerMode() const { return m_triggerMode; }
    void SetTriggerMode(int32_t value) { m_triggerMode = value; }
    double GetDuration() const { return m_duration; }
    void SetDuration(double value) { m_duration = value; }
    SignalEntry* GetTriggerSignal() const { return m_triggerSignal; }
    void SetTriggerSignal(SignalEntry* entry) { m_triggerSignal = entry; }
    double GetTriggerDelay() const { return m_triggerDelay; }
    void SetTriggerDelay(double value) { m_triggerDelay = value; }
    double GetTriggerLevel() const { return m_triggerLevel; }
    void SetTriggerLevel(double value) { m_triggerLevel = value; }
    int32_t GetTriggerEdge() const { return m_triggerEdge; }
    void SetTriggerEdge(int32_t value) { m_triggerEdge = value; }
    double GetEighthValue() const { return m_eighthValue; }
    void SetEighthValue(double value) { m_eighthValue = value; }

    const std::vector<SignalEntry*>& GetChannels() const { return m_channels; }
    void AddChannel(SignalEntry* entry) { m_channels.push_back(entry); }
    void ClearChannels() { m_channels.clear(); }

    // Derived values. The channel words S are the sum of the channels'
    // widths. The divider is 0 without channels, else c / m - 1 when
    // c >= m, with c the duration times the rate rounded half up and m the
    // sample memory / S (0 when m is 0). The samples are 0 without channels
    // or in trigger mode 3, else the smaller of rate x duration / (divider + 1)
    // (whole samples) and m. The delay samples are the trigger delay times the
    // rate rounded half up; the total words S x samples.
    int32_t GetChannelWords() const;
    int32_t GetDivider() const;
    int32_t GetSamples() const;
    int32_t GetDelaySamples() const;
    int32_t GetTotalWords() const;

    std::vector<int16_t>& GetSampleBuffer() { return m_sampleBuffer; }
    // Stores the handle; one held before is closed.
    void SetHandle(int handle);
    // Takes the handle out in one exchange; -1 when there was none.
    int TakeHandle() { return m_handle.exchange(-1); }
    // Closes the handle when one was there.
    void CloseHandle();

private:
    uint32_t m_sampleRate = 20000;
    int32_t m_sampleMemory = 800;
    int32_t m_thirdValue = 8;
    int32_t m_triggerMode = 5;
    double m_duration = 0.0;
    SignalEntry* m_triggerSignal = nullptr;
    double m_triggerDelay = 0.0;
    double m_triggerLevel = 0.0;
    int32_t m_triggerEdge = 2;
    double m_eighthValue = 0.0;
    std::vector<SignalEntry*> m_channels;

    std::vector<int16_t> m_sampleBuffer;
    std::atomic<int> m_handle{-1};
};

}  // namespace qvx_drive
