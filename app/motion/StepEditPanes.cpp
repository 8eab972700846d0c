#include "app/motion/StepEditPanes.h"

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

using namespace kv_resources;

namespace {

// Combo fill orders of CQVXEditPane::FillEnumCombo.
constexpr int kEntryOrder = 0;
constexpr int kTextOrder = 2;

}  // namespace

// ---- CActionEditPane ----

BEGIN_MESSAGE_MAP(CActionEditPane, CQVXEditPane)
ON_EN_SETFOCUS(IDC_STEP_COMMENT, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_STEP_COMMENT, &CActionEditPane::OnKillFocusComment)
END_MESSAGE_MAP()

CActionEditPane::CActionEditPane(UINT templateId, CWnd* parent)
    : CQVXEditPane(templateId, parent),
      m_templateId(templateId)
{
    RegisterStepResources();
    static const int tracked[] = {IDC_STEP_COMMENT};
    AddNumericEdits(tracked, 1);
}

int CActionEditPane::GetTemplateId()
{
    return static_cast<int>(m_templateId);
}

void CActionEditPane::OnInitPane()
{
    ShowData();
}

void CActionEditPane::ShowData()
{
    ShowComment();
}

void CActionEditPane::ShowComment()
{
    if (GetEditor() == nullptr) {
        SetDlgItemText(IDC_STEP_COMMENT, std::string());
        return;
    }
    ShowFieldString(kv_ii::ActionEditor::kFieldComment, IDC_STEP_COMMENT);
}

void CActionEditPane::SetGroupTitle(const std::string& text)
{
    SetDlgItemText(IDC_STEP_GROUP, text);
}

kv_ii::ActionEditor* CActionEditPane::GetActionEditor() const
{
    return dynamic_cast<kv_ii::ActionEditor*>(GetEditor());
}

void CActionEditPane::OnKillFocusComment()
{
    ApplyStringEdit(kv_ii::ActionEditor::kFieldComment, IDC_STEP_COMMENT);
}

void CActionEditPane::ShowStateButtons(int field, int setId, int clearId)
{
    int value = 0;
    const bool set = GetEditor() != nullptr && GetEditor()->GetEnum(field, value) && value == 1;
    CheckDlgButton(setId, set ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(clearId, set ? BST_UNCHECKED : BST_CHECKED);
}

void CActionEditPane::ApplyStateButtons(int field, int setId, int clearId)
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr) {
        return;
    }
    const int wanted = IsDlgButtonChecked(setId) == BST_CHECKED ? 1 : 0;
    int shown = 0;
    if (!editor->GetEnum(field, shown) || shown != wanted) {
        editor->ChangeEnum(field, wanted);
    }
    ShowStateButtons(field, setId, clearId);
}

void CActionEditPane::ShowControl(int controlId, bool shown)
{
    if (CWnd* control = GetDlgItem(controlId)) {
        control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        control->EnableWindow(shown && IsPaneEnabled());
    }
}

// ---- Set/Clear ----

BEGIN_MESSAGE_MAP(CCtrlOutputEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_CTRL_OUTPUT, &CCtrlOutputEditPane::OnBitChange)
ON_BN_CLICKED(IDC_CTRL_OUTPUT_SET, &CCtrlOutputEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_CTRL_OUTPUT_CLEAR, &CCtrlOutputEditPane::OnStateClicked)
END_MESSAGE_MAP()

CCtrlOutputEditPane::CCtrlOutputEditPane(CWnd* parent) : CActionEditPane(IDD_CTRL_OUTPUT_STEP, parent)
{
    static const int enabled[] = {IDC_CTRL_OUTPUT, IDC_CTRL_OUTPUT_SET, IDC_CTRL_OUTPUT_CLEAR};
    AddEnableControls(enabled, 3);
}

void CCtrlOutputEditPane::OnInitPane()
{
    FillEnumCombo(kv_ii::CtrlOutputEditor::kFieldBit, IDC_CTRL_OUTPUT, kEntryOrder);
    ShowData();
}

void CCtrlOutputEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::CtrlOutputEditor::kFieldBit, IDC_CTRL_OUTPUT);
    ShowStateButtons(kv_ii::CtrlOutputEditor::kFieldState, IDC_CTRL_OUTPUT_SET, IDC_CTRL_OUTPUT_CLEAR);
    CActionEditPane::ShowData();
}

void CCtrlOutputEditPane::OnBitChange()
{
    ApplyComboSelection(kv_ii::CtrlOutputEditor::kFieldBit, IDC_CTRL_OUTPUT);
}

void CCtrlOutputEditPane::OnStateClicked()
{
    ApplyStateButtons(kv_ii::CtrlOutputEditor::kFieldState, IDC_CTRL_OUTPUT_SET, IDC_CTRL_OUTPUT_CLEAR);
}

BEGIN_MESSAGE_MAP(CCtrlLogicBitEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_CTRL_LOGIC_BIT, &CCtrlLogicBitEditPane::OnBitChange)
ON_BN_CLICKED(IDC_CTRL_LOGIC_BIT_SET, &CCtrlLogicBitEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_CTRL_LOGIC_BIT_CLEAR, &CCtrlLogicBitEditPane::OnStateClicked)
END_MESSAGE_MAP()

CCtrlLogicBitEditPane::CCtrlLogicBitEditPane(CWnd* parent) : CActionEditPane(IDD_CTRL_LOGIC_BIT_STEP, parent)
{
    static const int enabled[] = {IDC_CTRL_LOGIC_BIT, IDC_CTRL_LOGIC_BIT_SET, IDC_CTRL_LOGIC_BIT_CLEAR};
    AddEnableControls(enabled, 3);
}

void CCtrlLogicBitEditPane::OnInitPane()
{
    FillEnumCombo(kv_ii::CtrlLogicBitEditor::kFieldBit, IDC_CTRL_LOGIC_BIT, kEntryOrder);
    ShowData();
}

void CCtrlLogicBitEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::CtrlLogicBitEditor::kFieldBit, IDC_CTRL_LOGIC_BIT);
    ShowStateButtons(kv_ii::CtrlLogicBitEditor::kFieldState, IDC_CTRL_LOGIC_BIT_SET, IDC_CTRL_LOGIC_BIT_CLEAR);
    CActionEditPane::ShowData();
}

void CCtrlLogicBitEditPane::OnBitChange()
{
    ApplyComboSelection(kv_ii::CtrlLogicBitEditor::kFieldBit, IDC_CTRL_LOGIC_BIT);
    SelectEnumInCombo(kv_ii::CtrlLogicBitEditor::kFieldBit, IDC_CTRL_LOGIC_BIT);
}

void CCtrlLogicBitEditPane::OnStateClicked()
{
    ApplyStateButtons(kv_ii::CtrlLogicBitEditor::kFieldState, IDC_CTRL_LOGIC_BIT_SET, IDC_CTRL_LOGIC_BIT_CLEAR);
}

// ---- Start, jump and label ----

BEGIN_MESSAGE_MAP(CSeqStartEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_STEP_TARGET, &CSeqStartEditPane::OnTargetChange)
END_MESSAGE_MAP()

CSeqStartEditPane::CSeqStartEditPane(CWnd* parent) : CActionEditPane(IDD_SEQ_START_STEP, parent)
{
    static const int enabled[] = {IDC_STEP_TARGET};
    AddEnableControls(enabled, 1);
}

void CSeqStartEditPane::OnInitPane()
{
    FillEnumCombo(kv_ii::SeqStartEditor::kFieldTarget, IDC_STEP_TARGET, kEntryOrder);
    ShowData();
}

void CSeqStartEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::SeqStartEditor::kFieldTarget, IDC_STEP_TARGET);
    CActionEditPane::ShowData();
}

void CSeqStartEditPane::OnTargetChange()
{
    ApplyComboSelection(kv_ii::SeqStartEditor::kFieldTarget, IDC_STEP_TARGET);
    SelectEnumInCombo(kv_ii::SeqStartEditor::kFieldTarget, IDC_STEP_TARGET);
}

