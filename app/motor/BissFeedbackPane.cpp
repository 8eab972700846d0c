/*
 * Runs the dialog pane for a BiSS encoder that has single-turn and multi-turn data. The user first
 * picks a template, which sets the format fields and decides which controls are open; the custom
 * template opens them for editing, while the two makers' templates fix most of the format. The
 * edits are bound to the feedback object's fields, PutData shows those fields again after code has
 * changed them, and NotifyParent tells the parent window. In custom mode the check handlers
 * compare resolution with single-turn width, and turns with multi-turn width, as the user types
 * and when an edit loses the focus.
 */
#include "app/motor/BissFeedbackPane.h"
#include "app/motor/BissTemplateDialog.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/BissFeedbackPaneSupport.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/ResolutionLimit.h"
#include "app/resources/BissResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

using namespace biss_feedback_pane;

// The two width edits and the turns edit use one check for both typing and loss of focus. The
// resolution edit has two handlers, because leaving it also updates the single-turn width for the
// second maker.
BEGIN_MESSAGE_MAP(CBissFeedbackPane, CDialogEx)
ON_BN_CLICKED(IDC_BISS_CHOOSE_TEMPLATE, &CBissFeedbackPane::OnChooseTemplate)
ON_BN_CLICKED(IDC_BISS_ADVANCED, &CBissFeedbackPane::OnAdvanced)
ON_BN_CLICKED(IDC_BISS_SINGLE_LEFT, &CBissFeedbackPane::OnSingleLeft)
ON_BN_CLICKED(IDC_BISS_SINGLE_RIGHT, &CBissFeedbackPane::OnSingleRight)
ON_BN_CLICKED(IDC_BISS_MULTI_LEFT, &CBissFeedbackPane::OnMultiLeft)
ON_BN_CLICKED(IDC_BISS_MULTI_RIGHT, &CBissFeedbackPane::OnMultiRight)
ON_CBN_SELCHANGE(IDC_BISS_POLARITY, &CBissFeedbackPane::OnPolarityChanged)
ON_CBN_SELCHANGE(IDC_BISS_DIVIDER, &CBissFeedbackPane::OnDividerChanged)
ON_EN_CHANGE(IDC_BISS_MANUFACTURER, &CBissFeedbackPane::OnManufacturerChanged)
ON_EN_UPDATE(IDC_BISS_RESOLUTION, &CBissFeedbackPane::OnResolutionUpdate)
ON_EN_KILLFOCUS(IDC_BISS_RESOLUTION, &CBissFeedbackPane::OnResolutionKillFocus)
ON_EN_UPDATE(IDC_BISS_SINGLE_WIDTH, &CBissFeedbackPane::OnSingleWidthCheck)
ON_EN_KILLFOCUS(IDC_BISS_SINGLE_WIDTH, &CBissFeedbackPane::OnSingleWidthCheck)
ON_EN_UPDATE(IDC_BISS_MULTI_WIDTH, &CBissFeedbackPane::OnMultiWidthCheck)
ON_EN_KILLFOCUS(IDC_BISS_MULTI_WIDTH, &CBissFeedbackPane::OnMultiWidthCheck)
ON_EN_UPDATE(IDC_BISS_TURNS, &CBissFeedbackPane::OnTurnsCheck)
ON_EN_KILLFOCUS(IDC_BISS_TURNS, &CBissFeedbackPane::OnTurnsCheck)
END_MESSAGE_MAP()

CBissFeedbackPane::CBissFeedbackPane(CMotorFeedbackObject* feedback, CWnd* parent)
    : CDialogEx(TemplateId(), parent),
      m_feedback(dynamic_cast<CMotorFeedbackDigitalObject*>(feedback)),
      m_parent(parent),
      m_readOnly(!biss_feedback_pane::HasExclusiveAccess())
{
}

CBissFeedbackPane::~CBissFeedbackPane() = default;

UINT CBissFeedbackPane::TemplateId()
{
    // This runs while the constructor builds its base class, so the resources exist before the
    // dialog asks for its template.
    EnsureBissResources();
    return IDD_BISS_PANE;
}

CQVXMaskedEdit& CBissFeedbackPane::Edit(int id)
{
    switch (id) {
    case IDC_BISS_TURNS:
        return m_turns;
    case IDC_BISS_SINGLE_WIDTH:
        return m_singleWidth;
    case IDC_BISS_MULTI_WIDTH:
        return m_multiWidth;
    // Any id that is not one of the three above answers the resolution edit.
    default:
        return m_resolution;
    }
}

