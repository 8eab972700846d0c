#pragma once
// The "Command Limiter" page of the command source view: the limiter of one
// drive configuration off, a linear ramp (current and velocity loops) or an
// accel/decel profile (position loops), and the limiter's rates in up to
// four rows. The rates go to the edited model at once and to the drive when
// the host view applies (ApplyLimiter).

#include <memory>

#include "app/framework/editing/QVXEditPane.h"
#include "platform/com/ComError.h"

class CommandLimiterEditor;

namespace qvx_drive {
class CommandConfiguration;
class DriveModel;
}  // namespace qvx_drive

class CCommandProfilerPropPage : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 483;
    static constexpr int kLimiterClass = 7;
    static constexpr int kPositionLimitsCode = 0x370022;
    static constexpr int kProfilerFeature = 8;
    static constexpr int kRaise = 24;
    enum Mode : int { kOff = 0, kLinearRamp = 1, kAccelDecel = 2 };

    explicit CCommandProfilerPropPage(CWnd* parent = nullptr);
    ~CCommandProfilerPropPage() override;

    // Set by the host before the window exists; never owned.
    void SetEditedModel(qvx_drive::DriveModel* model) { m_editedModel = model; }
    void SetCommandConfiguration(qvx_drive::CommandConfiguration* configuration) { m_configuration = configuration; }

    int GetTemplateId() override { return kTemplateId; }
    void OnInitPane() override;
    void ShowData() override { Refresh(); }
    void Refresh() { LayoutLimiterRows(); }
    bool Apply() override;
    void OnClosePane() override;
    bool IsControlEnabled(int controlId) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Writes the limiter (class 7) when there is an editor; false when the
    // drive did not take it.
    bool ApplyLimiter();

    int GetMode() const { return m_mode; }
    CommandLimiterEditor* GetLimiterEditor() const { return m_limiterEditor.get(); }
    bool IsThirdRowRaised() const { return m_thirdRowRaised; }

    // ---- message handlers ----
    void OnLimiterModeClicked();
    void OnKillFocusRate1() { ApplyRate(0); }
    void OnKillFocusRate2() { ApplyRate(1); }
    void OnKillFocusRate3() { ApplyRate(2); }
    void OnKillFocusRate4() { ApplyRate(3); }

private:
    void LoadLimiterMode();
    void CreateLimiterEditor();
    void OpenAndShowEditor();
    void ShowField(int field);
    void LayoutLimiterRows();
    void MoveThirdRow(int dy);
    void ApplyRate(int field);
    bool LacksProfiler() const;

    std::unique_ptr<CommandLimiterEditor> m_limiterEditor;
    qvx_drive::DriveModel* m_editedModel = nullptr;
    qvx_drive::CommandConfiguration* m_configuration = nullptr;
    int m_mode = kOff;
    bool m_positionLimitsAvailable = false;
    bool m_thirdRowRaised = false;
};

// A failed server call inside the command source view or its pages, shown to
// the user once.
void ReportCommandSourceError(const _com_error& error);