BEGIN_MESSAGE_MAP(CStepJumpEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_STEP_TARGET, &CStepJumpEditPane::OnTargetChange)
END_MESSAGE_MAP()

CStepJumpEditPane::CStepJumpEditPane(CWnd* parent) : CActionEditPane(IDD_STEP_JUMP_STEP, parent)
{
    static const int enabled[] = {IDC_STEP_TARGET};
    AddEnableControls(enabled, 1);
}

void CStepJumpEditPane::OnInitPane()
{
    // Sorted by the label texts; the item data keep the list positions.
    FillEnumCombo(kv_ii::StepJumpEditor::kFieldTarget, IDC_STEP_TARGET, kTextOrder);
    ShowData();
}

void CStepJumpEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::StepJumpEditor::kFieldTarget, IDC_STEP_TARGET);
    CActionEditPane::ShowData();
}

void CStepJumpEditPane::OnTargetChange()
{
    ApplyComboSelection(kv_ii::StepJumpEditor::kFieldTarget, IDC_STEP_TARGET);
    SelectEnumInCombo(kv_ii::StepJumpEditor::kFieldTarget, IDC_STEP_TARGET);
}

BEGIN_MESSAGE_MAP(CStepLabelEditPane, CActionEditPane)
ON_EN_SETFOCUS(IDC_STEP_LABEL, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_STEP_LABEL, &CStepLabelEditPane::OnKillFocusLabel)
END_MESSAGE_MAP()

CStepLabelEditPane::CStepLabelEditPane(CWnd* parent) : CActionEditPane(IDD_STEP_LABEL_STEP, parent)
{
    static const int tracked[] = {IDC_STEP_LABEL};
    AddNumericEdits(tracked, 1);
}

void CStepLabelEditPane::ShowData()
{
    ShowFieldString(kv_ii::StepLabelEditor::kFieldLabel, IDC_STEP_LABEL);
    CActionEditPane::ShowData();
}

void CStepLabelEditPane::OnKillFocusLabel()
{
    ApplyStringEdit(kv_ii::StepLabelEditor::kFieldLabel, IDC_STEP_LABEL);
}

// ---- If/Then ----

BEGIN_MESSAGE_MAP(CTestEditPane, CActionEditPane)
ON_CBN_SELCHANGE(IDC_TEST_OUTCOME, &CTestEditPane::OnOutcomeChange)
ON_CBN_SELCHANGE(IDC_STEP_TARGET, &CTestEditPane::OnTargetChange)
END_MESSAGE_MAP()

CTestEditPane::CTestEditPane(UINT templateId, CWnd* parent, int bitId, int setId, int clearId)
    : CActionEditPane(templateId, parent),
      m_bitId(bitId),
      m_setId(setId),
      m_clearId(clearId)
{
    const int enabled[] = {bitId, setId, clearId, IDC_TEST_OUTCOME, IDC_STEP_TARGET};
    AddEnableControls(enabled, 5);
}

void CTestEditPane::OnInitPane()
{
    FillEnumCombo(kv_ii::TestEditor::kFieldBit, m_bitId, kEntryOrder);
    FillEnumCombo(kv_ii::TestEditor::kFieldOutcome, IDC_TEST_OUTCOME, kEntryOrder);
    FillEnumCombo(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET, kEntryOrder);
    ShowData();
}

void CTestEditPane::ShowData()
{
    SelectEnumInCombo(kv_ii::TestEditor::kFieldBit, m_bitId);
    ShowStateButtons(kv_ii::TestEditor::kFieldState, m_setId, m_clearId);
    SelectEnumInCombo(kv_ii::TestEditor::kFieldOutcome, IDC_TEST_OUTCOME);
    SelectEnumInCombo(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET);
    ShowTarget();
    CActionEditPane::ShowData();
}

void CTestEditPane::ShowTarget()
{
    QVXDataEditor* editor = GetEditor();
    ShowControl(IDC_STEP_TARGET, editor != nullptr && editor->IsFieldEnabled(kv_ii::TestEditor::kFieldTarget));
}

