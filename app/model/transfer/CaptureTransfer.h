#pragma once

#include "app/model/transfer/OptionTransfer.h"

namespace qvx_drive {

class SignalsTransfer;
class TransferManager;

// Transfer class 6: the three high-speed capture inputs (functions 0 to 2),
// their trigger edge and mode and the scope signal each captures, named to
// the drive by the signal's two selector words. Its read from the drive is
// the capture poll: each call shows the value the call before requested.
class CaptureTransfer : public OptionTransfer {
public:
    CaptureTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    int GetDependencies(const int** classes) override;
    // The capture poll; always true.
    bool ReadFromDrive(bool verified) override;

    // The signals transfer of the manager, which scales the captured values.
    void Attach(TransferManager& manager);
    void SetSignalsTransfer(SignalsTransfer* signals) { m_signals = signals; }

protected:
    bool NextOption(std::vector<int>& functions) override;
    std::unique_ptr<Device> CloneDevice(const Device& from) override;
    std::unique_ptr<Device> ReadDevice(std::vector<int>& functions) override;
    bool WriteDevice(Device* device, std::vector<int>& functions) override;
    bool ClearOption(std::vector<int>& functions) override;
    bool WriteBlocks() override;

private:
    SignalsTransfer* m_signals = nullptr;
};

}  // namespace qvx_drive