std::string CBissFeedbackPane::GetTip(int id) const
{
    // The cast is there because this const method needs the dialog's control lookup; nothing in
    // the pane is changed.
    CWnd* control = const_cast<CBissFeedbackPane*>(this)->GetDlgItem(id);
    return control != nullptr ? m_tips.GetToolText(control) : std::string();
}

void CBissFeedbackPane::NotifyParent(WPARAM pending)
{
    // m_started keeps the filling of the controls in OnInitDialog from reaching the parent as
    // edits. UpdateData(TRUE) runs first, so the parent hears of the change after the data
    // exchange.
    if (m_parent != nullptr && m_started) {
        UpdateData(TRUE);
        m_parent->SendMessage(WM_DATA_CHANGED, pending, 0);
    }
}

void CBissFeedbackPane::Enable(int id, bool enable)
{
    // Read-only wins over the request: in a read-only pane, Enable(id, true) disables the control.
    // Ids without a control are passed over.
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable && !m_readOnly);
}

BOOL CBissFeedbackPane::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_tips.Create(this);
    if (CWnd* button = GetDlgItem(IDC_BISS_CHOOSE_TEMPLATE))
        m_tips.AddTool(button, biss_feedback_pane::kTemplateTip);
    if (CWnd* button = GetDlgItem(IDC_BISS_ADVANCED))
        m_tips.AddTool(button, biss_feedback_pane::kShowTip);
    // Without a digital feedback object the pane has its tips but no bound edits. m_started stays
    // false, so the checks and the parent notices do nothing.
    if (m_feedback == nullptr)
        return TRUE;
    // Opening the pane stamps the encoder type into the feedback object, whether or not the pane
    // is read-only.
    m_feedback->SerialEncoderType = biss_feedback_pane::kBissSerialType;
    biss_feedback_pane::FillDividers(GetDlgItemAs<CComboBox>(IDC_BISS_DIVIDER), m_feedback->PositionInterpolation,
                                     !m_readOnly);

    m_turns.SubclassDlgItem(IDC_BISS_TURNS, this);
    m_resolution.SubclassDlgItem(IDC_BISS_RESOLUTION, this);
    m_singleWidth.SubclassDlgItem(IDC_BISS_SINGLE_WIDTH, this);
    m_multiWidth.SubclassDlgItem(IDC_BISS_MULTI_WIDTH, this);
    for (CQVXMaskedEdit* edit : {&m_turns, &m_resolution, &m_singleWidth, &m_multiWidth}) {
        edit->SetValidChars("1234567890");
        edit->SetDecimals(0);
    }
    // The turns edit accepts 1 to 65536, so a smaller stored count is raised before it is bound.
    // The linear pane's Apply stores 0, for example, which becomes 1 here.
    if (m_feedback->TurnCount <= 1)
        m_feedback->TurnCount = 1;
    m_turns.BindInt(this, &m_feedback->TurnCount, 1, 65536, "Number of Turns", m_readOnly);
    // The resolution edit works on SingleTurnBits, while the single-turn width is a separate
    // field, FormatField0. The checks below keep the first from exceeding the second in custom
    // mode.
    m_resolution.BindInt(this, &m_feedback->SingleTurnBits, 1, qvx_motor::kBissSingleTurnBitsMax, "Resolution",
                         m_readOnly);
    m_singleWidth.BindInt(this, &m_feedback->FormatField0, 0, 32, "Single Turn Data Width", m_readOnly);
    m_multiWidth.BindInt(this, &m_feedback->FormatField8, 0, 32, "Multi Turn Data Width", m_readOnly);

    biss_feedback_pane::FillPolarity(GetDlgItemAs<CComboBox>(IDC_BISS_POLARITY), m_feedback->EncoderDirection0,
                                     !m_readOnly);
    Enable(IDC_BISS_CHOOSE_TEMPLATE, true);
    // Nothing but the template choice, the divider and the advanced button
    // until a template is chosen.
    SetAdvancedEnabled(false, true);
    ShowAdvanced();
    PutData();
    // Set last: PutData above sets the manufacturer text, and the change notice this raises must
    // not be taken for typing.
    m_started = true;
    return TRUE;
}