void CTestEditPane::OnOutcomeChange()
{
    ApplyComboSelection(kv_ii::TestEditor::kFieldOutcome, IDC_TEST_OUTCOME);
    SelectEnumInCombo(kv_ii::TestEditor::kFieldOutcome, IDC_TEST_OUTCOME);
    FillEnumCombo(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET, kEntryOrder);
    SelectEnumInCombo(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET);
    ShowTarget();
}

void CTestEditPane::OnTargetChange()
{
    ApplyComboSelection(kv_ii::TestEditor::kFieldTarget, IDC_STEP_TARGET);
    ShowTarget();
}

void CTestEditPane::OnBitChange()
{
    ApplyComboSelection(kv_ii::TestEditor::kFieldBit, m_bitId);
}

void CTestEditPane::OnStateClicked()
{
    ApplyStateButtons(kv_ii::TestEditor::kFieldState, m_setId, m_clearId);
}

BEGIN_MESSAGE_MAP(CTestEventEditPane, CTestEditPane)
ON_CBN_SELCHANGE(IDC_STEP_EVENT, &CTestEditPane::OnBitChange)
ON_BN_CLICKED(IDC_TEST_EVENT_SET, &CTestEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_TEST_EVENT_CLEAR, &CTestEditPane::OnStateClicked)
END_MESSAGE_MAP()

CTestEventEditPane::CTestEventEditPane(CWnd* parent)
    : CTestEditPane(IDD_TEST_EVENT_STEP, parent, IDC_STEP_EVENT, IDC_TEST_EVENT_SET, IDC_TEST_EVENT_CLEAR)
{
}

BEGIN_MESSAGE_MAP(CTestInputEditPane, CTestEditPane)
ON_CBN_SELCHANGE(IDC_STEP_INPUT, &CTestEditPane::OnBitChange)
ON_BN_CLICKED(IDC_STEP_INPUT_SET, &CTestEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_STEP_INPUT_CLEAR, &CTestEditPane::OnStateClicked)
END_MESSAGE_MAP()

CTestInputEditPane::CTestInputEditPane(CWnd* parent)
    : CTestEditPane(IDD_TEST_INPUT_STEP, parent, IDC_STEP_INPUT, IDC_STEP_INPUT_SET, IDC_STEP_INPUT_CLEAR)
{
}

BEGIN_MESSAGE_MAP(CTestLogicBitEditPane, CTestEditPane)
ON_CBN_SELCHANGE(IDC_STEP_BIT, &CTestEditPane::OnBitChange)
ON_BN_CLICKED(IDC_STEP_BIT_SET, &CTestEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_STEP_BIT_CLEAR, &CTestEditPane::OnStateClicked)
END_MESSAGE_MAP()

CTestLogicBitEditPane::CTestLogicBitEditPane(CWnd* parent)
    : CTestEditPane(IDD_TEST_LOGIC_BIT_STEP, parent, IDC_STEP_BIT, IDC_STEP_BIT_SET, IDC_STEP_BIT_CLEAR)
{
}

// ---- The time-out sub-pane ----

BEGIN_MESSAGE_MAP(CWaitTimeoutEditPane, CQVXEditPane)
ON_BN_CLICKED(IDC_TIMEOUT_USED, &CWaitTimeoutEditPane::OnUsedClicked)
ON_EN_SETFOCUS(IDC_TIMEOUT_DURATION, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_TIMEOUT_DURATION, &CWaitTimeoutEditPane::OnKillFocusDuration)
ON_CBN_SELCHANGE(IDC_TIMEOUT_ACTION, &CWaitTimeoutEditPane::OnOutcomeChange)
ON_CBN_SELCHANGE(IDC_TIMEOUT_TARGET, &CWaitTimeoutEditPane::OnTargetChange)
END_MESSAGE_MAP()

CWaitTimeoutEditPane::CWaitTimeoutEditPane(CWnd* parent) : CQVXEditPane(IDD_WAIT_TIMEOUT, parent)
{
    RegisterStepResources();
    static const int enabled[] = {IDC_TIMEOUT_USED, IDC_TIMEOUT_ACTION, IDC_TIMEOUT_TARGET};
    AddEnableControls(enabled, 3);
    static const int tracked[] = {IDC_TIMEOUT_DURATION};
    AddNumericEdits(tracked, 1);
}

