/*
 * Edits homing settings through a HomingEditor that the page creates in OnInitialUpdate and hands
 * to its base class. Refresh pulls units, choices, numbers and the index flag out of the editor
 * into the controls. The handlers push changes the other way, a number when its edit loses focus
 * and a choice as soon as it is made. A change to a part of the method ends in UpdatePicture,
 * which asks the editor for the resulting method number and shows its bitmap. IsDataValid refuses
 * while the editor finds the settings invalid or homing or phase detection is running.
 */
#include "app/config/HomingParametersPage.h"

#include "app/editors/HomingEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/resources/HomingResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/Static.h"

using namespace kv_resources;

namespace {

constexpr const char* kTitle = "Home";
constexpr const char* kNumberFormat = "%12.8g";
constexpr int kNumberDigits = 8;

// Called from the constructor's initializer list, so the resources are set up before the base
// class receives the template ID.
UINT EnsureTemplate()
{
    EnsureHomingResources();
    return IDD_HOMING;
}

}  // namespace

IMPLEMENT_DYNCREATE(CHomingParametersPage)

BEGIN_MESSAGE_MAP(CHomingParametersPage, CQVXEditView)
ON_EN_SETFOCUS(IDC_HOME_POSITION, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_HOME_FAST_VELOCITY, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_HOME_SLOW_VELOCITY, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_HOME_ACCELERATION, &CQVXSetupView::OnEditSetFocus)
ON_EN_CHANGE(IDC_HOME_POSITION, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_HOME_FAST_VELOCITY, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_HOME_SLOW_VELOCITY, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_HOME_ACCELERATION, &CQVXSetupView::OnEditChange)
ON_EN_KILLFOCUS(IDC_HOME_POSITION, &CHomingParametersPage::OnKillFocusHomePosition)
ON_EN_KILLFOCUS(IDC_HOME_FAST_VELOCITY, &CHomingParametersPage::OnKillFocusFastVelocity)
ON_EN_KILLFOCUS(IDC_HOME_SLOW_VELOCITY, &CHomingParametersPage::OnKillFocusSlowVelocity)
ON_EN_KILLFOCUS(IDC_HOME_ACCELERATION, &CHomingParametersPage::OnKillFocusAcceleration)
ON_CBN_SELCHANGE(IDC_HOME_SWITCH, &CHomingParametersPage::OnSelectHomeSwitch)
ON_CBN_SELCHANGE(IDC_HOME_LIMIT_SWITCH, &CHomingParametersPage::OnSelectLimitSwitch)
ON_CBN_SELCHANGE(IDC_HOME_DIRECTION, &CHomingParametersPage::OnSelectDirection)
ON_BN_CLICKED(IDC_HOME_INDEX, &CHomingParametersPage::OnIndex)
END_MESSAGE_MAP()

CHomingParametersPage::CHomingParametersPage() : CQVXEditView(EnsureTemplate(), 0)
{
    static const int edits[] = {IDC_HOME_POSITION, IDC_HOME_FAST_VELOCITY, IDC_HOME_SLOW_VELOCITY,
                                IDC_HOME_ACCELERATION};
    // The count is passed by hand and must follow the array when an edit is added; the new edit
    // also needs its entries in the message map and in ShowNumbers.
    AddNumericEdits(edits, 4);
    static const int enables[] = {IDC_HOME_INDEX, IDC_HOME_SWITCH, IDC_HOME_LIMIT_SWITCH, IDC_HOME_DIRECTION};
    AddEnableControls(enables, 4);
}

CHomingParametersPage::~CHomingParametersPage() = default;

// Null both when no editor is set yet and when the editor is of another type, so callers test the
// result before use.
HomingEditor* CHomingParametersPage::GetHomingEditor() const
{
    return dynamic_cast<HomingEditor*>(GetEditor());
}

