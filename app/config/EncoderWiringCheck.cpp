/*
 * Finds out how an encoder is wired by moving a motor through known electrical angles and
 * comparing four encoder readings. RunWiringCheckWorker is the entry: it supplies a stop token if
 * none was given, runs CheckSteps and turns any exception into a Failed outcome. CheckSteps drives
 * the hardware, scales the samples, and passes them to the arithmetic functions further down,
 * which touch no drive. Polarity has to be worked out before the zero angle, which depends on it.
 * The stop token is tested between the drive steps, so a cancel ends the run without waiting for
 * the remaining samples.
 */
#include "app/config/EncoderWiringCheck.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <locale>
#include <sstream>
#include <system_error>

#include "app/connection/AutoCommDriveCalls.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "platform/files/OwnFile.h"
#include <unistd.h>

namespace qvx_config {

namespace {

using kv_drive::drive_calls::Check;
using kv_drive::drive_calls::kAmplitude;
using kv_drive::drive_calls::kCommandedInputFour;
using kv_drive::drive_calls::kDutyCycleCompareCount;
using kv_drive::drive_calls::kGeneratorBlock;
using kv_drive::drive_calls::kLowerHalfSlope;
using kv_drive::drive_calls::kOffset;
using kv_drive::drive_calls::kPeriodCount;
using kv_drive::drive_calls::kSignalType;
using kv_drive::drive_calls::kUpperHalfSlope;
using kv_drive::drive_calls::Pause;
using kv_drive::drive_calls::SetDouble;
using kv_drive::drive_calls::SetInt;
using kv_drive::drive_calls::Write;

constexpr LONG kPositionInterpolation = 0x420007;
constexpr LONG kFeedbackSensorValue = 0x80003;
// An electrical degree as a fraction of the generator's offset range.
constexpr double kOffsetPerDegree = 0.00277506;
constexpr int kSettleMilliseconds = 1500;
constexpr int kPhaseDetectPollMilliseconds = 100;
constexpr int kStepMilliseconds = 55;
// Stands in for a count of zero or less, which could not be divided by.
constexpr double kLeastCountsPerCycle = 1e-14;
constexpr std::uint32_t kMostPolePairs = 65535;

bool Connected(IPellix* p)
{
    LONG status = 0;
    Check(p->GetConnectionStatus(&status));
    return status != 0;
}

// A number in general format with six significant digits, whatever the locale.
std::string Number(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(6);
    out << value;
    return out.str();
}

// The flag tells a genuine reading of 0 from no reading at all.
struct SampleRead {
    bool taken = false;
    std::uint32_t value = 0;
};

// The verified read of the encoder value, polled 55 ms apart while it is
// not sent, the drive is connected and the run goes on. Taken only when the
// drive answered it with success.
SampleRead ReadSample(IPellix* p, qvx_drive::IDriveClock& clock, qvx_drive::AutoCommStopToken& stop)
{
    ULONG ticket = 0;
    LONG queued = 0;
    Check(p->ReadParameterVerifiedFromDrive(kFeedbackSensorValue, &ticket, &queued));
    if (queued == 0 || ticket == 0)
        return {};
    ULONG status = 0;
    ULONG sent = 0;
    while (true) {
        Check(p->MessageVerifiedSentStatus(ticket, &status, 0, &sent));
        if (sent != 0 || !Connected(p) || stop.Stopped())
            break;
        Pause(clock, stop, kStepMilliseconds);
    }
    // When the loop ended through a lost connection or a stop, sent is still 0 and nothing is
    // taken, so an older stored value can't pass for a new sample.
    if (sent == 0 || status != 1)
        return {};
    LONG value = 0;
    PARAMETER_ERRORS error{};
    Check(p->GetParameterValueInt(kFeedbackSensorValue, &value, &error));
    // The cast keeps the bits, so a negative count becomes a large unsigned one: -1 becomes
    // 4294967295.
    return {true, static_cast<std::uint32_t>(value)};
}

// The offset ramp between two samples: 5-degree steps 55 ms apart, each
// guarded by the run flag. Answers false once the run is stopped.
bool Ramp(IPellix* p, qvx_drive::IDriveClock& clock, qvx_drive::AutoCommStopToken& stop, int from, int to)
{
    // The distance between from and to must be a multiple of 5, since the loop ends only when the
    // angle equals to exactly. From 0 to 85 this gives 18 writes.
    const int step = to >= from ? 5 : -5;
    for (int angle = from;; angle += step) {
        if (!stop.UnlessStopped([&] {
                SetDouble(p, kOffset, angle * kOffsetPerDegree);
                Write(p, kOffset);
            }))
            return false;
        // The pause also follows the last step, which gives the rotor time to move before the
        // caller takes a sample.
        if (!Pause(clock, stop, kStepMilliseconds))
            return false;
        if (angle == to)
            return true;
    }
}

// The wiring check's data, appended to "WiringCheckData.txt" in the user's
// state folder when asked for (the engineering mode, or a file already
// there), never through a link.
class Dump {
public:
    Dump(const std::filesystem::path& folder, bool engineeringMode)
    {
        const int fd =
            qvx::files::OpenDebugLog(folder.string(), kWiringCheckDumpName, engineeringMode, true, &path_, &why_);
        // A failed open without a reason means that no dump was asked for, and Close then reports
        // nothing.
        wanted_ = fd >= 0 || !why_.empty();
        if (fd >= 0 && (out_ = ::fdopen(fd, "a")) == nullptr) {
            // The reason is read before the descriptor is closed, as close may overwrite errno.
            // After a successful fdopen the stream owns the descriptor, and fclose releases both.
            why_ = std::strerror(errno);
            ::close(fd);
        }
    }
    // A copy would close the same stream a second time.
    Dump(const Dump&) = delete;
    Dump& operator=(const Dump&) = delete;
    ~Dump() { Close(); }
    void Line(const std::string& text)
    {
        if (out_ && std::fprintf(out_, "%s\n", text.c_str()) < 0 && why_.empty())
            why_ = std::strerror(errno);
    }
    // The error, when the dump was wanted and could not be written.
    std::string Close()
    {
        // Output is buffered, so a full disk may show up only when fclose flushes it. An earlier
        // error is kept, since it is the first cause.
        if (out_ && std::fclose(out_) != 0 && why_.empty())
            why_ = std::strerror(errno);
        out_ = nullptr;
        if (!wanted_ || why_.empty())
            return {};
        wanted_ = false;
        return "The wiring check data could not be written to " + path_ + ": " + why_ + ".";
    }

private:
    std::string path_;
    std::string why_;
    std::FILE* out_ = nullptr;
    bool wanted_ = false;
};

// Runs the whole sequence and fills outcome as it goes, so the caller keeps what was reached if a
// call throws. It needs c.stop to be set, which RunWiringCheckWorker sees to. A missing clock is
// replaced by the steady one.
void CheckSteps(const WiringCheckContext& c, EncoderWiringCheckData& data, WiringCheckOutcome& outcome)
{
    IPellix* p = c.pellix;
    qvx_drive::AutoCommStopToken& stop = *c.stop;
    qvx_drive::IDriveClock& clock = c.clock != nullptr ? *c.clock : qvx_drive::GetSteadyDriveClock();
    if (p == nullptr)
        Check(E_POINTER);

    // 1. The generator still, its offset as it is.
    SetInt(p, kSignalType, 2);
    SetDouble(p, kAmplitude, 0.0);
    SetInt(p, kDutyCycleCompareCount, 0);
    SetInt(p, kPeriodCount, 0);
    SetDouble(p, kLowerHalfSlope, 0.0);
    SetDouble(p, kUpperHalfSlope, 0.0);
    // The six values are all set before this single write of the block.
    Write(p, kGeneratorBlock);

    // 2. The current that holds the rotor, then 3. its settling.
    if (!kv_drive::RotateCommutationAngle(p, clock, stop, kv_drive::RotationStep()) ||
        !Pause(clock, stop, kSettleMilliseconds)) {
        outcome.end = WiringCheckEnd::Cancelled;
        return;
    }
    LONG interpolation = 0;
    PARAMETER_ERRORS error{};
    Check(p->GetParameterValueInt(kPositionInterpolation, &interpolation, &error));
    const double shift = WiringCheckShift(interpolation, data.countsPerTorqueCycle);

    // 4. Four samples, a phase detection before each.
    bool failed = false;
    // Each pair is the ramp that follows a sample. The second and third samples are taken after
    // reaching 85 and 175 degrees, and the fourth after the way back to 0. The fourth is later
    // averaged with the first to find the zero angle.
    static constexpr int kRamps[3][2] = {{0, 85}, {90, 175}, {180, 0}};
    for (int k = 0; k < 4 && !stop.Stopped(); ++k) {
        qvx_drive::PhaseDetectCommander* detect = data.phaseDetect;
        if (detect != nullptr) {
            // Set before Start, so that the worker also stops phase detection when Start itself
            // throws.
            outcome.phaseDetectStarted = true;
            detect->Start();
            while (!stop.Stopped() && !detect->HasFinished())
                Pause(clock, stop, kPhaseDetectPollMilliseconds);
            detect->Stop();
            if (stop.Stopped())
                break;
            if (detect->HasError()) {
                failed = true;
                break;
            }
        }
        const SampleRead sample = ReadSample(p, clock, stop);
        if (stop.Stopped())
            break;
        if (!sample.taken) {
            // Both a failed phase detection and a missing sample only leave the loop. The steps
            // after it still run, and the check ends as PhaseDetectError in either case.
            failed = true;
            break;
        }
        outcome.samples[k] = ScaleWiringSample(sample.value, shift);
        if (k < 3 && !Ramp(p, clock, stop, kRamps[k][0], kRamps[k][1]))
            break;
    }

    // 5. A cancel ends the check here.
    if (stop.Stopped()) {
        outcome.end = WiringCheckEnd::Cancelled;
        return;
    }
    SetDouble(p, kCommandedInputFour, 0.0);
    Write(p, kCommandedInputFour);
    SetDouble(p, kOffset, 0.0);
    Write(p, kOffset);

    // 6. to 13. The results and the dump.
    Dump dump(c.dumpFolder, c.engineeringMode);
    const std::uint32_t* e = outcome.samples;
    // This overwrites data.wiringPolarity with the measured direction, which WiringZeroAngle reads
    // further down. Calling them the other way round would compute the angle from the old
    // polarity.
    ApplyWiringPolarity(WiringSamplesRise(e[0], e[1], e[2]), data);
    dump.Line("");
    for (int k = 0; k < 4; ++k)
        dump.Line("encoder_value_array[" + std::to_string(k) + "] = " + std::to_string(e[k]));
    dump.Line("Wiring Polarity        = " + std::to_string(data.polarityConfirmed));
    dump.Line("CntsPerTorqueCycle from AutoComm = " + Number(data.countsPerTorqueCycle));
    dump.Line("encoder_interpolation = " + std::to_string(interpolation));
    dump.Line("The Shift Value (DBL_INTERPOLATION_FACTOR/encoder_interpolation ) = " + Number(shift));
    // Replaced only after the shift was derived and the dump written, so the dump shows the count
    // as it was given.
    if (data.countsPerTorqueCycle <= 0.0)
        data.countsPerTorqueCycle = kLeastCountsPerCycle;
    const double r = data.countsPerRevolution;
    const WiringPolePairs pairs = FindWiringPolePairs(r, data.countsPerTorqueCycle);
    outcome.polePairs = pairs.pairs;
    data.angle = WiringZeroAngle(e[0], e[3], r, data.countsPerTorqueCycle, data.wiringPolarity);
    dump.Line("computed_cnt_per_rev  = " + Number(r));
    dump.Line("cnts_per_torque_cycle = " + Number(pairs.countsPerCycle));
    dump.Line("computed_pole_pairs   = " + std::to_string(pairs.pairs));
    dump.Line("encoder_wiring_check->Angle = " + Number(data.angle));
    // Closed by hand, because the destructor would close the file too but discard the error text.
    outcome.dumpError = dump.Close();
    outcome.end = failed ? WiringCheckEnd::PhaseDetectError : WiringCheckEnd::Finished;
}

}  // namespace

// The factor is 64 divided by 2 to the power of interpolation: 8 gives 64 / 256 = 0.25. A torque
// cycle count of 0 gives 0, which makes each scaled sample 0 as well.
double WiringCheckShift(std::int32_t interpolation, double countsPerTorqueCycle)
{
    if (countsPerTorqueCycle == 0.0)
        return 0.0;
    return 64.0 / std::ldexp(1.0, interpolation);
}

// Drops the fraction, then wraps at 32 bits as the encoder arithmetic expects. With a shift of
// 0.25 a reading of 1001 gives 250; with a shift of 2 a reading of 3000000000 gives 6000000000,
// which wraps to 1705032704.
std::uint32_t ScaleWiringSample(std::uint32_t reading, double shift)
{
    const double scaled = std::trunc(static_cast<double>(reading) * shift);
    if (!std::isfinite(scaled))
        return 0;
    // Its low 32 bits (readings and shifts are not negative).
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::fmod(std::fabs(scaled), 4294967296.0)));
}

