#pragma once
// Guards every change of the drive configuration (transfer class 13): before
// the change it refuses while phase detection runs, asks the user to leave a
// special command mode of the drive (waveform generation, PVT, flux tuning,
// auto commutation, homing, the motion engine, jogging) and leaves it, and
// confirms that the power bridge will be disabled; after the write it
// rebuilds the main window's toolbar and navigation tree when the drive's
// gain-set or configuration switching changed.
//
// A failed server call raises the program's COM error exception, which
// reaches the caller of the transfer manager's approval.

#include <cstdint>

#include "app/model/transfer/ITransferSubscriber.h"

namespace qvx_drive {
class DriveModel;
class TransferManager;
}  // namespace qvx_drive

class CommandConfigMonitor : public qvx_drive::ITransferSubscriber {
public:
    static constexpr int kConfigurationClass = 13;

    // Makes sure class 13 exists, remembers the two switching flags of the
    // drive-values model and subscribes to class 13; the manager owns the
    // monitor from then on. The edited model is not kept.
    CommandConfigMonitor(qvx_drive::TransferManager* manager, qvx_drive::DriveModel* driveModel,
                         qvx_drive::DriveModel* editedModel);

    bool ApproveChange(int classNumber) override;
    bool TransferWritten(int classNumber) override;
    bool TransferRead(int classNumber) override;

    // How the drive leaves a mode that blocks a change.
    enum class Leave { kNone, kSetActiveDriveMode, kEnterMode };
    struct BlockingMode {
        const char* text = nullptr;
        Leave leave = Leave::kNone;
        int enterMode = 0;
    };
    // The mode of a command-source control value; text null when the value
    // needs no question.
    static BlockingMode FindBlockingMode(int commandSourceControl);

private:
    void ReadSwitchingFlags(std::uint8_t& gainSwitching, std::uint8_t& configurationSwitching) const;

    qvx_drive::TransferManager* m_manager;
    qvx_drive::DriveModel* m_driveModel;
    std::uint8_t m_gainSwitching = 0;
    std::uint8_t m_configurationSwitching = 0;
};
