#pragma once

// One auto-commutation run behind its progress dialog: the worker on its
// own thread, the progress value the dialog polls, and the cancel that
// stops the worker and puts the drive back. No thread or run state outlives
// Run.

#include <atomic>
#include <functional>
#include <thread>

#include "app/motor/AutoCommWorker.h"

namespace qvx_motor {

class CAutoCommutation {
public:
    // The dialog results Run passes on.
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kAbort = 3;

    CAutoCommutation() = default;
    CAutoCommutation(const CAutoCommutation&) = delete;
    CAutoCommutation& operator=(const CAutoCommutation&) = delete;
    virtual ~CAutoCommutation();

    // Runs the worker on its own thread while `showProgress` (the modal
    // progress dialog, on the calling thread) runs; a cancel (2) or a lost
    // connection (3) aborts the run. Then closes the run's own prompt
    // (`closePrompt`), waits for the worker and, after an abort, puts the
    // drive back once more, since the worker may have set values in the
    // server's cache after the abort's writes. Answers the dialog's result.
    int Run(AutoCommWorkerContext context, AutoCommutationData* results,
            const std::function<int(CAutoCommutation&)>& showProgress, const std::function<void()>& closePrompt = {});

    // Stops the run and puts the drive back at once.
    void Abort();
    double GetProgress() const { return progress_.load(); }
    // The run's stop, which the run's own prompts wait on.
    const AutoCommStopToken& StopToken() const { return stop_; }

private:
    AutoCommStopToken stop_;
    std::atomic<double> progress_{0.0};
    IPellix* pellix_ = nullptr;
    std::thread worker_;
};

}  // namespace qvx_motor
