#include "app/shell/MotorDataPageDoc.h"

#include "platform/com/ComError.h"
#include "platform/ui/MessageBoxService.h"

IMPLEMENT_DYNCREATE(CMotorDataPageDoc)

CMotorDataPageDoc::CMotorDataPageDoc()
{
    m_saveAndStore = 1;
    try {
        m_motorData.Open();
    } catch (const _com_error& error) {
        // Without a server there is nothing to read (not connected); any other
        // failure is the server's and is shown.
        if (error.Error() != E_POINTER)
            AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
    }
}
