#pragma once

// The small pane that shows one analog input's signal conversion editor in
// a dialog: the live input and scaled value. Its subclasses add the scale
// and offset edits (AIBaseConfigPane), and then the feedback's rotary/linear
// choice and scaled unit or the command's dead band. A pane never owns its
// editor.

#include "app/editors/AISigCnvEditor.h"
#include "app/framework/editing/QVXEditPane.h"

class AIConfigPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    AIConfigPane(UINT templateId, CWnd* parent);

    // Binds an editor the pane does not own; `editable` lets the user change
    // its values (while the application grants exclusive access).
    void SetEditor(AISigCnvEditor* editor, bool editable);
    AISigCnvEditor* GetAnalogEditor() const { return m_analog; }

    int GetTemplateId() override { return m_templateId; }
    void ShowData() override { Refresh(); }
    // The live input and scaled value.
    virtual void Refresh();

    // Shows the field in its label, value and unit controls (unitId 0: the
    // template has none), or hides them when the editor hides the field. The
    // live fields show only while a drive is connected and are never
    // enabled; the others are enabled when the pane is editable and the
    // application grants exclusive access.
    void ShowField(int field, const char* format, int labelId, int valueId, int unitId);

protected:
    AISigCnvEditor* m_analog = nullptr;
    bool m_editable = false;

private:
    UINT m_templateId;
};
