/*
 * Handles the edit's own change notification and then passes a different one, EN_UPDATE, to the
 * parent dialog, so the dialog reacts only after the edit has processed the text.
 */
#include "app/motor/UpdatingMaskedEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"
#include "app/motor/UniversalEncoderPaneSupport.h"
#include "app/resources/MotorResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using namespace qvx_motor;

using namespace universal_encoder_pane;

// Reflection hands EN_CHANGE back to the control that raised it.
BEGIN_MESSAGE_MAP(CUpdatingMaskedEdit, CQVXMaskedEdit)
ON_CONTROL_REFLECT(EN_CHANGE, &CUpdatingMaskedEdit::OnChangeThenUpdate)
END_MESSAGE_MAP()

void CUpdatingMaskedEdit::OnChangeThenUpdate()
{
    // This has to run before the message below: SendMessage is synchronous, so the dialog's
    // handler runs before this method returns.
    OnChange();
    if (CWnd* dialog = GetParent())
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_UPDATE), reinterpret_cast<LPARAM>(this));
}