// Tests for a rising order on a circle, where the count may wrap once between samples. 10, 20, 30
// rises, and so do 20, 30, 10 and 30, 10, 20, while 30, 20, 10 does not. Two equal samples answer
// false.
bool WiringSamplesRise(std::uint32_t e0, std::uint32_t e1, std::uint32_t e2)
{
    return (e0 < e1 && e1 < e2) || (e2 < e0 && e0 < e1) || (e1 < e2 && e2 < e0);
}

void ApplyWiringPolarity(bool rising, EncoderWiringCheckData& data)
{
    const int measured = rising ? 1 : 0;
    // Compared before the stored polarity is replaced on the next line; afterwards the two would
    // always agree.
    data.polarityConfirmed = data.wiringPolarity == measured ? 1 : 0;
    data.wiringPolarity = measured;
}

// Tries one more pole pair as long as r divided by the pairs comes closer to c. With r = 8000 and
// c = 1990, four pairs give 2000, a distance of 10, and five give 1600, which is farther, so the
// search stops at four.
WiringPolePairs FindWiringPolePairs(double r, double c)
{
    if (c <= 0.0)
        c = kLeastCountsPerCycle;
    WiringPolePairs result;
    double distance = std::fabs(r - c);
    // Bounded: with counts per cycle near 0 the distance would shrink for
    // billions of steps. No motor has more pole pairs than a 16-bit count.
    while (result.pairs < kMostPolePairs) {
        const double next = std::fabs(r / static_cast<double>(result.pairs + 1) - c);
        // Written as a negation so that a comparison with NaN ends the search too.
        if (!(next < distance))
            break;
        ++result.pairs;
        distance = next;
    }
    // Within one percent the exact division replaces the measured count. For r = 8000 and four
    // pairs, c = 1990 is off by 10, below 19.9, and becomes 2000; c = 1950 is off by 50 and is
    // kept.
    result.countsPerCycle = distance < 0.01 * c ? r / static_cast<double>(result.pairs) : c;
    return result;
}