int CWaitTimeoutEditPane::GetTemplateId()
{
    return static_cast<int>(IDD_WAIT_TIMEOUT);
}

void CWaitTimeoutEditPane::OnInitPane()
{
    FillEnumCombo(kv_ii::WaitLimiterEditor::kFieldOutcome, IDC_TIMEOUT_ACTION, kEntryOrder);
    FillEnumCombo(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET, kEntryOrder);
}

void CWaitTimeoutEditPane::ShowData()
{
    int used = 0;
    const bool checked =
        GetEditor() != nullptr && GetEditor()->GetEnum(kv_ii::WaitLimiterEditor::kFieldTimeoutUsed, used) && used == 1;
    CheckDlgButton(IDC_TIMEOUT_USED, checked ? BST_CHECKED : BST_UNCHECKED);
    ShowFieldInt(kv_ii::WaitLimiterEditor::kFieldTimeout, IDC_TIMEOUT_DURATION);
    SelectEnumInCombo(kv_ii::WaitLimiterEditor::kFieldOutcome, IDC_TIMEOUT_ACTION);
    SelectEnumInCombo(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET);
    ShowStates();
}

void CWaitTimeoutEditPane::ShowStates()
{
    QVXDataEditor* editor = GetEditor();
    const bool paneEnabled = IsPaneEnabled();
    EnableControl(IDC_TIMEOUT_DURATION,
                  paneEnabled && editor != nullptr && editor->IsFieldEnabled(kv_ii::WaitLimiterEditor::kFieldTimeout));
    EnableControl(IDC_TIMEOUT_ACTION,
                  paneEnabled && editor != nullptr && editor->IsFieldEnabled(kv_ii::WaitLimiterEditor::kFieldOutcome));
    ShowTarget();
}

void CWaitTimeoutEditPane::ShowTarget()
{
    QVXDataEditor* editor = GetEditor();
    const bool shown = editor != nullptr && editor->IsFieldEnabled(kv_ii::WaitLimiterEditor::kFieldTarget);
    for (int id : {IDC_TIMEOUT_TARGET_LABEL, IDC_TIMEOUT_TARGET}) {
        if (CWnd* control = GetDlgItem(id)) {
            control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
            control->EnableWindow(shown && IsPaneEnabled());
        }
    }
}

void CWaitTimeoutEditPane::OnUsedClicked()
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr) {
        return;
    }
    const int wanted = IsDlgButtonChecked(IDC_TIMEOUT_USED) == BST_CHECKED ? 1 : 0;
    int used = 0;
    if (!editor->GetEnum(kv_ii::WaitLimiterEditor::kFieldTimeoutUsed, used) || used != wanted) {
        editor->ChangeEnum(kv_ii::WaitLimiterEditor::kFieldTimeoutUsed, wanted);
    }
    ShowFieldInt(kv_ii::WaitLimiterEditor::kFieldTimeout, IDC_TIMEOUT_DURATION);
    ShowStates();
}

void CWaitTimeoutEditPane::OnKillFocusDuration()
{
    ApplyIntEdit(kv_ii::WaitLimiterEditor::kFieldTimeout, IDC_TIMEOUT_DURATION);
}

void CWaitTimeoutEditPane::OnOutcomeChange()
{
    ApplyComboSelection(kv_ii::WaitLimiterEditor::kFieldOutcome, IDC_TIMEOUT_ACTION);
    SelectEnumInCombo(kv_ii::WaitLimiterEditor::kFieldOutcome, IDC_TIMEOUT_ACTION);
    ShowStates();
    FillEnumCombo(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET, kEntryOrder);
    SelectEnumInCombo(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET);
    ShowTarget();
}

void CWaitTimeoutEditPane::OnTargetChange()
{
    ApplyComboSelection(kv_ii::WaitLimiterEditor::kFieldTarget, IDC_TIMEOUT_TARGET);
    ShowTarget();
}

