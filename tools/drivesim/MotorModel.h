#pragma once
// A motor turned by a forced electrical angle, as the drive sees it: the
// rotor follows the forced angle (or trails it, or stays still), and the
// motor's encoder, hall sensors and index pulses report where the rotor is.
// From it the drive derives what its oscilloscope records: the electrical
// angle as a 16-bit fraction of the cycle, the hall state, the encoder
// position and the synchronisation capture (the encoder count latched at the
// last index pulse) as signed 32-bit counts.
//
// Deterministic for a given configuration: the noise, the edge jitter and
// the index scatter come from the configuration's seed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace drivesim {

class MotorModel {
public:
    // Hall states of the six 60-degree sectors in the order the rotor meets
    // them turning forward.
    using HallTable = std::array<std::uint8_t, 6>;
    static constexpr HallTable kHall120{1, 3, 2, 6, 4, 5};
    static constexpr HallTable kHall60{1, 3, 7, 6, 4, 0};

    struct Config {
        std::uint32_t polePairs = 4;
        // Encoder counts per electrical cycle; `encoderSign` -1 is an encoder
        // wired the other way; `countAtZero` the count at electrical angle 0.
        double countsPerCycle = 4000.0;
        int encoderSign = 1;
        std::int32_t countAtZero = 0;
        // Each reading moved by a whole number of counts within +-noise.
        std::int32_t encoderNoise = 0;

        HallTable hallTable = kHall120;
        // Electrical degrees at which the first sector of the table begins.
        double hallPhase = 0.0;
        // Each edge meets the rotor within +-jitter degrees of its place
        // (at most 29 degrees, so that the edges keep their order).
        double hallJitter = 0.0;
        // Hall signal 0, 1 or 2 that never switches (-1: none), and its level.
        int stuckSensor = -1;
        bool stuckOn = false;
        // A sector (0 to 5) that takes the state of the one before it, so
        // that two sensors switch in the same sample at its far edge (-1: none).
        int mergedSector = -1;

        // Index pulses at these mechanical angles (degrees) of every
        // revolution, one count wide; none when empty. Each capture moves by
        // a whole number of counts within +-scatter.
        std::vector<double> indexAngles;
        std::int32_t indexScatter = 0;

        // Degrees the rotor trails the forced angle in its direction of travel.
        double lag = 0.0;
        // The rotor stays where the first forced angle found it.
        bool stalled = false;

        std::uint32_t seed = 1;
    };

    // What the drive records at one sample.
    struct Sample {
        std::uint16_t angle = 0;  // electrical angle, 65536 per cycle
        std::uint16_t hall = 0;   // hall state 0 to 7
        std::int32_t encoder = 0;
        std::int32_t capture = 0;
    };

    explicit MotorModel(Config config);

    // Forces the electrical angle (degrees, unwrapped: it rises past 360
    // turning forward) and answers the recorded values at that moment. A
    // rotor that does not follow (no current holds it) stays where it is;
    // the first step places it at the forced angle either way.
    Sample Step(double forcedDegrees, bool rotorFollows = true);
    // From now on the rotor stays where it is (or follows again).
    void SetStalled(bool stalled) { config_.stalled = stalled; }

    // The rotor's electrical angle, unwrapped, in degrees.
    double RotorAngle() const { return rotor_; }
    // The encoder count at an electrical angle, without noise.
    std::int64_t CountAt(double electricalDegrees) const;
    const Config& Settings() const { return config_; }

private:
    std::uint8_t HallState();
    std::int32_t Latch(double previous, double current);
    double Draw(double range);

    Config config_;
    std::mt19937 random_;
    bool started_ = false;
    double rotor_ = 0.0;
    double forced_ = 0.0;
    int direction_ = 1;
    // The hall sector the rotor is in (unwrapped) and the jitter of its two edges.
    std::int64_t sector_ = 0;
    double edgeBelow_ = 0.0;
    double edgeAbove_ = 0.0;
    std::int32_t capture_ = 0;
};

// The forced angle of a capture: from `startDegrees` rising by
// `degreesPerSample` at every sample, falling by as much from sample
// `reversalSample` on (the generator's ramp, then its reversed ramp).
struct MotorSweep {
    double startDegrees = 0.0;
    double degreesPerSample = 2.0;
    std::size_t reversalSample = 0;
    std::size_t samples = 0;
};
std::vector<MotorModel::Sample> RunSweep(MotorModel& motor, const MotorSweep& sweep);

// The scope's two trace layouts: angle, hall state, encoder and capture (6
// words a sample), or without the hall state (5 words).
enum class MotorTraceLayout { Full, Short };

// The recorded words, a 32-bit count as its low half then its high half:
// what the scope trace recorder plays back.
std::vector<std::uint16_t> TraceWords(const std::vector<MotorModel::Sample>& samples, MotorTraceLayout layout);
// The values a host reads back for the samples: degrees, state and counts
// (4 a sample), or 3 without the state.
std::vector<double> TraceValues(const std::vector<MotorModel::Sample>& samples, MotorTraceLayout layout);

}  // namespace drivesim
