#pragma once

// A setup view with one owned editor and the field glue of the edit panes,
// using the view's own tracking and balloons.

#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/framework/editing/QVXSetupView.h"

class CQVXEditView : public CQVXSetupView {
    DECLARE_MESSAGE_MAP()

public:
    CQVXEditView(UINT templateId, int viewKind);
    ~CQVXEditView() override;

    // Binds the editor and owns it.
    void SetEditor(QVXDataEditor* editor);
    QVXDataEditor* GetEditor() const { return m_editor; }

    bool IsDataValid() override;
    void OnApply() override;
    void OnRevert() override;

    void ShowFieldDouble(int field, int digits, const char* format, int controlId);
    void ShowFieldInt(int field, int controlId);
    void ShowEditorError(const std::string& title, int controlId);
    void ShowNotice(int controlId);
    void ApplyDoubleEdit(int field, int controlId);
    void ApplyIntEdit(int field, int controlId);
    void SelectEnumInCombo(int field, int comboId);
    // Changes the field only when the selected item differs from its value.
    // A refused choice puts the editor's back.
    void ApplyComboSelection(int field, int comboId);
    void FillEnumCombo(int field, int comboId, int order);

    LRESULT OnShowNotice(WPARAM wParam, LPARAM lParam);

private:
    QVXDataEditor* m_editor = nullptr;
    bool m_owned = false;
};
