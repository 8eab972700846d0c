/*
 * Keeps one drive configuration consistent as its parts change. The loop kind decides the command
 * input's quantity and which limiter a profiler gets, so the loop kind has to be set before the
 * profiler, and changing it resets both the command source and the profiler. The source modifier
 * packs the dead band and gearing switches into one number, while the gearing object itself is set
 * separately. Copying follows the same order of dependence.
 */
#include "app/model/CommandConfiguration.h"

#include "app/model/CurrentFDLimiter.h"
#include "app/model/LinearCalibration.h"
#include "app/model/PositionSCLimiter.h"
#include "app/model/RecordFields.h"
#include "app/model/VelocityFDLimiter.h"

namespace qvx_drive {

namespace {

constexpr int32_t kDeadbandBit = 1;
constexpr int32_t kGearingBit = 2;

bool IsSlot(int slot)
{
    return slot >= 0 && slot < kSourceSlotCount;
}

}  // namespace

CommandConfiguration::CommandConfiguration(int32_t index)
    : m_index(index),
      m_loopKind(kLoopTorque),
      m_gainSet(0),
      m_profiler(kProfilerNone),
      m_sourceModifier(1)
{
    for (ControlSource& source : m_sources)
        source = ControlSource(kSourceNone, 0);
    // Only these five slots get a tag; GetOption returns null for the others. The command input
    // starts with current, which matches the initial torque loop.
    const std::pair<int32_t, int32_t> tags[] = {{kSlotCommandInput, kQuantityCurrent},
                                                {kSlotSummationOffset, kQuantityNone},
                                                {kSlotCurrentLoopOffset, kQuantityCurrent},
                                                {kSlotVelocityLoopOffset, kQuantityVelocity},
                                                {kSlotPositionLoopOffset, kQuantityPosition}};
    for (const auto& [slot, quantity] : tags)
        m_slotTags[static_cast<std::size_t>(slot)] = std::make_unique<SourceSlotInfo>(SourceSlotInfo{slot, quantity});
}

CommandConfiguration::~CommandConfiguration() = default;

// The index takes part, so two configurations with the same settings but different indexes are not
// equal.
bool CommandConfiguration::Equals(const CommandConfiguration& other) const
{
    return RecordEquals(*this, other, Fields());
}

void CommandConfiguration::CopyFrom(const CommandConfiguration& other)
{
    if (this == &other)
        return;
    m_gearing.reset();
    // Dropping to no profiler forces the limiter to be rebuilt below. If both sides used first
    // difference but one ran a torque loop and the other a velocity loop, SetLimiterMode would
    // otherwise see no change and keep the current limiter.
    SetLimiterMode(kProfilerNone);

    m_index = other.m_index;
    // Written directly and ahead of the second SetLimiterMode call, which chooses the limiter
    // class from it.
    m_loopKind = other.m_loopKind;
    m_gainSet = other.m_gainSet;
    m_sourceModifier = other.m_sourceModifier;

    if (other.m_gearing) {
        m_gearing = std::make_unique<Gearing>();
        m_gearing->CopyFrom(*other.m_gearing);
    }

    SetLimiterMode(other.m_profiler);
    if (m_limiter && other.m_limiter)
        m_limiter->CopyFrom(*other.m_limiter);

    m_sources = other.m_sources;
    // This is the only tag that changes after construction. It has to be copied here because the
    // loop kind was set without SetLoopKind, which would have updated it.
    const auto& ownTag = m_slotTags[kSlotCommandInput];
    const auto& otherTag = other.m_slotTags[kSlotCommandInput];
    if (ownTag && otherTag)
        *ownTag = *otherTag;
    m_filterPoints = other.m_filterPoints;
}

void CommandConfiguration::SetLoopKind(int32_t loopKind)
{
    if (loopKind == m_loopKind)
        return;
    m_loopKind = loopKind;
    // Torque, and any number that is not a known loop kind, leaves the command input as a current.
    int32_t quantity = kQuantityCurrent;
    if (loopKind == kLoopVelocity)
        quantity = kQuantityVelocity;
    else if (loopKind == kLoopPosition || loopKind == kLoopPositionVelocity)
        quantity = kQuantityPosition;
    if (SourceSlotInfo* tag = m_slotTags[kSlotCommandInput].get())
        tag->quantity = quantity;
    m_sources[kSlotCommandInput] = ControlSource(kSourceNone, 0);
    SetLimiterMode(kProfilerNone);
}

void CommandConfiguration::SetLimiterMode(int32_t profiler)
{
    // Setting the same profiler again keeps the limiter and its values.
    if (profiler == m_profiler)
        return;
    m_limiter.reset();
    // Interpolation and camming match no branch below, so they are stored as the profiler with no
    // limiter.
    m_profiler = profiler;
    if (profiler == kProfilerFirstDifference) {
        if (m_loopKind == kLoopTorque)
            m_limiter = std::make_unique<CurrentFDLimiter>();
        else if (m_loopKind == kLoopVelocity)
            m_limiter = std::make_unique<VelocityFDLimiter>();
        else
            m_profiler = kProfilerNone;
    } else if (profiler == kProfilerAccelDecel) {
        if (UsesPositionLoop())
            m_limiter = std::make_unique<PositionSCLimiter>();
        else
            m_profiler = kProfilerNone;
    }
}

bool CommandConfiguration::IsDeadbandEnabled() const
{
    // The stored modifier is the bits plus one: 1 is neither, 2 dead band, 3 gearing, 4 both.
    return ((m_sourceModifier - 1) & kDeadbandBit) != 0;
}

void CommandConfiguration::SetDeadbandEnabled(bool enabled)
{
    SetModifierBit(kDeadbandBit, enabled);
}

bool CommandConfiguration::IsGearingEnabled() const
{
    return ((m_sourceModifier - 1) & kGearingBit) != 0;
}

void CommandConfiguration::SetGearingEnabled(bool enabled)
{
    // Enabling sets only the bit; the gearing object comes from SetGearing.
    SetModifierBit(kGearingBit, enabled);
    if (!enabled)
        m_gearing.reset();
}

void CommandConfiguration::SetModifierBit(int32_t bit, bool enabled)
{
    // Enabling gearing on modifier 2 gives bits 1 | 2 = 3, stored as 4; disabling dead band then
    // leaves bits 2, stored as 3.
    int32_t bits = m_sourceModifier - 1;
    bits = enabled ? (bits | bit) : (bits & ~bit);
    m_sourceModifier = bits + 1;
}

void CommandConfiguration::SetGearing(const Calibration* calibration)
{
    // The reset below would destroy the very object the argument points to before its values were
    // read.
    if (calibration == m_gearing.get() && calibration)
        return;  // already this configuration's own gearing
    m_gearing.reset();
    if (!calibration)
        return;
    auto gearing = std::make_unique<Gearing>();
    gearing->CopyFrom(*calibration);
    if (const auto* source = dynamic_cast<const Gearing*>(calibration)) {
        gearing->SetInputCounts(source->GetInputCounts());
        gearing->SetOutputCounts(source->GetOutputCounts());
    } else if (const auto* linear = dynamic_cast<const LinearCalibration*>(calibration)) {
        // A linear calibration with offset 5 and gain 2 gives input counts 5 and output counts 2.
        // A calibration that matches neither cast leaves the new gearing's default counts.
        gearing->SetInputCounts(linear->GetOffset());
        gearing->SetOutputCounts(linear->GetGain());
    }
    m_gearing = std::move(gearing);
}

const ControlSource* CommandConfiguration::GetSource(int slot) const
{
    return IsSlot(slot) ? &m_sources[static_cast<std::size_t>(slot)] : nullptr;
}

void CommandConfiguration::SetSource(int slot, const ControlSource& source)
{
    if (IsSlot(slot))
        m_sources[static_cast<std::size_t>(slot)] = source;
}

bool CommandConfiguration::SourceEquals(int slot, const ControlSource& source) const
{
    return IsSlot(slot) && m_sources[static_cast<std::size_t>(slot)].Equals(source);
}

const SourceSlotInfo* CommandConfiguration::GetOption(int slot) const
{
    return IsSlot(slot) ? m_slotTags[static_cast<std::size_t>(slot)].get() : nullptr;
}

int32_t CommandConfiguration::GetFilterPoint(int entry) const
{
    if (entry < 0 || entry >= kFilterPlacements)
        return 0;
    return m_filterPoints[static_cast<std::size_t>(entry)];
}

void CommandConfiguration::SetFilterPoint(int entry, int32_t point)
{
    if (entry >= 0 && entry < kFilterPlacements)
        m_filterPoints[static_cast<std::size_t>(entry)] = point;
}

void CommandConfiguration::ClearFilterPoints()
{
    m_filterPoints.fill(0);
}

}  // namespace qvx_drive
