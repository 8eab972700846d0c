#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"

namespace kv_ii {
class ActionEditor;
}

class CActionEditPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    CActionEditPane(UINT templateId, CWnd* parent);

    int GetTemplateId() override;
    void OnInitPane() override;
    // The comment; the derived panes show their fields first.
    void ShowData() override;
    // The group box's title.
    void SetGroupTitle(const std::string& text);
    kv_ii::ActionEditor* GetActionEditor() const;

    void OnKillFocusComment();

protected:
    void ShowComment();
    // The radio pair of a state field: the first button for 1.
    void ShowStateButtons(int field, int setId, int clearId);
    // A click: the field changes only when the shown choice differs.
    void ApplyStateButtons(int field, int setId, int clearId);
    // Shows and enables, or hides and disables, the controls.
    void ShowControl(int controlId, bool shown);

private:
    UINT m_templateId;
};
