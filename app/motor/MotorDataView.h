#pragma once

// The Motor page: the user picks the motor type and enters everything the
// drive must know about the motor in one place. Up to four child panes sit
// on the form's group boxes (motor, feedback, commutation, braking), chosen
// from the motor type and the drive's option code, and one apply commits
// them all through the document (CMotorDataDocument).

#include <string>

#include "app/framework/editing/QVXFormView.h"
#include "platform/ui/MFCMenuButton.h"
#include "platform/ui/Menu.h"

class CMotorDataDocument;
class CMotorPMPane;
class CMotorBrakingPane;
class CMotorACInductionPane;
class CCommutationPane;
class CUniversalEncoderPane;
class CUniversalEncoderEnDat_2_2_Pane;
class CDialog;

class CMotorDataView : public CQVXFormView {
    DECLARE_DYNCREATE(CMotorDataView)
    DECLARE_MESSAGE_MAP()

public:
    // Sets the main frame's motor-view-open flag.
    CMotorDataView();
    // Deletes the panes and clears the flag.
    ~CMotorDataView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsDataValid() override;
    // The feedback's resolution against the motor's maximum speed
    // (ResolutionLimit.h); a refusal is shown.
    bool ResolutionFitsMaximumSpeed();
    void OnApply() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The document's objects (null without a document).
    CMotorDataDocument* GetMotorData() const;

    // The panes; null when absent. The commutation and feedback panes come
    // with their own classes.
    CMotorPMPane* GetPMPane() const { return m_pmPane; }
    CMotorACInductionPane* GetACInductionPane() const { return m_acInductionPane; }
    CCommutationPane* GetCommutationPane() const { return m_commutationPane; }
    CMotorBrakingPane* GetBrakingPane() const { return m_brakingPane; }
    CUniversalEncoderPane* GetUniversalEncoderPane() const { return m_universalEncoderPane; }
    // The resolver pane of a drive with a resolver input (option codes 1 and
    // 4), null otherwise.
    CDialog* GetResolverPane() const { return m_resolverPane; }
    CDialog* GetBissPane() const { return m_bissPane; }
    CDialog* GetLinearBissPane() const { return m_linearBissPane; }
    CUniversalEncoderEnDat_2_2_Pane* GetEnDatPane() const { return m_endatPane; }
    CMFCMenuButton& GetMenuButton() { return m_menuButton; }

    // The motor type selection (menu commands and refresh).
    void SelectMotorType(const std::string& typeName);
    void ShowMotorType(const std::string& typeName);

protected:
    void OnBrush();
    void OnBrushless();
    void OnLinearBrushless();
    void OnACInduction();
    void OnLinearACInduction();
    void OnSelectMotor();
    void OnRotationDirectionChanged();
    void OnIdentityChanged();
    LRESULT OnFeedbackTypeChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnUnitsChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnForwardToCommutation(WPARAM wParam, LPARAM lParam);
    LRESULT OnForwardHasEncoderToCommutation(WPARAM wParam, LPARAM lParam);

private:
    void CreatePanes(bool permanentMagnet, bool linear);
    void DestroyMotorPanes();
    // Moves a pane onto the client rectangle of a group box and shows it.
    void PlacePane(CWnd* pane, int groupId);
    // The feedback pane of the feedback object's option code.
    void CreateFeedbackPane();
    void CreateBissPane();
    void ApplyOrReport();
    void Report(const std::exception& error);
    void SetDirectionLabel();

    CMotorPMPane* m_pmPane = nullptr;
    CMotorACInductionPane* m_acInductionPane = nullptr;
    CCommutationPane* m_commutationPane = nullptr;
    CMotorBrakingPane* m_brakingPane = nullptr;
    CDialog* m_resolverPane = nullptr;
    CUniversalEncoderPane* m_universalEncoderPane = nullptr;
    CDialog* m_bissPane = nullptr;
    CDialog* m_linearBissPane = nullptr;
    CUniversalEncoderEnDat_2_2_Pane* m_endatPane = nullptr;
    CMFCMenuButton m_menuButton;
    CMenu m_menu;
    bool m_menuLoaded = false;
    bool m_refreshing = false;
    bool m_readOnly = false;
    int m_direction = 0;
};
