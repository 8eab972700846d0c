#pragma once

// The application's side of the editing framework: every question a data
// editor, pane or form view asks goes to the one application object.

#include "app/framework/editing/DrivePollTimer.h"
#include "app/framework/editing/EditingServices.h"

class CKavelin300App;

class CAppEditingServices : public IEditingServices {
public:
    explicit CAppEditingServices(CKavelin300App& app);

    void GetPellix(CComPtr<IPellix>& pellix) override;
    void SetProjectModified() override;
    bool HasExclusiveAccess() override;
    int GetAccessLevel() override;
    void ShowHelpContext(unsigned int selectTopic, unsigned int pageTopic, int show) override;
    // Apply (the menu item and the Configuration toolbar's button) follows
    // whether some open form view holds changes.
    void UpdateApplyState() override;
    IDriveAdapter* GetDriveAdapter() override;
    qvx_drive::TransferManager* GetTransferManager() override;
    // On the application's drive clock; the main frame starts and stops it.
    IDrivePollTimer* GetDrivePollTimer() override { return &pollTimer_; }
    int GetDriveModeState() override;
    double GetCurrentScaling() override;
    bool HasOptionCode2Or3() override;
    bool IsEngineeringMode() override;

    void UpdateAllDocuments(CView* hint) override;
    bool IsHomingActive() override;
    bool IsPhaseDetectRunning() override;
    void SetCloseAlertText(CView* view, const std::string& text) override;
    void SetCloseAlert(CView* view, bool alert) override;
    std::string GetCompanyName() override;

    qvx_drive::IDriveClock* GetDriveClock() override;

    bool WriteSourceDependentData() override;

    int GetOptionCode() override;

    void SetOrvaneEnabled(bool enabled) override;

private:
    CKavelin300App& app_;
    CDrivePollTimer pollTimer_;
};
