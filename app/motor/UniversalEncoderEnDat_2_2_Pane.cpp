/*
 * Edits the bit counts, polarity and interpolation of a serial encoder directly in the motor's
 * feedback object, with a line count in their place for a linear motor. OnInitDialog puts the
 * stored values into range, binds the edits to the feedback's fields and picks the layout. After
 * that each change of a bit count runs CheckResolution, which either shows a message in an edit or
 * stores the derived multiturn bits. The parent hears of the outcome through NotifyParent, which
 * stays silent until m_started is set.
 */
#include "app/motor/UniversalEncoderEnDat_2_2_Pane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ResolutionLimit.h"
#include "app/motor/ServerCalls.h"
#include "app/motor/UniversalEncoderPaneSupport.h"
#include "app/resources/MotorResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using namespace qvx_motor;

using namespace universal_encoder_pane;

// The line count edit has no entry, because CheckResolution deals with the bit counts only; its
// range is the one given to BindInt.
BEGIN_MESSAGE_MAP(CUniversalEncoderEnDat_2_2_Pane, CDialogEx)
ON_CBN_SELCHANGE(IDC_ED_POLARITY, &CUniversalEncoderEnDat_2_2_Pane::OnPolarityChanged)
ON_CBN_SELCHANGE(IDC_ED_DIVIDER, &CUniversalEncoderEnDat_2_2_Pane::OnDividerChanged)
ON_EN_UPDATE(IDC_ED_MULTI_TURN, &CUniversalEncoderEnDat_2_2_Pane::OnMultiTurnChanged)
ON_EN_UPDATE(IDC_ED_SINGLE_TURN, &CUniversalEncoderEnDat_2_2_Pane::OnSingleTurnChanged)
ON_EN_UPDATE(IDC_ED_WORKING_SINGLE, &CUniversalEncoderEnDat_2_2_Pane::OnWorkingChanged)
END_MESSAGE_MAP()

CUniversalEncoderEnDat_2_2_Pane::CUniversalEncoderEnDat_2_2_Pane(CMotorFeedbackObject* feedback, CWnd* parent)
    : CDialogEx((EnsureMotorResources(), IDD_ENDAT_PANE), parent),
      m_feedback(dynamic_cast<CMotorFeedbackDigitalObject*>(feedback)),
      m_parent(parent),
      m_readOnly(!universal_encoder_pane::HasExclusiveAccess())
{
}

CUniversalEncoderEnDat_2_2_Pane::~CUniversalEncoderEnDat_2_2_Pane() = default;

UINT CUniversalEncoderEnDat_2_2_Pane::TemplateId()
{
    EnsureMotorResources();
    return IDD_ENDAT_PANE;
}

// An id other than the three bit edits gives the line count edit, so a wrong id is not noticed
// here.
CQVXMaskedEdit& CUniversalEncoderEnDat_2_2_Pane::Edit(int id)
{
    switch (id) {
    case IDC_ED_SINGLE_TURN:
        return m_singleTurn;
    case IDC_ED_MULTI_TURN:
        return m_multiTurn;
    case IDC_ED_WORKING_SINGLE:
        return m_workingSingle;
    default:
        return m_lineCount;
    }
}

// Without a feedback or a motor the answer is false, so the pane falls back to the rotary layout.
bool CUniversalEncoderEnDat_2_2_Pane::IsLinear() const
{
    CMotorDataObject* motor = m_feedback != nullptr ? m_feedback->GetMotor() : nullptr;
    return motor != nullptr && motor->IsLinear();
}

// Callers pass 1 after an accepted change and 0 after a refused one. The last message argument is
// this pane, which lets the parent tell who sent it.
void CUniversalEncoderEnDat_2_2_Pane::NotifyParent(WPARAM pending)
{
    if (m_parent != nullptr && m_started)
        m_parent->SendMessage(WM_DATA_CHANGED, pending, reinterpret_cast<LPARAM>(this));
}

