#pragma once

// The "Braking" pane of the Motor page: whether the drive controls a motor
// holding brake, and the delays after applying and before releasing it. It
// works on the server's cached values directly; switching brake control also
// turns the event actions that disable the bridge or brake dynamically into
// their "Apply Brake" variants (and back).

#include "app/framework/controls/QVXMaskedEdit.h"
#include "platform/ui/DialogEx.h"

class CMotorBrakingPane : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    explicit CMotorBrakingPane(CWnd* parent);
    ~CMotorBrakingPane() override;

    static UINT TemplateId();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Brake control into the cache (and the event actions when it changed),
    // the delays, then the brake block to the drive.
    void Apply();
    void NotifyChanged(bool pending);

    int GetBrakeControl() const { return m_brakeControl; }
    int GetAppliedDelay() const { return m_appliedDelay; }
    int GetReleaseDelay() const { return m_releaseDelay; }
    CQVXMaskedEdit& AppliedDelayEdit() { return m_appliedEdit; }

protected:
    void OnBrakeClicked();
    void OnDelayChanged();

private:
    void LoadValues();
    void SetUpControls();

    int m_appliedDelay = 0;
    int m_releaseDelay = 0;
    CWnd* m_parent;
    int m_brakeControl = 0;
    bool m_readOnly = false;
    // While the pane fills its edits itself, their change notices are not
    // the user's.
    bool m_loading = false;
    CQVXMaskedEdit m_appliedEdit;
    CQVXMaskedEdit m_releaseEdit;
};
