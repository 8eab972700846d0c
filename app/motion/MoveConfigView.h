#pragma once

// The indexes and jog configuration views: an edit pane (the index edit
// pane or the jog edit pane) beside the move calculation pane, which plots
// every change of the edited move. The indexes view writes the whole motion
// program and the display-only texts to the drive when it applies, and
// turns read-only while the motion engine executes.

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/MotionViewSelection.h"
#include "platform/ui/RuntimeClass.h"

class CIndexEditDlg;
class CJogEditPane;
class CMoveCalcsDlg;

class CMoveConfigView : public CQVXSetupView, public IIndexSelectingView {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int kIndexes = 1;
    static constexpr int kJog = 2;

    explicit CMoveConfigView(int kind);
    ~CMoveConfigView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void Refresh() override;
    void OnApply() override;
    void OnCloseView() override;
    void SelectRequestedIndex() override;

    // Narrower than its template the view narrows the calculation pane's
    // plot; the edit pane keeps its size.
    CSize GetMinimumFormSize() const override;

    int GetKind() const { return m_kind; }
    CIndexEditDlg* GetIndexDialog() const { return m_indexDlg; }
    CJogEditPane* GetJogPane() const { return m_jogPane; }
    CMoveCalcsDlg* GetCalcsDialog() const { return m_calcs; }

protected:
    void LayoutForRoom(const CSize& size) override;

private:
    int m_kind;
    CIndexEditDlg* m_indexDlg = nullptr;
    CJogEditPane* m_jogPane = nullptr;
    CMoveCalcsDlg* m_calcs = nullptr;
};