BOOL CUniversalEncoderEnDat_2_2_Pane::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_ED_ABSOLUTE, BST_CHECKED);
    GetDlgItem(IDC_ED_ABSOLUTE)->EnableWindow(FALSE);
    // The pointer is null as well when the constructor's dynamic_cast finds another kind of
    // feedback. The edits then stay unattached and m_started stays false, which the other methods
    // test for.
    if (m_feedback == nullptr)
        return TRUE;
    auto* polarity = GetDlgItemAs<CComboBox>(IDC_ED_POLARITY);
    universal_encoder_pane::FillList(polarity, {"Inverted", "Standard"});
    auto* divider = GetDlgItemAs<CComboBox>(IDC_ED_DIVIDER);
    if (divider != nullptr) {
        divider->ResetContent();
        for (const char* text : universal_encoder_pane::kInterpolations)
            divider->AddString(text);
        // The list position is the stored value itself, so the order of the texts must match the
        // values of PositionInterpolation.
        divider->SetCurSel(m_feedback->PositionInterpolation);
        divider->EnableWindow(!m_readOnly);
    }
    if (polarity != nullptr) {
        polarity->SetCurSel(m_feedback->EncoderDirection0);
        polarity->EnableWindow(!m_readOnly);
    }
    // These three are written as soon as the pane opens, before the user edits anything.
    m_feedback->FormatFlag15 = 0;
    m_feedback->FormatFlag7 = 1;
    m_feedback->SerialEncoderType = 4;
    // A value out of range becomes 1 before the edits are bound, so that each binding starts
    // within the limits passed to BindInt below. The bounds here and there must be changed
    // together.
    if (m_feedback->SingleTurnBits < 0 || m_feedback->SingleTurnBits > 31)
        m_feedback->SingleTurnBits = 1;
    if (m_feedback->FormatField0 < 0 || m_feedback->FormatField0 > 64)
        m_feedback->FormatField0 = 1;
    if (m_feedback->FormatField8 < 0 || m_feedback->FormatField8 > 64)
        m_feedback->FormatField8 = 1;
    const int total = m_feedback->FormatField8 + m_feedback->FormatField0;
    char text[32];
    std::snprintf(text, sizeof text, "%i", total - m_feedback->SingleTurnBits);
    SetDlgItemText(IDC_ED_WORKING_MULTI, text);
    std::snprintf(text, sizeof text, "= %i", total);
    SetDlgItemText(IDC_ED_TOTAL, text);

    // The edits must be attached before ShowLayout and CheckResolution run, since both return
    // early while their edit has no window.
    m_multiTurn.SubclassDlgItem(IDC_ED_MULTI_TURN, this);
    m_singleTurn.SubclassDlgItem(IDC_ED_SINGLE_TURN, this);
    m_workingSingle.SubclassDlgItem(IDC_ED_WORKING_SINGLE, this);
    m_lineCount.SubclassDlgItem(IDC_ED_LINE_COUNT, this);
    for (CQVXMaskedEdit* edit :
         std::initializer_list<CQVXMaskedEdit*>{&m_multiTurn, &m_singleTurn, &m_workingSingle, &m_lineCount}) {
        edit->SetValidChars("1234567890");
        edit->SetDecimals(0);
    }
    // The bindings show what the fields hold: FormatField8 the encoder's multiturn bits,
    // FormatField0 its singleturn bits and SingleTurnBits the working singleturn bits.
    m_multiTurn.BindInt(this, &m_feedback->FormatField8, 0, 64, "Bits", m_readOnly);
    m_singleTurn.BindInt(this, &m_feedback->FormatField0, 0, 64, "Bits", m_readOnly);
    m_workingSingle.BindInt(this, &m_feedback->SingleTurnBits, 0, qvx_motor::kEndatSingleTurnBitsMax, "Bits",
                            m_readOnly);
    m_lineCount.BindInt(this, &m_feedback->LinearLineCount, 1, qvx_motor::kEndatLinearLinesMax, "Lines", m_readOnly);
    ShowLayout();
    // Set last, so that updates raised while the edits are filled neither run CheckResolution nor
    // reach the parent.
    m_started = true;
    return TRUE;
}

// Switches every control between the two layouts, so it can be called again when the motor changes
// between rotary and linear. Read-only access disables the edits in both.
void CUniversalEncoderEnDat_2_2_Pane::ShowLayout()
{
    if (m_feedback == nullptr || m_lineCount.GetSafeHwnd() == nullptr)
        return;
    const bool linear = IsLinear();
    for (CUpdatingMaskedEdit* edit : {&m_singleTurn, &m_multiTurn}) {
        edit->ShowWindow(linear ? SW_HIDE : SW_SHOW);
        edit->EnableWindow(!linear && !m_readOnly);
    }
    if (CWnd* working = GetDlgItem(IDC_ED_WORKING_MULTI)) {
        working->ShowWindow(linear ? SW_HIDE : SW_SHOW);
        working->EnableWindow(!linear);
    }
    m_workingSingle.ShowWindow(linear ? SW_HIDE : SW_SHOW);
    m_workingSingle.EnableWindow(!linear && !m_readOnly);
    for (const int id :
         {IDC_ED_RESOLUTION_LABEL, IDC_ED_SINGLE_LABEL, IDC_ED_SINGLE_UNIT, IDC_ED_MULTI_LABEL, IDC_ED_MULTI_UNIT,
          IDC_ED_WORKING_LABEL, IDC_ED_WORKING_SINGLE_LABEL, IDC_ED_WORKING_SINGLE_UNIT, IDC_ED_WORKING_MULTI_LABEL,
          IDC_ED_WORKING_MULTI_UNIT, IDC_ED_TOTAL}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(linear ? SW_HIDE : SW_SHOW);
    }
    m_lineCount.ShowWindow(linear ? SW_SHOW : SW_HIDE);
    m_lineCount.EnableWindow(linear && !m_readOnly);
    if (CWnd* unit = GetDlgItem(IDC_ED_LINE_UNIT))
        unit->ShowWindow(linear ? SW_SHOW : SW_HIDE);
    if (linear)
        UpdateLineUnits();
    // Called for both layouts; Apply itself leaves a rotary motor's values alone.
    Apply();
}

