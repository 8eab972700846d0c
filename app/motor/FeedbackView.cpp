/*
 * Lets the user pick the feedback source and polarity of the velocity and position loops, and
 * keeps the choice in the edited model until it is applied. Refresh fills the lists and selects
 * what the edited model holds; that selection runs through OnSourceChanged, the same path as a
 * user's choice, which stores the source, swaps the pane and sets the polarity. m_loaded is false
 * during that pass and holds back the modified marks that depend on it. OnApply writes the edited
 * model through the transfer manager, and OnCloseView copies the drive model's two sources back
 * over the edited ones.
 */
#include "app/motor/FeedbackView.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/loops/CSResourceConflictDialog.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSignal.h"
#include "app/model/ControlSource.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/LoopGainSet.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/MotorAuxFeedbackPane.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/LoopFeedbackResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using qvx_drive::ControlSource;

namespace {

constexpr const char* kTitle = "Loop Feedback";
constexpr const char* kAnalogInput = "Analog Input";
constexpr const char* kInterfaceInput = "Interface Input";
constexpr const char* kAuxiliaryEncoder = "Auxiliary Encoder";
constexpr const char* kHallSensors = "Hall Sensors";
constexpr const char* kMotorEncoder = "Motor Encoder";
constexpr const char* kResolver = "Resolver";

constexpr LONG kDriveStatusBlock = 0x400D0000;
using qvx_motor::kEncoderDirection;
using qvx_motor::kMotorFeedbackDevice;
constexpr LONG kCommutationFeedbackPolarity = 0xB0002;
constexpr LONG kAuxEncoderPolarity = 0x240026;

// Transfer classes as the transfer manager takes them. Refresh ensures 13, 47 and 31 and OnApply
// writes them; 3 is written only when an apply gives up the auxiliary encoder.
constexpr int kAuxFeedbackClass = 3;
constexpr int kConfigurationClass = 13;
constexpr int kPositionLoopClass = 31;
constexpr int kVelocityLoopClass = 47;

// The board's signals: hall inputs, the hall device's companion and the
// auxiliary encoder input; digital inputs never block the auxiliary encoder.
constexpr int kSignalHall = 3;
constexpr int kSignalHallCompanion = 4;
constexpr int kSignalDigitalInput = 6;
constexpr int kSignalAuxEncoder = 8;

constexpr int kPolarityStandard = 1;

// Runs as an argument of the base constructor, so the resources are ensured before the base class
// receives the template number.
UINT EnsureTemplate()
{
    EnsureLoopFeedbackResources();
    return IDD_LOOP_FEEDBACK;
}

void Report(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, and a signed char is negative for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool SameText(const std::string& a, const std::string& b)
{
    return Lower(a) == Lower(b);
}

// The first item that begins with the text, compared without regard to
// case; -1 when none does.
int FindPrefix(const CComboBox& list, const std::string& text)
{
    const std::string wanted = Lower(text);
    for (int i = 0; i < list.GetCount(); ++i) {
        // rfind with position 0 tests only the start of the item. An empty text is a prefix of
        // anything, so it matches item 0 of a list that has items.
        if (Lower(list.GetLBText(i)).rfind(wanted, 0) == 0)
            return i;
    }
    return -1;
}

}  // namespace

IMPLEMENT_DYNCREATE(CFeedbackView)

BEGIN_MESSAGE_MAP(CFeedbackView, CQVXSetupView)
ON_CBN_SELCHANGE(IDC_LF_VELOCITY_SOURCE, &CFeedbackView::OnVelocitySourceChanged)
ON_CBN_SELCHANGE(IDC_LF_POSITION_SOURCE, &CFeedbackView::OnPositionSourceChanged)
ON_CBN_SELCHANGE(IDC_LF_VELOCITY_POLARITY, &CFeedbackView::OnVelocityPolarityChanged)
ON_CBN_SELCHANGE(IDC_LF_POSITION_POLARITY, &CFeedbackView::OnPositionPolarityChanged)
END_MESSAGE_MAP()

CFeedbackView::CFeedbackView() : CQVXSetupView(EnsureTemplate(), 0)
{
    // Without the services or the manager these pointers stay null, and OnApply then returns
    // without writing.
    if (IEditingServices* services = GetEditingServices()) {
        m_manager = services->GetTransferManager();
        if (m_manager != nullptr) {
            m_driveModel = m_manager->GetDriveModel();
            m_editedModel = m_manager->GetEditedModel();
        }
    }
    static const int enables[] = {IDC_LF_VELOCITY_SOURCE, IDC_LF_POSITION_SOURCE, IDC_LF_POSITION_POLARITY,
                                  IDC_LF_VELOCITY_POLARITY};
    AddEnableControls(enables, 4);
}

CFeedbackView::~CFeedbackView()
{
    // Covers a view destroyed without OnCloseView. After OnCloseView both sides are already empty,
    // which RemovePane accepts.
    RemoveVelocityPane();
    RemovePositionPane();
}

void CFeedbackView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    CQVXSetupView::OnInitialUpdate();
}

