/*
 * Runs the page for one drive configuration: its loop structure, gain set and command source.
 * OnInitialUpdate takes the transfer manager and the models and installs the editor, and Refresh
 * fills the controls from it. SelectCommandSource turns the chosen source into either a set-up
 * pane or a message pane; at most one of the two exists at a time. It leaves its verdict in
 * m_sourceValid, which IsDataValid checks before it lets a change through. OnApply writes the
 * edited model to the drive, while OnCloseView copies the drive model's values back over it.
 */
#include "app/loops/CommandSourceView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/framework/controls/DisableOrvaneDialog.h"
#include "app/framework/editing/EditingServices.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSConfigPane.h"
#include "app/loops/CSEncoderFollowingDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/loops/CSMessageDialog.h"
#include "app/loops/CSPWMAndDirectionDialog.h"
#include "app/loops/CSResourceConflictDialog.h"
#include "app/loops/CSStepAndDirectionDialog.h"
#include "app/loops/CommandProfilerPropPage.h"
#include "app/loops/CommandSourceServices.h"
#include "app/loops/CommandSourceViewSupport.h"
#include "app/loops/ConfigForOrvane.h"
#include "app/loops/DriveConfigEditor.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSignal.h"
#include "app/model/ControlSource.h"
#include "app/model/Device.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PowerStageSection.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/CommandSourceResources.h"
#include "app/resources/ControlResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using qvx_drive::ControlSource;

using namespace command_source_view;

// Both gain set buttons share one handler, because DoDataExchange reads the pair as a single
// index.
BEGIN_MESSAGE_MAP(CCommandSourceView, CQVXEditView)
ON_BN_CLICKED(IDC_CSV_GAIN_SET_0, &CCommandSourceView::OnGainSetClicked)
ON_BN_CLICKED(IDC_CSV_GAIN_SET_1, &CCommandSourceView::OnGainSetClicked)
ON_CBN_SELCHANGE(IDC_CSV_LOOP_CONFIGURATION, &CCommandSourceView::OnLoopConfigurationChanged)
ON_CBN_SELCHANGE(IDC_CSV_COMMAND_SOURCE, &CCommandSourceView::OnCommandSourceChanged)
END_MESSAGE_MAP()

CCommandSourceView::CCommandSourceView(int configuration)
    : CQVXEditView((EnsureCommandSourceResources(), kTemplateId), 0),
      m_index(configuration)
{
    static const int enables[] = {IDC_CSV_LOOP_CONFIGURATION, IDC_CSV_COMMAND_SOURCE, IDC_CSV_GAIN_SET_0,
                                  IDC_CSV_GAIN_SET_1};
    // The count must match the array above, so a new id there means raising the 4 as well.
    AddEnableControls(enables, 4);
}

CCommandSourceView::~CCommandSourceView()
{
    // The limiter page is not freed here: CreateProfilerPage gave it up to AddOwnedChildPane, and
    // m_limiterPage is just a pointer to it.
    m_setupPane.reset();
    m_messagePane.reset();
}

// The cast is unchecked and relies on OnInitialUpdate having installed a DriveConfigEditor. Before
// that a null editor simply comes back as null.
DriveConfigEditor* CCommandSourceView::GetConfigEditor() const
{
    return static_cast<DriveConfigEditor*>(GetEditor());
}

// Ties the radio pair to m_gainSet as a zero-based index: 0 for the first button, 1 for the
// second. UpdateData(TRUE) reads the buttons into it, UpdateData(FALSE) sets them from it.
void CCommandSourceView::DoDataExchange(CDataExchange* pDX)
{
    CQVXEditView::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_CSV_GAIN_SET_0, m_gainSet);
}

// Answers false as long as no edited model has been found, so the second gain set stays
// unavailable in that case.
bool CCommandSourceView::GainSetSwitching() const
{
    return m_driveConfiguration != nullptr && m_driveConfiguration->IsSecondGainSetEnabled();
}

bool CCommandSourceView::IsControlEnabled(int controlId)
{
    if (controlId == IDC_CSV_GAIN_SET_1)
        return GainSetSwitching();
    return true;
}