void CUniversalEncoderEnDat_2_2_Pane::UpdateLineUnits()
{
    CMotorDataObject* motor = m_feedback != nullptr ? m_feedback->GetMotor() : nullptr;
    const bool millimetres = motor != nullptr && motor->PolePitchUnits.find("mm") != std::string::npos;
    SetDlgItemText(IDC_ED_LINE_UNIT, millimetres ? "Lines/mm" : "Lines/in");
}

void CUniversalEncoderEnDat_2_2_Pane::Apply()
{
    if (m_feedback == nullptr || !IsLinear())
        return;
    // The bit edits are hidden for a linear motor, so these values are written straight to the
    // feedback, without the checks of CheckResolution.
    m_feedback->FormatField8 = 8;
    m_feedback->FormatField0 = 28;
    m_feedback->SingleTurnBits = 28;
    m_feedback->MultiTurnBits = 3;
}

// Works on the texts in the edits, not on the bound fields. The sum is checked first and the
// working bits second; a failure at either step returns before MultiTurnBits is written, so the
// feedback keeps its last accepted value.
void CUniversalEncoderEnDat_2_2_Pane::CheckResolution(int source)
{
    if (m_feedback == nullptr || m_singleTurn.GetSafeHwnd() == nullptr)
        return;
    const int m = universal_encoder_pane::TruncatedInt(m_multiTurn.ReadTextValue());
    const int s = universal_encoder_pane::TruncatedInt(m_singleTurn.ReadTextValue());
    // Added as long long, so that two large entries cannot overflow an int before the comparison.
    const long long total = static_cast<long long>(m) + s;
    char text[200];
    if (total > universal_encoder_pane::kMaxBits) {
        std::snprintf(text, sizeof text,
                      "The sum of the Encoder Resolution Multiturn and Singleturn bits cannot be greater than %u",
                      static_cast<unsigned>(universal_encoder_pane::kMaxBits));
        // The message replaces the text of the edit being changed, and the other one loses its
        // pending mark. A change of the working bits (source 2) puts the message in neither.
        if (source == 0) {
            m_multiTurn.SetValueText(text);
            m_singleTurn.ClearPendingAndRedraw();
        } else if (source == 1) {
            m_singleTurn.SetValueText(text);
            m_multiTurn.ClearPendingAndRedraw();
        }
        m_workingSingle.ClearPendingAndRedraw();
        NotifyParent(0);
        return;
    }
    m_multiTurn.ClearPendingAndRedraw();
    m_singleTurn.ClearPendingAndRedraw();
    // The total on display stops at kMaxWorkingBits even where kMaxBits allows a larger sum.
    const int shown = static_cast<int>(std::min<long long>(total, universal_encoder_pane::kMaxWorkingBits));
    std::snprintf(text, sizeof text, "= %u", static_cast<unsigned>(shown));
    SetDlgItemText(IDC_ED_TOTAL, text);
    const int working = universal_encoder_pane::TruncatedInt(m_workingSingle.ReadTextValue());
    // Equal counts pass: 25 working bits of a 25-bit singleturn encoder are accepted, 26 are not.
    if (working > s) {
        std::snprintf(text, sizeof text,
                      "The Working Resolution Singleturn bits cannot be greater than the encoder Resolution "
                      "Singleturn bits %u.",
                      static_cast<unsigned>(std::max(s, 0)));
        m_workingSingle.SetValueText(text);
        NotifyParent(0);
        return;
    }
    m_workingSingle.ClearPendingAndRedraw();
    // The working bits are at most s here, so the difference drops below m only when the cap has
    // shortened the total. With m = 12, s = 25, 20 working bits and no cap reached, 37 - 20 = 17
    // is limited to 12. The lower bound of 0 covers a capped total smaller than the working bits.
    const int multi = std::max(0, std::min(shown - working, m));
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(multi));
    SetDlgItemText(IDC_ED_WORKING_MULTI, text);
    m_feedback->MultiTurnBits = multi;
    NotifyParent(1);
}

void CUniversalEncoderEnDat_2_2_Pane::OnPolarityChanged()
{
    // The list position is stored as the direction, 0 for "Inverted" and 1 for "Standard",
    // matching the order in which OnInitDialog fills the list.
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_ED_POLARITY); list != nullptr && m_feedback != nullptr)
        m_feedback->EncoderDirection0 = list->GetCurSel();
    NotifyParent(1);
}

void CUniversalEncoderEnDat_2_2_Pane::OnDividerChanged()
{
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_ED_DIVIDER); list != nullptr && m_feedback != nullptr)
        m_feedback->PositionInterpolation = list->GetCurSel();
    NotifyParent(1);
}

// Until m_started is set the edits are still being filled one by one, and a check would compare
// values that do not belong together.
void CUniversalEncoderEnDat_2_2_Pane::OnMultiTurnChanged()
{
    if (m_started)
        CheckResolution(0);
}

void CUniversalEncoderEnDat_2_2_Pane::OnSingleTurnChanged()
{
    if (m_started)
        CheckResolution(1);
}

void CUniversalEncoderEnDat_2_2_Pane::OnWorkingChanged()
{
    if (m_started)
        CheckResolution(2);
}
