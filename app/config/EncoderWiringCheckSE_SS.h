#pragma once

// The run of the encoder wiring check behind its dialog: the worker of
// EncoderWiringCheck.h on its own thread, then the drive put back.

#include <functional>
#include <string>

#include "app/config/EncoderWiringCheck.h"
#include "app/model/commander/AutoCommStopToken.h"

namespace qvx_drive {
class AutoCommCommander;
}  // namespace qvx_drive

namespace qvx_config {

class CEncoderWiringCheckSE_SS {
public:
    static constexpr int kFinished = 0;
    static constexpr int kCancel = 2;

    explicit CEncoderWiringCheckSE_SS(qvx_drive::AutoCommCommander& autoComm) : autoComm_(autoComm) {}
    virtual ~CEncoderWiringCheckSE_SS() = default;

    // The modal dialog: answers 0 once the run flag is set, 2 on Cancel.
    using Dialog = std::function<int(const qvx_drive::AutoCommStopToken& runFlag)>;
    // Starts the auto-commutation configuration, runs the worker on its own
    // thread behind `dialog`, sets the run flag on a cancel, waits for the
    // worker to end, then restores the drive and marks the project
    // modified. A phase-detection error, a failed read or a failed server
    // call shows the error message (`showError`) and answers 2; a dump
    // that could not be written is shown once.
    int Run(EncoderWiringCheckData& data, const WiringCheckContext& context, const Dialog& dialog,
            const std::function<void(const std::string&)>& showError, const std::function<void()>& markModified = {});

    const WiringCheckOutcome& LastOutcome() const { return outcome_; }

private:
    qvx_drive::AutoCommCommander& autoComm_;
    WiringCheckOutcome outcome_;
};

}  // namespace qvx_config
