/*
 * Runs the page on which the user picks units. Controls and fields are tied by pairs of a
 * UserUnitsEditor field and a dialog control id: Refresh carries values from the editor to the
 * controls, and the kill-focus and selection handlers carry them back. OnInitialUpdate must
 * install the editor before any of these do useful work. The custom-unit pane is created and
 * destroyed by OnCustomUnits and RemoveCustomPane, shares the page's editor, and is owned through
 * m_customPane. OnCloseView cancels what was not applied and then removes the pane.
 */
#include "app/framework/userunits/UserUnitsView.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/ConfigurationTexts.h"
#include "app/framework/userunits/CustomLoadUnitPane.h"
#include "app/framework/userunits/UserUnitsEditor.h"
#include "app/resources/UserUnitsResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/ResourceTable.h"

using namespace kv_resources;

namespace {

// Shared by Refresh and ApplyAmount, so an amount looks the same after an edit as after a full
// refresh.
constexpr const char* kAmountFormat = "%g";
constexpr int kAmountDigits = 4;

// The templates live in the program's resources; a program or test that did
// not register them still gets them.
UINT EnsureTemplates()
{
    // Both templates are tested, since the page uses the second one for its custom pane; if either
    // is absent, the whole set is registered.
    if (CResourceTable::Instance().FindDialog(IDD_USER_UNITS) == nullptr ||
        CResourceTable::Instance().FindDialog(IDD_CUSTOM_LOAD_UNIT) == nullptr) {
        RegisterUserUnitsResources();
    }
    // Returning the id lets the constructor call this inside its base-class initialiser, so the
    // templates exist before the base class is given the id.
    return IDD_USER_UNITS;
}

}  // namespace

// Lets the framework create the page from its runtime class, which is why the constructor takes no
// arguments.
IMPLEMENT_DYNCREATE(CUserUnitsView)

BEGIN_MESSAGE_MAP(CUserUnitsView, CQVXEditView)
ON_EN_SETFOCUS(IDC_UU_POSITION_FEEDBACK_AMOUNT, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_UU_VELOCITY_FEEDBACK_AMOUNT, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_UU_POSITION_LOAD_AMOUNT, &CQVXSetupView::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_UU_VELOCITY_LOAD_AMOUNT, &CQVXSetupView::OnEditSetFocus)
ON_EN_CHANGE(IDC_UU_POSITION_FEEDBACK_AMOUNT, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_UU_VELOCITY_FEEDBACK_AMOUNT, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_UU_POSITION_LOAD_AMOUNT, &CQVXSetupView::OnEditChange)
ON_EN_CHANGE(IDC_UU_VELOCITY_LOAD_AMOUNT, &CQVXSetupView::OnEditChange)
ON_EN_KILLFOCUS(IDC_UU_POSITION_FEEDBACK_AMOUNT, &CUserUnitsView::OnKillFocusPositionFeedback)
ON_EN_KILLFOCUS(IDC_UU_VELOCITY_FEEDBACK_AMOUNT, &CUserUnitsView::OnKillFocusVelocityFeedback)
ON_EN_KILLFOCUS(IDC_UU_POSITION_LOAD_AMOUNT, &CUserUnitsView::OnKillFocusPositionLoad)
ON_EN_KILLFOCUS(IDC_UU_VELOCITY_LOAD_AMOUNT, &CUserUnitsView::OnKillFocusVelocityLoad)
ON_CBN_SELCHANGE(IDC_UU_TORQUE_UNIT, &CUserUnitsView::OnSelectTorque)
ON_CBN_SELCHANGE(IDC_UU_TEMPERATURE_UNIT, &CUserUnitsView::OnSelectTemperature)
ON_CBN_SELCHANGE(IDC_UU_POSITION_FEEDBACK_UNIT, &CUserUnitsView::OnSelectPositionFeedbackUnit)
ON_CBN_SELCHANGE(IDC_UU_VELOCITY_FEEDBACK_UNIT, &CUserUnitsView::OnSelectVelocityFeedbackUnit)
ON_CBN_SELCHANGE(IDC_UU_LOAD_KIND, &CUserUnitsView::OnSelectLoadKind)
ON_CBN_SELCHANGE(IDC_UU_POSITION_LOAD_UNIT, &CUserUnitsView::OnSelectPositionLoadUnit)
ON_CBN_SELCHANGE(IDC_UU_VELOCITY_LOAD_UNIT, &CUserUnitsView::OnSelectVelocityLoadUnit)
ON_BN_CLICKED(IDC_UU_CUSTOM_UNITS, &CUserUnitsView::OnCustomUnits)
END_MESSAGE_MAP()

