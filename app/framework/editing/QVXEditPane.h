#pragma once

// A pane that edits through one editor, owned (validated, applied and deleted
// by the pane) or borrowed (the owner validates and applies it), with the
// functions that move one editor field to and from one control.

#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/framework/editing/QVXSetupPane.h"

class CComboBox;

class CQVXEditPane : public CQVXSetupPane {
    DECLARE_MESSAGE_MAP()

public:
    CQVXEditPane(UINT templateId, CWnd* parent);
    ~CQVXEditPane() override;

    // Binds an editor that the pane owns.
    void AdoptEditor(QVXDataEditor* editor);
    // Binds an editor owned by someone else; answers it.
    QVXDataEditor* SetEditor(QVXDataEditor* editor);
    QVXDataEditor* GetEditor() const { return m_editor; }

    // An owned editor's Validate and Apply; true otherwise. A failed Apply
    // shows the editor's reason.
    bool Validate() override;
    bool Apply() override;

    // ---- field glue (field number, control id) ----
    void ShowFieldString(int field, int controlId);
    void ShowFieldDouble(int field, int digits, const char* format, int controlId);
    void ShowFieldInt(int field, int controlId);
    void ApplyDoubleEdit(int field, int controlId);
    void ApplyIntEdit(int field, int controlId);
    void ApplyStringEdit(int field, int controlId);
    bool CheckFieldRange(int field, int controlId);
    void SelectEnumInCombo(int field, int comboId);
    // Changes the field to the selected item's data, even when it is the
    // field's value already. A refused choice puts the editor's back.
    void ApplyComboSelection(int field, int comboId);
    // order 0: entry order; 1: by value; other: by text, case-insensitive.
    void FillEnumCombo(int field, int comboId, int order);
    void ShowEditorError(const std::string& title, int controlId);
    void ShowNotice(int controlId);

    LRESULT OnShowNotice(WPARAM wParam, LPARAM lParam);

private:
    QVXDataEditor* m_editor = nullptr;
    bool m_owned = false;
};
