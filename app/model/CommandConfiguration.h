#pragma once

#include "app/model/CommandLimiter.h"
#include "app/model/ControlSource.h"
#include "app/model/Gearing.h"
#include "app/model/SourceSlotInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>

namespace qvx_drive {

enum ControlLoopKind : int32_t {
    kLoopTorque = 1,            // torque only
    kLoopVelocity = 2,          // velocity around torque
    kLoopPosition = 3,          // position around torque
    kLoopPositionVelocity = 4,  // position around velocity around torque
};

enum CommandProfiler : int32_t {
    kProfilerNone = 1,
    kProfilerFirstDifference = 2,
    kProfilerInterpolation = 3,
    kProfilerAccelDecel = 4,
    kProfilerCamming = 5,
};

// One of the drive's two configurations: its control loops, command input
// and profiler, the modifier between source and command (dead band, gearing),
// its own source slots and where the biquad filters act.
class CommandConfiguration {
public:
    static constexpr int kFilterPlacements = 7;

    // Torque only, gain set 0, no profiler, no modifier, sources of kind 0.
    explicit CommandConfiguration(int32_t index);
    CommandConfiguration(const CommandConfiguration&) = delete;
    CommandConfiguration& operator=(const CommandConfiguration&) = delete;
    ~CommandConfiguration();

    // Sources, filter placements, the numbers, and gearings and limiters
    // (absent in both or equal); the slot tags take no part.
    bool Equals(const CommandConfiguration& other) const;
    // The loops first, so that the profiler builds the limiter that fits
    // them; then gearing, limiter values, sources, slot 0's tag and filter
    // placements.
    void CopyFrom(const CommandConfiguration& other);

    int32_t GetIndex() const { return m_index; }
    int32_t GetLoopKind() const { return m_loopKind; }
    // A new loop kind retags the command input, clears it and drops the
    // profiler.
    void SetLoopKind(int32_t loopKind);
    bool UsesVelocityLoop() const { return m_loopKind == kLoopVelocity || m_loopKind == kLoopPositionVelocity; }
    bool UsesPositionLoop() const { return m_loopKind == kLoopPosition || m_loopKind == kLoopPositionVelocity; }
    int32_t GetGainSet() const { return m_gainSet; }
    void SetGainSet(int32_t gainSet) { m_gainSet = gainSet; }

    int32_t GetLimiterMode() const { return m_profiler; }
    // Replaces the limiter by the one the profiler needs for the loops; a
    // profiler that does not fit them falls back to none.
    void SetLimiterMode(int32_t profiler);
    CommandLimiter* GetLimiter() { return m_limiter.get(); }
    const CommandLimiter* GetLimiter() const { return m_limiter.get(); }

    // 1 + dead band bit + 2 x gearing bit.
    int32_t GetSourceModifier() const { return m_sourceModifier; }
    void SetSourceModifier(int32_t modifier) { m_sourceModifier = modifier; }
    bool IsDeadbandEnabled() const;
    void SetDeadbandEnabled(bool enabled);
    bool IsGearingEnabled() const;
    // Disabling destroys the gearing.
    void SetGearingEnabled(bool enabled);
    Gearing* GetGearing() { return m_gearing.get(); }
    const Gearing* GetGearing() const { return m_gearing.get(); }
    // A new gearing with the calibration's units when it is a gearing, and
    // its first two values (counts, or offset and gain); null removes it.
    void SetGearing(const Calibration* calibration);

    // Slots 0 to 9; null (ignored, false) outside.
    const ControlSource* GetSource(int slot) const;
    void SetSource(int slot, const ControlSource& source);
    bool SourceEquals(int slot, const ControlSource& source) const;
    // The slot's quantity tag, null for a slot the configuration does not tag.
    const SourceSlotInfo* GetOption(int slot) const;

    // Entry n (0 to 6): the filter point at which biquad filter n + 1 acts, 0
    // for none. Other entries read 0 and are not stored.
    int32_t GetFilterPoint(int entry) const;
    void SetFilterPoint(int entry, int32_t point);
    void ClearFilterPoints();

private:
    static constexpr auto Fields()
    {
        return std::tuple{&CommandConfiguration::m_sources,        &CommandConfiguration::m_filterPoints,
                          &CommandConfiguration::m_index,          &CommandConfiguration::m_loopKind,
                          &CommandConfiguration::m_gainSet,        &CommandConfiguration::m_profiler,
                          &CommandConfiguration::m_sourceModifier, &CommandConfiguration::m_gearing,
                          &CommandConfiguration::m_limiter};
    }

    void SetModifierBit(int32_t bit, bool enabled);

    int32_t m_index;
    int32_t m_loopKind;
    int32_t m_gainSet;
    int32_t m_profiler;
    int32_t m_sourceModifier;
    std::unique_ptr<Gearing> m_gearing;
    std::unique_ptr<CommandLimiter> m_limiter;
    std::array<ControlSource, kSourceSlotCount> m_sources;
    std::array<std::unique_ptr<SourceSlotInfo>, kSourceSlotCount> m_slotTags;
    std::array<int32_t, kFilterPlacements> m_filterPoints{};
};

}  // namespace qvx_drive
