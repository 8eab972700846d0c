#pragma once

#include "app/model/ShuntRecord.h"

#include <cstdint>
#include <memory>
#include <tuple>

namespace qvx_drive {

// The power board's ratings and its shunt regulators. Shunt configuration 1
// has shunt record 1, configuration 2 shunt record 2, configuration 3 both;
// the records are absent otherwise.
class PowerBoard {
public:
    // All ratings 0, shunt configuration 0, no shunt records.
    PowerBoard() = default;
    PowerBoard(const PowerBoard&) = delete;
    PowerBoard& operator=(const PowerBoard&) = delete;
    virtual ~PowerBoard() = default;

    // Every rating equal, and each shunt record the same object (absent in
    // both included) or present in both with equal values.
    bool Equals(const PowerBoard& other) const;
    // Every rating, and for each shunt record the other has, an own record
    // with its values; records the other lacks are deleted.
    void CopyFrom(const PowerBoard& other);

    // Stores the configuration and creates (zeroed) or deletes each shunt
    // record to match it.
    void SetShuntConfiguration(int32_t configuration);
    int32_t GetShuntConfiguration() const { return m_shuntConfiguration; }
    // Record 1 or 2, null when absent or for another number.
    ShuntRecord* GetShuntRecord(int number);
    const ShuntRecord* GetShuntRecord(int number) const;

    // Hertz.
    double GetSwitchingFrequency() const { return m_switchingFrequency; }
    void SetSwitchingFrequency(double hertz) { m_switchingFrequency = hertz; }
    double GetRcfcSetting() const { return m_rcfcSetting; }
    void SetRcfcSetting(double value) { m_rcfcSetting = value; }
    double GetBusOverVoltage() const { return m_busOverVoltage; }
    void SetBusOverVoltage(double volt) { m_busOverVoltage = volt; }
    double GetBusUnderVoltage() const { return m_busUnderVoltage; }
    void SetBusUnderVoltage(double volt) { m_busUnderVoltage = volt; }
    double GetRatedPeakCurrent() const { return m_ratedPeakCurrent; }
    void SetRatedPeakCurrent(double ampere) { m_ratedPeakCurrent = ampere; }
    double GetRatedContinuousCurrent() const { return m_ratedContinuousCurrent; }
    void SetRatedContinuousCurrent(double ampere) { m_ratedContinuousCurrent = ampere; }
    // Hertz.
    double GetShuntMaximumFrequency() const { return m_shuntMaximumFrequency; }
    void SetShuntMaximumFrequency(double hertz) { m_shuntMaximumFrequency = hertz; }
    double GetShuntMaximumContinuousCurrent() const { return m_shuntMaximumContinuousCurrent; }
    void SetShuntMaximumContinuousCurrent(double ampere) { m_shuntMaximumContinuousCurrent = ampere; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&PowerBoard::m_switchingFrequency,
                          &PowerBoard::m_rcfcSetting,
                          &PowerBoard::m_busOverVoltage,
                          &PowerBoard::m_busUnderVoltage,
                          &PowerBoard::m_ratedPeakCurrent,
                          &PowerBoard::m_ratedContinuousCurrent,
                          &PowerBoard::m_shuntConfiguration,
                          &PowerBoard::m_shuntMaximumFrequency,
                          &PowerBoard::m_shuntMaximumContinuousCurrent,
                          &PowerBoard::m_shuntRecord1,
                          &PowerBoard::m_shuntRecord2};
    }

    double m_switchingFrequency = 0;
    double m_rcfcSetting = 0;
    double m_busOverVoltage = 0;
    double m_busUnderVoltage = 0;
    double m_ratedPeakCurrent = 0;
    double m_ratedContinuousCurrent = 0;
    int32_t m_shuntConfiguration = 0;
    double m_shuntMaximumFrequency = 0;
    double m_shuntMaximumContinuousCurrent = 0;
    std::unique_ptr<ShuntRecord> m_shuntRecord1;
    std::unique_ptr<ShuntRecord> m_shuntRecord2;
};

}  // namespace qvx_drive