// Collects everything the other methods work on. Missing services or a missing manager leave the
// pointers null, and the methods that use them test for that rather than assume a connected drive.
void CCommandSourceView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame()) {
        // The text needs at most 14 characters for the word and space, 11 for an int and one
        // terminator, 26 in all, so 32 is enough.
        char title[32];
        std::snprintf(title, sizeof title, "Configuration %d", m_index);
        frame->SetWindowText(title);
    }
    try {
        IEditingServices* services = GetEditingServices();
        IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
        m_manager = services != nullptr ? services->GetTransferManager() : nullptr;
        if (m_manager != nullptr) {
            m_manager->EnsureTransfer(command_source_view::kConfigurationClass);
            m_driveModel = m_manager->GetDriveModel();
            m_editedModel = m_manager->GetEditedModel();
        }
        if (m_editedModel != nullptr) {
            // Both pointers lead into the edited model, not the drive's. Changes made through them
            // reach the drive when OnApply writes the transfer.
            m_driveConfiguration = &m_editedModel->GetControl().GetDriveConfiguration();
            m_commandConfiguration = m_driveConfiguration->GetConfiguration(m_index);
        }
        // The editor learns its configuration index before Open and is handed to the view once it
        // is set up.
        auto* editor = new DriveConfigEditor(adapter, m_manager);
        editor->SetConfigurationIndex(m_index);
        editor->Open();
        editor->SetWindow(this);
        SetEditor(editor);
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
    // Comes last so that whatever the base class starts from here finds the editor and the model
    // pointers in place. It runs even when the block above ended in a reported error.
    CQVXEditView::OnInitialUpdate();
}

void CCommandSourceView::InitView()
{
    m_setupPane.reset();
    CreateProfilerPage();
    SetHelpContext(kHelpTopic, kHelpId);
}

// Puts the limiter page where the template has a placeholder. Without the placeholder, or when the
// window cannot be created, m_limiterPage is left unset, which is why its users test it first.
void CCommandSourceView::CreateProfilerPage()
{
    CWnd* place = GetDlgItem(IDC_CSV_LIMITER_PLACE);
    if (place == nullptr)
        return;
    place->ShowWindow(SW_HIDE);
    auto page = std::make_unique<CCommandProfilerPropPage>(this);
    page->SetEditedModel(m_editedModel);
    page->SetCommandConfiguration(m_commandConfiguration);
    if (!page->Create(CCommandProfilerPropPage::kTemplateId, this))
        return;
    // Ownership leaves the unique_ptr only after Create has succeeded; on failure the early return
    // above frees the page.
    m_limiterPage = page.release();
    AddOwnedChildPane(m_limiterPage);
    CRect rect;
    place->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, but a child window is positioned in its
    // parent's client coordinates.
    ScreenToClient(&rect);
    // Naming the placeholder as the window to insert after gives the page its position in the
    // z-order, and with it in the tab order.
    m_limiterPage->SetWindowPos(place, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
}

// Returns the source kind stored as the entry's item data, not its position in the list. The
// result is -1 when the combo is missing or nothing is selected, which SelectCommandSource handles
// in its default case.
int CCommandSourceView::SelectedSource()
{
    auto* combo = GetDlgItemAs<CComboBox>(IDC_CSV_COMMAND_SOURCE);
    const int index = combo != nullptr ? combo->GetCurSel() : -1;
    return index >= 0 ? static_cast<int>(combo->GetItemData(index)) : -1;
}

// Rebuilds the controls from the editor. The selection handlers run here without any user action,
// so the pending state is saved first and restored after them.
void CCommandSourceView::Refresh()
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr || m_commandConfiguration == nullptr) {
        CQVXSetupView::Refresh();
        return;
    }
    try {
        // Must be read before the combos are touched: OnLoopConfigurationChanged below applies the
        // combo's selection to the editor, which could otherwise make an untouched page look
        // edited.
        const bool pending = IsModified();
        FillEnumCombo(command_source_view::F::kLoopConfiguration, IDC_CSV_LOOP_CONFIGURATION, 0);
        FillEnumCombo(command_source_view::F::kCommandSource, IDC_CSV_COMMAND_SOURCE, 0);
        m_sourceValid = true;
        if (!GainSetSwitching()) {
            if (CWnd* radio = GetDlgItem(IDC_CSV_GAIN_SET_1))
                radio->EnableWindow(FALSE);
        }
        // The loop comes before the source, because whether a source can be used may depend on the
        // loop; encoder following, for one, needs the position loop.
        SelectEnumInCombo(command_source_view::F::kLoopConfiguration, IDC_CSV_LOOP_CONFIGURATION);
        OnLoopConfigurationChanged();
        SelectEnumInCombo(command_source_view::F::kCommandSource, IDC_CSV_COMMAND_SOURCE);
        SelectCommandSource();
        UpdateData(FALSE);
        SetDlgItemText(IDC_CSV_SETUP_PLACE, "");
        CQVXSetupView::Refresh();
        Invalidate();
        UpdateWindow();
        SetApplyState(pending, 0);
        int gainSet = 0;
        editor->GetInt(command_source_view::F::kGainSet, gainSet);
        // A stored gain set of 1 cannot stay when switching is off: it is changed to 0 and the
        // user is told. This follows SetApplyState so that restoring the old pending state cannot
        // wipe out a change made here.
        if (!GainSetSwitching() && gainSet != 0) {
            editor->ChangeInt(command_source_view::F::kGainSet, 0);
            MessageBox("Switched to Gain Set 0", "Invalid Setting", MB_OK);
        }
        // Reads the value again after the possible correction, so the buttons show what the editor
        // now holds.
        editor->GetInt(command_source_view::F::kGainSet, gainSet);
        m_gainSet = gainSet;
        UpdateData(FALSE);
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
}

