/*
 * Edits the settings common to both limit switches through one ProgLimitSwitchEditor, and hosts
 * two pattern panes that have editors of their own. OnInitialUpdate makes and opens the view's
 * editor; the first Refresh then creates the panes. Handlers hand a control's new value to the
 * editor and read fields back from it, so the page shows what the editor holds rather than what
 * was typed. Until the editor is set, GetSwitchEditor returns null, and the methods that use it
 * check for that.
 */
#include "app/config/PLSConfigView.h"

#include "app/config/PLSPatternPane.h"
#include "app/editors/ProgLimitSwitchEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/resources/LimitSwitchResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

constexpr const char* kTitle = "Programmable Limit Switch";
constexpr const char* kRolloverFormat = "%g";
constexpr int kRolloverDigits = 8;

UINT EnsureTemplate()
{
    // Runs while the base class is being constructed, so the resources are ensured before the
    // template id reaches it.
    EnsureLimitSwitchResources();
    return IDD_PLS_VIEW;
}

}  // namespace

IMPLEMENT_DYNCREATE(PLSConfigView)

BEGIN_MESSAGE_MAP(PLSConfigView, CQVXEditView)
ON_CBN_SELCHANGE(IDC_PLS_SOURCE, &PLSConfigView::OnSource)
ON_BN_CLICKED(IDC_PLS_ROLLOVER_MODE, &PLSConfigView::OnRolloverMode)
ON_EN_SETFOCUS(IDC_PLS_ROLLOVER, &CQVXSetupView::OnEditSetFocus)
ON_EN_CHANGE(IDC_PLS_ROLLOVER, &CQVXSetupView::OnEditChange)
ON_EN_KILLFOCUS(IDC_PLS_ROLLOVER, &PLSConfigView::OnKillFocusRollover)
END_MESSAGE_MAP()

PLSConfigView::PLSConfigView() : CQVXEditView(EnsureTemplate(), 0)
{
    static const int edits[] = {IDC_PLS_ROLLOVER};
    AddNumericEdits(edits, 1);
    static const int enables[] = {IDC_PLS_SOURCE, IDC_PLS_ROLLOVER_MODE};
    AddEnableControls(enables, 2);
}

// The panes are the view's owned child panes.
PLSConfigView::~PLSConfigView() = default;

ProgLimitSwitchEditor* PLSConfigView::GetSwitchEditor() const
{
    // Null before OnInitialUpdate has set the editor, or if the view holds an editor of another
    // type.
    return dynamic_cast<ProgLimitSwitchEditor*>(GetEditor());
}

void PLSConfigView::OnInitialUpdate()
{
    IEditingServices* services = GetEditingServices();
    auto* editor = new ProgLimitSwitchEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                             services != nullptr ? services->GetTransferManager() : nullptr);
    // The unit translation is handed over before Open, and the view takes the editor only once it
    // is open.
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(this);
    SetEditor(editor);
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    if (CDocument* document = GetDocument())
        document->SetTitle(kTitle);
    // Called last, so that the editor and the titles are already in place for whatever the base
    // class does on its first update.
    CQVXEditView::OnInitialUpdate();
}

void PLSConfigView::InitView()
{
    SetHelpContext(kHelpTopic, kHelpId);
}

void PLSConfigView::CreatePatternPane(int index)
{
    auto* pane = new PLSPatternPane(index, this);
    // A pane whose window could not be created is not yet known to the view, so it is deleted here
    // and its entry in m_panes stays null.
    if (!pane->CreatePane(this)) {
        delete pane;
        return;
    }
    if (CWnd* place = GetDlgItem(index == 0 ? IDC_PLS_PLACE_1 : IDC_PLS_PLACE_2)) {
        CRect rect;
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pane->MoveWindow(rect);
    }
    pane->ShowWindow(SW_SHOW);
    // From here the view owns the pane; m_panes keeps a plain pointer for lookup and must not be
    // used to delete it.
    AddOwnedChildPane(pane);
    m_panes[index] = pane;
}

