/*
 * Picks one of four editor classes by loop and tuning method and hands it the drive adapter and
 * transfer manager of the application's editing services. RunGainCalculation builds a short-lived
 * editor through the same function, so it does not depend on the editor a view has open. The
 * method numbers that FillTuningMethods lists are the ones CreateCurrentLoopEditor takes back.
 */
#include "app/loops/CurrentLoopEditorFactory.h"

#include "app/framework/editing/EditingServices.h"
#include "app/loops/MPFluxLoopEditor.h"
#include "app/loops/MPTorqueLoopEditor.h"
#include "app/loops/MotorPoleLoopEditor.h"
#include "app/loops/PIFluxLoopEditor.h"
#include "app/loops/PITorqueLoopEditor.h"

std::unique_ptr<CurrentLoopEditor> CreateCurrentLoopEditor(int loop, int method)
{
    // Without services both pointers are null, and the editor is still created with them.
    IEditingServices* services = GetEditingServices();
    IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    const bool torque = loop == CurrentLoopEditor::kTorqueLoop;
    const bool flux = loop == CurrentLoopEditor::kFluxLoop;
    if (method == CurrentLoopEditor::kMethodKpKi) {
        if (torque) {
            return std::make_unique<PITorqueLoopEditor>(adapter, manager);
        }
        if (flux) {
            return std::make_unique<PIFluxLoopEditor>(adapter, manager);
        }
    } else if (method == CurrentLoopEditor::kMethodMotorPole) {
        if (torque) {
            return std::make_unique<MPTorqueLoopEditor>(adapter, manager);
        }
        if (flux) {
            return std::make_unique<MPFluxLoopEditor>(adapter, manager);
        }
    }
    return nullptr;
}

bool RunGainCalculation(int loop, bool* changed)
{
    // Set first, so that the caller reads false also when there is no editor or the calculation
    // throws.
    if (changed != nullptr)
        *changed = false;
    std::unique_ptr<CurrentLoopEditor> editor = CreateCurrentLoopEditor(loop, CurrentLoopEditor::kMethodKpKi);
    // Casting a null editor gives null as well, so one test covers an unknown loop.
    auto* calculator = dynamic_cast<PICurrentLoopEditor*>(editor.get());
    if (calculator == nullptr)
        return false;
    // Fields 0 and 1 of the Kp and Ki form: the edited model's gains.
    const double kp = calculator->GetValue(0);
    const double ki = calculator->GetValue(1);
    const bool calculated = calculator->CalculateGains();
    // Compared after a failure too, since one gain may have moved before the other was refused.
    if (changed != nullptr)
        *changed = calculator->GetValue(0) != kp || calculator->GetValue(1) != ki;
    return calculated;
}

void FillTuningMethods(std::map<int, std::string>& methods)
{
    methods.clear();
    methods[CurrentLoopEditor::kMethodKpKi] = "Kp and Ki";
    methods[CurrentLoopEditor::kMethodMotorPole] = "Kp & Mtr Pole";
}
