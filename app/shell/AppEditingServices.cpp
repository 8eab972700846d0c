#include "app/shell/AppEditingServices.h"

#include "app/shell/Kavelin300App.h"

void CAppEditingServices::GetPellix(CComPtr<IPellix>& pellix) { app_.GetPellix(pellix); }

void CAppEditingServices::SetProjectModified() { app_.SetProjectModified(1); }

bool CAppEditingServices::HasExclusiveAccess() { return app_.HasExclusiveAccess(); }

int CAppEditingServices::GetAccessLevel() { return app_.GetAccessLevel(); }

void CAppEditingServices::ShowHelpContext(unsigned int selectTopic, unsigned int pageTopic, int show)
{
    app_.ShowHelpContext(selectTopic, pageTopic, show);
}

void CAppEditingServices::UpdateApplyState() {}

kv_drive::COMDriveAdapter* CAppEditingServices::GetDriveAdapter() { return app_.GetDriveAdapter(); }

qvx_drive::TransferManager* CAppEditingServices::GetTransferManager() { return app_.GetTransferManager(); }