void CFeedbackView::InitView()
{
    m_velocityPane = nullptr;
    m_positionPane = nullptr;
    m_velocityConflicts = nullptr;
    m_positionConflicts = nullptr;
    m_loaded = false;
    // Lets the next Refresh tell an inconsistency again. Refresh sets this flag but does not clear
    // it, so further refreshes of the same opening stay quiet.
    m_inconsistencyTold = false;
    SetHelpContext(kHelpTopic, kHelpId);
}

CComboBox* CFeedbackView::SourceList(Side side) const
{
    // The lookup is made on a non-const view, so the cast is what lets const readers such as
    // SelectedText use it.
    return const_cast<CFeedbackView*>(this)->GetDlgItemAs<CComboBox>(side == kVelocity ? IDC_LF_VELOCITY_SOURCE
                                                                                       : IDC_LF_POSITION_SOURCE);
}

CComboBox* CFeedbackView::PolarityList(Side side) const
{
    return const_cast<CFeedbackView*>(this)->GetDlgItemAs<CComboBox>(side == kVelocity ? IDC_LF_VELOCITY_POLARITY
                                                                                       : IDC_LF_POSITION_POLARITY);
}

std::string CFeedbackView::SelectedText(Side side) const
{
    CComboBox* list = SourceList(side);
    if (list == nullptr || list->GetCurSel() < 0)
        return {};
    return list->GetLBText(list->GetCurSel());
}

// The motor feedback has a single entry whose name follows the motor: a non-zero resolver
// resolution gives "Resolver"; otherwise, or without motor services, it is "Motor Encoder". Code
// that reads the choice back therefore tests for both names.
std::string CFeedbackView::MotorFeedbackText() const
{
    IMotorServices* services = GetMotorServices();
    return services != nullptr && services->GetResolverResolution() != 0 ? kResolver : kMotorEncoder;
}

void CFeedbackView::Refresh()
{
    // Stays false while the selections below run the source handlers, so that loading alone does
    // not count as an edit in StorePolarity or at the end of OnSourceChanged. It becomes true
    // after a caught error as well.
    m_loaded = false;
    try {
        if (m_manager != nullptr) {
            for (int cls : {kConfigurationClass, kVelocityLoopClass, kPositionLoopClass})
                m_manager->EnsureTransfer(cls);
        }
        m_settings = m_editedModel != nullptr ? &m_editedModel->GetControl().GetDriveConfiguration() : nullptr;
        // The order matters: a source is selected by looking up its text, so the lists must be
        // filled first, and choosing the motor feedback uses the default polarity at once, so that
        // must be read before the selections.
        FillSourceLists();
        ReadDefaultPolarity();
        SelectVelocitySource();
        SelectPositionSource();
        // Said once for each opening of the view.
        if (!m_inconsistency.empty() && !m_inconsistencyTold) {
            m_inconsistencyTold = true;
            GetMessageBoxService().Show(this, m_inconsistency, "Inconsistent Loop Feedback", MB_OK | MB_ICONWARNING);
        }
    } catch (const _com_error& error) {
        Report(error);
    }
    m_loaded = true;
    CQVXSetupView::Refresh();
}

