/*
 * Moves values between a dialog's members and its controls, in the direction given by
 * m_bSaveAndValidate. Each DDX function prepares its control through CDataExchange, which
 * remembers it, and then reads or writes it. The DDV functions check a value already exchanged and
 * rely on that remembered control, so each must directly follow the DDX call for its value. A
 * failed check shows a message and throws Failure, which skips the rest of the exchange; members
 * stored before that keep their new values.
 */
#include "platform/ui/DataExchange.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/IPAddressCtrl.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/Wnd.h"

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate),
      m_pDlgWnd(pDlgWnd)
{
}

// A missing control is reported, not thrown, so callers must test for null and the exchange goes
// on with the next one. The null is remembered too, which leaves Fail nothing to focus.
CWnd* CDataExchange::PrepareCtrl(int nIDC)
{
    CWnd* ctrl = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    if (!ctrl)
        ReportHandlerFault("data exchange", "no control " + std::to_string(nIDC));
    m_pLastCtrl = ctrl;
    m_bEditLastControl = false;
    return ctrl;
}

CWnd* CDataExchange::PrepareEditCtrl(int nIDC)
{
    CWnd* ctrl = PrepareCtrl(nIDC);
    // Has to come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = true;
    return ctrl;
}

void CDataExchange::Fail()
{
    // While loading, the focus stays where it is and only the exception is thrown.
    if (!m_bSaveAndValidate)
        throw Failure{};
    if (m_pLastCtrl && m_pLastCtrl->GetWidget()) {
        m_pLastCtrl->SetFocus();
        if (m_bEditLastControl) {
            // Selecting the whole text lets the user type over the rejected entry. This applies to
            // single-line edits; another kind of widget just gets the focus.
            if (auto* edit = qobject_cast<QLineEdit*>(m_pLastCtrl->GetWidget()))
                edit->selectAll();
        }
    }
    throw Failure{};
}

