/*
 * Lets the user tick the analog input that serves as source for a control target and shows a
 * configuration pane for the selected input. Ticking and selecting are separate: the ticked input
 * is written to the edited configuration as source, while the selected one merely decides which
 * pane is visible. RebuildInputList refills the list, finds the ticked item again and ends in
 * OnInputSelChange, which supplies the editor and pane. While connected, a timer keeps the live
 * readings current. A pane works on a borrowed editor, so panes are closed before editors are
 * deleted.
 */
#include "app/loops/CSAnalogInputDialog.h"

#include "app/editors/AICommandConfigPane.h"
#include "app/editors/AIConfigPane.h"
#include "app/editors/AIFeedbackConfigPane.h"
#include "app/editors/AISensorConfigPane.h"
#include "app/editors/AISigCnvEditor.h"
#include "app/editors/CreateAnalogInputEditor.h"
#include "app/editors/QVXResourceInputs.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/QVXSetupView.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/AnalogInputResources.h"
#include "app/resources/CommandSourceResources.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

namespace {

constexpr int kAnalogSourceClass = 1;
constexpr int kFirstAnalogCode = 20;

}  // namespace

BEGIN_MESSAGE_MAP(CCSAnalogInputDialog, CCSConfigPane)
ON_WM_TIMER()
ON_LBN_SELCHANGE(IDC_CS_ANALOG_LIST, &CCSAnalogInputDialog::OnListSelChange)
ON_CLBN_CHKCHANGE(IDC_CS_ANALOG_LIST, &CCSAnalogInputDialog::OnListCheckChange)
END_MESSAGE_MAP()

CCSAnalogInputDialog::CCSAnalogInputDialog(CWnd* parent)
    : CCSConfigPane((EnsureCommandSourceResources(), kTemplateId), parent)
{
    static const int enables[] = {IDC_CS_ANALOG_LIST};
    AddEnableControls(enables, 1);
}

CCSAnalogInputDialog::~CCSAnalogInputDialog()
{
    // The pane goes before the editors because it was handed a plain pointer to one of them. The
    // host view is told only while its window still exists, since it may be torn down first.
    if (m_inputPane) {
        if (m_paneHost != nullptr && m_paneHost->GetSafeHwnd() != nullptr)
            m_paneHost->RemoveChildPane(m_inputPane.get());
        if (m_inputPane->GetSafeHwnd() != nullptr)
            m_inputPane->DestroyWindow();
        m_inputPane.reset();
    }
    DeleteShownEditor();
    m_chosenEditor.reset();
}

void CCSAnalogInputDialog::DoDataExchange(CDataExchange* pDX)
{
    // Binds m_list to its control; until that has happened RebuildInputList returns without doing
    // anything.
    CCSConfigPane::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CS_ANALOG_LIST, m_list);
}