void CHomingParametersPage::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    IEditingServices* services = GetEditingServices();
    // Without editing services the editor is still created, with a null adapter and a null
    // manager. The page never deletes it after the hand-over to SetEditor.
    auto* editor = new HomingEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                    services != nullptr ? services->GetTransferManager() : nullptr);
    // The translation is set before Open, so the editor already has it when it opens.
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(this);
    SetEditor(editor);
    // The base call comes last, so that an update it starts finds the editor through GetEditor.
    CQVXEditView::OnInitialUpdate();
}

void CHomingParametersPage::InitView()
{
    SetHelpContext(kHelpTopic, kHelpId);
}

// Without an editor the answer is no for any control. With one, only the index check box depends
// on the editor's state; the other controls are enabled.
bool CHomingParametersPage::IsControlEnabled(int controlId)
{
    HomingEditor* editor = GetHomingEditor();
    if (editor == nullptr)
        return false;
    if (controlId == IDC_HOME_INDEX)
        return editor->IsFieldEnabled(HomingEditor::kIndex);
    return true;
}

void CHomingParametersPage::ShowNumbers()
{
    ShowFieldDouble(HomingEditor::kHomePosition, kNumberDigits, kNumberFormat, IDC_HOME_POSITION);
    ShowFieldDouble(HomingEditor::kFastVelocity, kNumberDigits, kNumberFormat, IDC_HOME_FAST_VELOCITY);
    ShowFieldDouble(HomingEditor::kSlowVelocity, kNumberDigits, kNumberFormat, IDC_HOME_SLOW_VELOCITY);
    ShowFieldDouble(HomingEditor::kAcceleration, kNumberDigits, kNumberFormat, IDC_HOME_ACCELERATION);
}

void CHomingParametersPage::Refresh()
{
    if (IEditingServices* services = GetEditingServices())
        services->SetCloseAlertText(this, kCloseAlertText);
    HomingEditor* editor = GetHomingEditor();
    // With no editor there is nothing to show, so only the base refresh runs and the page's own
    // controls keep what they hold.
    if (editor == nullptr) {
        CQVXSetupView::Refresh();
        return;
    }
    const std::pair<int, int> units[] = {
        {HomingEditor::kHomePosition, IDC_HOME_POSITION_UNIT},
        {HomingEditor::kFastVelocity, IDC_HOME_FAST_VELOCITY_UNIT},
        {HomingEditor::kSlowVelocity, IDC_HOME_SLOW_VELOCITY_UNIT},
        {HomingEditor::kAcceleration, IDC_HOME_ACCELERATION_UNIT},
    };
    for (const auto& [field, label] : units) {
        std::string text;
        editor->GetFieldUnits(field, text);
        SetDlgItemText(label, text);
    }
    const std::pair<int, int> combos[] = {
        {HomingEditor::kHomeEdge, IDC_HOME_SWITCH},
        {HomingEditor::kLimitSwitch, IDC_HOME_LIMIT_SWITCH},
        {HomingEditor::kDirection, IDC_HOME_DIRECTION},
    };
    // The lists are filled here and the current entries selected in a second pass below, because
    // an entry can be selected only once it is in the list.
    for (const auto& [field, combo] : combos)
        FillEnumCombo(field, combo, 0);
    ShowNumbers();
    UpdatePicture();
    // The zero stands if the editor supplies no value, and only a value of 1 checks the box.
    // OnIndex writes the same pair, 1 for checked and 0 for not.
    int index = 0;
    editor->GetEnum(HomingEditor::kIndex, index);
    CheckDlgButton(IDC_HOME_INDEX, index == 1 ? BST_CHECKED : BST_UNCHECKED);
    for (const auto& [field, combo] : combos)
        SelectEnumInCombo(field, combo);
    // The base refresh runs once the controls hold their values. The notice that may follow is
    // posted rather than sent, so it is handled after this method has returned to the message
    // loop.
    CQVXSetupView::Refresh();
    // A value the editor adjusted on opening (the index flag it cleared)
    // shows as a change to apply.
    if (editor->HasNotice())
        PostMessage(WM_SHOW_NOTICE, IDC_HOME_POSITION, 0);
}

