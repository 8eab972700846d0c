/*
 * Shows and edits the encoder output settings through an EmulatedEncoderEditor, which holds the
 * values while the view holds little more than the radio index m_mode. OnInitialUpdate creates the
 * editor and hands it to the base class, and the other methods fetch it back with
 * GetEncoderEditor. Refresh copies the editor's fields into the controls. The control handlers go
 * the other way: they pass a change to the editor, then show the fields it affects again and, for
 * the mode and the multiple-index box, update which controls are enabled.
 */
#include "app/motor/MotorEncodeOutView.h"

#include "app/editors/EmulatedEncoderEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/motor/MotorServices.h"
#include "app/resources/MotorFeedbackResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

namespace {

constexpr const char* kTitle = "Encoder Output";
// The option code of drives whose encoder output has no buffered mode.
constexpr int kOptionWithoutBuffer = 7;

// Called while the base class is being constructed, so that the resources are registered before
// the template with this ID is needed.
UINT EnsureTemplate()
{
    EnsureMotorFeedbackResources();
    return IDD_ENCODER_OUT;
}

void Report(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

}  // namespace

IMPLEMENT_DYNCREATE(CMotorEncodeOutView)

BEGIN_MESSAGE_MAP(CMotorEncodeOutView, CQVXEditView)
ON_EN_SETFOCUS(IDC_EO_INDEX_POSITION, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_EO_INDEX_PERIOD, &CQVXSetupView::OnEditSetFocus)
ON_EN_CHANGE(IDC_EO_INDEX_POSITION, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_EO_INDEX_PERIOD, &CQVXSetupView::OnEditChange)
ON_EN_KILLFOCUS(IDC_EO_INDEX_POSITION, &CMotorEncodeOutView::OnKillFocusIndexPosition)
ON_EN_KILLFOCUS(IDC_EO_INDEX_PERIOD, &CMotorEncodeOutView::OnKillFocusIndexPeriod)
ON_BN_CLICKED(IDC_EO_BUFFERED, &CMotorEncodeOutView::OnModeClicked)
ON_BN_CLICKED(IDC_EO_EMULATED, &CMotorEncodeOutView::OnModeClicked)
ON_BN_CLICKED(IDC_EO_MULTIPLE, &CMotorEncodeOutView::OnMultipleIndicesClicked)
ON_CBN_SELCHANGE(IDC_EO_DIVIDE, &CMotorEncodeOutView::OnDivideSelected)
END_MESSAGE_MAP()

CMotorEncodeOutView::CMotorEncodeOutView() : CQVXEditView(EnsureTemplate(), 0)
{
    // The counts passed along must match the array lengths. Both edits are also enable controls,
    // so IsControlEnabled has a case for each of the six IDs registered here.
    static const int edits[] = {IDC_EO_INDEX_POSITION, IDC_EO_INDEX_PERIOD};
    AddNumericEdits(edits, 2);
    AddEnableControls(edits, 2);
    static const int enables[] = {IDC_EO_BUFFERED, IDC_EO_EMULATED, IDC_EO_DIVIDE, IDC_EO_MULTIPLE};
    AddEnableControls(enables, 4);
}

CMotorEncodeOutView::~CMotorEncodeOutView() = default;

// Gives null before SetEditor has run or if the editor is of another kind; callers test for that.
EmulatedEncoderEditor* CMotorEncodeOutView::GetEncoderEditor() const
{
    return dynamic_cast<EmulatedEncoderEditor*>(GetEditor());
}

void CMotorEncodeOutView::DoDataExchange(CDataExchange* pDX)
{
    CQVXEditView::DoDataExchange(pDX);
    // Transfers the zero-based position within the radio group that starts at IDC_EO_BUFFERED, so
    // 0 stands for buffered. OnModeClicked passes the same number on as the kType value.
    DDX_Radio(pDX, IDC_EO_BUFFERED, m_mode);
}

void CMotorEncodeOutView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    IEditingServices* services = GetEditingServices();
    // The editor is set up completely and handed over before the base class's OnInitialUpdate, so
    // anything that runs from there finds it through GetEncoderEditor. Without editing services it
    // gets null for both the adapter and the transfer manager.
    auto* editor = new EmulatedEncoderEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                             services != nullptr ? services->GetTransferManager() : nullptr);
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(this);
    SetEditor(editor);
    CQVXEditView::OnInitialUpdate();
}

void CMotorEncodeOutView::InitView()
{
    SetHelpContext(kHelpTopic, kHelpId);
}

// Leaves the decision to the editor's fields; both mode buttons depend on kType. Without an editor
// every control is disabled, while an ID not listed here is enabled.
bool CMotorEncodeOutView::IsControlEnabled(int controlId)
{
    EmulatedEncoderEditor* editor = GetEncoderEditor();
    if (editor == nullptr)
        return false;
    switch (controlId) {
    case IDC_EO_BUFFERED:
    case IDC_EO_EMULATED:
        return editor->IsFieldEnabled(EmulatedEncoderEditor::kType);
    case IDC_EO_DIVIDE:
        return editor->IsFieldEnabled(EmulatedEncoderEditor::kDivider);
    case IDC_EO_INDEX_POSITION:
        return editor->IsFieldEnabled(EmulatedEncoderEditor::kActualIndexPosition);
    case IDC_EO_INDEX_PERIOD:
        return editor->IsFieldEnabled(EmulatedEncoderEditor::kActualIndexPeriod);
    case IDC_EO_MULTIPLE:
        return editor->IsFieldEnabled(EmulatedEncoderEditor::kMultipleIndices);
    default:
        return true;
    }
}

