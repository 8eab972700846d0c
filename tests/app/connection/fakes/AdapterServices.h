#pragma once
// The application as editors, views and the user-units translation see it in
// the tests: a server, the real drive adapter over it and the adapter's
// transfer manager.

#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "platform/com/ComPtr.h"

namespace test_services {

class AdapterServices : public IEditingServices {
public:
    void GetPellix(CComPtr<IPellix>& out) override { out = pellix; }
    void SetProjectModified() override {}
    bool HasExclusiveAccess() override { return true; }
    int GetAccessLevel() override { return 0; }
    void ShowHelpContext(unsigned int, unsigned int, int) override {}
    void UpdateApplyState() override {}
    IDriveAdapter* GetDriveAdapter() override { return adapter; }
    qvx_drive::TransferManager* GetTransferManager() override
    {
        return adapter != nullptr ? kv_drive::GetTransferManager(adapter) : nullptr;
    }

    CComPtr<IPellix> pellix;
    kv_drive::COMDriveAdapter* adapter = nullptr;
};

// The same, made the program's editing services for as long as it lives.
class InstalledAdapterServices : public AdapterServices {
public:
    InstalledAdapterServices() { m_previous = SetEditingServices(this); }
    ~InstalledAdapterServices() override { SetEditingServices(m_previous); }
    InstalledAdapterServices(const InstalledAdapterServices&) = delete;
    InstalledAdapterServices& operator=(const InstalledAdapterServices&) = delete;

private:
    IEditingServices* m_previous = nullptr;
};

}  // namespace test_services
