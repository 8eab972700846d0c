/*
 * Answers the step editors' questions about the drive being edited. The counts and the scale look
 * up the adapter or the model afresh on each call, so a change of drive shows at the next call.
 * The object has no fields, and one instance serves every caller.
 */
#include "app/motion/StepEditorContext.h"

#include <algorithm>

#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/motion/EditingDrive.h"

namespace kv_ii {
namespace {

// The control board's transfer class; its resource counts 2 and 3 are the
// digital inputs and outputs.
constexpr int kControlBoardClass = 8;
constexpr int kInputCount = 2;
constexpr int kOutputCount = 3;
// The shared source slots of the drive configuration.
constexpr int kSharedSlots = 2;

class ApplicationStepContext : public IStepEditorContext {
public:
    int GetInputCount() override { return IoCount(kInputCount); }
    int GetOutputCount() override { return IoCount(kOutputCount); }
    double GetPositionScale() override
    {
        qvx_drive::DriveModel* model = EditingDriveModel();
        // The fallback is 1.0 and not 0 because WaitValueEditor::SetDouble divides by this scale.
        return model != nullptr ? model->GetSourceScale(qvx_drive::kSlotPositionFeedback, kSharedSlots) : 1.0;
    }
    double ToUserPosition(double value) override { return ConvertEditingPosition(value, true); }
    double FromUserPosition(double value) override { return ConvertEditingPosition(value, false); }

private:
    static int IoCount(int type)
    {
        qvx_drive::IDataRequester* adapter = EditingDriveAdapter();
        if (adapter == nullptr) {
            return 0;
        }
        if (qvx_drive::TransferManager* manager = kv_drive::GetTransferManager(adapter)) {
            // The transfer is requested before the model is read, because the count below comes
            // from the control board's data.
            manager->EnsureTransfer(kControlBoardClass);
        }
        qvx_drive::DriveModel* model = qvx_drive::GetDriveModel(adapter, 0);
        // A negative count is raised to 0, so callers can use it directly as a loop limit.
        return model != nullptr ? std::max(0, static_cast<int>(model->GetControlBoard().GetBoard().GetIoCount(type)))
                                : 0;
    }
};

}  // namespace

IStepEditorContext& GetApplicationStepEditorContext()
{
    // Built on the first call and kept until the program ends, so the reference may be stored.
    static ApplicationStepContext context;
    return context;
}

}  // namespace kv_ii
