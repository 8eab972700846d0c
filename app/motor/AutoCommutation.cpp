/*
 * Runs the auto-commutation worker on a second thread while the calling thread stays in the
 * progress callback, then joins it and hands its record to the caller only if the run finished
 * without a cancel. The two threads share the stop token and the atomic progress value.
 */
#include "app/motor/AutoCommutation.h"

namespace qvx_motor {

CAutoCommutation::~CAutoCommutation()
{
    if (worker_.joinable()) {
        stop_.Stop();
        worker_.join();
    }
}

int CAutoCommutation::Run(AutoCommWorkerContext context, AutoCommutationData* results,
                          const std::function<int(CAutoCommutation&)>& showProgress,
                          const std::function<void()>& closePrompt)
{
    // A joinable worker means a run is still under way, so a second one is refused as a cancel.
    if (worker_.joinable() || results == nullptr)
        return kCancel;
    progress_.store(0.0);
    stop_.Reset();
    pellix_ = context.pellix;
    context.stop = &stop_;
    auto report = context.progress;
    context.progress = [this, report](double value) {
        progress_.store(value);
        if (report)
            report(value);
    };
    // The worker fills its own copy; the caller's record changes only after
    // a finished run, on this thread.
    AutoCommutationData working = *results;
    double ended = kAutoCommStopped;
    // The worker fills both locals by reference, so they may be read only after the join below.
    worker_ = std::thread([context, &working, &ended] { ended = RunAutoCommutationWorker(context, working); });

    const int result = showProgress ? showProgress(*this) : kOk;
    const bool aborted = result == kCancel || result == kAbort;
    if (aborted)
        Abort();
    if (closePrompt)
        closePrompt();
    worker_.join();
    if (aborted)
        AbortDriveBack(pellix_);
    else if (ended == kAutoCommFinished)
        *results = working;
    return result;
}

void CAutoCommutation::Abort()
{
    stop_.Stop();
    AbortDriveBack(pellix_);
}

}  // namespace qvx_motor