// ---- The waits with a time-out ----

CWaitLimiterEditPane::CWaitLimiterEditPane(UINT templateId, CWnd* parent) : CActionEditPane(templateId, parent) {}

CWaitLimiterEditPane::~CWaitLimiterEditPane()
{
    DestroyTimeoutPane();
}

void CWaitLimiterEditPane::OnInitPane()
{
    FillConditionCombos();
    if (!m_timeout) {
        m_timeout = std::make_unique<CWaitTimeoutEditPane>(this);
        m_timeout->SetEditor(GetEditor());
        m_timeout->CreatePane(this);
        m_timeout->SetControlsEnabled(IsPaneEnabled());
        CRect place;
        if (CWnd* placeholder = GetDlgItem(IDC_WAIT_TIMEOUT_PLACE)) {
            placeholder->GetWindowRect(&place);
            ScreenToClient(&place);
        }
        m_timeout->MoveWindow(place);
        m_timeout->ShowWindow(SW_SHOW);
        if (auto* view = dynamic_cast<CQVXSetupView*>(GetParent())) {
            view->AddChildPane(m_timeout.get());
        }
    } else {
        m_timeout->SetEditor(GetEditor());
    }
    m_timeout->SetParent(this);
    m_timeout->OnInitPane();
    ShowData();
}

void CWaitLimiterEditPane::ShowData()
{
    ShowCondition();
    if (m_timeout) {
        m_timeout->ShowData();
    }
    CActionEditPane::ShowData();
}

void CWaitLimiterEditPane::OnClosePane()
{
    DestroyTimeoutPane();
    CActionEditPane::OnClosePane();
}

void CWaitLimiterEditPane::DestroyTimeoutPane()
{
    if (!m_timeout) {
        return;
    }
    if (auto* view = dynamic_cast<CQVXSetupView*>(GetParent())) {
        view->RemoveChildPane(m_timeout.get());
    }
    m_timeout->DestroyWindow();
    m_timeout.reset();
}

BEGIN_MESSAGE_MAP(CWaitBitEditPane, CWaitLimiterEditPane)
END_MESSAGE_MAP()

CWaitBitEditPane::CWaitBitEditPane(UINT templateId, CWnd* parent, int bitId, int setId, int clearId)
    : CWaitLimiterEditPane(templateId, parent),
      m_bitId(bitId),
      m_setId(setId),
      m_clearId(clearId)
{
    const int enabled[] = {bitId, setId, clearId};
    AddEnableControls(enabled, 3);
}

void CWaitBitEditPane::FillConditionCombos()
{
    FillEnumCombo(kv_ii::WaitBitEditor::kFieldBit, m_bitId, kEntryOrder);
}

void CWaitBitEditPane::ShowCondition()
{
    SelectEnumInCombo(kv_ii::WaitBitEditor::kFieldBit, m_bitId);
    ShowStateButtons(kv_ii::WaitBitEditor::kFieldState, m_setId, m_clearId);
}

void CWaitBitEditPane::OnBitChange()
{
    ApplyComboSelection(kv_ii::WaitBitEditor::kFieldBit, m_bitId);
}

void CWaitBitEditPane::OnStateClicked()
{
    ApplyStateButtons(kv_ii::WaitBitEditor::kFieldState, m_setId, m_clearId);
}

BEGIN_MESSAGE_MAP(CWaitInputEditPane, CWaitBitEditPane)
ON_CBN_SELCHANGE(IDC_STEP_INPUT, &CWaitBitEditPane::OnBitChange)
ON_BN_CLICKED(IDC_STEP_INPUT_SET, &CWaitBitEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_STEP_INPUT_CLEAR, &CWaitBitEditPane::OnStateClicked)
END_MESSAGE_MAP()

CWaitInputEditPane::CWaitInputEditPane(CWnd* parent)
    : CWaitBitEditPane(IDD_WAIT_INPUT_STEP, parent, IDC_STEP_INPUT, IDC_STEP_INPUT_SET, IDC_STEP_INPUT_CLEAR)
{
}