BOOL CCSAnalogInputDialog::OnInitDialog()
{
    CCSConfigPane::OnInitDialog();
    try {
        RebuildInputList();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
    return TRUE;
}

void CCSAnalogInputDialog::GetSourceCode(int& code) const
{
    // Code 0 means no input, so inputs are numbered from 20: input 0 gives 20 and input 3 gives
    // 23.
    code = m_chosenInput >= 0 ? m_chosenInput + kFirstAnalogCode : 0;
}

int CCSAnalogInputDialog::GetSourceCode() const
{
    int code = 0;
    GetSourceCode(code);
    return code;
}

bool CCSAnalogInputDialog::Validate()
{
    if (m_inputChosen)
        return true;
    MessageBox("This configuration requires an analog input.", "Select Analog Input", MB_OK | MB_ICONWARNING);
    return false;
}

bool CCSAnalogInputDialog::Apply()
{
    try {
        // The chosen input's own settings are applied before the input is made the source; the
        // list is then rebuilt from the result.
        if (m_chosenEditor)
            m_chosenEditor->Apply();
        ApplySource();
        RebuildInputList();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
    return true;
}

void CCSAnalogInputDialog::Refresh()
{
    try {
        // The rebuild may close or replace the pane, so the pane pointer is looked at only
        // afterwards.
        RebuildInputList();
        if (m_inputPane)
            m_inputPane->Refresh();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSAnalogInputDialog::OnClosePane()
{
    // Polling and the pane end before the revert, so no tick reads through an editor while its
    // transfer is being reset.
    StopTimer();
    CloseInputPane();
    if (qvx_drive::TransferManager* manager = loop_panes::Manager())
        manager->RevertTransfer(kAnalogSourceClass);
}

void CCSAnalogInputDialog::ClearSource()
{
    // A command target keeps its source in entry 0 of the command configuration, other targets in
    // a slot of the drive configuration. A target with a negative slot, or a configuration that is
    // not set, is left untouched.
    const qvx_drive::ControlSource empty(qvx_drive::kSourceNone, 0);
    if (SourceTarget::IsCommandTarget(m_target)) {
        if (m_commandConfiguration != nullptr) {
            m_commandConfiguration->SetDeadbandEnabled(false);
            m_commandConfiguration->SetSource(0, empty);
        }
    } else if (SourceTarget::SlotOf(m_target) >= 0 && m_driveConfiguration != nullptr) {
        m_driveConfiguration->SetSource(SourceTarget::SlotOf(m_target), empty);
    }
}

void CCSAnalogInputDialog::ApplySource()
{
    if (GetSourceCode() == 0) {
        ClearSource();
        return;
    }
    // Follows the same split as ClearSource. For a command target, an analog source also switches
    // gearing off and the deadband on; ClearSource switches only the deadband off again.
    const qvx_drive::ControlSource source(qvx_drive::kSourceAnalogInput, m_chosenInput);
    if (SourceTarget::IsCommandTarget(m_target)) {
        if (m_commandConfiguration != nullptr) {
            m_commandConfiguration->SetGearingEnabled(false);
            m_commandConfiguration->SetDeadbandEnabled(true);
            m_commandConfiguration->SetSource(0, source);
        }
    } else if (SourceTarget::SlotOf(m_target) >= 0 && m_driveConfiguration != nullptr) {
        m_driveConfiguration->SetSource(SourceTarget::SlotOf(m_target), source);
    }
}

void CCSAnalogInputDialog::RebuildInputList()
{
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    // Raises the flag for one scope and lowers it on every way out, including a _com_error thrown
    // while filling. A flag left set would make OnListCheckChange ignore the user's clicks from
    // then on.
    struct Rebuilding {
        bool& flag;
        explicit Rebuilding(bool& f) : flag(f) { flag = true; }
        ~Rebuilding() { flag = false; }
    };
    {
        Rebuilding rebuilding(m_rebuilding);
        m_list.ResetContent();
        m_list.EnableWindow(HasExclusiveAccess() ? TRUE : FALSE);

        CComPtr<IPellix> pellix = Pellix();
        CQVXResourceInputs inputs(CQVXResourceInputs::kAnalogInputs, pellix, loop_panes::Manager(),
                                  loop_panes::Edited());
        FillInputList(m_list, inputs, m_target);

        m_inputChosen = false;
        bool anyTicked = false;
        for (int item = 0; item < m_list.GetCount(); ++item) {
            // Only an available item that is ticked counts, and the first one found ends the
            // search.
            if (m_list.GetItemData(item) != kSelectable || m_list.GetCheck(item) != kTicked)
                continue;
            anyTicked = true;
            // OnInputCheckChange works on the current selection, so the item is selected before
            // that call.
            m_list.SetCurSel(item);
            // Nothing was chosen so far, as on first opening, so the tick is adopted as if it had
            // been clicked. The raised flag keeps this call from starting another rebuild or
            // reporting a modification.
            if (m_chosenInput < 0) {
                m_chosenInput = item;
                OnInputCheckChange();
            }
            m_inputChosen = true;
            break;
        }
        // No input serves the target any more: none stays chosen, so that
        // an apply does not write back a source the list no longer shows.
        if (!anyTicked && m_chosenInput >= 0) {
            m_chosenInput = -1;
            // When the visible pane works on the chosen editor, pane and shown pointer must go
            // before that editor is deleted. A pane for some other input may stay.
            if (m_shownEditor == m_chosenEditor.get()) {
                CloseInputPane();
                DeleteShownEditor();
            }
            m_chosenEditor.reset();
        }
    }
    // Runs after the flag is lowered and brings the pane into line with the selection, whichever
    // way the loop ended.
    OnInputSelChange();
}

void CCSAnalogInputDialog::OnInputSelChange()
{
    const int selection = m_list.GetSafeHwnd() != nullptr ? m_list.GetCurSel() : LB_ERR;
    // The pane for this input is already up and is kept, so a refresh does not rebuild it under
    // the user.
    if (m_shownEditor != nullptr && selection >= 0 && m_shownEditor->GetInput() == selection)
        return;
    StopTimer();
    CloseInputPane();
    DeleteShownEditor();
    if (selection < 0) {
        m_shownInput = -1;
        return;
    }
    m_shownInput = selection;
    AISigCnvEditor* editor = CreateInputEditor(selection);
    // Ownership is split here: the chosen editor stays with m_chosenEditor, any other is held by
    // m_shownOwned. Storing the chosen one in both would delete it twice.
    if (editor != m_chosenEditor.get())
        m_shownOwned.reset(editor);
    m_shownEditor = editor;
    ShowInputPane();
}

void CCSAnalogInputDialog::OnInputCheckChange()
{
    const int item = m_list.GetCurSel();
    const bool selectable = item >= 0 && m_list.GetItemData(item) == kSelectable;
    // An unavailable item never becomes the source, even when it reads as
    // ticked.
    const bool ticked = selectable && m_list.GetCheck(item) == kTicked;
    // Set before ApplySource, which reads the choice through GetSourceCode; -1 makes it clear the
    // source.
    m_chosenInput = ticked ? item : -1;
    ApplySource();

    CloseInputPane();
    DeleteShownEditor();
    // The old editor has to be gone before CreateInputEditor runs below, which would otherwise
    // hand back that same editor for a ticked item.
    m_chosenEditor.reset();

    PostRefreshEnables();

    if (item >= 0 && !selectable) {
        // Puts the unavailable mark back, whatever the click made of it.
        m_list.SetCheck(item, kUnavailable);
    } else if (ticked) {
        m_chosenInput = item;
        m_chosenEditor.reset(CreateInputEditor(item));
        m_inputChosen = true;
    } else {
        m_chosenInput = -1;
        m_inputChosen = false;
    }
    // A rebuild can itself call this method, so starting one from here is allowed only when none
    // is running.
    if (!m_rebuilding)
        RebuildInputList();
    // During a rebuild no editor is shown at this point, so this merely closes the pane; the
    // OnInputSelChange at the end of the rebuild opens it.
    ShowInputPane();
    if (!m_rebuilding)
        SendModified();
}

AISigCnvEditor* CCSAnalogInputDialog::CreateInputEditor(int input)
{
    // A ticked item shares the existing chosen editor, so its pending entries survive a change of
    // selection. The caller must compare the result with m_chosenEditor: any other pointer is a
    // new editor that it has to own.
    if (m_chosenEditor && m_list.GetCheck(input) == kTicked)
        return m_chosenEditor.get();

    CComPtr<IPellix> pellix = Pellix();
    CQVXResourceInputs inputs(CQVXResourceInputs::kAnalogInputs, pellix, loop_panes::Manager(), loop_panes::Edited());
    std::string text;
    int kind = AISigCnvEditor::kVoltage;
    int list = 0;
    // When a function is found directly, the editor keeps kind kVoltage and list 0. Otherwise the
    // function the input serves decides the kind, and list becomes 2 unless a command row replaces
    // it.
    if (!inputs.FindInputFunction(input, text)) {
        int function = CQVXResourceInputs::kNoFunction;
        int found = 0;
        FindFunction(inputs, input, m_target == SourceTarget::SecondConfigurationCommand ? 1 : 0, function, found,
                     text);
        list = 2;
        switch (function) {
        case CQVXResourceInputs::kCommandRow: {
            const qvx_drive::CommandConfiguration* configuration =
                m_driveConfiguration != nullptr ? m_driveConfiguration->GetConfiguration(found) : nullptr;
            if (configuration == nullptr)
                configuration = m_commandConfiguration;
            // The position loop is tested first, so a configuration using both loops counts as a
            // position command. With neither loop, or no configuration at all, it is a current
            // command.
            kind = configuration != nullptr && configuration->UsesPositionLoop()   ? AISigCnvEditor::kPositionCommand
                   : configuration != nullptr && configuration->UsesVelocityLoop() ? AISigCnvEditor::kVelocityCommand
                                                                                   : AISigCnvEditor::kCurrentCommand;
            list = found;
            break;
        }
        case CQVXResourceInputs::kVelocityFeedbackRow:
            kind = AISigCnvEditor::kVelocityFeedback;
            break;
        case CQVXResourceInputs::kPositionFeedbackRow:
            kind = AISigCnvEditor::kPositionFeedback;
            break;
        case CQVXResourceInputs::kMotorTemperatureRow:
            kind = AISigCnvEditor::kMotorTemperature;
            break;
        case CQVXResourceInputs::kCurrentLimiterRow:
            kind = AISigCnvEditor::kCurrentLimit;
            break;
        default:
            kind = AISigCnvEditor::kVoltage;
            break;
        }
    }
    return MakeEditor(input, kind, list).release();
}

std::unique_ptr<AISigCnvEditor> CCSAnalogInputDialog::MakeEditor(int input, int kind, int list)
{
    IEditingServices* services = GetEditingServices();
    std::unique_ptr<AISigCnvEditor> editor =
        CreateAnalogInputEditor(services ? services->GetDriveAdapter() : nullptr,
                                services ? services->GetTransferManager() : nullptr, input, kind, list);
    // Units and window are set before Open, so they are in place when the editor starts work. A
    // null result from the factory is passed on, and ShowInputPane then shows nothing.
    if (editor) {
        editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
        editor->SetWindow(Host());
        editor->Open();
    }
    return editor;
}

void CCSAnalogInputDialog::DeleteShownEditor()
{
    // Drops the borrowed pointer in either case, but deletes the editor only if it is not the
    // chosen one.
    m_shownEditor = nullptr;
    m_shownOwned.reset();
}

void CCSAnalogInputDialog::ShowInputPane()
{
    CloseInputPane();
    if (m_shownEditor == nullptr)
        return;

    const int kind = m_shownEditor->GetKind();
    std::unique_ptr<AIConfigPane> pane;
    if (kind == AISigCnvEditor::kPositionFeedback || kind == AISigCnvEditor::kVelocityFeedback)
        pane = std::make_unique<AIFeedbackConfigPane>(this);
    else if (kind <= AISigCnvEditor::kCurrentCommand)
        pane = std::make_unique<AICommandConfigPane>(this);
    else
        pane = std::make_unique<AISensorConfigPane>(this);
    pane->SetEditor(m_shownEditor, m_shownEditor == m_chosenEditor.get());
    // On failure the local pointer destroys the pane, m_inputPane stays empty and no timer is
    // started.
    if (!pane->CreatePane(this))
        return;
    m_paneHost = HostView();
    if (m_paneHost != nullptr) {
        m_paneHost->AddChildPane(pane.get());
        pane->SetParent(this);
    }
    // The placeholder control gives the area. Its screen rectangle is converted to this dialog's
    // client coordinates, which fit because the pane is a child of the dialog; passing the
    // placeholder also puts the pane right behind it in Z order.
    if (CWnd* place = GetDlgItem(IDC_CS_ANALOG_PLACE)) {
        CRect rect;
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pane->SetWindowPos(place, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
    } else {
        pane->ShowWindow(SW_SHOW);
    }
    m_inputPane = std::move(pane);

    // Without a connection there is nothing to poll, so the pane stands without live values.
    if (IsConnected()) {
        m_shownEditor->Reload();
        if (m_timer == 0)
            m_timer = SetTimer(kTimerId, kTimerPeriod, nullptr);
    }
}

void CCSAnalogInputDialog::CloseInputPane()
{
    StopTimer();
    if (!m_inputPane)
        return;
    // The host view forgets the pane before its window is destroyed, so it cannot call into a
    // deleted pane.
    if (m_paneHost != nullptr)
        m_paneHost->RemoveChildPane(m_inputPane.get());
    m_paneHost = nullptr;
    if (m_inputPane->GetSafeHwnd() != nullptr)
        m_inputPane->DestroyWindow();
    m_inputPane.reset();
}

void CCSAnalogInputDialog::StopTimer()
{
    if (m_timer != 0) {
        if (GetSafeHwnd() != nullptr)
            KillTimer(m_timer);
        // Zeroed even when the window is already gone, because ShowInputPane starts a timer only
        // if m_timer is 0.
        m_timer = 0;
    }
}

CQVXSetupView* CCSAnalogInputDialog::HostView() const
{
    // Null when the host is not a setup view; the pane is then shown without being registered
    // anywhere.
    return dynamic_cast<CQVXSetupView*>(Host());
}

void CCSAnalogInputDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CCSConfigPane::OnTimer(nIDEvent);
        return;
    }
    // KillTimer does not remove a WM_TIMER already in the queue, so a late tick can arrive after
    // the pane was closed.
    if (m_shownEditor == nullptr || !m_inputPane)
        return;
    try {
        // The editor takes what the last read brought and queues the next.
        m_shownEditor->Reload();
        m_inputPane->ShowField(AISigCnvEditor::kInput, "%5.5g", IDC_AI_INPUT_LABEL, IDC_AI_INPUT_VALUE,
                               IDC_AI_INPUT_UNITS);
        m_inputPane->ShowField(AISigCnvEditor::kScaled, "%8.8g", IDC_AI_SCALED_LABEL, IDC_AI_SCALED_VALUE,
                               IDC_AI_SCALED_UNITS);
        m_timerFailed = false;
    } catch (const _com_error& error) {
        // Only the first failure in a row is reported, or a lost connection would raise a message
        // at every tick. A successful tick arms the report again.
        if (!m_timerFailed) {
            m_timerFailed = true;
            ReportSourcePaneError(error);
        }
    }
}

void CCSAnalogInputDialog::OnListSelChange()
{
    try {
        OnInputSelChange();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSAnalogInputDialog::OnListCheckChange()
{
    // The list's own changes while it is rebuilt are not the user's.
    if (m_rebuilding)
        return;
    try {
        OnInputCheckChange();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}
