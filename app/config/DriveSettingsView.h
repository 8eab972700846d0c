#pragma once
// The "Drive Settings" page: the drive's name, whether the second gain set
// and the second configuration are enabled, network or stand-alone operation
// and, on an Ethernet PowerLink drive, the Ethernet protocol. Before an apply
// it checks the choices against the drive's present mode; the apply writes
// the name to the drive first and stops at the first write that fails,
// leaving the page pending.

#include <string>

#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/RuntimeClass.h"

namespace qvx_drive {
class DriveModel;
class TransferManager;
}  // namespace qvx_drive

class CDriveSettingsView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CDriveSettingsView)

public:
    static constexpr UINT kHelpTopic = 705;
    static constexpr UINT kHelpId = 712;
    // The drive keeps at most 32 bytes of name.
    static constexpr int kNameBytes = 32;
    // The protocol items: Ethernet, Ethernet PowerLink, Modbus.
    static constexpr int kProtocolValues[3] = {3, 4, 7};

    CDriveSettingsView();
    ~CDriveSettingsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsDataValid() override;
    void ApplyChanges() override;
    void OnApply() override;
    void OnCloseView() override;

    // Whether the last apply wrote everything.
    bool LastApplySucceeded() const { return m_applied; }

    // ---- message handlers ----
    void OnChange();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    struct Values {
        std::string name;  // Windows-1252
        int secondGainSet = 0;
        int secondConfiguration = 0;
        int standAlone = 0;  // the radio index
        int protocol = -1;   // the combo index
        bool operator==(const Values&) const = default;
    };

    qvx_drive::TransferManager* Manager() const;
    qvx_drive::DriveModel* Model(int index) const;
    bool Conflict(const char* text, const char* caption);

    Values m_values;
    Values m_lastRead;
    int m_networkKind = 0;
    // The name text last refused (UTF-8), empty when none.
    std::string m_refusedName;
    bool m_applied = false;
};