// Stores the chosen loop, then selects both combos again from the editor's values rather than
// trusting what the list shows. The source is re-examined because a loop change can make it usable
// or unusable.
void CCommandSourceView::OnLoopConfigurationChanged()
{
    try {
        ApplyComboSelection(command_source_view::F::kLoopConfiguration, IDC_CSV_LOOP_CONFIGURATION);
        SelectEnumInCombo(command_source_view::F::kLoopConfiguration, IDC_CSV_LOOP_CONFIGURATION);
        SelectEnumInCombo(command_source_view::F::kCommandSource, IDC_CSV_COMMAND_SOURCE);
        SelectCommandSource();
        if (m_limiterPage != nullptr)
            m_limiterPage->OnInitPane();
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
}

// Clicking the button that is already selected leaves m_gainSet equal to previous, so no edit is
// recorded.
void CCommandSourceView::OnGainSetClicked()
{
    QVXDataEditor* editor = GetEditor();
    const int previous = m_gainSet;
    UpdateData(TRUE);
    if (editor != nullptr && m_gainSet != previous)
        editor->ChangeInt(command_source_view::F::kGainSet, m_gainSet);
}

// Swaps one command source for another. The order matters: the old source's device is looked up
// and removed while the old source is still known, then the source is cleared, and only then is
// the new choice stored and shown.
void CCommandSourceView::OnCommandSourceChanged()
{
    QVXDataEditor* editor = GetEditor();
    if (editor == nullptr || m_commandConfiguration == nullptr || m_editedModel == nullptr)
        return;
    try {
        int current = 0;
        editor->GetEnum(command_source_view::F::kCommandSource, current);
        UpdateData(TRUE);
        const int selected = SelectedSource();
        // Choosing the same source again is ignored only while its set-up pane is up. If a message
        // or conflict pane is showing instead, the choice runs through again, so the user can
        // retry once the cause is gone.
        if (selected == current && m_setupPane != nullptr)
            return;
        // The device that served the old source goes with it; the list hands
        // back the device it removed, and only that one is freed.
        qvx_drive::DeviceLists& lists = m_editedModel->GetPowerStage().GetDevices();
        const ControlSource* slot = m_commandConfiguration->GetSource(0);
        // A copy, not a pointer, because the slot it comes from is overwritten further down.
        const ControlSource old = slot != nullptr ? *slot : ControlSource();
        if (qvx_drive::Device* found = lists.FindDeviceForSource(old, m_index)) {
            std::unique_ptr<qvx_drive::Device> removed = lists.RemoveDeviceUsingSignalOf(found, m_index);
        }
        // A set-up pane clears the source it edits by its own means; without one the slot is reset
        // directly.
        if (m_setupPane != nullptr)
            m_setupPane->ClearSource();
        else
            m_commandConfiguration->SetSource(0, ControlSource(qvx_drive::kSourceNone, 0));
        ApplyComboSelection(command_source_view::F::kCommandSource, IDC_CSV_COMMAND_SOURCE);
        if (selected == 0)
            editor->SetModified(true);
        SelectEnumInCombo(command_source_view::F::kCommandSource, IDC_CSV_COMMAND_SOURCE);
        SelectCommandSource();
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
}

// Decides whether the selected source can be used and shows the matching pane. The flag starts out
// false, so each path has to earn its validity, and an unknown or missing selection stays invalid.
void CCommandSourceView::SelectCommandSource()
{
    m_sourceValid = false;
    if (m_commandConfiguration == nullptr || m_editedModel == nullptr)
        return;
    const int value = SelectedSource();
    qvx_drive::ControlBoardSettings& board = m_editedModel->GetControlBoard().GetBoard();
    switch (value) {
    case qvx_drive::kSourceNone:
        m_commandConfiguration->SetSource(0, ControlSource(qvx_drive::kSourceNone, 0));
        ShowSourceMessage("", "");
        // Has to follow ShowSourceMessage, which sets the flag to false.
        m_sourceValid = true;
        return;
    case qvx_drive::kSourceAnalogInput:
        if (command_source_view::HardwareType2())
            ShowSourceMessage("Analog Input Setup", command_source_view::kNotSupported);
        else
            ShowSourceSetup(CCSAnalogInputDialog::kTemplateId);
        break;
    case qvx_drive::kSourceInterfaceInput:
        if (command_source_view::HardwareType2())
            ShowSourceMessage("Interface Input Setup", command_source_view::kNotSupported);
        else
            ShowSourceSetup(CCSInterfaceInputDialog::kTemplateId);
        break;
    case qvx_drive::kSourceCommunicationChannel:
        // Without gearing the communication channel needs no set-up, so an empty pane is shown and
        // the source is valid. With gearing on, it must pass the same checks as the auxiliary
        // encoder and gets the encoder following pane.
        if (!m_commandConfiguration->IsGearingEnabled()) {
            m_commandConfiguration->SetSource(0, ControlSource(qvx_drive::kSourceCommunicationChannel, 0));
            ShowSourceMessage("", "");
            m_sourceValid = true;
            return;
        }
        [[fallthrough]];
    case qvx_drive::kSourceAuxiliaryEncoder:
        // The first failing check picks the message: signal on the board, firmware, position loop,
        // then conflicts. The conflict check stands last because it removes the current panes and
        // may put up its own.
        if (board.FindSignal(command_source_view::kAuxEncoderSignal, 1) == nullptr)
            ShowSourceMessage(command_source_view::kFollowingTitle, "Aux feedback is not available on this drive.");
        else if (m_editedModel->GetControlBoard().GetFirmware().LacksFeature(
                     command_source_view::kEncoderFollowingFeature))
            ShowSourceMessage(command_source_view::kFollowingTitle, "Firmware does not support encoder following.");
        else if (!m_commandConfiguration->UsesPositionLoop())
            ShowSourceMessage(command_source_view::kFollowingTitle,
                              "This command source requires the position loop to be enabled.");
        else if (!CheckResourceConflict(command_source_view::kFollowingTitle, qvx_drive::kSourceAuxiliaryEncoder))
            ShowSourceSetup(CCSEncoderFollowingDialog::kTemplateId);
        break;
    case qvx_drive::kSourcePwmAndDirection:
        // The board must offer the signal at all before anyone asks who else is using it.
        if (!board.HasSignalKind(command_source_view::kPwmSignal))
            ShowSourceMessage(command_source_view::kPwmTitle, "PWM && Direction is not supported by the drive.");
        else if (!CheckResourceConflict(command_source_view::kPwmTitle, qvx_drive::kSourcePwmAndDirection))
            ShowSourceSetup(CCSPWMAndDirectionDialog::kTemplateId);
        break;
    case qvx_drive::kSourceStepAndDirection:
        if (!board.HasSignalKind(command_source_view::kStepSignal))
            ShowSourceMessage(command_source_view::kStepTitle, "Step && Direction is not supported by the drive.");
        else if (!CheckResourceConflict(command_source_view::kStepTitle, qvx_drive::kSourceStepAndDirection))
            ShowSourceSetup(CCSStepAndDirectionDialog::kTemplateId);
        break;
    case qvx_drive::kSourceLibraryCommand:
        // The host library runs the position loop around the velocity loop;
        // the source's own selection stays as it is.
        if (m_commandConfiguration->GetLoopKind() != qvx_drive::kLoopPositionVelocity) {
            if (QVXDataEditor* editor = GetEditor())
                editor->ChangeEnum(command_source_view::F::kLoopConfiguration, qvx_drive::kLoopPositionVelocity);
            // The combo and limiter page are updated here directly. Calling
            // OnLoopConfigurationChanged instead would lead back into this method.
            SelectEnumInCombo(command_source_view::F::kLoopConfiguration, IDC_CSV_LOOP_CONFIGURATION);
            if (m_limiterPage != nullptr)
                m_limiterPage->OnInitPane();
        }
        ShowSourceSetup(CConfigForOrvane::kTemplateId);
        break;
    default:
        return;
    }
    // One test covers every path that gets here: a message or a conflict has removed the set-up
    // pane, and a failed Create never stored one.
    if (m_setupPane != nullptr)
        m_sourceValid = true;
}

CRect CCommandSourceView::TakeSetupPlace()
{
    CRect rect;
    if (CWnd* place = GetDlgItem(IDC_CSV_SETUP_PLACE)) {
        // Hiding the placeholder does not change its rectangle, so each new pane can ask for the
        // same place again.
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        place->ShowWindow(SW_HIDE);
    }
    return rect;
}

// Builds the pane for a template, gives it the configuration and stores it only when its window
// exists. After a failed Create m_setupPane is empty, so SelectCommandSource leaves the source
// invalid.
void CCommandSourceView::ShowSourceSetup(UINT templateId)
{
    // Keeps a pane that is already showing, along with whatever has been entered in it. After
    // CheckResourceConflict this shortcut does not apply, because that method has removed the old
    // pane.
    if (m_setupPane != nullptr && m_setupPane->GetTemplateId() == static_cast<int>(templateId))
        return;
    RemoveSourcePanes();
    const CRect rect = TakeSetupPlace();
    std::unique_ptr<CCSConfigPane> pane;
    // Tells the analog and interface panes which configuration's command they set up: index 0
    // gives the first, any other index the second. The remaining panes take no target.
    const int target =
        m_index == 0 ? SourceTarget::FirstConfigurationCommand : SourceTarget::SecondConfigurationCommand;
    switch (templateId) {
    case CCSAnalogInputDialog::kTemplateId: {
        SetDlgItemText(IDC_CSV_SETUP_GROUP, "Analog Input Setup");
        auto analog = std::make_unique<CCSAnalogInputDialog>();
        analog->SetSourceTarget(target);
        pane = std::move(analog);
        break;
    }
    case CCSInterfaceInputDialog::kTemplateId: {
        SetDlgItemText(IDC_CSV_SETUP_GROUP, "Interface Input Setup");
        auto input = std::make_unique<CCSInterfaceInputDialog>();
        input->SetSourceTarget(target);
        pane = std::move(input);
        break;
    }
    case CCSEncoderFollowingDialog::kTemplateId:
        SetDlgItemText(IDC_CSV_SETUP_GROUP, command_source_view::kFollowingTitle);
        pane = std::make_unique<CCSEncoderFollowingDialog>();
        break;
    case CCSPWMAndDirectionDialog::kTemplateId:
        SetDlgItemText(IDC_CSV_SETUP_GROUP, command_source_view::kPwmTitle);
        pane = std::make_unique<CCSPWMAndDirectionDialog>();
        break;
    case CCSStepAndDirectionDialog::kTemplateId:
        SetDlgItemText(IDC_CSV_SETUP_GROUP, command_source_view::kStepTitle);
        pane = std::make_unique<CCSStepAndDirectionDialog>();
        break;
    case CConfigForOrvane::kTemplateId:
        SetDlgItemText(IDC_CSV_SETUP_GROUP, "Orvane Setup");
        pane = std::make_unique<CConfigForOrvane>();
        break;
    default:
        ShowSourceMessage("", "");
        return;
    }
    // Both settings are handed over before Create, so they are available while the window is being
    // initialised.
    pane->SetDriveConfiguration(m_driveConfiguration);
    pane->SetCommandConfiguration(m_commandConfiguration);
    if (!pane->Create(templateId, this))
        return;
    pane->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
    // The member takes ownership before the raw pointer is registered as a child pane.
    // RemoveSourcePanes has to unregister it before freeing it.
    m_setupPane = std::move(pane);
    AddChildPane(m_setupPane.get());
}

// Replaces the current pane with a text and marks the source invalid. Callers for whom this is no
// error, such as the one for no source, pass empty strings and set the flag back to true
// afterwards.
void CCommandSourceView::ShowSourceMessage(const std::string& title, const std::string& text)
{
    m_sourceValid = false;
    RemoveSourcePanes();
    const CRect rect = TakeSetupPlace();
    SetDlgItemText(IDC_CSV_SETUP_GROUP, title);
    auto message = std::make_unique<CCSMessageDialog>();
    if (!message->Create(CCSMessageDialog::kTemplateId, this))
        return;
    message->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
    message->SetMessage(text);
    m_messagePane = std::move(message);
}

// Looks for other users of the hardware a source needs: first by signal, then, if no signal
// counts, by the slots that hold the same source. The old panes are removed and the group is
// retitled before the answer is known, so after a false result the caller can build its set-up
// pane at once.
bool CCommandSourceView::CheckResourceConflict(const std::string& title, int kind)
{
    m_sourceValid = false;
    RemoveSourcePanes();
    const CRect rect = TakeSetupPlace();
    SetDlgItemText(IDC_CSV_SETUP_GROUP, title);
    auto dialog = std::make_unique<CCSResourceConflictDialog>();
    dialog->ClearConflicts();
    if (m_editedModel == nullptr || m_driveConfiguration == nullptr)
        return false;

    // The defaults describe the auxiliary encoder, the same signal and index 1 that
    // SelectCommandSource looks up on the board. The other two kinds use index 0.
    int signalKind = command_source_view::kAuxEncoderSignal;
    int signalIndex = 1;
    if (kind == qvx_drive::kSourcePwmAndDirection) {
        signalKind = command_source_view::kPwmDirectionSignal;
        signalIndex = 0;
    } else if (kind == qvx_drive::kSourceStepAndDirection) {
        signalKind = command_source_view::kStepSignal;
        signalIndex = 0;
    }
    std::vector<qvx_drive::ControlSignal*> users;
    m_editedModel->CollectSignalConflicts(signalKind, signalIndex, users);
    // Also removes null entries. As the digital input call below runs for each kind, the loop that
    // names the conflicts can dereference its pointers.
    auto drop = [&users](int dropped) {
        users.erase(std::remove_if(users.begin(), users.end(),
                                   [dropped](const qvx_drive::ControlSignal* signal) {
                                       return signal == nullptr || signal->GetKind() == dropped;
                                   }),
                    users.end());
    };
    // With users of kinds 13, 12 and 6, PWM and direction keeps just the 13 as a conflict. For the
    // other sources a user of kind 12 still counts, and only the 6 is dropped.
    if (kind == qvx_drive::kSourcePwmAndDirection)
        drop(command_source_view::kPwmSignal);
    drop(command_source_view::kDigitalInputSignal);

    if (!users.empty()) {
        for (const qvx_drive::ControlSignal* signal : users) {
            std::string name;
            GetControlSignalName(*signal, name);
            dialog->AddConflict(name);
        }
    } else {
        // The same source held elsewhere: as a shared input, then as a
        // source of either configuration other than its command source.
        const ControlSource source(kind, 0);
        // Slot 0 of a configuration is its command source and is no conflict. If the shared lookup
        // gives 10, configuration 0 gives 0 and configuration 1 gives 3, the conflict is reported
        // for slot 3. With 10, 10 and 0 there is none.
        int slot = m_driveConfiguration->FindSourceSlot(source, command_source_view::kSharedSlots);
        if (slot == command_source_view::kNoSlot) {
            slot = m_driveConfiguration->FindSourceSlot(source, 0);
            if (slot == command_source_view::kNoSlot || slot == 0) {
                slot = m_driveConfiguration->FindSourceSlot(source, 1);
                if (slot == command_source_view::kNoSlot || slot == 0)
                    return false;
            }
        }
        std::string name;
        GetCommandSourceSignalName(source, slot, name);
        dialog->AddConflict(name);
    }

    // The conflict stands even if its pane cannot be shown, so the caller still gets true and does
    // not open the set-up pane.
    if (!dialog->Create(CCSResourceConflictDialog::kTemplateId, this))
        return true;
    CRect own;
    dialog->GetWindowRect(&own);
    // Centres the dialog across the placeholder: left 10 and width 300 with a dialog 200 wide
    // gives 10 + 50 = 60. SWP_NOSIZE keeps the dialog's own size, so the zeros passed below are
    // ignored.
    const int left = rect.left + (rect.Width() - own.Width()) / 2;
    dialog->SetWindowPos(nullptr, left, rect.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    m_messagePane = std::move(dialog);
    return true;
}

// The set-up pane is taken off the child list before it is destroyed, so the list keeps no pointer
// to a freed pane. The message pane was not added to that list and is just destroyed.
void CCommandSourceView::RemoveSourcePanes()
{
    if (m_setupPane != nullptr) {
        RemoveChildPane(m_setupPane.get());
        m_setupPane->DestroyWindow();
        m_setupPane.reset();
    }
    if (m_messagePane != nullptr) {
        m_messagePane->DestroyWindow();
        m_messagePane.reset();
    }
}

bool CCommandSourceView::AskDisableOrvane()
{
    // The question's template is registered with the program's controls;
    // a view opened before them registers them itself.
    if (CResourceTable::Instance().FindDialog(IDD_DISABLE_ORVANE) == nullptr)
        RegisterControlResources();
    CDisableOrvaneDialog dialog(this);
    // Any answer other than OK, including closing the dialog, counts as a refusal.
    return dialog.DoModal() == IDOK;
}

// Refuses an invalid source first, then settles a clash between Orvane and the loop, and last asks
// the transfer manager. Without a manager there is nobody to object, and a reported error counts
// as a refusal.
bool CCommandSourceView::IsDataValid()
{
    try {
        if (!m_sourceValid) {
            MessageBox("The configured command source is invalid.  Please check the command source settings.",
                       "Invalid Command Source", MB_OK);
            SetValidFlag(false);
            return false;
        }
        // Orvane needs the position loop around the velocity loop. With another loop the user must
        // agree to turn it off, or the change is refused.
        if (command_source_view::OrvaneEnabled() && m_commandConfiguration != nullptr &&
            m_commandConfiguration->GetLoopKind() != qvx_drive::kLoopPositionVelocity) {
            if (!AskDisableOrvane())
                return false;
            if (ICommandSourceServices* services = command_source_view::Services())
                services->SetOrvaneEnabled(false);
            // The pending choice goes too, or the list would bring it back.
            m_commandConfiguration->SetSource(0, ControlSource(qvx_drive::kSourceNone, 0));
            if (QVXDataEditor* editor = GetEditor())
                editor->SetEnum(command_source_view::F::kCommandSource, qvx_drive::kSourceNone);
            ShowSourceMessage("", "");
            m_sourceValid = true;
            // The combo is set first because SelectCommandSource reads the source from it; the old
            // entry would bring the old pane back.
            SelectEnumInCombo(command_source_view::F::kCommandSource, IDC_CSV_COMMAND_SOURCE);
            SelectCommandSource();
        }
        return m_manager == nullptr || m_manager->ApproveChange(command_source_view::kConfigurationClass);
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
        return false;
    }
}

// Writes in a fixed order: configuration, limiter, then the previous source's device. The page
// stops being pending only when all of them have succeeded.
void CCommandSourceView::OnApply()
{
    if (!IsModified() || m_commandConfiguration == nullptr || m_manager == nullptr)
        return;
    try {
        // A generator that may still drive the drive keeps the page pending;
        // the scope's page has told the user.
        if (ICommandSourceServices* services = command_source_view::Services()) {
            if (!services->TurnOffOpenScope())
                return;
        }
        UpdateData(TRUE);
        // No pane means no settings for gearing or deadband, so both go off. The communication
        // channel is kept because, without gearing, it is valid with no pane; any other source
        // becomes none.
        if (m_setupPane == nullptr) {
            m_commandConfiguration->SetGearingEnabled(false);
            m_commandConfiguration->SetDeadbandEnabled(false);
            const ControlSource* source = m_commandConfiguration->GetSource(0);
            if (source == nullptr || source->GetKind() != qvx_drive::kSourceCommunicationChannel)
                m_commandConfiguration->SetSource(0, ControlSource(qvx_drive::kSourceNone, 0));
        }
        const qvx_drive::CommandConfiguration* values =
            m_driveModel != nullptr ? m_driveModel->GetControl().GetDriveConfiguration().GetConfiguration(m_index)
                                    : nullptr;
        // Copied by value before the write, so a drive model that changes with the transfer cannot
        // alter the source being compared.
        const ControlSource previous =
            values != nullptr && values->GetSource(0) != nullptr ? *values->GetSource(0) : ControlSource();
        const ControlSource next =
            m_commandConfiguration->GetSource(0) != nullptr ? *m_commandConfiguration->GetSource(0) : ControlSource();
        // A refused write keeps the page pending and marks nothing; the
        // apply rule tells the user once, naming the write that failed.
        if (!m_manager->WriteTransfer(command_source_view::kConfigurationClass, false, false)) {
            ReportApplyFailure(command_source_view::kConfigurationNotWritten);
            return;
        }
        if (m_limiterPage != nullptr && !m_limiterPage->ApplyLimiter()) {
            ReportApplyFailure(command_source_view::kLimiterNotWritten);
            return;
        }
        // Only a change of kind sets the device to write. If that write is refused and the drive
        // model has taken the new source, the next Apply finds equal kinds and leaves the
        // remembered source alone, so it is still there to retry.
        if (previous.GetKind() != next.GetKind())
            m_deviceToWrite = previous;
        // The previous source's device gives its input back. The
        // configuration is on the drive already (the project and the other
        // views learn of it), but a refused device write keeps the page
        // pending, told, and the next Apply writes the device again.
        bool deviceWritten = true;
        if (m_deviceToWrite) {
            deviceWritten = m_manager->WriteDeviceTransfer(&*m_deviceToWrite);
            if (deviceWritten)
                m_deviceToWrite.reset();
        }
        if (IEditingServices* editing = GetEditingServices()) {
            editing->SetProjectModified();
            if (ICommandSourceServices* services = command_source_view::Services())
                services->UpdateCaptionBar();
            editing->UpdateAllDocuments(this);
        }
        if (!deviceWritten) {
            ReportApplyFailure(command_source_view::kDeviceNotWritten);
            return;
        }
        SetValidFlag(true);
        SetApplyState(false, 0);
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
}

// Puts the drive model's loop, source, gearing and deadband back into the edited model, which
// outlives this page's edits. Without a drive model nothing is restored.
void CCommandSourceView::OnCloseView()
{
    try {
        const qvx_drive::CommandConfiguration* values =
            m_driveModel != nullptr ? m_driveModel->GetControl().GetDriveConfiguration().GetConfiguration(m_index)
                                    : nullptr;
        if (values != nullptr && m_commandConfiguration != nullptr) {
            // The limiter page is told to close only when the loop really has to be put back.
            if (values->GetLoopKind() != m_commandConfiguration->GetLoopKind()) {
                m_commandConfiguration->SetLoopKind(values->GetLoopKind());
                if (m_limiterPage != nullptr)
                    m_limiterPage->OnClosePane();
            }
            if (const ControlSource* source = values->GetSource(0))
                m_commandConfiguration->SetSource(0, *source);
            m_commandConfiguration->SetGearingEnabled(values->IsGearingEnabled());
            m_commandConfiguration->SetDeadbandEnabled(values->IsDeadbandEnabled());
        }
        // Only unregisters the pane; m_setupPane still owns it until the destructor runs.
        if (m_setupPane != nullptr)
            RemoveChildPane(m_setupPane.get());
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
}