// The names cross over: the editable box shows kActualIndexPosition, and IDC_EO_ACTUAL_POSITION
// shows kIndexPosition. ShowPeriod pairs its fields in the same way.
void CMotorEncodeOutView::ShowPosition()
{
    ShowFieldInt(EmulatedEncoderEditor::kActualIndexPosition, IDC_EO_INDEX_POSITION);
    ShowFieldInt(EmulatedEncoderEditor::kIndexPosition, IDC_EO_ACTUAL_POSITION);
}

void CMotorEncodeOutView::ShowPeriod()
{
    ShowFieldInt(EmulatedEncoderEditor::kActualIndexPeriod, IDC_EO_INDEX_PERIOD);
    ShowFieldInt(EmulatedEncoderEditor::kIndexPeriod, IDC_EO_ACTUAL_PERIOD);
}

void CMotorEncodeOutView::Refresh()
{
    EmulatedEncoderEditor* editor = GetEncoderEditor();
    try {
        if (editor != nullptr) {
            // The list must be filled before SelectEnumInCombo can find the current divider in it.
            FillEnumCombo(EmulatedEncoderEditor::kDivider, IDC_EO_DIVIDE, 1);
            int mode = 0;
            // A failed read, or any value other than 1, counts as mode 0, so one of the two
            // buttons is selected in any case.
            m_mode = editor->GetEnum(EmulatedEncoderEditor::kType, mode) && mode == 1 ? 1 : 0;
            UpdateData(FALSE);
            SelectEnumInCombo(EmulatedEncoderEditor::kDivider, IDC_EO_DIVIDE);
            ShowPosition();
            int multiple = 0;
            CheckDlgButton(IDC_EO_MULTIPLE,
                           editor->GetEnum(EmulatedEncoderEditor::kMultipleIndices, multiple) && multiple == 1
                               ? BST_CHECKED
                               : BST_UNCHECKED);
            ShowPeriod();
            UpdateData(FALSE);
            IMotorServices* motor = GetMotorServices();
            // Just the button's caption changes; its value stays 0.
            if (motor != nullptr && motor->GetOptionCode() == kOptionWithoutBuffer)
                SetDlgItemText(IDC_EO_BUFFERED, "None");
        }
    } catch (const _com_error& error) {
        Report(error);
    }
    // Outside the try block, so the base class still refreshes after a COM error has been
    // reported.
    CQVXSetupView::Refresh();
}

void CMotorEncodeOutView::OnModeClicked()
{
    EmulatedEncoderEditor* editor = GetEncoderEditor();
    if (editor == nullptr)
        return;
    // UpdateData overwrites m_mode, so the old value is kept for comparison. Clicking the button
    // already selected changes nothing. Going from 0 to 1 writes 1 to kType, and the controls are
    // then enabled anew.
    const int before = m_mode;
    UpdateData(TRUE);
    if (m_mode == before)
        return;
    editor->ChangeEnum(EmulatedEncoderEditor::kType, m_mode);
    EnableListedControls();
    RefreshEnables();
}

void CMotorEncodeOutView::OnKillFocusIndexPosition()
{
    ApplyIntEdit(EmulatedEncoderEditor::kActualIndexPosition, IDC_EO_INDEX_POSITION);
    // Displays the editor's values again, so the box shows what the editor holds after the entry
    // and not just the typed text.
    ShowPosition();
}

void CMotorEncodeOutView::OnKillFocusIndexPeriod()
{
    ApplyIntEdit(EmulatedEncoderEditor::kActualIndexPeriod, IDC_EO_INDEX_PERIOD);
    ShowPeriod();
}

void CMotorEncodeOutView::OnDivideSelected()
{
    ApplyComboSelection(EmulatedEncoderEditor::kDivider, IDC_EO_DIVIDE);
    // The divider changes the position field that is shown beside the edit, so that one is
    // updated; the text in the edit itself is left alone.
    ShowFieldInt(EmulatedEncoderEditor::kIndexPosition, IDC_EO_ACTUAL_POSITION);
}

void CMotorEncodeOutView::OnMultipleIndicesClicked()
{
    EmulatedEncoderEditor* editor = GetEncoderEditor();
    if (editor == nullptr)
        return;
    const int checked = IsDlgButtonChecked(IDC_EO_MULTIPLE) == BST_CHECKED ? 1 : 0;
    // Starts at 0 so that a read which delivers no value compares as unchecked. An equal state
    // returns early and sends no change to the editor.
    int current = 0;
    editor->GetEnum(EmulatedEncoderEditor::kMultipleIndices, current);
    if (checked == current)
        return;
    editor->ChangeEnum(EmulatedEncoderEditor::kMultipleIndices, checked);
    // The period fields are read again after the switch, and then the enabled controls are updated
    // as in OnModeClicked.
    ShowPeriod();
    EnableListedControls();
    RefreshEnables();
}