CUserUnitsView::CUserUnitsView() : CQVXEditView(EnsureTemplates(), 0)
{
    // The arrays are static, so their addresses stay valid after the constructor returns. The
    // counts passed with them are written by hand: a control added to a list needs its count
    // raised too, or it is ignored.
    static const int edits[] = {IDC_UU_POSITION_FEEDBACK_AMOUNT, IDC_UU_POSITION_LOAD_AMOUNT,
                                IDC_UU_VELOCITY_FEEDBACK_AMOUNT, IDC_UU_VELOCITY_LOAD_AMOUNT};
    AddNumericEdits(edits, 4);
    static const int enables[] = {IDC_UU_TORQUE_UNIT,        IDC_UU_TEMPERATURE_UNIT,
                                  IDC_UU_LOAD_KIND,          IDC_UU_POSITION_FEEDBACK_UNIT,
                                  IDC_UU_POSITION_LOAD_UNIT, IDC_UU_VELOCITY_FEEDBACK_UNIT,
                                  IDC_UU_VELOCITY_LOAD_UNIT, IDC_UU_CUSTOM_UNITS};
    AddEnableControls(enables, 8);
}

CUserUnitsView::~CUserUnitsView()
{
    RemoveCustomPane();
}

// Null when there is no editor yet or when the editor is of another kind, so callers have to test
// the result.
UserUnitsEditor* CUserUnitsView::GetUserUnitsEditor() const
{
    return dynamic_cast<UserUnitsEditor*>(GetEditor());
}

void CUserUnitsView::OnInitialUpdate()
{
    // Without editing services the editor is still created, with a null adapter and a null
    // transfer manager.
    IEditingServices* services = GetEditingServices();
    auto* editor = new UserUnitsEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                       services != nullptr ? services->GetTransferManager() : nullptr);
    // The editor is opened, given its window and installed before the base class's OnInitialUpdate
    // runs, so that a refresh started from there finds it through GetEditor.
    editor->Open();
    editor->SetWindow(this);
    SetEditor(editor);
    CQVXEditView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(UserUnitsCaption);
    if (CDocument* document = GetDocument())
        document->SetTitle(UserUnitsCaption);
}

void CUserUnitsView::InitView()
{
    SetHelpContext(kHelpTopic, kHelpTopic);
}

