/*
 * Sends the parameter writes that ramp the current command while a motor is turned, and those that
 * bring the command and the waveform generator back afterwards. A value is first set in the server
 * and then written to the drive by a second call. The ramp stops at the first failed call, which
 * Check raises as an exception, or at a stop, whereas the put-back carries on past failures.
 */
#include "app/connection/AutoCommDriveCalls.h"

#include <atomic>

#include "platform/com/ComError.h"

namespace kv_drive {

namespace {

// The longest the put-back waits for the drive to take the current's 0.
constexpr ULONG kPutBackWaitMilliseconds = 1000;
// The pause between two steps of the holding current's ramp.
constexpr int kRotationStepMilliseconds = 55;

// Atomic because the header has one run set it and another take it. It is 0 until SetRotationStep
// is called.
std::atomic<double> g_rotationStep{0.0};

}  // namespace

void SetRotationStep(double target)
{
    // The factor is 1/36, matching the 36 steps of the ramp: a target of 3.6 gives a step of 0.1,
    // and step 36 reaches 3.6 again.
    g_rotationStep.store(target * 0.02777777777777778);
}

double RotationStep()
{
    return g_rotationStep.load();
}

bool RotateCommutationAngle(IPellix* pellix, qvx_drive::IDriveClock& clock, qvx_drive::AutoCommStopToken& stop,
                            double rotationStep)
{
    // Multiplying by the index, rather than adding up steps, keeps rounding errors from piling up.
    // Starting at 1 makes the last value the full target.
    for (int i = 1; i <= 36; ++i) {
        if (!stop.UnlessStopped([&] {
                drive_calls::SetDouble(pellix, drive_calls::kCommandedInputFour, i * rotationStep);
                drive_calls::Write(pellix, drive_calls::kCommandedInputFour);
            }))
            return false;
        if (!drive_calls::Pause(clock, stop, kRotationStepMilliseconds))
            return false;
    }
    return !stop.Stopped();
}

namespace drive_calls {

void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

void SetInt(IPellix* p, LONG code, LONG value)
{
    PARAMETER_ERRORS error{};
    Check(p->SetParameterValueInt(code, value, &error));
}

void SetDouble(IPellix* p, LONG code, double value)
{
    PARAMETER_ERRORS error{};
    Check(p->SetParameterValueDouble(code, value, &error));
}

void Write(IPellix* p, LONG code)
{
    LONG result = 0;
    Check(p->WriteParameterToDrive(code, &result));
}

ULONG WriteVerified(IPellix* p, LONG code)
{
    ULONG handle = 0;
    LONG queued = 0;
    Check(p->WriteParameterVerifiedToDrive(code, &handle, &queued));
    return queued != 0 ? handle : 0;
}

bool Pause(qvx_drive::IDriveClock& clock, qvx_drive::AutoCommStopToken& stop, int milliseconds)
{
    // The clock is registered before the wait begins; otherwise a stop during the wait would not
    // wake it.
    stop.WakeOnStop(&clock);
    return !clock.WaitFor(milliseconds, [&stop] { return stop.Stopped(); });
}

void PutCurrentAndGeneratorBack(IPellix* pellix, const GeneratorPutBack& how) noexcept
{
    if (pellix == nullptr)
        return;
    // The function is noexcept and runs as a clean-up, so each exception ends here and the next
    // write is still tried.
    auto attempt = [](auto&& write) {
        try {
            write();
        } catch (...) {
        }
    };
    attempt([&] { SetDouble(pellix, kCommandedInputFour, 0.0); });
    if (how.waitForCurrent) {
        attempt([&] {
            const ULONG handle = WriteVerified(pellix, kCommandedInputBlock);
            // Nothing was queued, so there is no answer to wait for.
            if (handle == 0)
                return;
            ULONG status = 0;
            ULONG sent = 0;
            Check(pellix->MessageVerifiedSentStatus(handle, &status, kPutBackWaitMilliseconds, &sent));
        });
    } else {
        attempt([&] { Write(pellix, kCommandedInputBlock); });
    }
    attempt([&] { SetInt(pellix, kSignalType, how.signalType); });
    attempt([&] { SetDouble(pellix, kAmplitude, 0.0); });
    if (how.clearRamp) {
        attempt([&] { SetInt(pellix, kDutyCycleCompareCount, 0); });
        attempt([&] { SetInt(pellix, kPeriodCount, 0); });
    }
    attempt([&] { SetDouble(pellix, kOffset, 0.0); });
    if (how.clearRamp) {
        attempt([&] { SetDouble(pellix, kLowerHalfSlope, 0.0); });
        attempt([&] { SetDouble(pellix, kUpperHalfSlope, 0.0); });
    }
    // Written last, so that the block goes out with the values set above.
    attempt([&] { Write(pellix, kGeneratorBlock); });
}

}  // namespace drive_calls

}  // namespace kv_drive
