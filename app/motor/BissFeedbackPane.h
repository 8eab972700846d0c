#pragma once

// The Motor page's panes of BiSS absolute encoders: the rotary pane fills the
// data format from a template the user picks (two encoder makers with fixed
// formats, or "Custom" with the advanced controls and their consistency
// checks); the linear pane stores a linear encoder's format. Both edit the
// page's digital feedback object in place and tell the page of every change
// (WM_DATA_CHANGED: wParam 1 after a change, 0 after a refused entry).

#include "app/framework/controls/QVXMaskedEdit.h"
#include "app/motor/UniversalEncoderPane.h"
#include "app/motor/UpdatingMaskedEdit.h"
#include "platform/ui/DialogEx.h"
#include "platform/ui/ToolTipCtrl.h"

class CMotorFeedbackObject;
class CMotorFeedbackDigitalObject;

class CBissFeedbackPane : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    // -1 until a template is chosen; then the dialog's choice, any index but
    // the two makers' counting as custom.
    enum { kLocked = -1 };

    CBissFeedbackPane(CMotorFeedbackObject* feedback, CWnd* parent);
    ~CBissFeedbackPane() override;

    static UINT TemplateId();

    BOOL OnInitDialog() override;
    // The second maker's single-turn width follows the resolution; then the
    // controls show the object.
    void Apply();
    // The data-width edits and the justification buttons; with the lock also
    // the manufacturer, resolution, polarity and number of turns.
    void SetAdvancedEnabled(bool enable, bool lock);
    void ShowAdvanced();

    int GetTemplateMode() const { return m_templateMode; }
    bool IsAdvancedHidden() const { return m_advancedHidden; }
    CQVXMaskedEdit& Edit(int id);
    std::string GetTip(int id) const;

    // ---- message handlers ----
    void OnChooseTemplate();
    void OnAdvanced();
    void OnPolarityChanged();
    void OnDividerChanged();
    void OnSingleLeft();
    void OnSingleRight();
    void OnMultiLeft();
    void OnMultiRight();
    void OnManufacturerChanged();
    void OnResolutionUpdate();
    void OnResolutionKillFocus();
    void OnSingleWidthCheck();
    void OnMultiWidthCheck();
    void OnTurnsCheck();

private:
    bool IsCustom() const { return m_templateMode != kLocked && m_templateMode != 0 && m_templateMode != 1; }
    void ApplyTemplate(int index);
    void PutData();
    void SetJustification(int leftId, int rightId, int* flag, int value);
    void NotifyParent(WPARAM pending);
    void Enable(int id, bool enable);

    CMotorFeedbackDigitalObject* m_feedback;
    CWnd* m_parent;
    bool m_advancedHidden = true;
    bool m_readOnly = false;
    bool m_started = false;
    int m_templateMode = kLocked;
    CUpdatingMaskedEdit m_turns;
    CUpdatingMaskedEdit m_resolution;
    CUpdatingMaskedEdit m_singleWidth;
    CUpdatingMaskedEdit m_multiWidth;
    CToolTipCtrl m_tips;
};