void CFeedbackView::FillSourceLists()
{
    const LONG device = qvx_motor::GetInt(kMotorFeedbackDevice);
    CComboBox* velocity = SourceList(kVelocity);
    CComboBox* position = SourceList(kPosition);
    if (velocity == nullptr || position == nullptr)
        return;
    // The selections are remembered by text because the entries depend on the motor and the board,
    // so an index may stand for another source after the refill.
    const bool velocityChosen = velocity->GetCurSel() >= 0;
    const bool positionChosen = position->GetCurSel() >= 0;
    const std::string velocityText = SelectedText(kVelocity);
    const std::string positionText = SelectedText(kPosition);
    velocity->ResetContent();
    position->ResetContent();
    // The motor feedback is offered when the motor names an encoder or a
    // resolver, and also when the drive's loops use it though the motor
    // names neither: the view shows what the drive holds and says so.
    const bool motorDevice = (device & 5) != 0;
    bool motorSource = false;
    // One loop using the motor feedback is enough to offer it in both lists.
    for (const int slot : {qvx_drive::kSlotVelocityFeedback, qvx_drive::kSlotPositionFeedback}) {
        const ControlSource* source = m_settings != nullptr ? m_settings->GetSource(slot) : nullptr;
        motorSource = motorSource || (source != nullptr && source->GetKind() == qvx_drive::kSourceMotorFeedback);
    }
    m_inconsistency.clear();
    // The device by its name (2 is hall sensors only; a value outside 0 to
    // 4 counts as none), never by its number.
    if (motorSource && !motorDevice)
        m_inconsistency =
            device == 2 ? std::string("The drive's loops use the motor feedback, but the motor's feedback device (") +
                              kHallSensors + ") is neither an encoder nor a resolver."
                        : std::string("The drive's loops use the motor feedback, but the motor names no feedback "
                                      "device (neither an encoder nor a resolver).");
    if (motorDevice || motorSource) {
        velocity->AddString(MotorFeedbackText());
        position->AddString(MotorFeedbackText());
    }
    for (const char* text : {kAnalogInput, kInterfaceInput}) {
        velocity->AddString(text);
        position->AddString(text);
    }
    if (m_editedModel != nullptr) {
        const qvx_drive::ControlBoardSettings& board = m_editedModel->GetControlBoard().GetBoard();
        const qvx_drive::DeviceLists& devices = m_editedModel->GetPowerStage().GetDevices();
        // "Hall Sensors" needs three things: the hall signal on the board, a power stage device
        // that uses that signal, and the companion signal. It is offered for velocity only, and
        // the auxiliary encoder for position only.
        const qvx_drive::ControlSignal* hall = board.FindSignal(kSignalHall, 0);
        if (hall != nullptr && devices.FindDeviceUsingSignal(hall, 2) != nullptr &&
            board.FindSignal(kSignalHallCompanion, 0) != nullptr)
            velocity->AddString(kHallSensors);
        if (board.FindSignal(kSignalAuxEncoder, 1) != nullptr)
            position->AddString(kAuxiliaryEncoder);
    }
    // Only an earlier selection is restored; without this test an empty text would match item 0
    // and choose a source nobody picked. If the old text is no longer offered, FindPrefix gives -1
    // and the selection is cleared.
    if (velocityChosen)
        velocity->SetCurSel(FindPrefix(*velocity, velocityText));
    if (positionChosen)
        position->SetCurSel(FindPrefix(*position, positionText));
}

// Finds the polarity that OnSourceChanged stores for the motor feedback. Where the encoder
// direction is available, its bit 0 is the polarity, so 3 gives 1 and 2 gives 0; otherwise the
// commutation feedback polarity is taken unmasked.
void CFeedbackView::ReadDefaultPolarity()
{
    m_defaultPolarity = 0;
    qvx_motor::ReadParameter(kDriveStatusBlock);
    if (qvx_motor::IsAvailable(kEncoderDirection))
        m_defaultPolarity = qvx_motor::GetInt(kEncoderDirection) & 1;
    else
        m_defaultPolarity = qvx_motor::GetInt(kCommutationFeedbackPolarity);
}

void CFeedbackView::SelectVelocitySource()
{
    SelectSource(kVelocity);
}

void CFeedbackView::SelectPositionSource()
{
    SelectSource(kPosition);
}

