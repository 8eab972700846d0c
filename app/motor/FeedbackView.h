#pragma once

// The "Loop Feedback" page: which sensor closes the velocity loop (source
// slot 4) and which the position loop (slot 3), and each loop's feedback
// polarity in both gain sets. Analog and interface inputs and the auxiliary
// encoder bring their set-up pane below the list; an auxiliary encoder whose
// hardware is taken brings the list of what takes it instead. The choices
// stay in the edited model until the page applies them.

#include <string>

#include "app/framework/editing/QVXSetupView.h"
#include "platform/ui/RuntimeClass.h"

class CCSConfigPane;
class CCSResourceConflictDialog;
class CComboBox;

namespace qvx_drive {
class DriveConfigurationSettings;
class DriveModel;
class TransferManager;
}  // namespace qvx_drive

class CFeedbackView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CFeedbackView)

public:
    static constexpr UINT kHelpTopic = 752;
    static constexpr UINT kHelpId = 712;

    CFeedbackView();
    ~CFeedbackView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    bool IsDataValid() override;
    void OnApply() override;
    void OnCloseView() override;

    CCSConfigPane* GetVelocityPane() const { return m_velocityPane; }
    CCSConfigPane* GetPositionPane() const { return m_positionPane; }
    CCSResourceConflictDialog* GetPositionConflicts() const { return m_positionConflicts; }
    int GetDefaultPolarity() const { return m_defaultPolarity; }

    // ---- message handlers ----
    void OnVelocitySourceChanged();
    void OnPositionSourceChanged();
    void OnVelocityPolarityChanged();
    void OnPositionPolarityChanged();

private:
    enum Side { kVelocity, kPosition };

    void FillSourceLists();
    void ReadDefaultPolarity();
    void SelectVelocitySource();
    void SelectPositionSource();
    void SelectSource(Side side);
    void OnSourceChanged(Side side);
    void ShowSourcePane(Side side, UINT templateId);
    void PlacePane(CWnd& pane, Side side);
    void RemoveVelocityPane();
    void RemovePositionPane();
    void RemovePane(Side side);
    bool CheckAuxEncoderConflicts();
    void ApplyVelocityChoice();
    void ApplyPositionChoice();
    void StorePolarity(Side side);
    void ShowPolarity(Side side, bool show);
    void SelectPolarity(Side side, int polarity);
    std::string SelectedText(Side side) const;
    CComboBox* SourceList(Side side) const;
    CComboBox* PolarityList(Side side) const;
    std::string MotorFeedbackText() const;

    bool m_loaded = false;
    bool m_warned = false;
    // What the drive's own settings disagree on, told once when the view opens.
    std::string m_inconsistency;
    bool m_inconsistencyTold = false;
    int m_defaultPolarity = 0;
    qvx_drive::TransferManager* m_manager = nullptr;
    qvx_drive::DriveModel* m_driveModel = nullptr;
    qvx_drive::DriveModel* m_editedModel = nullptr;
    qvx_drive::DriveConfigurationSettings* m_settings = nullptr;
    CCSConfigPane* m_velocityPane = nullptr;
    CCSConfigPane* m_positionPane = nullptr;
    CCSResourceConflictDialog* m_velocityConflicts = nullptr;
    CCSResourceConflictDialog* m_positionConflicts = nullptr;
};
