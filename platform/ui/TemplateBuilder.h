#pragma once
// Creates the controls of a dialog template in a window: each control's widget
// at the pixel rectangle of its dialog units, with its text, style, id and a
// default window object of its class (CEdit, CComboBox, ...) that the dialog
// may subclass with a member of its own (DDX_Control, SubclassDlgItem).

#include <span>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DialogUnits.h"

class CWnd;
class QWidget;

class CTemplateBuilder {
public:
    explicit CTemplateBuilder(const CDialogUnits& units) : m_units(units) {}

    void Build(CWnd& parent, std::span<const DlgControl> controls) const;

    // The widget property that holds a control's position in its template, so
    // that a control with a shared id (IDC_STATIC) can be told from the others.
    static constexpr const char* kControlIndexProperty = "qvxTemplateControl";

    // The widget and the default window object of one kind of control.
    static QWidget* CreateControlWidget(CtlKind kind, DWORD style, QWidget* parent);
    static CWnd* CreateDefaultWindow(CtlKind kind);

private:
    CDialogUnits m_units;
};