BEGIN_MESSAGE_MAP(CWaitUserBitEditPane, CWaitBitEditPane)
ON_CBN_SELCHANGE(IDC_STEP_BIT, &CWaitBitEditPane::OnBitChange)
ON_BN_CLICKED(IDC_STEP_BIT_SET, &CWaitBitEditPane::OnStateClicked)
ON_BN_CLICKED(IDC_STEP_BIT_CLEAR, &CWaitBitEditPane::OnStateClicked)
END_MESSAGE_MAP()

CWaitUserBitEditPane::CWaitUserBitEditPane(CWnd* parent)
    : CWaitBitEditPane(IDD_WAIT_USER_BIT_STEP, parent, IDC_STEP_BIT, IDC_STEP_BIT_SET, IDC_STEP_BIT_CLEAR)
{
}

BEGIN_MESSAGE_MAP(CWaitEventEditPane, CWaitLimiterEditPane)
ON_CBN_SELCHANGE(IDC_STEP_EVENT, &CWaitEventEditPane::OnEventChange)
END_MESSAGE_MAP()

CWaitEventEditPane::CWaitEventEditPane(CWnd* parent) : CWaitLimiterEditPane(IDD_WAIT_EVENT_STEP, parent)
{
    static const int enabled[] = {IDC_STEP_EVENT};
    AddEnableControls(enabled, 1);
}

void CWaitEventEditPane::FillConditionCombos()
{
    FillEnumCombo(kv_ii::WaitEventEditor::kFieldEvent, IDC_STEP_EVENT, kTextOrder);
}

void CWaitEventEditPane::ShowCondition()
{
    SelectEnumInCombo(kv_ii::WaitEventEditor::kFieldEvent, IDC_STEP_EVENT);
}

void CWaitEventEditPane::OnEventChange()
{
    ApplyComboSelection(kv_ii::WaitEventEditor::kFieldEvent, IDC_STEP_EVENT);
}

BEGIN_MESSAGE_MAP(CWaitValueEditPane, CWaitLimiterEditPane)
ON_CBN_SELCHANGE(IDC_WAIT_VALUE_SOURCE, &CWaitValueEditPane::OnSourceChange)
ON_CBN_SELCHANGE(IDC_WAIT_VALUE_COMPARE, &CWaitValueEditPane::OnCompareChange)
ON_EN_SETFOCUS(IDC_WAIT_VALUE, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_WAIT_VALUE, &CWaitValueEditPane::OnKillFocusValue)
END_MESSAGE_MAP()

CWaitValueEditPane::CWaitValueEditPane(CWnd* parent) : CWaitLimiterEditPane(IDD_WAIT_VALUE_STEP, parent)
{
    static const int enabled[] = {IDC_WAIT_VALUE_SOURCE, IDC_WAIT_VALUE_COMPARE};
    AddEnableControls(enabled, 2);
    static const int tracked[] = {IDC_WAIT_VALUE};
    AddNumericEdits(tracked, 1);
}

void CWaitValueEditPane::FillConditionCombos()
{
    FillEnumCombo(kv_ii::WaitValueEditor::kFieldSource, IDC_WAIT_VALUE_SOURCE, kTextOrder);
    FillEnumCombo(kv_ii::WaitValueEditor::kFieldCompare, IDC_WAIT_VALUE_COMPARE, kEntryOrder);
}

void CWaitValueEditPane::ShowCondition()
{
    SelectEnumInCombo(kv_ii::WaitValueEditor::kFieldSource, IDC_WAIT_VALUE_SOURCE);
    SelectEnumInCombo(kv_ii::WaitValueEditor::kFieldCompare, IDC_WAIT_VALUE_COMPARE);
    ShowValue();
}

void CWaitValueEditPane::ShowValue()
{
    ShowFieldDouble(kv_ii::WaitValueEditor::kFieldValue, 8, "%12.8g", IDC_WAIT_VALUE);
    std::string units;
    if (GetEditor() != nullptr) {
        GetEditor()->GetFieldUnits(kv_ii::WaitValueEditor::kFieldValue, units);
    }
    SetDlgItemText(IDC_WAIT_VALUE_UNITS, units);
}