void CUserUnitsView::Refresh()
{
    // Pairs each choice field with its combo box. A new choice on the page needs a row here, a
    // selection handler and an entry in the constructor's enable list.
    const std::pair<int, int> combos[] = {
        {UserUnitsEditor::kTorqueUnit, IDC_UU_TORQUE_UNIT},
        {UserUnitsEditor::kTemperatureUnit, IDC_UU_TEMPERATURE_UNIT},
        {UserUnitsEditor::kLoadKind, IDC_UU_LOAD_KIND},
        {UserUnitsEditor::kPositionFeedbackUnit, IDC_UU_POSITION_FEEDBACK_UNIT},
        {UserUnitsEditor::kVelocityFeedbackUnit, IDC_UU_VELOCITY_FEEDBACK_UNIT},
        {UserUnitsEditor::kPositionLoadUnit, IDC_UU_POSITION_LOAD_UNIT},
        {UserUnitsEditor::kVelocityLoadUnit, IDC_UU_VELOCITY_LOAD_UNIT},
    };
    for (const auto& [field, combo] : combos) {
        // The list is filled anew on each refresh because the unit choices change with the load
        // kind. Filling comes before selecting, since a selection needs its entry to be in the
        // list.
        FillEnumCombo(field, combo, 0);
        SelectEnumInCombo(field, combo);
    }
    ShowFieldDouble(UserUnitsEditor::kPositionFeedbackAmount, kAmountDigits, kAmountFormat,
                    IDC_UU_POSITION_FEEDBACK_AMOUNT);
    ShowFieldDouble(UserUnitsEditor::kVelocityFeedbackAmount, kAmountDigits, kAmountFormat,
                    IDC_UU_VELOCITY_FEEDBACK_AMOUNT);
    ShowFieldDouble(UserUnitsEditor::kPositionLoadAmount, kAmountDigits, kAmountFormat, IDC_UU_POSITION_LOAD_AMOUNT);
    ShowFieldDouble(UserUnitsEditor::kVelocityLoadAmount, kAmountDigits, kAmountFormat, IDC_UU_VELOCITY_LOAD_AMOUNT);
    // The box is ticked only when the field could be read and holds 1; with no editor or a failed
    // read it is cleared.
    int custom = 0;
    const bool got = GetEditor() != nullptr && GetEditor()->GetEnum(UserUnitsEditor::kCustomUnits, custom);
    CheckDlgButton(IDC_UU_CUSTOM_UNITS, got && custom == 1 ? BST_CHECKED : BST_UNCHECKED);
    CQVXSetupView::Refresh();
    // Setting a check box from code sends no click message, so the handler is called directly to
    // make the pane match. The box was just set from the field, so the handler finds the two equal
    // and writes nothing back to the editor.
    OnCustomUnits();
}

void CUserUnitsView::OnCloseView()
{
    // Unapplied working units go back to the drive's.
    if (auto* editor = dynamic_cast<TransferEditor*>(GetEditor()))
        editor->Cancel();
    RemoveCustomPane();
}

// Applies the typed amount to the editor, then shows the field again, so the edit ends up with the
// field's value in the page's format instead of the raw text.
void CUserUnitsView::ApplyAmount(int field, int controlId)
{
    ApplyDoubleEdit(field, controlId);
    ShowFieldDouble(field, kAmountDigits, kAmountFormat, controlId);
}

void CUserUnitsView::OnKillFocusPositionFeedback()
{
    ApplyAmount(UserUnitsEditor::kPositionFeedbackAmount, IDC_UU_POSITION_FEEDBACK_AMOUNT);
}

void CUserUnitsView::OnKillFocusVelocityFeedback()
{
    ApplyAmount(UserUnitsEditor::kVelocityFeedbackAmount, IDC_UU_VELOCITY_FEEDBACK_AMOUNT);
}

void CUserUnitsView::OnKillFocusPositionLoad()
{
    ApplyAmount(UserUnitsEditor::kPositionLoadAmount, IDC_UU_POSITION_LOAD_AMOUNT);
}

void CUserUnitsView::OnKillFocusVelocityLoad()
{
    ApplyAmount(UserUnitsEditor::kVelocityLoadAmount, IDC_UU_VELOCITY_LOAD_AMOUNT);
}

// Torque and temperature stand alone: no other control on the page is updated after their choice,
// unlike the load kind and the load units.
void CUserUnitsView::OnSelectTorque()
{
    ApplyComboSelection(UserUnitsEditor::kTorqueUnit, IDC_UU_TORQUE_UNIT);
}

void CUserUnitsView::OnSelectTemperature()
{
    ApplyComboSelection(UserUnitsEditor::kTemperatureUnit, IDC_UU_TEMPERATURE_UNIT);
}

