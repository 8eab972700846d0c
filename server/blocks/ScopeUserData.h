#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "server/blocks/UserInterface.h"
#include "server/params/ParameterDescriptors.h"

class CScopeTraceData;
class CScopeData;
class CDriveConfigurationData;
class CActiveModeStatus;
class IRequestDescriptorSource;

// The scope user view (key 0x8000, ids 0x80000000 to 0x8000000F): the
// recording set-up of the scope block in the oscilloscope's terms (logical
// channels in which a 32-bit signal counts once, a trace mode raised by the
// trigger signal's width, a trigger level in the trigger signal's user
// units), and the conversion of recorded samples into user units.
//
// Each recorded signal converts as its own parameter does: scale, unit
// class, wire type and bit range come from that parameter's descriptor in
// the store of its own session.
class CScopeUserData : public CUserInterface {
public:
    static constexpr uint32_t kTraceMode = 0x80000000;
    static constexpr uint32_t kTriggerParameter = 0x80000001;
    static constexpr uint32_t kTriggerLevel = 0x80000002;
    static constexpr uint32_t kTriggerCount = 0x80000003;
    static constexpr uint32_t kPostTriggerCount = 0x80000004;
    static constexpr uint32_t kInitialSkipCount = 0x80000005;
    static constexpr uint32_t kSkipCount = 0x80000006;
    static constexpr uint32_t kBufferSize = 0x80000007;
    static constexpr uint32_t kFirstChannel = 0x80000008;
    static constexpr uint32_t kChannelCount = 8;

    // One signal of the drive's scope: its parameter and, for a signal of
    // two selectors, the number of the second one (0 otherwise).
    struct Signal {
        uint32_t number;
        uint32_t parameterId;
        uint32_t paired;
    };
    // The signal with this number; null when the table has none.
    static const Signal* FindSignal(uint32_t number);
    static std::size_t SignalCount();

    // `storeLock` and `units` are the store's: GetScaledTraceData, which
    // runs outside the store lock, takes it to read the set-up and the
    // descriptors.
    void Link(CScopeTraceData* trace, CScopeData* scope, CDriveConfigurationData* configuration,
              CActiveModeStatus* activeMode, IRequestDescriptorSource* descriptors, std::recursive_mutex* storeLock,
              const UnitScalingTable* units)
    {
        traceData = trace;
        scopeData = scope;
        driveConfiguration = configuration;
        activeModeStatus = activeMode;
        this->descriptors = descriptors;
        this->storeLock = storeLock;
        unitTable = units;
    }

    int32_t GetRawValue(uint32_t id, uint32_t& value, const UnitScalingTable& units) override;
    int32_t SetRawValue(uint32_t id, uint32_t value, const UnitScalingTable& units) override;
    int32_t SetDoubleValue(uint32_t id, double value, const UnitScalingTable& units) override;
    int32_t GetDoubleValue(uint32_t id, double& value, const UnitScalingTable& units) override;

    // Converts `traceDepth` rows of the collected samples into
    // traceData[row * channels + channel] and removes the bytes it took
    // (missing bytes convert as zeros). Returns the number of doubles
    // written; a negative depth converts, writes and removes nothing, and
    // with no channel or a depth of 0 the sample list is emptied.
    std::size_t GetScaledTraceData(int32_t traceDepth, double* traceData);
    // The channels GetScaledTraceData converts (under the store lock).
    std::size_t TraceChannelCount();

    // The selectors as logical channels (see the .cpp), and the parameter
    // of each; the selectors rebuilt from logical channels.
    std::vector<uint32_t> GetLogicalChannelSignals() const;
    std::vector<uint32_t> GetChannelParameterIds() const;
    void BuildChannelSelectors(const std::vector<uint32_t>& signals);

    // Unit class of the command profiler and deadband value signals, from
    // the loop the drive configuration closes.
    uint32_t ResolvePositionSignalUnit();
    // Scale and unit class of bi-quad filter output 0x5D0000 + j, from the
    // loop the filter sits in; 1.0 and 0 for any other id.
    void ResolveFilterOutputScaling(uint32_t id, double& scale, uint32_t& unitClass);

    // ((((v / u0) x s + u1) / u2 + u3) / u4) + u5 with the six factors of a
    // unit entry; 0.0 when a divisor is 0.
    static double ToUserUnits(double v, double scale, const UnitScalingTable::UnitEntry& unit);

private:
    struct Channel {
        uint32_t wireType = 0;
        uint32_t firstBit = 16;
        uint32_t lastBit = 16;
        bool laidOut = false;
        double scale = 1.0;
        double factors[6] = {1.0, 0.0, 1.0, 0.0, 1.0, 0.0};
    };

    ParameterEntry Descriptor(uint32_t id) const;
    uint32_t ConfigurationValue(uint32_t id) const;
    // The descriptor of a recorded parameter with its scale and unit class
    // resolved as the conversion uses them.
    ParameterEntry ResolvedDescriptor(uint32_t id);
    uint32_t TraceModeRaise(uint32_t mode);

    CScopeTraceData* traceData = nullptr;
    CScopeData* scopeData = nullptr;
    CDriveConfigurationData* driveConfiguration = nullptr;
    CActiveModeStatus* activeModeStatus = nullptr;
    IRequestDescriptorSource* descriptors = nullptr;
    std::recursive_mutex* storeLock = nullptr;
    const UnitScalingTable* unitTable = nullptr;
};
