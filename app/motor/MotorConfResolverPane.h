#pragma once

// The resolver feedback pane of the Motor page: the fixed electrical data of
// the drive's resolver interface, the polarity, the low or high resolution of
// the resolver-to-digital conversion and a multi-speed resolver's cycles per
// revolution. Apply stores them in the motor feedback object and in the
// server's parameters, and writes the resolver resolution and the stored
// motor data block.

#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogEx.h"
#include "platform/ui/RuntimeClass.h"

class CMotorFeedbackObject;

class CMotorConfResolverPane : public CDialogEx {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CMotorConfResolverPane)

public:
    static constexpr UINT kTemplateId = 179;

    CMotorConfResolverPane();
    explicit CMotorConfResolverPane(CWnd* parent);

    // Set by the Motor page after construction; not owned.
    void SetFeedbackObject(CMotorFeedbackObject* feedback) { m_feedback = feedback; }

    // The choices into the feedback object and the server; a failed server
    // call raises the COM error.
    void Apply();
    void ShowResolverData();
    void LoadSettings();

    int GetLowBits() const { return m_lowBits; }
    int GetHighBits() const { return m_highBits; }
    bool IsReadOnly() const { return m_readOnly; }

    // ---- message handlers ----
    void OnPolarityChange();
    void OnResolutionChange();
    void OnMultiSpeedClicked();
    void OnCyclesChange();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // WM_DATA_CHANGED with wParam 1 to the parent, only with exclusive access.
    void NotifyChange();

    CComboBox m_polarityList;
    CComboBox m_resolutionList;
    CMotorFeedbackObject* m_feedback = nullptr;
    std::string m_carrier;
    std::string m_amplitude;
    std::string m_ratio;
    int m_polarity = -1;
    int m_lowBits = 0;
    int m_highBits = 0;
    int m_selectedBits = -1;
    bool m_readOnly = false;
    // Guards the change messages while the pane fills its controls.
    bool m_loading = false;
};
