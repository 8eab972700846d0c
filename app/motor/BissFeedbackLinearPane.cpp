/*
 * Fills and runs the dialog pane for a linear BiSS encoder, with a data width, a line count, a
 * polarity and a divider. The edits are bound directly to fields of the digital feedback object
 * and the two lists store their selection there, after which the parent window is sent
 * WM_DATA_CHANGED. Apply then derives the remaining format fields from the data width. Notices to
 * the parent start only once OnInitDialog has run to its end.
 */
#include "app/motor/BissFeedbackLinearPane.h"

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

BEGIN_MESSAGE_MAP(CBissFeedbackLinearPane, CDialogEx)
ON_CBN_SELCHANGE(IDC_BISS_POLARITY, &CBissFeedbackLinearPane::OnPolarityChanged)
ON_CBN_SELCHANGE(IDC_BISS_DIVIDER, &CBissFeedbackLinearPane::OnDividerChanged)
ON_EN_UPDATE(IDC_BISS_LINE_COUNT, &CBissFeedbackLinearPane::OnTextChanged)
ON_EN_UPDATE(IDC_BISS_DATA_WIDTH, &CBissFeedbackLinearPane::OnTextChanged)
END_MESSAGE_MAP()

CBissFeedbackLinearPane::CBissFeedbackLinearPane(CMotorFeedbackObject* feedback, CWnd* parent)
    : CDialogEx(TemplateId(), parent),
      m_feedback(dynamic_cast<CMotorFeedbackDigitalObject*>(feedback)),
      m_parent(parent),
      m_readOnly(!biss_feedback_pane::HasExclusiveAccess())
{
}

CBissFeedbackLinearPane::~CBissFeedbackLinearPane() = default;

UINT CBissFeedbackLinearPane::TemplateId()
{
    // The constructor calls this while it builds its base class, so the resources are in place
    // before the dialog needs its template.
    EnsureBissResources();
    return IDD_BISS_LINEAR_PANE;
}

CQVXMaskedEdit& CBissFeedbackLinearPane::Edit(int id)
{
    return id == IDC_BISS_DATA_WIDTH ? m_dataWidth : m_lineCount;
}

void CBissFeedbackLinearPane::NotifyParent(WPARAM pending)
{
    // Until m_started is set, changes made by filling the controls are not reported as edits. The
    // data exchange runs before the parent is told.
    if (m_parent != nullptr && m_started) {
        UpdateData(TRUE);
        m_parent->SendMessage(WM_DATA_CHANGED, pending, 0);
    }
}

BOOL CBissFeedbackLinearPane::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // The pointer is null when the constructor was given no digital feedback object. The pane then
    // stays unfilled, and since m_started stays false it never notifies its parent.
    if (m_feedback == nullptr)
        return TRUE;
    // Opening the pane already writes the encoder type into the feedback object, even when the
    // pane is read-only.
    m_feedback->SerialEncoderType = biss_feedback_pane::kBissSerialType;
    biss_feedback_pane::FillDividers(GetDlgItemAs<CComboBox>(IDC_BISS_DIVIDER), m_feedback->PositionInterpolation,
                                     !m_readOnly);
    CMotorDataObject* motor = m_feedback->GetMotor();
    // Without a motor, or with pole pitch units that do not contain "mm", the label falls back to
    // lines per inch.
    const bool millimetres = motor != nullptr && motor->PolePitchUnits.find("mm") != std::string::npos;
    SetDlgItemText(IDC_BISS_LINE_UNIT, millimetres ? "Lines/mm" : "Lines/in");
    CheckDlgButton(IDC_BISS_ABSOLUTE, BST_CHECKED);
    biss_feedback_pane::FillPolarity(GetDlgItemAs<CComboBox>(IDC_BISS_POLARITY), m_feedback->EncoderDirection0,
                                     !m_readOnly);
    m_dataWidth.SubclassDlgItem(IDC_BISS_DATA_WIDTH, this);
    m_lineCount.SubclassDlgItem(IDC_BISS_LINE_COUNT, this);
    for (CQVXMaskedEdit* edit : {&m_dataWidth, &m_lineCount}) {
        edit->SetValidChars("1234567890");
        edit->SetDecimals(0);
    }
    m_dataWidth.BindInt(this, &m_feedback->SingleTurnBits, 0, 32, "Data Width", m_readOnly);
    m_lineCount.BindInt(this, &m_feedback->LinearLineCount, 0, qvx_motor::kBissLinearLinesMax, "Resolution",
                        m_readOnly);
    m_started = true;
    return TRUE;
}

void CBissFeedbackLinearPane::Apply()
{
    if (m_feedback == nullptr)
        return;
    // A failure here is reported and does not end the method, so the format fields below are set
    // in either case.
    try {
        m_feedback->TurnCount = 0;
        m_feedback->WriteMultiTurnBits(biss_feedback_pane::kTurnCountOptionCode);
    } catch (const std::exception& error) {
        biss_feedback_pane::Report(error);
    }
    m_feedback->FormatField8 = 0;
    m_feedback->FormatFlag7 = 0;
    m_feedback->FormatFlag15 = 0;
    // The whole word is position data: a data width of 26 gives a single-turn width of 26 beside a
    // multi-turn width of 0.
    m_feedback->FormatField0 = m_feedback->SingleTurnBits;
}

void CBissFeedbackLinearPane::OnPolarityChanged()
{
    // The list index itself is the stored value, so the order of the entries must match the
    // meaning of the field.
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_BISS_POLARITY); list != nullptr && m_feedback != nullptr)
        m_feedback->EncoderDirection0 = list->GetCurSel();
    NotifyParent(1);
}

void CBissFeedbackLinearPane::OnDividerChanged()
{
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_BISS_DIVIDER); list != nullptr && m_feedback != nullptr)
        m_feedback->PositionInterpolation = list->GetCurSel();
    NotifyParent(1);
}

void CBissFeedbackLinearPane::OnTextChanged()
{
    NotifyParent(1);
}