// Brings one list in line with the source in the edited model. If the list already shows the right
// text, it returns early, so a repeated Refresh leaves the pane and the polarity alone. Otherwise
// it selects the entry and calls OnSourceChanged itself, because setting a combo box selection in
// Win32 sends no CBN_SELCHANGE.
void CFeedbackView::SelectSource(Side side)
{
    const int slot = side == kVelocity ? qvx_drive::kSlotVelocityFeedback : qvx_drive::kSlotPositionFeedback;
    const ControlSource* source = m_settings != nullptr ? m_settings->GetSource(slot) : nullptr;
    if (source == nullptr) {
        OnSourceChanged(side);
        return;
    }
    std::string text;
    switch (source->GetKind()) {
    case qvx_drive::kSourceAnalogInput:
        text = kAnalogInput;
        break;
    case qvx_drive::kSourceAuxiliaryEncoder:
        text = kAuxiliaryEncoder;
        break;
    case qvx_drive::kSourceHallSensors:
        text = kHallSensors;
        break;
    case qvx_drive::kSourceMotorFeedback:
        text = MotorFeedbackText();
        break;
    case qvx_drive::kSourceInterfaceInput:
        text = kInterfaceInput;
        break;
    default:
        break;
    }
    if (text == SelectedText(side))
        return;
    CComboBox* list = SourceList(side);
    if (list != nullptr) {
        const int item = FindPrefix(*list, text);
        if (item >= 0)
            list->SetCurSel(item);
    }
    OnSourceChanged(side);
}

