/*
 * Builds the editor for one analog input from its kind number, testing feedback kinds, then
 * command kinds, then the sensor range, and handing over a null pointer when none matches.
 */
#include "app/editors/CreateAnalogInputEditor.h"

#include "app/editors/AICommandEditor.h"
#include "app/editors/AIFeedbackEditor.h"
#include "app/editors/AISensorEditor.h"

std::unique_ptr<AISigCnvEditor> CreateAnalogInputEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager,
                                                        int input, int kind, int list)
{
    if (AISigCnvEditor::IsFeedbackKind(kind))
        return std::make_unique<AIFeedbackEditor>(adapter, manager, input, kind);
    if (AISigCnvEditor::IsCommandKind(kind))
        return std::make_unique<AICommandEditor>(adapter, manager, input, list, kind);
    // Both ends of the range are included.
    if (kind >= AISigCnvEditor::kCurrentLimit && kind <= AISigCnvEditor::kVoltage)
        return std::make_unique<AISensorEditor>(adapter, manager, input, list, kind);
    return nullptr;
}