void PLSConfigView::Refresh()
{
    // Panes are made on the first refresh and kept for later ones. The attempt is repeated only
    // while both are missing, because with one present a second pass would create that pane again.
    if (m_panes[0] == nullptr && m_panes[1] == nullptr) {
        CreatePatternPane(0);
        CreatePatternPane(1);
    }
    // The list is filled before the selection below, which needs the entries to be there.
    FillEnumCombo(ProgLimitSwitchEditor::kSignal, IDC_PLS_SOURCE, 0);
    CQVXSetupView::Refresh();
    SelectEnumInCombo(ProgLimitSwitchEditor::kSignal, IDC_PLS_SOURCE);
    ShowMode();
    ShowRollover();
}

void PLSConfigView::ShowMode()
{
    ProgLimitSwitchEditor* editor = GetSwitchEditor();
    // Without an editor the mode stays 0, so the box is cleared and disabled; only mode 1 checks
    // it.
    int mode = 0;
    if (editor != nullptr)
        editor->GetEnum(ProgLimitSwitchEditor::kMode, mode);
    CheckDlgButton(IDC_PLS_ROLLOVER_MODE, mode == 1 ? BST_CHECKED : BST_UNCHECKED);
    EnableControl(IDC_PLS_ROLLOVER_MODE, editor != nullptr && editor->IsFieldEnabled(ProgLimitSwitchEditor::kMode));
}

void PLSConfigView::ShowRollover()
{
    ProgLimitSwitchEditor* editor = GetSwitchEditor();
    ShowFieldDouble(ProgLimitSwitchEditor::kRollover, kRolloverDigits, kRolloverFormat, IDC_PLS_ROLLOVER);
    std::string units;
    if (editor != nullptr)
        editor->GetFieldUnits(ProgLimitSwitchEditor::kRollover, units);
    SetDlgItemText(IDC_PLS_ROLLOVER_UNIT, units);
    // The rollover distance is an edit of the tracked list; its state comes
    // from the editor alone.
    if (CWnd* edit = GetDlgItem(IDC_PLS_ROLLOVER))
        edit->EnableWindow(editor != nullptr && editor->IsFieldEnabled(ProgLimitSwitchEditor::kRollover));
}

void PLSConfigView::OnSource()
{
    ApplyComboSelection(ProgLimitSwitchEditor::kSignal, IDC_PLS_SOURCE);
    ShowMode();
    ShowRollover();
    // The panes read their fields from their own editors, so they must be told to show them again
    // after the signal changes. Entries are null when a pane could not be created.
    for (PLSPatternPane* pane : m_panes) {
        if (pane != nullptr)
            pane->ShowData();
    }
}

void PLSConfigView::OnRolloverMode()
{
    ProgLimitSwitchEditor* editor = GetSwitchEditor();
    if (editor == nullptr)
        return;
    const int checked = IsDlgButtonChecked(IDC_PLS_ROLLOVER_MODE) == BST_CHECKED ? 1 : 0;
    int mode = 0;
    editor->GetEnum(ProgLimitSwitchEditor::kMode, mode);
    // The editor is changed only when the box differs from the mode it holds, so a click that
    // brings nothing new makes no edit.
    if (checked != mode)
        editor->ChangeEnum(ProgLimitSwitchEditor::kMode, checked);
    ShowRollover();
}

void PLSConfigView::OnKillFocusRollover()
{
    ApplyDoubleEdit(ProgLimitSwitchEditor::kRollover, IDC_PLS_ROLLOVER);
    // Shown again from the editor even if the entry was not taken, so the box returns to the value
    // in force.
    ShowRollover();
}

bool PLSConfigView::IsDataValid()
{
    ProgLimitSwitchEditor* editor = GetSwitchEditor();
    // Without an editor there is nothing to check, and the page counts as valid. Otherwise the
    // editor's message is shown at the rollover box, whichever field it concerns.
    if (editor == nullptr || editor->Validate())
        return true;
    std::string error;
    editor->TakeError(error);
    ShowInputError(IDC_PLS_ROLLOVER, error);
    return false;
}

void PLSConfigView::OnCloseView()
{
    if (ProgLimitSwitchEditor* editor = GetSwitchEditor())
        editor->Cancel();
}