void CBissFeedbackPane::PutData()
{
    // Apply can call this before the dialog has its controls; without an attached turns edit there
    // is nothing to refresh.
    if (m_feedback == nullptr || m_turns.GetSafeHwnd() == nullptr)
        return;
    SetDlgItemText(IDC_BISS_MANUFACTURER, m_feedback->EncoderManufacturer);
    for (CQVXMaskedEdit* edit : {&m_turns, &m_resolution, &m_singleWidth, &m_multiWidth})
        edit->RefreshText();
    // Only the value 1 means left; any other value shows as right. Both buttons of a pair are set
    // each time, so that exactly one is checked.
    CheckDlgButton(IDC_BISS_SINGLE_LEFT, m_feedback->FormatFlag7 == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_BISS_SINGLE_RIGHT, m_feedback->FormatFlag7 == 1 ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_BISS_MULTI_LEFT, m_feedback->FormatFlag15 == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_BISS_MULTI_RIGHT, m_feedback->FormatFlag15 == 1 ? BST_UNCHECKED : BST_CHECKED);
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_BISS_POLARITY))
        list->SetCurSel(m_feedback->EncoderDirection0);
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_BISS_DIVIDER))
        list->SetCurSel(m_feedback->PositionInterpolation);
}

void CBissFeedbackPane::SetAdvancedEnabled(bool enable, bool lock)
{
    for (int id : biss_feedback_pane::kAdvancedEdits)
        Enable(id, enable);
    for (int id : biss_feedback_pane::kAdvancedButtons)
        Enable(id, enable);
    // The lock comes after the loops so that it overrides them: these four controls end up
    // disabled even when enable is true.
    if (lock) {
        for (int id : {IDC_BISS_MANUFACTURER, IDC_BISS_RESOLUTION, IDC_BISS_POLARITY, IDC_BISS_TURNS})
            Enable(id, false);
    }
}

void CBissFeedbackPane::ShowAdvanced()
{
    // Edits, buttons and labels are listed in separate tables, and all three must be walked or a
    // label would stay behind without its edit.
    const int show = m_advancedHidden ? SW_HIDE : SW_SHOW;
    for (int id : biss_feedback_pane::kAdvancedEdits) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show);
    }
    for (int id : biss_feedback_pane::kAdvancedButtons) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show);
    }
    for (int id : biss_feedback_pane::kAdvancedLabels) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show);
    }
    if (CWnd* button = GetDlgItem(IDC_BISS_ADVANCED)) {
        // Caption and tip name what the next click will do, so a hidden section carries the "show"
        // texts.
        button->SetWindowText(m_advancedHidden ? biss_feedback_pane::kShowCaption : biss_feedback_pane::kHideCaption);
        m_tips.UpdateTipText(m_advancedHidden ? biss_feedback_pane::kShowTip : biss_feedback_pane::kHideTip, button);
    }
}

void CBissFeedbackPane::OnAdvanced()
{
    m_advancedHidden = !m_advancedHidden;
    ShowAdvanced();
}

void CBissFeedbackPane::OnChooseTemplate()
{
    if (m_feedback == nullptr)
        return;
    // A cancelled dialog leaves the feedback object untouched. Exceptions from the dialog or from
    // applying the template are reported here and do not leave the message handler.
    try {
        CBissTemplateDialog dialog(this);
        if (dialog.DoModal() != IDOK)
            return;
        ApplyTemplate(dialog.GetChosen());
    } catch (const std::exception& error) {
        biss_feedback_pane::Report(error);
    }
}

void CBissFeedbackPane::ApplyTemplate(int index)
{
    // No selection, or anything but the two makers, is the custom format.
    m_templateMode = index == CBissTemplateDialog::kFirstMaker || index == CBissTemplateDialog::kSecondMaker
                         ? index
                         : static_cast<int>(CBissTemplateDialog::kCustom);
    // Each template starts right-justified in both parts; in custom mode the user can then change
    // this with the buttons.
    m_feedback->FormatFlag7 = 0;
    m_feedback->FormatFlag15 = 0;
    // The custom template keeps the widths and the turn count already stored and only opens the
    // controls for them.
    if (m_templateMode == CBissTemplateDialog::kCustom) {
        m_feedback->EncoderManufacturer = biss_feedback_pane::kTemplates[CBissTemplateDialog::kCustom].name;
        SetAdvancedEnabled(true, false);
        for (int id : {IDC_BISS_RESOLUTION, IDC_BISS_POLARITY, IDC_BISS_TURNS})
            Enable(id, true);
    } else {
        m_feedback->EncoderManufacturer = biss_feedback_pane::kTemplates[m_templateMode].name;
        // A maker's template describes a single-turn encoder, with one turn and a multi-turn width
        // of 0.
        m_feedback->TurnCount = 1;
        // The first maker's word is 32 bits wide whatever the resolution. The second maker's width
        // equals the resolution, so 18 in the resolution edit gives a width of 18.
        m_feedback->FormatField0 = m_templateMode == CBissTemplateDialog::kFirstMaker
                                       ? 32
                                       : biss_feedback_pane::TruncatedInt(m_resolution.ReadTextValue());
        m_feedback->FormatField8 = 0;
        // This closes the advanced controls as a group, so the resolution and polarity have to be
        // opened again after it.
        SetAdvancedEnabled(false, false);
        Enable(IDC_BISS_RESOLUTION, true);
        Enable(IDC_BISS_POLARITY, true);
        Enable(IDC_BISS_TURNS, false);
    }
    // The manufacturer is always the template's name.
    Enable(IDC_BISS_MANUFACTURER, false);
    // The controls must show the new fields before NotifyParent runs UpdateData(TRUE), which reads
    // from the controls.
    PutData();
    NotifyParent(1);
}