namespace {

// The message has to come first, because Fail throws and does not return.
[[noreturn]] void FailWith(CDataExchange* pDX, const std::string& prompt)
{
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Shared by the numeric DDX_Text overloads, which supply the parser, the formatter and the message
// shown when the text does not parse.
template <typename Parse, typename Format, typename T>
void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value, Parse parse, Format format, const char* prompt)
{
    CWnd* ctrl = pDX->PrepareEditCtrl(nIDC);
    if (!ctrl)
        return;
    if (pDX->m_bSaveAndValidate) {
        // Parsing into a local keeps the caller's value unchanged when the text is rejected.
        T parsed{};
        if (!parse(ctrl->GetWindowText(), parsed))
            FailWith(pDX, prompt);
        value = parsed;
    } else {
        ctrl->SetWindowText(format(value));
    }
}

// The radio buttons of the group that starts at nIDC, in tab order.
std::vector<QAbstractButton*> RadioGroup(CWnd* dlg, int nIDC)
{
    std::vector<QAbstractButton*> group;
    CWnd* first = dlg ? dlg->GetDlgItem(nIDC) : nullptr;
    if (!first || !first->GetWidget())
        return group;
    CWindowManager& mgr = CWindowManager::Instance();
    bool inGroup = false;
    for (QObject* child : dlg->GetWidget()->children()) {
        // Children that are not widgets, such as layouts, and widgets without a CWnd of their own
        // are passed over.
        CWnd* c = child->isWidgetType() ? mgr.FromWidgetExact(child) : nullptr;
        if (!c)
            continue;
        // The first control is tested before the style, since it may carry WS_GROUP itself. The
        // next control with that style ends the group: radios A (WS_GROUP), B and C followed by a
        // WS_GROUP button give three entries.
        if (c == first) {
            inGroup = true;
        } else if (inGroup && (c->GetStyle() & WS_GROUP)) {
            break;
        }
        if (!inGroup)
            continue;
        // Another kind of control inside the group is skipped and takes no index.
        if (auto* radio = qobject_cast<QRadioButton*>(c->GetWidget()))
            group.push_back(radio);
    }
    return group;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value)
{
    CWnd* ctrl = pDX->PrepareEditCtrl(nIDC);
    if (!ctrl)
        return;
    if (pDX->m_bSaveAndValidate)
        value = ctrl->GetWindowText();
    else
        ctrl->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeNumber(
        pDX, nIDC, value, [](const std::string& t, int& v) { return ParseInt32(t, v); },
        [](int v) { return FormatInt(v); }, "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeNumber(
        pDX, nIDC, value, [](const std::string& t, UINT& v) { return ParseUInt32(t, v); },
        [](UINT v) { return FormatUInt(v); }, "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    ExchangeNumber(
        pDX, nIDC, value, [](const std::string& t, double& v) { return ParseDouble(t, v); },
        [](double v) { return FormatDouble(v, 15); }, "Please enter a number.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    ExchangeNumber(
        pDX, nIDC, value,
        [](const std::string& t, float& v) {
            double d = 0;
            // The range is checked on the double before narrowing, because converting a value
            // outside float's range is undefined. An entry of 1e39 is therefore refused with the
            // same message as text that is not a number.
            if (!ParseDouble(t, d) || d > 3.402823466e38 || d < -3.402823466e38)
                return false;
            v = static_cast<float>(d);
            return true;
        },
        [](float v) { return FormatDouble(v, 6); }, "Please enter a number.");
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    CWnd* ctrl = pDX->PrepareCtrl(nIDC);
    if (!ctrl)
        return;
    // QAbstractButton is the common Qt base of check boxes, radio buttons and push buttons, so
    // each of these can be exchanged here.
    auto* button = qobject_cast<QAbstractButton*>(ctrl->GetWidget());
    if (pDX->m_bSaveAndValidate)
        value = CButton::GetButtonCheck(button);
    else
        CButton::SetButtonCheck(button, value);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    // Called for its effects: it reports a missing id and remembers the control for Fail.
    // RadioGroup looks the control up again itself.
    pDX->PrepareCtrl(nIDC);
    const std::vector<QAbstractButton*> group = RadioGroup(pDX->m_pDlgWnd, nIDC);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 when no button is checked or the group is empty.
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (group[i]->isChecked()) {
                value = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    // Each button is given a state, not just the chosen one. With three buttons, value 1 asks for
    // unchecked, checked, unchecked; -1 matches no index, so none is asked to be checked.
    for (std::size_t i = 0; i < group.size(); ++i) {
        CButton::SetButtonCheck(group[i], static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    // The cast gives null both for a missing control and for one of another class. The latter is
    // skipped without a report, and the caller's value stays as it was. The list, slider and
    // address exchanges below work the same way.
    auto* combo = dynamic_cast<CComboBox*>(pDX->PrepareCtrl(nIDC));
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate)
        index = combo->GetCurSel();
    else
        combo->SetCurSel(index);
}

namespace {

// Saving reads the combo box's text; loading selects the matching item, or
// puts the text into the edit part when no item matches.
void ExchangeComboString(CDataExchange* pDX, int nIDC, std::string& value, bool exact)
{
    auto* combo = dynamic_cast<CComboBox*>(pDX->PrepareCtrl(nIDC));
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = combo->GetWindowText();
        return;
    }
    // The exact flag only matters when loading; saving returned above with the plain text.
    const int index = exact ? combo->FindStringExact(-1, value) : combo->FindString(-1, value);
    if (index != CB_ERR)
        combo->SetCurSel(index);
    else
        combo->SetWindowText(value);
}

}  // namespace

void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value)
{
    ExchangeComboString(pDX, nIDC, value, false);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::string& value)
{
    ExchangeComboString(pDX, nIDC, value, true);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    auto* list = dynamic_cast<CListBox*>(pDX->PrepareCtrl(nIDC));
    if (!list)
        return;
    if (pDX->m_bSaveAndValidate)
        index = list->GetCurSel();
    else
        list->SetCurSel(index);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, std::string& value)
{
    auto* list = dynamic_cast<CListBox*>(pDX->PrepareCtrl(nIDC));
    if (!list)
        return;
    if (pDX->m_bSaveAndValidate) {
        const int sel = list->GetCurSel();
        // With nothing selected the member becomes an empty string instead of keeping its old
        // value.
        value = sel == LB_ERR ? std::string() : list->GetText(sel);
    } else if (list->SelectString(-1, value) == LB_ERR) {
        // When no item matches, the selection is cleared so that an earlier row does not pass for
        // the loaded value.
        list->SetCurSel(-1);
    }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(pDX->PrepareCtrl(nIDC));
    if (!slider)
        return;
    if (pDX->m_bSaveAndValidate)
        value = slider->GetPos();
    else
        slider->SetPos(value);
}

void DDX_IPAddress(CDataExchange* pDX, int nIDC, DWORD& value)
{
    auto* address = dynamic_cast<CIPAddressCtrl*>(pDX->PrepareCtrl(nIDC));
    if (!address)
        return;
    if (pDX->m_bSaveAndValidate)
        address->GetAddress(value);
    else
        address->SetAddress(value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // A control object that already has a window is left alone, so repeated exchanges do not
    // subclass again. This return also leaves the remembered control as it was.
    if (rControl.m_hWnd)
        return;
    CWnd* ctrl = pDX->PrepareCtrl(nIDC);
    // A refused subclassing is only reported; the exchange continues with rControl not connected.
    if (ctrl && !rControl.SubclassWindow(ctrl->m_hWnd)) {
        ReportHandlerFault("DDX_Control", "control " + std::to_string(nIDC) + " could not be subclassed");
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Both bounds are allowed: with 1 to 10, 10 passes and 11 fails. The check is skipped while
    // loading, so a member that starts out of range can still be shown. On failure the member
    // already holds the rejected number, since the DDX call stored it earlier.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    FailWith(pDX, "Please enter an integer between " + FormatInt(minVal) + " and " + FormatInt(maxVal) + ".");
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    FailWith(pDX, "Please enter an integer between " + FormatUInt(minVal) + " and " + FormatUInt(maxVal) + ".");
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    // A NaN fails both comparisons and is therefore refused when saving.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    FailWith(pDX,
             "Please enter a number between " + FormatDouble(minVal, 15) + " and " + FormatDouble(maxVal, 15) + ".");
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate) {
        // Loading limits what the user can type into the edit just exchanged.
        if (auto* edit = dynamic_cast<CEdit*>(pDX->LastControl()))
            edit->SetLimitText(static_cast<UINT>(nChars));
        return;
    }
    // The length is counted in chars of the std::string, and a text of exactly nChars passes: with
    // a limit of 8, 8 is accepted and 9 is refused.
    if (static_cast<int>(value.size()) <= nChars)
        return;
    FailWith(pDX, "Enter no more than " + FormatInt(nChars) + " characters.");
}
