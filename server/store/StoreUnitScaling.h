#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/params/UnitScalingTable.h"

// The parameter store's unit scaling: the 24 scale cells, the unit entries
// of the UnitScalingTable that every packing and typed set of a block
// receives (they point into these cells, so a copy of the table reads the
// current cells), and references to the encoder resolution and motor values
// that conversions depend on. The power board block writes cells 0, 7, 10,
// 11, 12, 13, 16, 20, 21 and 22 and the power bridge block cell 1 when their
// values arrive from the drive.
class StoreUnitScaling {
public:
    static constexpr std::size_t kCellCount = 24;
    // The cell of 2^-16 (unit class 14).
    static constexpr std::size_t kPowerOfTwoCell = 23;

    StoreUnitScaling();
    StoreUnitScaling(const StoreUnitScaling&) = delete;
    StoreUnitScaling& operator=(const StoreUnitScaling&) = delete;

    const UnitScalingTable& Table() const { return table_; }
    double Cell(std::size_t n) const { return cells_[n]; }
    // Cell 0; the cells lie one after the other.
    double* Cells() { return cells_.data(); }

    void BindEncoderResolution(const int32_t* resolution, const float* resolutionF);
    void BindMotorValues(const std::string* maximumSpeedUnits, const uint32_t* commutationType);
    const int32_t* EncoderResolution() const { return encoderResolution_; }
    const float* EncoderResolutionF() const { return encoderResolutionF_; }
    const std::string* MaximumSpeedUnits() const { return maximumSpeedUnits_; }
    const uint32_t* CommutationType() const { return commutationType_; }

    // 1 when the applied encoder layout carries the float resolution.
    uint8_t FloatResolutionFlag() const { return floatResolution_.load(); }
    void SetFloatResolutionFlag(uint8_t flag) { floatResolution_.store(flag); }

private:
    std::array<double, kCellCount> cells_{};
    UnitScalingTable table_;
    const int32_t* encoderResolution_ = nullptr;
    const float* encoderResolutionF_ = nullptr;
    const std::string* maximumSpeedUnits_ = nullptr;
    const uint32_t* commutationType_ = nullptr;
    std::atomic<uint8_t> floatResolution_{0};
};