void CFeedbackView::OnVelocitySourceChanged()
{
    // The message map calls this handler directly, so a COM error is reported here. During
    // Refresh, OnSourceChanged is called without this wrapper and Refresh's own catch does the
    // job.
    try {
        OnSourceChanged(kVelocity);
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CFeedbackView::OnPositionSourceChanged()
{
    try {
        OnSourceChanged(kPosition);
    } catch (const _com_error& error) {
        Report(error);
    }
}

// Makes the settings, the pane and the polarity controls follow the text selected in one list. The
// motor feedback, the hall sensors and the auxiliary encoder are stored in the slot here. For
// analog and interface inputs no source is stored here; their pane receives the settings instead.
void CFeedbackView::OnSourceChanged(Side side)
{
    CComboBox* list = SourceList(side);
    if (list == nullptr || m_settings == nullptr)
        return;
    // Nothing is selected when the model has no source for the slot or its source is not among the
    // entries. Taking the first entry is a real change to the settings, so the page is marked
    // modified even while loading.
    if (list->GetCurSel() < 0) {
        list->SetCurSel(0);
        SetApplyState(true, 0);
    }
    const std::string text = list->GetCurSel() >= 0 ? list->GetLBText(list->GetCurSel()) : std::string();
    CCSConfigPane*& pane = side == kVelocity ? m_velocityPane : m_positionPane;
    // Comes before any new source is stored, so that clearing the old pane's source cannot touch
    // the new choice.
    if (pane != nullptr)
        pane->ClearSource();
    const int slot = side == kVelocity ? qvx_drive::kSlotVelocityFeedback : qvx_drive::kSlotPositionFeedback;
    // Only set 0 is read for the current polarity; StorePolarity writes both sets.
    qvx_drive::LoopGainSet* gainSet = m_editedModel != nullptr ? m_editedModel->GetControl().GetGainSet(0) : nullptr;

    if (SameText(text, kMotorEncoder) || SameText(text, kResolver)) {
        RemovePane(side);
        m_settings->SetSource(slot, ControlSource(qvx_drive::kSourceMotorFeedback, 0));
        ShowPolarity(side, true);
        // The motor feedback's polarity is shown but not editable: SelectPolarity stores the
        // default in both gain sets, and the list is then disabled.
        SelectPolarity(side, m_defaultPolarity);
        EnableControl(side == kVelocity ? IDC_LF_VELOCITY_POLARITY : IDC_LF_POSITION_POLARITY, false);
    } else if (SameText(text, kHallSensors) && side == kVelocity) {
        RemovePane(side);
        m_settings->SetSource(slot, ControlSource(qvx_drive::kSourceHallSensors, 0));
        ShowPolarity(side, false);
    } else if (SameText(text, kAnalogInput)) {
        ShowSourcePane(side, CCSAnalogInputDialog::kTemplateId);
        if (gainSet != nullptr) {
            // The position loop carries its feedback polarity in the gain set option; throughout
            // this page that is the counterpart of the velocity loop's SetFeedbackPolarity.
            if (side == kVelocity)
                gainSet->GetVelocityLoop().SetFeedbackPolarity(kPolarityStandard);
            else
                gainSet->GetPositionLoop().SetGainSetOption(kPolarityStandard);
        }
        SelectPolarity(side, kPolarityStandard);
        ShowPolarity(side, true);
        EnableControl(side == kVelocity ? IDC_LF_VELOCITY_POLARITY : IDC_LF_POSITION_POLARITY, false);
    } else if (SameText(text, kInterfaceInput)) {
        ShowSourcePane(side, CCSInterfaceInputDialog::kTemplateId);
        ShowPolarity(side, true);
        // Here the user may choose the polarity, so the list starts from what gain set 0 holds.
        // Selecting it also copies that value to set 1.
        if (gainSet != nullptr)
            SelectPolarity(side, side == kVelocity ? gainSet->GetVelocityLoop().GetFeedbackPolarity()
                                                   : gainSet->GetPositionLoop().GetGainSetOption());
        EnableControl(side == kVelocity ? IDC_LF_VELOCITY_POLARITY : IDC_LF_POSITION_POLARITY, true);
    } else if (SameText(text, kAuxiliaryEncoder) && side == kPosition) {
        // A conflict ends the change before the source is stored or the page is marked modified.
        // While the conflict list is shown, IsDataValid refuses the page.
        if (CheckAuxEncoderConflicts()) {
            ShowPolarity(kPosition, false);
            return;
        }
        // Stored before the pane is built, so the pane receives settings that already name the
        // auxiliary encoder.
        m_settings->SetSource(slot, ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
        ShowSourcePane(kPosition, CMotorAuxFeedbackPane::kTemplateId);
        // Unlike the interface input, the starting polarity comes from the encoder's own parameter
        // and overwrites what the gain sets held.
        const int polarity = qvx_motor::GetInt(kAuxEncoderPolarity);
        if (gainSet != nullptr)
            gainSet->GetPositionLoop().SetGainSetOption(polarity);
        SelectPolarity(kPosition, polarity);
        ShowPolarity(kPosition, true);
        EnableControl(IDC_LF_POSITION_POLARITY, true);
    }
    if (m_loaded)
        SetApplyState(true, 0);
}

void CFeedbackView::ShowPolarity(Side side, bool show)
{
    const int show_ = show ? SW_SHOW : SW_HIDE;
    for (int id : side == kVelocity ? std::vector<int>{IDC_LF_VELOCITY_POLARITY_LABEL, IDC_LF_VELOCITY_POLARITY}
                                    : std::vector<int>{IDC_LF_POSITION_POLARITY_LABEL, IDC_LF_POSITION_POLARITY}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show_);
    }
}

void CFeedbackView::SelectPolarity(Side side, int polarity)
{
    if (CComboBox* list = PolarityList(side))
        list->SetCurSel(polarity);
    // A selection made in code does not reach the polarity handlers, so the value is stored
    // explicitly.
    StorePolarity(side);
}

void CFeedbackView::StorePolarity(Side side)
{
    CComboBox* list = PolarityList(side);
    if (list == nullptr || m_editedModel == nullptr)
        return;
    // The item's index is itself the polarity value, so the order of the list's items is part of
    // the data: the standard polarity has to be item 1.
    const int polarity = list->GetCurSel();
    // Both gain sets always close the loop the same way.
    for (int set : {0, 1}) {
        qvx_drive::LoopGainSet* gainSet = m_editedModel->GetControl().GetGainSet(set);
        if (gainSet == nullptr)
            continue;
        if (side == kVelocity)
            gainSet->GetVelocityLoop().SetFeedbackPolarity(polarity);
        else
            gainSet->GetPositionLoop().SetGainSetOption(polarity);
    }
    if (m_loaded)
        SetApplyState(true, 0);
}

void CFeedbackView::OnVelocityPolarityChanged()
{
    StorePolarity(kVelocity);
}

void CFeedbackView::OnPositionPolarityChanged()
{
    StorePolarity(kPosition);
}

void CFeedbackView::RemoveVelocityPane()
{
    RemovePane(kVelocity);
}

void CFeedbackView::RemovePositionPane()
{
    RemovePane(kPosition);
}

// Deletes the pane and the conflict list that the view owns for one side; either may be absent, so
// it can be called repeatedly.
void CFeedbackView::RemovePane(Side side)
{
    CCSConfigPane*& pane = side == kVelocity ? m_velocityPane : m_positionPane;
    if (CCSConfigPane* gone = pane) {
        // The member is cleared first, so code that runs while the window is being destroyed finds
        // null and not a dying pane. The pane also leaves the view's child list before it is
        // deleted.
        pane = nullptr;
        RemoveChildPane(gone);
        if (gone->GetSafeHwnd() != nullptr)
            gone->DestroyWindow();
        delete gone;
    }
    CCSResourceConflictDialog*& conflicts = side == kVelocity ? m_velocityConflicts : m_positionConflicts;
    if (CCSResourceConflictDialog* gone = conflicts) {
        conflicts = nullptr;
        if (gone->GetSafeHwnd() != nullptr)
            gone->DestroyWindow();
        delete gone;
    }
}

// Replaces the side's pane with one for the template. The member is set only after CreatePane
// succeeds; if that fails, or the template does not suit the side, the side is left without a
// pane.
void CFeedbackView::ShowSourcePane(Side side, UINT templateId)
{
    RemovePane(side);
    CCSConfigPane* pane = nullptr;
    const int target = side == kVelocity ? SourceTarget::VelocityFeedback : SourceTarget::PositionFeedback;
    if (templateId == CMotorAuxFeedbackPane::kTemplateId && side == kPosition) {
        pane = new CMotorAuxFeedbackPane(this);
    } else if (templateId == CCSAnalogInputDialog::kTemplateId) {
        // The same dialog class serves both loops, so it must be told its target before it is
        // created. The interface input works the same way.
        auto* analog = new CCSAnalogInputDialog();
        analog->SetSourceTarget(target);
        pane = analog;
    } else if (templateId == CCSInterfaceInputDialog::kTemplateId) {
        auto* interface = new CCSInterfaceInputDialog();
        interface->SetSourceTarget(target);
        pane = interface;
    } else {
        return;
    }
    pane->SetDriveConfiguration(m_settings);
    pane->SetCommandConfiguration(nullptr);
    if (!pane->CreatePane(this)) {
        delete pane;
        return;
    }
    (side == kVelocity ? m_velocityPane : m_positionPane) = pane;
    AddChildPane(pane);
    PlacePane(*pane, side);
}

// Puts a pane or a conflict list where the template's placeholder control lies. The placeholder's
// rectangle comes in screen coordinates, while a child window is moved in its parent's client
// coordinates, hence the conversion. Without a placeholder the pane is shown where it was created.
void CFeedbackView::PlacePane(CWnd& pane, Side side)
{
    if (CWnd* place = GetDlgItem(side == kVelocity ? IDC_LF_VELOCITY_PLACE : IDC_LF_POSITION_PLACE)) {
        CRect rect;
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        place->ShowWindow(SW_HIDE);
        pane.MoveWindow(rect);
    }
    pane.ShowWindow(SW_SHOW);
}

// Returns true when the auxiliary encoder cannot be chosen. It first collects the signals that
// conflict with the encoder's input, and only if none remain does it search the source slots of
// configurations 0 and 1 for the encoder.
bool CFeedbackView::CheckAuxEncoderConflicts()
{
    // Also removes an earlier conflict list, so a check that finds nothing leaves
    // m_positionConflicts null and no longer holds up IsDataValid.
    RemovePositionPane();
    auto* dialog = new CCSResourceConflictDialog();
    dialog->ClearConflicts();
    std::vector<qvx_drive::ControlSignal*> users;
    if (m_editedModel != nullptr)
        m_editedModel->CollectSignalConflicts(kSignalAuxEncoder, 1, users);
    // Null entries are dropped together with the digital inputs, because the loop below
    // dereferences each one.
    std::erase_if(users, [](const qvx_drive::ControlSignal* signal) {
        return signal == nullptr || signal->GetKind() == kSignalDigitalInput;
    });
    if (!users.empty()) {
        for (const qvx_drive::ControlSignal* signal : users) {
            std::string name;
            GetControlSignalName(*signal, name);
            dialog->AddConflict(name);
        }
    } else {
        const ControlSource aux(qvx_drive::kSourceAuxiliaryEncoder, 0);
        // The slot count stands for "not found". Starting from it means that missing settings give
        // no conflict.
        int slot = qvx_drive::kSourceSlotCount;
        for (int configuration : {0, 1}) {
            if (m_settings != nullptr)
                slot = m_settings->FindSourceSlot(aux, configuration);
            if (slot != qvx_drive::kSourceSlotCount)
                break;
        }
        if (slot == qvx_drive::kSourceSlotCount) {
            delete dialog;
            return false;
        }
        std::string name;
        GetCommandSourceSignalName(aux, slot != 0 ? 1 : 0, name);
        dialog->AddConflict(name);
    }
    if (!dialog->Create(CCSResourceConflictDialog::kTemplateId, this)) {
        delete dialog;
        return true;
    }
    PlacePane(*dialog, kPosition);
    // From here RemovePane is responsible for deleting the dialog; the exits above delete it
    // themselves.
    m_positionConflicts = dialog;
    return true;
}

// Stops at the first failed check, so the user gets at most one of these messages at a time, and
// the manager is asked to approve only a choice that passed them all.
bool CFeedbackView::IsDataValid()
{
    if (m_positionConflicts != nullptr) {
        GetMessageBoxService().Show(this, "Selected position feedback is invalid.", "Select Position Feedback",
                                    MB_OK | MB_ICONWARNING);
        return false;
    }
    if (SourceList(kPosition) == nullptr || SourceList(kPosition)->GetCurSel() < 0) {
        GetMessageBoxService().Show(this, "A position feedback source is required", "Select Position Feedback",
                                    MB_OK | MB_ICONWARNING);
        return false;
    }
    if (SourceList(kVelocity) == nullptr || SourceList(kVelocity)->GetCurSel() < 0) {
        GetMessageBoxService().Show(this, "A velocity feedback source is required", "Select Velocity Feedback",
                                    MB_OK | MB_ICONWARNING);
        return false;
    }
    // Only panes of the same kind are compared, so an analog input on one loop and an interface
    // input on the other pass. The motor feedback has no pane and may serve both loops.
    if (m_velocityPane != nullptr && m_positionPane != nullptr) {
        bool same = false;
        auto* analogV = dynamic_cast<CCSAnalogInputDialog*>(m_velocityPane);
        auto* analogP = dynamic_cast<CCSAnalogInputDialog*>(m_positionPane);
        auto* interfaceV = dynamic_cast<CCSInterfaceInputDialog*>(m_velocityPane);
        auto* interfaceP = dynamic_cast<CCSInterfaceInputDialog*>(m_positionPane);
        if (analogV != nullptr && analogP != nullptr)
            same = analogV->GetSourceCode() == analogP->GetSourceCode();
        else if (interfaceV != nullptr && interfaceP != nullptr)
            same = interfaceV->GetSourceCode() == interfaceP->GetSourceCode();
        if (same) {
            // Said once until an apply succeeds.
            if (!m_warned)
                GetMessageBoxService().Show(this, "The source cannot be used for both velocity and position feedback.",
                                            "Invalid Feedback Sources", MB_OK);
            // Silences only the message; the page is still refused while the sources are the same.
            m_warned = true;
            return false;
        }
    }
    return m_manager == nullptr || m_manager->ApproveChange(kConfigurationClass);
}

// Stores the choices that have no input pane. Analog and interface inputs match neither test, so
// the slot keeps what it holds. m_settings must not be null, which OnApply checks first.
void CFeedbackView::ApplyVelocityChoice()
{
    const std::string text = SelectedText(kVelocity);
    if (SameText(text, kMotorEncoder) || SameText(text, kResolver))
        m_settings->SetSource(qvx_drive::kSlotVelocityFeedback, ControlSource(qvx_drive::kSourceMotorFeedback, 0));
    else if (SameText(text, kHallSensors))
        m_settings->SetSource(qvx_drive::kSlotVelocityFeedback, ControlSource(qvx_drive::kSourceHallSensors, 0));
}

void CFeedbackView::ApplyPositionChoice()
{
    const std::string text = SelectedText(kPosition);
    if (SameText(text, kMotorEncoder) || SameText(text, kResolver))
        m_settings->SetSource(qvx_drive::kSlotPositionFeedback, ControlSource(qvx_drive::kSourceMotorFeedback, 0));
    else if (SameText(text, kAuxiliaryEncoder))
        m_settings->SetSource(qvx_drive::kSlotPositionFeedback, ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
}

void CFeedbackView::OnApply()
{
    if (!IsModified() || m_manager == nullptr || m_driveModel == nullptr || m_settings == nullptr)
        return;
    try {
        const qvx_drive::DriveConfigurationSettings& drive = m_driveModel->GetControl().GetDriveConfiguration();
        const ControlSource* driveVelocity = drive.GetSource(qvx_drive::kSlotVelocityFeedback);
        const ControlSource* drivePosition = drive.GetSource(qvx_drive::kSlotPositionFeedback);
        // Copies, not pointers: the old sources are still needed after the writes and the
        // read-back, which may change what the drive model holds.
        const ControlSource oldVelocity = driveVelocity != nullptr ? *driveVelocity : ControlSource();
        const ControlSource oldPosition = drivePosition != nullptr ? *drivePosition : ControlSource();
        const ControlSource* editedPosition = m_settings->GetSource(qvx_drive::kSlotPositionFeedback);
        // True when the drive model's position loop uses the auxiliary encoder and the edited one
        // no longer does; the encoder's own class is then written too.
        const bool auxDropped =
            oldPosition.GetKind() == qvx_drive::kSourceAuxiliaryEncoder &&
            (editedPosition == nullptr || editedPosition->GetKind() != qvx_drive::kSourceAuxiliaryEncoder);
        m_warned = false;
        ApplyVelocityChoice();
        ApplyPositionChoice();
        m_manager->WriteTransfer(kConfigurationClass, false, false);
        if (auxDropped)
            m_manager->WriteTransfer(kAuxFeedbackClass, false, false);
        m_manager->WriteTransfer(kVelocityLoopClass, true, false);
        m_manager->WriteTransfer(kPositionLoopClass, true, false);
        // The edited sources as applied, before the read-back replaces them.
        const ControlSource* velocity = m_settings->GetSource(qvx_drive::kSlotVelocityFeedback);
        const ControlSource* position = m_settings->GetSource(qvx_drive::kSlotPositionFeedback);
        const int velocityKind = velocity != nullptr ? velocity->GetKind() : qvx_drive::kSourceNone;
        const int positionKind = position != nullptr ? position->GetKind() : qvx_drive::kSourceNone;
        m_manager->RereadFeedbackSourceTransfers();
        qvx_motor::WriteSourceDependentData();
        if (CUserUnitsTranslation* translation = GetUserUnitsTranslation())
            translation->Initialize();
        // Compared by kind, so going from the auxiliary encoder to the motor feedback writes the
        // device data of the old source, while changing from one analog input to another does not.
        if (velocityKind != oldVelocity.GetKind())
            m_manager->WriteDeviceTransfer(&oldVelocity);
        if (positionKind != oldPosition.GetKind())
            m_manager->WriteDeviceTransfer(&oldPosition);
    } catch (const _com_error& error) {
        // Returning here leaves the page marked as modified, so the user can apply again.
        Report(error);
        return;
    }
    SetApplyState(false, 0);
    if (IEditingServices* services = GetEditingServices())
        services->SetProjectModified();
    if (IMotorServices* services = GetMotorServices())
        services->UpdateAllDocuments(this);
}

void CFeedbackView::OnCloseView()
{
    if (m_editedModel != nullptr && m_driveModel != nullptr) {
        qvx_drive::DriveConfigurationSettings& edited = m_editedModel->GetControl().GetDriveConfiguration();
        const qvx_drive::DriveConfigurationSettings& drive = m_driveModel->GetControl().GetDriveConfiguration();
        // Drops source choices that were not applied. A slot without a source in the drive model
        // gets a default ControlSource, so the edited choice does not linger there.
        for (int slot : {qvx_drive::kSlotPositionFeedback, qvx_drive::kSlotVelocityFeedback}) {
            const ControlSource* source = drive.GetSource(slot);
            edited.SetSource(slot, source != nullptr ? *source : ControlSource());
        }
    }
    RemoveVelocityPane();
    RemovePositionPane();
}
