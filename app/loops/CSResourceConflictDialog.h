#pragma once

// A plain child dialog that stands in for a source's set-up pane when the
// shared hardware resources the source needs are in use: it lists them.
// Made with two entries ("Auxiliary Encoder", "High-Speed Capture"); hosts
// clear them and add their own before the window is created. Not an editing
// pane.

#include <string>
#include <vector>

#include "app/framework/controls/ColorChangeListBox.h"
#include "platform/ui/Dialog.h"

class CCSResourceConflictDialog : public CDialog {
public:
    static constexpr UINT kTemplateId = 555;

    explicit CCSResourceConflictDialog(CWnd* parent = nullptr);

    void ClearConflicts() { m_conflicts.clear(); }
    void AddConflict(const std::string& text) { m_conflicts.push_back(text); }
    const std::vector<std::string>& Conflicts() const { return m_conflicts; }

    CColorChangeListBox& ConflictList() { return m_list; }

protected:
    // Fills the list with the entries, first added first.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CColorChangeListBox m_list;
    std::vector<std::string> m_conflicts;
};