void CBissFeedbackPane::Apply()
{
    if (m_feedback == nullptr)
        return;
    // The second maker's single-turn width follows the resolution, so it is taken again from the
    // edit's present text. For the other templates the stored width stands.
    if (m_templateMode == CBissTemplateDialog::kSecondMaker)
        m_feedback->FormatField0 = biss_feedback_pane::TruncatedInt(m_resolution.ReadTextValue());
    PutData();
}

// Stores the choice through the given flag, 1 for left and 0 for right, then sets both buttons to
// match and tells the parent.
void CBissFeedbackPane::SetJustification(int leftId, int rightId, int* flag, int value)
{
    if (m_feedback == nullptr)
        return;
    *flag = value;
    CheckDlgButton(leftId, value == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(rightId, value == 1 ? BST_UNCHECKED : BST_CHECKED);
    NotifyParent(1);
}

void CBissFeedbackPane::OnSingleLeft()
{
    // The test has to come before the call, since the address of a member cannot be formed from a
    // null pointer.
    if (m_feedback != nullptr)
        SetJustification(IDC_BISS_SINGLE_LEFT, IDC_BISS_SINGLE_RIGHT, &m_feedback->FormatFlag7, 1);
}

void CBissFeedbackPane::OnSingleRight()
{
    if (m_feedback != nullptr)
        SetJustification(IDC_BISS_SINGLE_LEFT, IDC_BISS_SINGLE_RIGHT, &m_feedback->FormatFlag7, 0);
}

void CBissFeedbackPane::OnMultiLeft()
{
    // The multi-turn pair works on FormatFlag15, the single-turn pair on FormatFlag7.
    if (m_feedback != nullptr)
        SetJustification(IDC_BISS_MULTI_LEFT, IDC_BISS_MULTI_RIGHT, &m_feedback->FormatFlag15, 1);
}

void CBissFeedbackPane::OnMultiRight()
{
    if (m_feedback != nullptr)
        SetJustification(IDC_BISS_MULTI_LEFT, IDC_BISS_MULTI_RIGHT, &m_feedback->FormatFlag15, 0);
}

void CBissFeedbackPane::OnPolarityChanged()
{
    // The list index is stored as it is, and PutData selects by the same number, so the entries
    // must keep their order.
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_BISS_POLARITY); list != nullptr && m_feedback != nullptr)
        m_feedback->EncoderDirection0 = list->GetCurSel();
    NotifyParent(1);
}

void CBissFeedbackPane::OnDividerChanged()
{
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_BISS_DIVIDER); list != nullptr && m_feedback != nullptr)
        m_feedback->PositionInterpolation = list->GetCurSel();
    NotifyParent(1);
}

void CBissFeedbackPane::OnManufacturerChanged()
{
    // Setting the text from code raises this notice too. Before m_started is set it is ignored, so
    // that filling the pane does not count as an edit.
    if (m_feedback == nullptr || !m_started)
        return;
    m_feedback->EncoderManufacturer = GetDlgItemText(IDC_BISS_MANUFACTURER);
    NotifyParent(1);
}