void CUserUnitsView::OnSelectPositionFeedbackUnit()
{
    ApplyComboSelection(UserUnitsEditor::kPositionFeedbackUnit, IDC_UU_POSITION_FEEDBACK_UNIT);
}

void CUserUnitsView::OnSelectVelocityFeedbackUnit()
{
    ApplyComboSelection(UserUnitsEditor::kVelocityFeedbackUnit, IDC_UU_VELOCITY_FEEDBACK_UNIT);
}

void CUserUnitsView::OnSelectLoadKind()
{
    // The unit choices depend on the kind.
    ApplyComboSelection(UserUnitsEditor::kLoadKind, IDC_UU_LOAD_KIND);
    Refresh();
}

void CUserUnitsView::AfterLoadUnitChange()
{
    // The custom pane's labels show the load units.
    if (m_customPane != nullptr)
        m_customPane->ShowData();
}

// The choice is applied first, because the pane reads its labels afterwards when
// AfterLoadUnitChange has it show its data again.
void CUserUnitsView::OnSelectPositionLoadUnit()
{
    ApplyComboSelection(UserUnitsEditor::kPositionLoadUnit, IDC_UU_POSITION_LOAD_UNIT);
    AfterLoadUnitChange();
}

void CUserUnitsView::OnSelectVelocityLoadUnit()
{
    ApplyComboSelection(UserUnitsEditor::kVelocityLoadUnit, IDC_UU_VELOCITY_LOAD_UNIT);
    AfterLoadUnitChange();
}

// Serves both a click and Refresh, so it must do no harm when repeated: the field is written only
// when it differs from the box, and an existing pane is kept. With the field at 0 and the box
// ticked it writes 1 and builds the pane; called again, it changes nothing.
void CUserUnitsView::OnCustomUnits()
{
    QVXDataEditor* editor = GetEditor();
    const bool checked = IsDlgButtonChecked(IDC_UU_CUSTOM_UNITS) == BST_CHECKED;
    int custom = 0;
    if (editor != nullptr && editor->GetEnum(UserUnitsEditor::kCustomUnits, custom) && (custom == 1) != checked)
        editor->ChangeEnum(UserUnitsEditor::kCustomUnits, checked ? 1 : 0);
    if (!checked) {
        RemoveCustomPane();
        return;
    }
    if (m_customPane != nullptr)
        return;
    // The pane works on the same editor as the page, so its edits are applied or cancelled
    // together with the page's own.
    auto* pane = new CCustomLoadUnitPane(this);
    pane->SetEditor(editor);
    // On failure the pane is deleted and m_customPane stays null, so the next call tries again.
    if (!pane->CreatePane(this)) {
        delete pane;
        return;
    }
    // A placeholder control in the template marks where the pane goes. Its rectangle comes in
    // screen coordinates, while MoveWindow on a child window expects the parent's client
    // coordinates, hence the conversion.
    if (CWnd* place = GetDlgItem(IDC_UU_CUSTOM_PLACE)) {
        CRect rect;
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pane->MoveWindow(rect);
    }
    pane->ShowWindow(SW_SHOW);
    // Recorded only once the window exists, so a non-null m_customPane means a pane that was fully
    // created.
    m_customPane = pane;
    AddChildPane(pane);
}

// Called on unticking, on closing and from the destructor; the null test makes the repeated calls
// harmless.
void CUserUnitsView::RemoveCustomPane()
{
    CCustomLoadUnitPane* pane = m_customPane;
    if (pane == nullptr)
        return;
    // The member is cleared before the window is destroyed, because destroying sends messages at
    // once and a handler that looks at m_customPane must not find the dying pane.
    m_customPane = nullptr;
    RemoveChildPane(pane);
    // The window goes before the object, and only if it still exists: the parent may already have
    // destroyed it together with its other children.
    if (pane->GetSafeHwnd() != nullptr)
        pane->DestroyWindow();
    delete pane;
}
