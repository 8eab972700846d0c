/*
 * Turns a series of forced electrical angles into the readings a drive would take from the motor.
 * Step places the rotor first, then latches any index pulse on the way there, and only then reads
 * the hall state and the encoder. RunSweep feeds Step a ramp and its reversal, and the two Trace
 * functions flatten the samples for the scope's layouts. Angles stay unwrapped inside, and only
 * the results are wrapped. Jitter, scatter and noise draw from one random sequence, so changing
 * the order of the draws changes the readings of a given seed.
 */
#include "tools/drivesim/MotorModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace drivesim {

namespace {
namespace motor_model {

constexpr double kSector = 60.0;

// Keeps the low 32 bits, as a 32-bit counter rolls over: 2147483648 becomes -2147483648. The step
// through unsigned makes the reduction modulo 2^32.
std::int32_t Wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace motor_model
}  // namespace

// The seed is read from config_, which is declared before random_ and so already filled; the
// parameter has been moved from by then.
MotorModel::MotorModel(Config config) : config_(std::move(config)), random_(config_.seed)
{
    // Latch divides by the pole pairs, so 0 must not get through.
    if (config_.polePairs == 0)
        config_.polePairs = 1;
    config_.encoderSign = config_.encoderSign < 0 ? -1 : 1;
    // Neighbouring edges are 60 degrees apart; moved towards each other by 29 each they still keep
    // 2 degrees between them.
    config_.hallJitter = std::clamp(std::fabs(config_.hallJitter), 0.0, 29.0);
    config_.encoderNoise = std::max<std::int32_t>(config_.encoderNoise, 0);
    config_.indexScatter = std::max<std::int32_t>(config_.indexScatter, 0);
}

// A range of 0 takes nothing from the random sequence, so a motor without jitter leaves the draws
// of noise and scatter as they are.
double MotorModel::Draw(double range)
{
    if (range <= 0.0)
        return 0.0;
    return std::uniform_real_distribution<double>(-range, range)(random_);
}

// The travel is rounded before the sign applies, so a reversed encoder mirrors the forward one
// exactly: at 4000 counts a cycle, 90 degrees is 1000 or -1000 from countAtZero. The result is not
// wrapped; Step and Latch do that.
std::int64_t MotorModel::CountAt(double electricalDegrees) const
{
    return config_.countAtZero + config_.encoderSign * std::llround(electricalDegrees / 360.0 * config_.countsPerCycle);
}

// Walks sector_ from where the last call left it to the sector the rotor is in now, then looks up
// that sector's state. It changes the edge memory and may draw jitter, so it belongs once in each
// step.
std::uint8_t MotorModel::HallState()
{
    const double phase = config_.hallPhase;
    const double nominal = std::floor((rotor_ - phase) / motor_model::kSector);
    // A jump over many sectors starts from the rotor's sector afresh.
    if (std::fabs(nominal - static_cast<double>(sector_)) > 4.0) {
        sector_ = static_cast<std::int64_t>(nominal);
        edgeBelow_ = Draw(config_.hallJitter);
        edgeAbove_ = Draw(config_.hallJitter);
    }
    // An edge once crossed stays where the rotor met it until the rotor
    // comes back over it, so a jittered edge never chatters.
    for (int guard = 0; guard < 16; ++guard) {
        // The edge just crossed becomes the new sector's lower edge with its jitter kept. With
        // phase 0 and a jitter of 5 on the edge at 60, sector 1 begins at 65 and is left again
        // only below 65.
        if (rotor_ >= phase + static_cast<double>(sector_ + 1) * motor_model::kSector + edgeAbove_) {
            ++sector_;
            edgeBelow_ = edgeAbove_;
            edgeAbove_ = Draw(config_.hallJitter);
        } else if (rotor_ < phase + static_cast<double>(sector_) * motor_model::kSector + edgeBelow_) {
            --sector_;
            edgeAbove_ = edgeBelow_;
            edgeBelow_ = Draw(config_.hallJitter);
        } else {
            break;
        }
    }
    // The remainder of a negative number is negative in C++, so 6 is added before the second one:
    // sector -1 reads entry 5.
    int sector = static_cast<int>(((sector_ % 6) + 6) % 6);
    if (sector == config_.mergedSector)
        sector = (sector + 5) % 6;
    std::uint8_t state = config_.hallTable[static_cast<std::size_t>(sector)] & 7;
    if (config_.stuckSensor >= 0 && config_.stuckSensor < 3) {
        const auto bit = static_cast<std::uint8_t>(1u << config_.stuckSensor);
        state = config_.stuckOn ? static_cast<std::uint8_t>(state | bit) : static_cast<std::uint8_t>(state & ~bit);
    }
    return state;
}

// Finds the last index place the rotor passed between two electrical angles and latches its count;
// without a crossing the earlier capture stands, 0 at first. Both ranges leave out the starting
// point, so a place landed on exactly is not latched again when the rotor moves on.
std::int32_t MotorModel::Latch(double previous, double current)
{
    if (config_.indexAngles.empty() || previous == current)
        return capture_;
    const double pairs = static_cast<double>(config_.polePairs);
    const double from = previous / pairs;  // mechanical degrees
    const double to = current / pairs;
    const bool forward = to > from;
    bool crossed = false;
    double last = 0.0;  // the index met last along the way
    for (double m : config_.indexAngles) {
        if (forward) {
            // Index places m + 360 r in (from, to]: the highest one is met last.
            const double r = std::floor((to - m) / 360.0);
            // For an index at 10 degrees and travel from 350 to 375, r is 1 and p is 370, which
            // lies within the travel.
            const double p = m + 360.0 * r;
            if (p > from && (!crossed || p > last)) {
                last = p;
                crossed = true;
            }
        } else {
            // Places in [to, from): the lowest one is met last.
            const double r = std::ceil((to - m) / 360.0);
            const double p = m + 360.0 * r;
            if (p < from && (!crossed || p < last)) {
                last = p;
                crossed = true;
            }
        }
    }
    if (crossed) {
        // The pulse is one count wide and the latch takes its edge met
        // first: turning back, the count one beyond the forward latch.
        std::int64_t count = CountAt(last * pairs) + (forward ? 0 : config_.encoderSign);
        if (config_.indexScatter > 0)
            count += std::uniform_int_distribution<std::int32_t>(-config_.indexScatter, config_.indexScatter)(random_);
        // The scatter is added before wrapping, so a capture near the end of the 32-bit range
        // rolls over as the encoder does.
        capture_ = motor_model::Wrap32(count);
    }
    return capture_;
}

MotorModel::Sample MotorModel::Step(double forcedDegrees, bool rotorFollows)
{
    const double previous = rotor_;
    if (!started_) {
        // The first call only places the rotor: there is no travel yet, so no index is latched. A
        // stalled rotor starts at the forced angle itself, without the lag.
        started_ = true;
        forced_ = forcedDegrees;
        rotor_ = forcedDegrees - (config_.stalled ? 0.0 : config_.lag);
        sector_ = static_cast<std::int64_t>(std::floor((rotor_ - config_.hallPhase) / motor_model::kSector));
        edgeBelow_ = Draw(config_.hallJitter);
        edgeAbove_ = Draw(config_.hallJitter);
    } else {
        // An unchanged angle keeps the last direction, so the lag stays on the same side while the
        // angle stands still.
        if (forcedDegrees > forced_)
            direction_ = 1;
        else if (forcedDegrees < forced_)
            direction_ = -1;
        forced_ = forcedDegrees;
        // A rotor that does not follow keeps its angle, while forced_ and direction_ go on
        // tracking the command.
        if (!config_.stalled && rotorFollows)
            rotor_ = forcedDegrees - config_.lag * direction_;
        Latch(previous, rotor_);
    }

    Sample s;
    // fmod keeps the sign, so -90 degrees gives -0.25, then 0.75, which is recorded as 49152.
    double fraction = std::fmod(forcedDegrees / 360.0, 1.0);
    if (fraction < 0.0)
        fraction += 1.0;
    // A fraction just below 1 can round to 65536; the mask brings it to 0, the same angle.
    s.angle = static_cast<std::uint16_t>(static_cast<std::uint32_t>(std::llround(fraction * 65536.0)) & 0xFFFF);
    s.hall = HallState();
    std::int64_t count = CountAt(rotor_);
    // The noise touches this reading alone, not the rotor or the capture.
    if (config_.encoderNoise > 0)
        count += std::uniform_int_distribution<std::int32_t>(-config_.encoderNoise, config_.encoderNoise)(random_);
    s.encoder = motor_model::Wrap32(count);
    s.capture = capture_;
    return s;
}

// The first sample is taken at the start angle. Starting at 0 with 2 degrees a sample, a reversal
// at 3 and 5 samples, the angles are 0, 2, 4, 2, 0. The motor is not reset, so a second sweep goes
// on from its present state.
std::vector<MotorModel::Sample> RunSweep(MotorModel& motor, const MotorSweep& sweep)
{
    std::vector<MotorModel::Sample> samples;
    samples.reserve(sweep.samples);
    double angle = sweep.startDegrees;
    for (std::size_t i = 0; i < sweep.samples; ++i) {
        if (i > 0)
            angle += i < sweep.reversalSample ? sweep.degreesPerSample : -sweep.degreesPerSample;
        samples.push_back(motor.Step(angle));
    }
    return samples;
}

std::vector<std::uint16_t> TraceWords(const std::vector<MotorModel::Sample>& samples, MotorTraceLayout layout)
{
    std::vector<std::uint16_t> words;
    words.reserve(samples.size() * (layout == MotorTraceLayout::Full ? 6 : 5));
    // Splitting the unsigned bits keeps negative counts intact: -2 goes out as 0xFFFE, then
    // 0xFFFF.
    auto put32 = [&](std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        words.push_back(static_cast<std::uint16_t>(bits & 0xFFFF));
        words.push_back(static_cast<std::uint16_t>(bits >> 16));
    };
    for (const MotorModel::Sample& s : samples) {
        words.push_back(s.angle);
        if (layout == MotorTraceLayout::Full)
            words.push_back(s.hall);
        put32(s.encoder);
        put32(s.capture);
    }
    return words;
}

// Keeps the order of TraceWords, but with each count whole and the angle in degrees: 16384 becomes
// 90.
std::vector<double> TraceValues(const std::vector<MotorModel::Sample>& samples, MotorTraceLayout layout)
{
    std::vector<double> values;
    values.reserve(samples.size() * (layout == MotorTraceLayout::Full ? 4 : 3));
    for (const MotorModel::Sample& s : samples) {
        values.push_back(static_cast<double>(s.angle) * 360.0 / 65536.0);
        if (layout == MotorTraceLayout::Full)
            values.push_back(static_cast<double>(s.hall));
        values.push_back(static_cast<double>(s.encoder));
        values.push_back(static_cast<double>(s.capture));
    }
    return values;
}

}  // namespace drivesim