// Checks while typing that the resolution fits in the single-turn width. With a width of 24, a
// resolution of 24 passes and 25 is refused.
void CBissFeedbackPane::OnResolutionUpdate()
{
    if (!m_started)
        return;
    // In a maker's template the two values are not compared, so a message left from custom mode is
    // cleared.
    if (!IsCustom()) {
        m_resolution.ClearPendingAndRedraw();
        return;
    }
    const int single = biss_feedback_pane::TruncatedInt(m_singleWidth.ReadTextValue());
    const int resolution = biss_feedback_pane::TruncatedInt(m_resolution.ReadTextValue());
    if (single < resolution) {
        // The message goes to the edit being changed. The other edit is cleared and reported as
        // committed, so that only one of the pair carries the complaint.
        m_resolution.SetValueText("Resolution Cannot Exceed Single Turn Data Width");
        m_singleWidth.ClearPendingAndRedraw();
        m_singleWidth.NotifyParentCommitted();
    } else {
        m_resolution.ClearPendingAndRedraw();
    }
}

void CBissFeedbackPane::OnResolutionKillFocus()
{
    if (!m_started || m_feedback == nullptr)
        return;
    // For the second maker, leaving the resolution edit carries its value over to the single-turn
    // width, and PutData then shows the new width.
    if (m_templateMode == CBissTemplateDialog::kSecondMaker)
        m_feedback->FormatField0 = biss_feedback_pane::TruncatedInt(m_resolution.ReadTextValue());
    PutData();
}

// Applies the same rule as OnResolutionUpdate from the other side: the message now goes to the
// width edit, and the resolution edit is the one cleared and committed.
void CBissFeedbackPane::OnSingleWidthCheck()
{
    if (!m_started)
        return;
    if (!IsCustom()) {
        m_singleWidth.ClearPendingAndRedraw();
        return;
    }
    const int single = biss_feedback_pane::TruncatedInt(m_singleWidth.ReadTextValue());
    const int resolution = biss_feedback_pane::TruncatedInt(m_resolution.ReadTextValue());
    if (single < resolution) {
        m_singleWidth.SetValueText("Single Turn Data Width Value Cannot Be Less Than Resolution");
        m_resolution.ClearPendingAndRedraw();
        m_resolution.NotifyParentCommitted();
    } else {
        m_singleWidth.ClearPendingAndRedraw();
    }
}

// Makes two independent tests, whether the width can hold the turn count and whether the turn
// count is a power of two. Both messages can therefore stand at once, each in its own edit.
void CBissFeedbackPane::OnMultiWidthCheck()
{
    if (!m_started)
        return;
    if (!IsCustom()) {
        m_multiWidth.ClearPendingAndRedraw();
        return;
    }
    const int turns = biss_feedback_pane::TruncatedInt(m_turns.ReadTextValue());
    const int m = biss_feedback_pane::TruncatedInt(m_multiWidth.ReadTextValue());
    const bool tooNarrow = biss_feedback_pane::PowerOfTwo(m) < turns;
    if (tooNarrow)
        m_multiWidth.SetValueText(
            "Multi Turn Data Width Value Raised to the Power of Two Cannot Be Less Than Number of Turns");
    // A turn count such as 1000 fails here however wide the multi-turn data is. The parent is then
    // notified with 0, where ordinary edits pass 1.
    if (!biss_feedback_pane::IsPowerOfTwo(turns)) {
        m_turns.SetValueText("Number of Turns Must Be A Power Of 2");
        NotifyParent(0);
    } else {
        m_turns.ClearPendingAndRedraw();
    }
    // The width edit is cleared only if its own test passed, so a bad turn count does not wipe out
    // or cause a width message.
    if (!tooNarrow)
        m_multiWidth.ClearPendingAndRedraw();
}

// Here the tests are chained, so the turns edit gets one message at most, and the power-of-two
// rule comes first. Outside custom mode there is nothing to check, as a maker's template sets the
// count to 1 and disables the edit.
void CBissFeedbackPane::OnTurnsCheck()
{
    if (!m_started || !IsCustom())
        return;
    const int turns = biss_feedback_pane::TruncatedInt(m_turns.ReadTextValue());
    const int m = biss_feedback_pane::TruncatedInt(m_multiWidth.ReadTextValue());
    if (!biss_feedback_pane::IsPowerOfTwo(turns)) {
        m_turns.SetValueText("Number of Turns Must Be A Power Of 2");
        NotifyParent(0);
    } else if (biss_feedback_pane::PowerOfTwo(m) < turns) {
        m_turns.SetValueText(
            "Number of Turns Cannot Be Greater Than Multi Turn Data Width Value Raised To The Power of Two");
        // The conflict is now shown at the turns edit, so an earlier message in the width edit is
        // cleared.
        m_multiWidth.ClearPendingAndRedraw();
        NotifyParent(0);
    } else {
        m_turns.ClearPendingAndRedraw();
    }
}
