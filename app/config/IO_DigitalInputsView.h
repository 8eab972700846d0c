#pragma once
// The "Digital Inputs" page: drive events, input functions and high-speed
// capture on the drive's digital inputs, each input's active level and live
// state, and the settings of a capture channel in the embedded capture pane
// while its line is selected.

#include <memory>

#include "app/config/DigitalIOView.h"
#include "platform/ui/RuntimeClass.h"

class CIO_ConfCapturePane;

class CIO_DigitalInputsView : public CDigitalIOView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CIO_DigitalInputsView)

public:
    static constexpr UINT kHelpTopic = 766;
    static constexpr UINT kHelpId = 724;

    CIO_DigitalInputsView();
    ~CIO_DigitalInputsView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) override;
    bool IsDataValid() override;
    void OnApply() override;
    void OnCloseView() override;

    CIO_ConfCapturePane* GetCapturePane() const { return m_pane.get(); }
    void OpenCapturePane(int channel);
    void CloseCapturePane();

protected:
    void InsertColumns() override;
    bool ShowsRecord(int group, const qvx_events::IoFunctionInfo& record) const override;
    bool DescribePoint(Assignment& row) override;
    void ShowExtraColumns(int item, const Assignment& row) override;
    bool CanDropOther(const Assignment& target, const qvx_events::IoFunctionInfo& function) const override;
    void AssignOther(const Assignment& target, const qvx_events::IoFunctionInfo& function) override;
    void DeleteOther(const Assignment& removed, bool lastOfPoint) override;
    bool BeforeSelectionChange(int item) override;
    void AfterSelected(int row) override;

private:
    bool HasCaptureSignal() const;
    bool CaptureFlagsChanged() const;
    bool IsCaptureAssigned(int channel) const;
    void SelectCaptureRow(int channel);
    void EnableTreeAndList(bool enable);
    void OnCaptureSettingsChanged();

    std::unique_ptr<CIO_ConfCapturePane> m_pane;
};