void CWaitValueEditPane::OnSourceChange()
{
    ApplyComboSelection(kv_ii::WaitValueEditor::kFieldSource, IDC_WAIT_VALUE_SOURCE);
    SelectEnumInCombo(kv_ii::WaitValueEditor::kFieldSource, IDC_WAIT_VALUE_SOURCE);
    ShowValue();
}

void CWaitValueEditPane::OnCompareChange()
{
    ApplyComboSelection(kv_ii::WaitValueEditor::kFieldCompare, IDC_WAIT_VALUE_COMPARE);
    SelectEnumInCombo(kv_ii::WaitValueEditor::kFieldCompare, IDC_WAIT_VALUE_COMPARE);
}

void CWaitValueEditPane::OnKillFocusValue()
{
    ApplyDoubleEdit(kv_ii::WaitValueEditor::kFieldValue, IDC_WAIT_VALUE);
    // A refusal keeps the typed text in the edit with its balloon.
    if (!GetDlgItem(IDC_WAIT_VALUE)->GetBalloonTip().visible) {
        ShowValue();
    }
}

// ---- Wait for a time ----

BEGIN_MESSAGE_MAP(CWaitTimeEditPane, CActionEditPane)
ON_EN_SETFOCUS(IDC_WAIT_TIME, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_WAIT_TIME, &CWaitTimeEditPane::OnKillFocusTime)
END_MESSAGE_MAP()

CWaitTimeEditPane::CWaitTimeEditPane(CWnd* parent) : CActionEditPane(IDD_WAIT_TIME_STEP, parent)
{
    static const int tracked[] = {IDC_WAIT_TIME};
    AddNumericEdits(tracked, 1);
}

void CWaitTimeEditPane::ShowData()
{
    ShowFieldInt(kv_ii::WaitTimeEditor::kFieldTime, IDC_WAIT_TIME);
    CActionEditPane::ShowData();
}

void CWaitTimeEditPane::OnKillFocusTime()
{
    ApplyIntEdit(kv_ii::WaitTimeEditor::kFieldTime, IDC_WAIT_TIME);
}

// ---- the pane of a template ----

std::unique_ptr<CActionEditPane> CreateActionEditPane(int templateId, CWnd* parent)
{
    switch (templateId) {
    case IDD_WAIT_TIME_STEP:
        return std::make_unique<CWaitTimeEditPane>(parent);
    case IDD_WAIT_INPUT_STEP:
        return std::make_unique<CWaitInputEditPane>(parent);
    case IDD_CTRL_LOGIC_BIT_STEP:
        return std::make_unique<CCtrlLogicBitEditPane>(parent);
    case IDD_CTRL_OUTPUT_STEP:
        return std::make_unique<CCtrlOutputEditPane>(parent);
    case IDD_SEQ_START_STEP:
        return std::make_unique<CSeqStartEditPane>(parent);
    case IDD_ACTION_STEP:
        return std::make_unique<CActionEditPane>(IDD_ACTION_STEP, parent);
    case IDD_STEP_LABEL_STEP:
        return std::make_unique<CStepLabelEditPane>(parent);
    case IDD_STEP_JUMP_STEP:
        return std::make_unique<CStepJumpEditPane>(parent);
    case IDD_WAIT_USER_BIT_STEP:
        return std::make_unique<CWaitUserBitEditPane>(parent);
    case IDD_WAIT_EVENT_STEP:
        return std::make_unique<CWaitEventEditPane>(parent);
    case IDD_WAIT_VALUE_STEP:
        return std::make_unique<CWaitValueEditPane>(parent);
    case IDD_TEST_INPUT_STEP:
        return std::make_unique<CTestInputEditPane>(parent);
    case IDD_TEST_LOGIC_BIT_STEP:
        return std::make_unique<CTestLogicBitEditPane>(parent);
    case IDD_TEST_EVENT_STEP:
        return std::make_unique<CTestEventEditPane>(parent);
    default:
        return nullptr;
    }
}