// Averages two positions on a circle of 256 * r. If they lie more than half a turn apart, the
// lower one is first moved up by a turn. With r = 4 the turn is 1024: for 1000 and 40 the result
// is (1064 + 1000) / 2 = 1032, which is position 8, whereas the plain mean of 520 lies on the
// opposite side.
double WiringZeroMean(std::uint32_t e0, std::uint32_t e3, double r)
{
    const double w = 256.0 * r;
    // The signed 32-bit difference, made positive without overflow.
    const std::int64_t difference = std::llabs(static_cast<std::int64_t>(static_cast<std::int32_t>(e0 - e3)));
    if (static_cast<double>(difference) > w / 2.0) {
        const double low = std::trunc(static_cast<double>(std::min(e0, e3)) + w);
        const double sum = std::fmod(low + static_cast<double>(std::max(e0, e3)), 4294967296.0);
        return sum / 2.0;
    }
    const std::uint32_t sum = e0 + e3;  // modulo 2^32
    return static_cast<double>(sum / 2);
}

// Reduces the mean to one turn, then to one torque cycle, and expresses the rest in degrees. A
// mean of 1032 with r = 4 leaves 8; with c = 32 that is a quarter cycle, or 90 degrees. With a
// non-zero polarity the fraction is mirrored, giving 270, and a fraction of 0 gives 360.
double WiringZeroAngle(std::uint32_t e0, std::uint32_t e3, double r, double c, int wiringPolarity)
{
    if (c <= 0.0)
        c = kLeastCountsPerCycle;
    const double w = 256.0 * r;
    const double m = WiringZeroMean(e0, e3, r);
    // With r = 0 the reduction to a turn is skipped, since fmod by zero yields NaN.
    double f = std::fmod(w != 0.0 ? std::fmod(m, w) : m, c) / c;
    if (wiringPolarity != 0)
        f = 1.0 - f;
    return f * 360.0;
}

WiringCheckOutcome RunWiringCheckWorker(const WiringCheckContext& given, EncoderWiringCheckData& data) noexcept
{
    // Lets the steps use the token without null tests when the caller gave none.
    qvx_drive::AutoCommStopToken ownFlag;
    WiringCheckContext context = given;
    if (context.stop == nullptr)
        context.stop = &ownFlag;
    WiringCheckOutcome outcome;
    try {
        CheckSteps(context, data, outcome);
    } catch (...) {
        outcome.end = WiringCheckEnd::Failed;
        // Phase detection must not stay on.
        if (outcome.phaseDetectStarted && data.phaseDetect != nullptr) {
            // This function is noexcept, so an exception leaving Stop here would end the program.
            try {
                data.phaseDetect->Stop();
            } catch (...) {
            }
        }
    }
    // Stops the token on every path, including a finished check. The outcome was settled before,
    // so this doesn't turn it into a cancel.
    context.stop->Stop();
    // The clock may end with the check.
    context.stop->WakeOnStop(nullptr);
    return outcome;
}

}  // namespace qvx_config
