#pragma once
// The pane of one programmable limit switch pattern (switch 0 or 1) on the
// Programmable Limit Switch page: enable, level, direction, type, the edges,
// the pulse time, the repeats and the repeat delta, each enabled as the
// pattern's editor says.

#include "app/framework/editing/QVXEditPane.h"

class PLSPatternEditor;

class PLSPatternPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    PLSPatternPane(int switchIndex, CWnd* parent);

    int GetTemplateId() override;
    // Makes the pattern's editor, binds the two lists and shows the fields.
    void OnInitPane() override;
    // Every Show step, then the controls from the members.
    void ShowData() override;
    // Valid while the switch is off; else its edges and repeat delta must be
    // in range and the editor must agree.
    bool Validate() override;

    int GetSwitchIndex() const { return m_index; }
    PLSPatternEditor* GetPatternEditor() const;

    // ---- message handlers ----
    void OnEnable();
    void OnLevel();
    void OnDirection();
    void OnType();
    void OnKillFocusLower();
    void OnKillFocusUpper();
    void OnKillFocusPulse();
    void OnKillFocusRepeats();
    void OnInfinite();
    void OnKillFocusDelta();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowEnable();
    void ShowLevel();
    void ShowDirection();
    void ShowType();
    void ShowLowerEdge();
    void ShowUpperEdge();
    void ShowPulseTime();
    void ShowRepeats();
    void ShowInfinite();
    void ShowRepeatDelta();
    void EnableWith(int field, std::initializer_list<int> controls);
    void ShowUnit(int field, int controlId);

    int m_index;
    int m_level = 0;
};
