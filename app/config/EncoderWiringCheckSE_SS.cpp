/*
 * Runs the encoder wiring check on a second thread while the dialog callback holds the calling
 * thread, then puts the drive back and reports the result. The two threads share the run flag, the
 * caller's data and a local outcome, and the join marks the point from which the caller may read
 * what the worker wrote. Messages come last, after the cleanup.
 */
#include "app/config/EncoderWiringCheckSE_SS.h"

#include <thread>

#include "app/connection/AutoCommDriveCalls.h"
#include "app/model/commander/AutoCommCommander.h"
#include "app/model/commander/PhaseDetectCommander.h"

namespace qvx_config {

int CEncoderWiringCheckSE_SS::Run(EncoderWiringCheckData& data, const WiringCheckContext& given, const Dialog& dialog,
                                  const std::function<void(const std::string&)>& showError,
                                  const std::function<void()>& markModified)
{
    qvx_drive::AutoCommStopToken ownFlag;
    WiringCheckContext context = given;
    // The local flag may serve the worker by reference because the join comes before this function
    // returns.
    if (context.stop == nullptr)
        context.stop = &ownFlag;
    qvx_drive::AutoCommStopToken& flag = *context.stop;
    IPellix* p = context.pellix;

    autoComm_.Start();
    flag.Reset();
    outcome_ = WiringCheckOutcome{};
    WiringCheckOutcome outcome;
    std::thread worker([&] { outcome = RunWiringCheckWorker(context, data); });
    // Without a dialog the call goes straight to the join and waits for the worker to end by
    // itself.
    const int result = dialog ? dialog(flag) : kFinished;
    if (result == kCancel)
        flag.Stop();
    // Nothing is restored while the worker may still write.
    worker.join();
    outcome_ = outcome;

    // The drive back as it was, each step attempted on its own.
    auto attempt = [](auto&& step) {
        try {
            step();
        } catch (...) {
        }
    };
    if (outcome.end != WiringCheckEnd::Finished && outcome.phaseDetectStarted && data.phaseDetect != nullptr)
        attempt([&] { data.phaseDetect->Stop(); });
    kv_drive::drive_calls::PutCurrentAndGeneratorBack(p, {.signalType = 2, .clearRamp = true, .waitForCurrent = false});
    attempt([&] { autoComm_.Restore(); });
    if (markModified)
        markModified();

    if (!outcome.dumpError.empty() && showError)
        showError(outcome.dumpError);
    if (outcome.end == WiringCheckEnd::PhaseDetectError || outcome.end == WiringCheckEnd::Failed) {
        if (showError)
            showError(kWiringCheckErrorText);
        // A failed check answers kCancel even when the dialog returned kFinished.
        return kCancel;
    }
    return result == kCancel ? kCancel : kFinished;
}

}  // namespace qvx_config
