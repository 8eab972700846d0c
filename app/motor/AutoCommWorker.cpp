#include "app/motor/AutoCommWorker.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/motor/AutoCommAnalysis.h"
#include "app/motor/AutoCommRunSetup.h"
#include "app/motor/AutoCommTraceCapture.h"
#include "app/motor/MotorParameterCodes.h"
#include "platform/com/Bstr.h"
#include "platform/files/HeldPath.h"
#include "platform/files/OwnFile.h"

namespace qvx_motor {

namespace {

using drive_calls::Check;
using drive_calls::kAmplitude;
using drive_calls::kDutyCycleCompareCount;
using drive_calls::kGeneratorBlock;
using drive_calls::kLowerHalfSlope;
using drive_calls::kOffset;
using drive_calls::kPeriodCount;
using drive_calls::kSignalType;
using drive_calls::kUpperHalfSlope;
using drive_calls::Pause;
using drive_calls::SetDouble;
using drive_calls::SetInt;
using drive_calls::Write;
using drive_calls::WriteVerified;

// Parameter codes the run uses besides the generator's.
constexpr LONG kPoles = kMotorNumberOfPoles;    // Motor_Number_of_Poles (float)
constexpr LONG kSwitchingFrequency = 0x190023;  // Output_Switching_Frequency
constexpr LONG kScopeBlock = 0x40060000;
constexpr LONG kTraceMode = 0x60000;
constexpr LONG kTriggerThreshold = 0x60002;
constexpr LONG kViewTraceMode = static_cast<LONG>(0x80000000u);
constexpr LONG kViewTriggerSelector = static_cast<LONG>(0x80000001u);
constexpr LONG kViewPostTriggerCount = static_cast<LONG>(0x80000004u);
constexpr LONG kViewInitialSkipCount = static_cast<LONG>(0x80000005u);
constexpr LONG kViewSkipCount = static_cast<LONG>(0x80000006u);
constexpr LONG kViewBufferSize = static_cast<LONG>(0x80000007u);
constexpr LONG kViewParameter1 = static_cast<LONG>(0x80000008u);
constexpr LONG kFeedbackSensor = 0x80001;  // the drive has a hall channel
constexpr int kPollMilliseconds = 10;
// The most samples the trace of any run can hold: (65535 + 1) * 720.
constexpr LONG kMostSamples = 65536 * 720;
// How long one look at a verified write waits for its answer.
constexpr ULONG kAnswerWaitMilliseconds = 100;

// The generator idle, its block written verified: the handle to wait for
// (0 when nothing was queued). A block write still waiting in the server's
// queue goes out with the values the server holds when it is sent, so the
// ramp's values may be set only once this write has left.
ULONG IdleGenerator(IPellix* p)
{
    SetInt(p, kSignalType, 4);
    SetDouble(p, kAmplitude, 0.0);
    SetInt(p, kDutyCycleCompareCount, 0);
    SetInt(p, kPeriodCount, 0);
    SetDouble(p, kOffset, 0.0);
    SetDouble(p, kLowerHalfSlope, 0.0);
    SetDouble(p, kUpperHalfSlope, 0.0);
    return WriteVerified(p, kGeneratorBlock);
}

// Waits until the verified write `handle` has been answered; false when the
// run was stopped first.
bool WaitAnswered(IPellix* p, ULONG handle, AutoCommStopToken& stop)
{
    while (handle != 0 && !stop.Stopped()) {
        ULONG status = 0;
        ULONG sent = 0;
        Check(p->MessageVerifiedSentStatus(handle, &status, kAnswerWaitMilliseconds, &sent));
        if (sent != 0)
            break;
    }
    return !stop.Stopped();
}

qvx_drive::IDriveClock& ClockOf(const AutoCommWorkerContext& c)
{
    return c.clock != nullptr ? *c.clock : qvx_drive::GetSteadyDriveClock();
}

// The debug log: "autocommdata.txt" while the run writes it, renamed to
// "autocommdata1.txt" after a run that finished. It is kept in the user's
// state folder, when asked for (the engineering mode, or a log already
// there), and never through a link; a log asked for and not written is said.
class DebugLogFile {
public:
    DebugLogFile(const std::filesystem::path& folder, bool engineeringMode)
    {
        std::string why;
        const int fd =
            qvx::files::OpenDebugLog(folder.string(), "autocommdata.txt", engineeringMode, false, &path_, &why, &held_);
        if (fd >= 0 && (out_ = ::fdopen(fd, "w")) == nullptr)
            ::close(fd);
        if (!out_ && (fd >= 0 || !why.empty()))
            failure_ =
                "The AutoComm log " + path_ + " is not written: " + (why.empty() ? "it cannot be opened" : why) + ".";
    }
    DebugLogFile(const DebugLogFile&) = delete;
    DebugLogFile& operator=(const DebugLogFile&) = delete;
    ~DebugLogFile() { Close(); }
    bool IsOpen() const { return out_ != nullptr; }
    void Line(std::string_view line)
    {
        if (out_ && (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fputc('\n', out_) == EOF) &&
            failure_.empty())
            failure_ = "The AutoComm log " + path_ + " is not written whole.";
    }
    void Close()
    {
        if (out_ && std::fclose(out_) != 0 && failure_.empty())
            failure_ = "The AutoComm log " + path_ + " is not written whole.";
        out_ = nullptr;
    }
    // After a finished run only the copy remains: the name in the folder
    // the log was opened in (held since) is replaced, never followed.
    void Keep()
    {
        if (!out_)
            return;
        Close();
        const std::string copy = path_.substr(0, path_.size() - 4) + "1.txt";
        const std::string copyName = held_.Name().substr(0, held_.Name().size() - 4) + "1.txt";
        if (const int error = held_.RenameTo(copyName); error != 0 && failure_.empty())
            failure_ = "The AutoComm log could not be kept as " + copy + ": " + std::strerror(error) + ".";
    }
    // Why a log that was asked for is missing or short; empty when it is whole.
    const std::string& Failure() const { return failure_; }

private:
    std::string path_;
    qvx::files::HeldPath held_;
    std::FILE* out_ = nullptr;
    std::string failure_;
};

double Stopped(const AutoCommWorkerContext& c)
{
    PutDriveBack(c.pellix);
    return kAutoCommStopped;
}

double RunSteps(const AutoCommWorkerContext& c, AutoCommutationData& record)
{
    IPellix* p = c.pellix;
    AutoCommStopToken& stop = *c.stop;
    qvx_drive::IDriveClock& clock = ClockOf(c);

    // The motor and the link.
    FLOAT poles = 0.0f;
    LONG commutationType = 0;
    PARAMETER_ERRORS error{};
    Check(p->GetParameterValueFloat(kPoles, &poles, &error));
    Check(p->GetParameterValueInt(kMotorCommutationType, &commutationType, &error));
    const std::uint16_t n = AutoCommPoleCount(poles, commutationType);
    const std::int32_t expected = AutoCommExpectedSamples(n);
    const std::int32_t half = expected / 2;
    BSTR baud = nullptr;
    Check(p->GetBaudRate(&baud));
    const std::string baudText = qvx::com::utf8FromBstr(baud);
    SysFreeString(baud);
    PELLIX_COMMUNICATION_INTERFACES link{};
    PELLIX_INTERFACE_ERRORS linkError{};
    Check(p->GetDriveCommunicationInterface(&link, &linkError));
    const AutoCommPaceBases bases = PaceBasesOf(ChooseAutoCommPace(baudText, link));
    int width = 6;

    Check(p->ClearTraceData());
    const ULONG idle = IdleGenerator(p);

    if (!AlignRotor(c) || !WaitAnswered(p, idle, stop))
        return Stopped(c);

    double frequency = 0.0;
    Check(p->GetParameterValueDouble(kSwitchingFrequency, &frequency, &error));
    const std::uint32_t period = ScaleToSwitchingFrequency(bases.period, frequency);
    const std::uint32_t skip = ScaleToSwitchingFrequency(bases.sample, frequency);

    // The ramp and the scope, set now and written after the prompt.
    SetInt(p, kSignalType, 2);
    SetDouble(p, kAmplitude, 0.9990234375);
    SetInt(p, kDutyCycleCompareCount, 0);
    SetInt(p, kPeriodCount, static_cast<LONG>(GeneratorPeriodCount(period)));
    SetDouble(p, kOffset, 0.49951171875);
    SetDouble(p, kLowerHalfSlope, 1.0 / period);
    SetDouble(p, kUpperHalfSlope, 0.0);
    SetInt(p, kViewTraceMode, 2);
    SetInt(p, kViewTriggerSelector, 0);
    SetDouble(p, kTriggerThreshold, 0.0);
    SetInt(p, kViewPostTriggerCount, 0);
    SetInt(p, kViewInitialSkipCount, 0);
    SetInt(p, kViewSkipCount, static_cast<LONG>(skip));
    SetInt(p, kViewParameter1, 15);
    LONG hallChannel = 0;
    Check(p->IsAvailable(kFeedbackSensor, &hallChannel));
    if (hallChannel != 0) {
        SetInt(p, kViewParameter1 + 1, 40);
        SetInt(p, kViewParameter1 + 2, 47);
        SetInt(p, kViewParameter1 + 3, 43);
        SetInt(p, kViewParameter1 + 4, 0);
        SetInt(p, kViewParameter1 + 5, 0);
        SetInt(p, kViewBufferSize, 3072);
    } else {
        width = 5;
        SetInt(p, kViewParameter1 + 1, 47);
        SetInt(p, kViewParameter1 + 2, 43);
        SetInt(p, kViewParameter1 + 3, 0);
        SetInt(p, kViewParameter1 + 4, 0);
        SetInt(p, kViewBufferSize, 3070);
    }

    if (stop.Stopped())
        return Stopped(c);
    if (c.askAtRest)
        c.askAtRest();
    // The ramp starts only if the run was not stopped while the prompt was open.
    if (!stop.UnlessStopped([&] {
            Write(p, kScopeBlock);
            Write(p, kGeneratorBlock);
            Write(p, kTraceMode);
        }))
        return Stopped(c);

    DebugLogFile logFile(c.logFolder, c.engineeringMode);
    const auto reportLog = [&] {
        logFile.Close();
        if (!logFile.Failure().empty() && c.showError)
            c.showError(logFile.Failure());
    };

    // The capture.
    TraceCaptureContext capture;
    capture.pellix = p;
    capture.stopped = [&] { return stop.Stopped(); };
    capture.sleep = [&](int ms) { Pause(clock, stop, ms); };
    capture.progress = c.progress;
    // A refused trace read stops the run with the message, once.
    const auto refused = [&] {
        if (stop.Stopped())
            return;
        if (c.showError)
            c.showError(kAutoCommErrorText);
        stop.Stop();
    };
    capture.refused = refused;
    const TraceReadCodeTable table = BuildTraceReadCodeTable();
    TraceCaptureState state;
    state.remaining = expected;
    state.expected = expected;
    state.ticket = RequestFirstTraceCount(p);
    bool reversed = false;
    while (true) {
        Pause(clock, stop, kPollMilliseconds);
        ULONG status = 0;
        ULONG sent = 0;
        Check(p->MessageVerifiedSentStatus(state.ticket, &status, 0, &sent));
        if (sent == 0 && !stop.Stopped())
            continue;
        if (sent != 0 && status != 1)
            refused();
        if (stop.Stopped())
            break;
        const std::int32_t words = GetNewTraceWords(capture, state.previousRequest);
        state.wordsTaken = static_cast<std::uint32_t>(std::max<std::int32_t>(words, 0));
        RequestNextTraceBlock(capture, state, width, table);
        if (state.remaining <= 0 || stop.Stopped())
            break;
        const std::int32_t unread =
            (static_cast<std::int32_t>(state.reportedCount) - static_cast<std::int32_t>(state.wordsTaken)) / width;
        if (!reversed && state.remaining - unread < half) {
            reversed = true;
            stop.UnlessStopped([&] {
                SetInt(p, kDutyCycleCompareCount, static_cast<LONG>(ReversalDutyCount(period)));
                SetDouble(p, kLowerHalfSlope, 0.0);
                SetDouble(p, kUpperHalfSlope, 1.0 / (period + 1));
                Write(p, kGeneratorBlock);
            });
        }
    }

    // The last data read may still be on its way: the trace is fetched once
    // it has landed (or after a few seconds without an answer).
    for (int polls = 0; polls < 500 && !stop.Stopped(); ++polls) {
        ULONG status = 0;
        ULONG sent = 0;
        Check(p->MessageVerifiedSentStatus(state.ticket, &status, 0, &sent));
        if (sent != 0)
            break;
        Pause(clock, stop, kPollMilliseconds);
    }

    PutDriveBack(p);
    if (c.markModified)
        c.markModified();
    if (stop.Stopped()) {
        reportLog();
        return kAutoCommStopped;
    }

    // The analysis of what the scope recorded.
    LONG size = 0;
    Check(p->GetTraceDataSize(&size));
    const LONG samples = std::clamp<LONG>(size / (width == 6 ? 12 : 10), 0, kMostSamples);
    const std::size_t channels = width == 6 ? 4 : 3;
    std::vector<double> values(static_cast<std::size_t>(samples) * channels);
    if (samples > 0)
        Check(p->GetTraceData(samples, values.data()));
    AutoCommDebugLog log([&](std::string_view line) { logFile.Line(line); });
    AutoCommutationData result = record;
    AnalyzeAutoCommutationTrace(
        values, width == 6 ? TraceLayout::Full : TraceLayout::Short, n, result, [&] { return stop.Stopped(); },
        logFile.IsOpen() ? &log : nullptr);
    logFile.Keep();
    reportLog();
    if (!Pause(clock, stop, 500))
        return kAutoCommStopped;
    record = result;
    stop.Stop();
    return kAutoCommFinished;
}

}  // namespace

bool AlignRotor(const AutoCommWorkerContext& context)
{
    if (context.markModified)
        context.markModified();
    qvx_drive::IDriveClock& clock = ClockOf(context);
    return RotateCommutationAngle(context.pellix, clock, *context.stop, context.rotationStep) &&
           Pause(clock, *context.stop, 500);
}

void PutDriveBack(IPellix* pellix) noexcept
{
    drive_calls::PutCurrentAndGeneratorBack(pellix, {.signalType = 0, .clearRamp = false, .waitForCurrent = true});
}

void AbortDriveBack(IPellix* pellix) noexcept
{
    drive_calls::PutCurrentAndGeneratorBack(pellix, {.signalType = 4, .clearRamp = true, .waitForCurrent = true});
}

double RunAutoCommutationWorker(const AutoCommWorkerContext& given, AutoCommutationData& record)
{
    AutoCommStopToken ownStop;
    AutoCommWorkerContext context = given;
    if (context.stop == nullptr)
        context.stop = &ownStop;
    double progress = kAutoCommStopped;
    try {
        if (context.pellix == nullptr)
            Check(E_POINTER);
        progress = RunSteps(context, record);
    } catch (const std::exception& e) {
        if (context.stop != nullptr)
            context.stop->Stop();
        if (context.showError)
            context.showError(std::string(kAutoCommErrorText) + "\n" + e.what());
        PutDriveBack(context.pellix);
        progress = kAutoCommStopped;
    } catch (...) {
        if (context.stop != nullptr)
            context.stop->Stop();
        if (context.showError)
            context.showError(kAutoCommErrorText);
        PutDriveBack(context.pellix);
        progress = kAutoCommStopped;
    }
    // The clock may end with the run.
    context.stop->WakeOnStop(nullptr);
    if (context.progress)
        context.progress(progress);
    return progress;
}

}  // namespace qvx_motor