// Looks up the bitmap for the editor's current method, which depends on the separate parts, so
// this must run after a part has been stored and not before.
void CHomingParametersPage::UpdatePicture()
{
    int method = -1;
    // A failed read may leave anything in the variable, so -1 is set again. HomingMethodBitmap
    // therefore gets -1 for both a missing editor and a method that cannot be read.
    if (HomingEditor* editor = GetHomingEditor(); editor == nullptr || !editor->GetInt(HomingEditor::kMethod, method))
        method = -1;
    // Recorded even if the picture control is absent, so GetShownBitmap reports the chosen bitmap
    // either way.
    m_bitmap = HomingMethodBitmap(method);
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_HOME_PICTURE))
        picture->SetBitmap(CResourceTable::Instance().FindImage(m_bitmap));
}

// Stores the edit's text in the field, then writes the field back to the edit, so that the user
// sees the number in the page's own format.
void CHomingParametersPage::ApplyNumber(int field, int controlId)
{
    ApplyDoubleEdit(field, controlId);
    ShowFieldDouble(field, kNumberDigits, kNumberFormat, controlId);
}

void CHomingParametersPage::OnKillFocusHomePosition()
{
    ApplyNumber(HomingEditor::kHomePosition, IDC_HOME_POSITION);
}

void CHomingParametersPage::OnKillFocusFastVelocity()
{
    ApplyNumber(HomingEditor::kFastVelocity, IDC_HOME_FAST_VELOCITY);
}

void CHomingParametersPage::OnKillFocusSlowVelocity()
{
    ApplyNumber(HomingEditor::kSlowVelocity, IDC_HOME_SLOW_VELOCITY);
}

void CHomingParametersPage::OnKillFocusAcceleration()
{
    ApplyNumber(HomingEditor::kAcceleration, IDC_HOME_ACCELERATION);
}

// The order matters: the picture is derived from the editor, so the selection has to be stored
// first.
void CHomingParametersPage::ApplyMethodPart(int field, int comboId)
{
    ApplyComboSelection(field, comboId);
    UpdatePicture();
}

void CHomingParametersPage::OnSelectHomeSwitch()
{
    ApplyMethodPart(HomingEditor::kHomeEdge, IDC_HOME_SWITCH);
}

void CHomingParametersPage::OnSelectLimitSwitch()
{
    ApplyMethodPart(HomingEditor::kLimitSwitch, IDC_HOME_LIMIT_SWITCH);
}

void CHomingParametersPage::OnSelectDirection()
{
    ApplyMethodPart(HomingEditor::kDirection, IDC_HOME_DIRECTION);
}

void CHomingParametersPage::OnIndex()
{
    // ChangeEnum is reached through the general editor type, so no cast to HomingEditor is needed
    // here.
    if (QVXDataEditor* editor = GetEditor())
        editor->ChangeEnum(HomingEditor::kIndex, IsDlgButtonChecked(IDC_HOME_INDEX) == BST_CHECKED ? 1 : 0);
    UpdatePicture();
}

// The checks run in a fixed order and the first that fails shows its message and ends the test, so
// the user gets one message at a time. A missing editor or missing services skip the checks that
// need them.
bool CHomingParametersPage::IsDataValid()
{
    HomingEditor* editor = GetHomingEditor();
    if (editor != nullptr && !editor->Validate()) {
        AfxMessageBox("Please configure a valid homing method.", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    IEditingServices* services = GetEditingServices();
    if (services != nullptr && services->IsHomingActive()) {
        AfxMessageBox("Please wait for homing to complete.", MB_OK | MB_ICONERROR);
        return false;
    }
    if (services != nullptr && services->IsPhaseDetectRunning()) {
        AfxMessageBox("Please wait for phase detect to complete.", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Cancels whenever there is a homing editor, without asking whether the page has been applied.
void CHomingParametersPage::OnCloseView()
{
    if (HomingEditor* editor = GetHomingEditor())
        editor->Cancel();
}
