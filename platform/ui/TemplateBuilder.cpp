/*
 * Turns the entries of a dialog template into child controls of a window. For each entry Build
 * creates the Qt widget and a window object of the matching class, attaches one to the other,
 * fills in the text, picture or list, and then sets position and state from the dialog units and
 * style bits. The order of the entries matters, because radio groups and the buddy of a spin
 * control are worked out from the entries before them.
 */
#include "platform/ui/TemplateBuilder.h"

#include <string_view>

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QRadioButton>
#include <cstdlib>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GridCtrl.h"
#include "platform/ui/HotKeyCtrl.h"
#include "platform/ui/IPAddressCtrl.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/WidgetText.h"

// The kinds listed here and in CreateDefaultWindow have to match, because Build attaches the two
// results to each other and casts them by kind without a check. A kind not listed becomes a plain
// QFrame with a plain CWnd.
QWidget* CTemplateBuilder::CreateControlWidget(CtlKind kind, DWORD style, QWidget* parent)
{
    switch (kind) {
    case CtlKind::Static:
    case CtlKind::Picture:
        return CStatic::CreateWidget(style, parent);
    case CtlKind::GroupBox:
        // The button type bits are replaced, so the result is a group box whatever type the style
        // carries; the other bits pass through.
        return CButton::CreateWidget((style & ~BS_TYPEMASK) | BS_GROUPBOX, parent);
    case CtlKind::PushButton:
    case CtlKind::CheckBox:
    case CtlKind::RadioButton:
        return CButton::CreateWidget(style, parent);
    case CtlKind::Edit:
        return CEdit::CreateWidget(style, parent);
    case CtlKind::ComboBox:
        return CComboBox::CreateWidget(style, parent);
    case CtlKind::ListBox:
        return CListBox::CreateWidget(style, parent);
    case CtlKind::Progress:
        return CProgressCtrl::CreateWidget(style, parent);
    case CtlKind::Slider:
        return CSliderCtrl::CreateWidget(style, parent);
    case CtlKind::IPAddress:
        return CIPAddressCtrl::CreateWidget(style, parent);
    case CtlKind::HotKey:
        return CHotKeyCtrl::CreateWidget(style, parent);
    case CtlKind::Tree:
        return CTreeCtrl::CreateWidget(style, parent);
    case CtlKind::ListView:
        return CListCtrl::CreateWidget(style, parent);
    case CtlKind::Grid:
        return CGridCtrl::CreateWidget(style, parent);
    case CtlKind::Spin:
        return CSpinButtonCtrl::CreateWidget(style, parent);
    default:
        return new QFrame(parent);
    }
}

CWnd* CTemplateBuilder::CreateDefaultWindow(CtlKind kind)
{
    switch (kind) {
    case CtlKind::Static:
    case CtlKind::Picture:
        return new CStatic();
    case CtlKind::GroupBox:
    case CtlKind::PushButton:
    case CtlKind::CheckBox:
    case CtlKind::RadioButton:
        return new CButton();
    case CtlKind::Edit:
        return new CEdit();
    case CtlKind::ComboBox:
        return new CComboBox();
    case CtlKind::ListBox:
        return new CListBox();
    case CtlKind::Progress:
        return new CProgressCtrl();
    case CtlKind::Slider:
        return new CSliderCtrl();
    case CtlKind::IPAddress:
        return new CIPAddressCtrl();
    case CtlKind::HotKey:
        return new CHotKeyCtrl();
    case CtlKind::Tree:
        return new CTreeCtrl();
    case CtlKind::ListView:
        return new CListCtrl();
    case CtlKind::Grid:
        return new CGridCtrl();
    case CtlKind::Spin:
        return new CSpinButtonCtrl();
    default:
        return new CWnd();
    }
}

void CTemplateBuilder::Build(CWnd& parent, std::span<const DlgControl> controls) const
{
    QWidget* host = parent.GetWidget();
    if (!host)
        return;
    QButtonGroup* radioGroup = nullptr;
    HWND previous = nullptr;
    for (const DlgControl& c : controls) {
        // A radio group runs from a control with WS_GROUP to the next one.
        if (c.style & WS_GROUP)
            radioGroup = nullptr;
        QWidget* w = CreateControlWidget(c.kind, c.style, host);
        // The distance from the start of the span is the index, so the third entry gets 2.
        w->setProperty(kControlIndexProperty, static_cast<int>(&c - controls.data()));
        CWnd* wnd = CreateDefaultWindow(c.kind);
        wnd->m_nID = c.id;
        wnd->m_dwStyle = c.style;
        wnd->AttachWidget(w, false, true);

        if (c.kind == CtlKind::Picture) {
            const char* image = c.text ? c.text : "";
            if (image[0] == '#') {
                // The text "#123" selects image 123. Text without the "#", or an id with no image,
                // leaves the control without a picture.
                const QImage img = CResourceTable::Instance().FindImage(static_cast<UINT>(std::atoi(image + 1)));
                if (!img.isNull())
                    static_cast<CStatic*>(wnd)->SetBitmap(img);
            }
        } else if (c.kind == CtlKind::ComboBox) {
            // The text of a combo box entry is its initial list.
            if (c.text && c.text[0] != '\0') {
                auto* combo = static_cast<CComboBox*>(wnd);
                std::string_view items(c.text);
                // For "A\nB" the first round finds the newline at 1, adds "A" and drops two
                // characters; the second finds none, adds "B" and stops. Text that ends in a
                // newline adds an empty last entry.
                while (true) {
                    const auto nl = items.find('\n');
                    combo->AddString(std::string(items.substr(0, nl)));
                    if (nl == std::string_view::npos)
                        break;
                    items.remove_prefix(nl + 1);
                }
            }
        } else if (c.text && c.text[0] != '\0') {
            SetWidgetText(w, Cp1252ToQString(c.text));
        }

        if (c.kind == CtlKind::RadioButton) {
            if (!radioGroup) {
                radioGroup = new QButtonGroup(host);
                radioGroup->setExclusive(true);
            }
            // The cast is unchecked, so an entry of this kind needs a style for which
            // CButton::CreateWidget makes a QRadioButton.
            radioGroup->addButton(static_cast<QRadioButton*>(w));
        } else if (c.kind != CtlKind::Static && c.kind != CtlKind::GroupBox) {
            // Labels and group boxes may stand between the buttons of a group, but another kind of
            // control ends it. Radio, label, radio make one group; radio, edit, radio make two,
            // even without WS_GROUP.
            radioGroup = nullptr;
        }

        const CRect r = m_units.Map(c.x, c.y, c.cx, c.cy);
        int height = r.Height();
        // A combo box's height in the template includes its dropped-down list.
        if (c.kind == CtlKind::ComboBox)
            height = w->sizeHint().height();
        w->setGeometry(r.left, r.top, r.Width(), height);
        // Later widgets are stacked above earlier ones, so a group box that comes after its
        // contents would cover them if it were not lowered.
        if (c.kind == CtlKind::GroupBox)
            w->lower();
        w->setEnabled(!(c.style & WS_DISABLED));
        // The visibility bit is stored inverted: a control is shown unless its style hides it.
        w->setVisible(!(c.style & NOT_WS_VISIBLE));
        if (c.kind == CtlKind::Spin && (c.style & UDS_AUTOBUDDY)) {
            // The buddy is the control of the entry just before, so the two must be neighbours in
            // the template.
            static_cast<CSpinButtonCtrl*>(wnd)->SetBuddy(CWnd::FromHandle(previous));
        }
        previous = wnd->GetSafeHwnd();
    }
}
