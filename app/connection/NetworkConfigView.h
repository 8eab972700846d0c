#pragma once

// The network settings view: the drive's own network, its address, the IP
// address of the Ethernet-based networks or the rate of the serial and CAN
// networks, and for the CAN-based networks the CANopen protocol settings.
// Up to three panes sit on the view's hidden placeholders; which of them
// exist is decided once, when the view is first shown.

#include "app/framework/editing/QVXSetupView.h"

class CQVXEditPane;

class CNetworkConfigView : public CQVXSetupView {
    DECLARE_DYNCREATE(CNetworkConfigView)

public:
    CNetworkConfigView();

    void InitView() override;
    void OnInitialUpdate() override;
    // A failed server call is reported; the edits stay pending.
    void ApplyChanges() override;
    void OnApply() override;
    // Drops what was not applied: transfers 5 and 27 take the drive values.
    void OnCloseView() override;

    // The panes, null when not created.
    CQVXEditPane* GetNetworkPane() const { return m_networkPane; }
    CQVXEditPane* GetModePane() const { return m_modePane; }
    CQVXEditPane* GetNodeGuardPane() const { return m_nodeGuardPane; }

private:
    void CreatePanes();
    // Creates the pane, places it on the placeholder after `after` in the
    // window order and hands it to the view. False (pane deleted) when its
    // window cannot be made.
    bool PlacePane(CQVXEditPane* pane, int placeholderId, CWnd* after);

    CQVXEditPane* m_networkPane = nullptr;
    CQVXEditPane* m_modePane = nullptr;
    CQVXEditPane* m_nodeGuardPane = nullptr;
};
