/*
 * Lets the user choose the limiter of one drive configuration and edit its rates. The
 * configuration's limiter mode and loop kind select the editor, and the labels and units of that
 * editor decide which of the four rows appear. OnInitPane settles the mode, then creates and opens
 * the editor, shows the values and lays out the rows; a click on another radio repeats this from
 * the new mode. The base pane is given a plain pointer to the editor that m_limiterEditor owns, so
 * that pointer is cleared before the editor is destroyed.
 */
#include "app/loops/CommandProfilerPropPage.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/loops/CommandLimiterEditor.h"
#include "app/loops/CommandSourceServices.h"
#include "app/loops/CurrentFDRLEditor.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/loops/PositionSCLEditor.h"
#include "app/loops/VelocityFDRLEditor.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/CommandSourceResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

namespace {

// The limiter modes of the three radios.
constexpr int kLimiterNone = 1;
constexpr int kLimiterRamp = 2;
constexpr int kLimiterAccelDecel = 4;
// Indexed by m_mode, so the order must follow the Mode enumeration: kLinearRamp (1) gives 2 and
// kAccelDecel (2) gives 4.
constexpr int kModeLimiter[] = {kLimiterNone, kLimiterRamp, kLimiterAccelDecel};

// The three tables share one index: entry n is row n on the page and field n of the limiter
// editor.
constexpr int kLabels[] = {IDC_CL_LABEL_1, IDC_CL_LABEL_2, IDC_CL_LABEL_3, IDC_CL_LABEL_4};
constexpr int kEdits[] = {IDC_CL_EDIT_1, IDC_CL_EDIT_2, IDC_CL_EDIT_3, IDC_CL_EDIT_4};
constexpr int kUnits[] = {IDC_CL_UNIT_1, IDC_CL_UNIT_2, IDC_CL_UNIT_3, IDC_CL_UNIT_4};

constexpr int kDigits = 4;
constexpr const char* kRateFormat = "%5.5g";

}  // namespace

void ReportCommandSourceError(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

BEGIN_MESSAGE_MAP(CCommandProfilerPropPage, CQVXEditPane)
ON_EN_SETFOCUS(IDC_CL_EDIT_1, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CL_EDIT_2, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CL_EDIT_3, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_CL_EDIT_4, &CQVXSetupPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_CL_EDIT_1, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_CL_EDIT_2, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_CL_EDIT_3, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_CL_EDIT_4, &CQVXSetupPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_CL_EDIT_1, &CCommandProfilerPropPage::OnKillFocusRate1)
ON_EN_KILLFOCUS(IDC_CL_EDIT_2, &CCommandProfilerPropPage::OnKillFocusRate2)
ON_EN_KILLFOCUS(IDC_CL_EDIT_3, &CCommandProfilerPropPage::OnKillFocusRate3)
ON_EN_KILLFOCUS(IDC_CL_EDIT_4, &CCommandProfilerPropPage::OnKillFocusRate4)
ON_BN_CLICKED(IDC_CL_OFF, &CCommandProfilerPropPage::OnLimiterModeClicked)
ON_BN_CLICKED(IDC_CL_ACCEL_DECEL, &CCommandProfilerPropPage::OnLimiterModeClicked)
ON_BN_CLICKED(IDC_CL_LINEAR_RAMP, &CCommandProfilerPropPage::OnLimiterModeClicked)
END_MESSAGE_MAP()

CCommandProfilerPropPage::CCommandProfilerPropPage(CWnd* parent)
    : CQVXEditPane((EnsureCommandSourceResources(), kTemplateId), parent)
{
    AddNumericEdits(kEdits, 4);
    static const int enables[] = {IDC_CL_OFF, IDC_CL_ACCEL_DECEL, IDC_CL_LINEAR_RAMP};
    AddEnableControls(enables, 3);
}

CCommandProfilerPropPage::~CCommandProfilerPropPage()
{
    // Members are destroyed after this body but before the base class, so the base must let go of
    // the editor here or it would be left with a dangling pointer.
    SetEditor(nullptr);
}

void CCommandProfilerPropPage::DoDataExchange(CDataExchange* pDX)
{
    CQVXEditPane::DoDataExchange(pDX);
    // The exchange turns the radio group that starts at IDC_CL_OFF into a zero-based index, or -1
    // when no button is checked.
    DDX_Radio(pDX, IDC_CL_OFF, m_mode);
}

BOOL CCommandProfilerPropPage::OnInitDialog()
{
    try {
        // The limiter transfer is ensured before the base initialises the pane. A failure is
        // reported and the pane still opens.
        if (qvx_drive::TransferManager* manager = loop_panes::Manager())
            manager->EnsureTransfer(kLimiterClass);
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
    return CQVXEditPane::OnInitDialog();
}

bool CCommandProfilerPropPage::LacksProfiler() const
{
    // With no edited model the feature counts as present, so the controls are not disabled on that
    // account.
    return m_editedModel != nullptr && m_editedModel->GetControlBoard().GetFirmware().LacksFeature(kProfilerFeature);
}

bool CCommandProfilerPropPage::IsControlEnabled(int)
{
    return !LacksProfiler();
}

void CCommandProfilerPropPage::OnInitPane()
{
    try {
        // The mode is settled first because CreateLimiterEditor reads it from the configuration,
        // not from m_mode.
        LoadLimiterMode();
        m_limiterEditor.reset();
        SetEditor(nullptr);
        CreateLimiterEditor();
        OpenAndShowEditor();
        Refresh();
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
}

void CCommandProfilerPropPage::LoadLimiterMode()
{
    // Cleared first, so that without the service or after a failed call the position limits count
    // as unavailable.
    m_positionLimitsAvailable = false;
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    if (pellix) {
        LONG result = 0;
        qvx::com::ThrowIfFailed(pellix->IsAvailable(kPositionLimitsCode, &result), IID_IPellix);
        m_positionLimitsAvailable = result != 0;
    }
    // Off stands unless the limiter suits the loop: mode 4 on a position loop gives kAccelDecel,
    // but mode 2 on the same loop stays kOff, because the ramp belongs to the other loops.
    m_mode = kOff;
    if (m_configuration != nullptr && !LacksProfiler()) {
        const int limiter = m_configuration->GetLimiterMode();
        if (m_configuration->UsesPositionLoop())
            m_mode = limiter == kLimiterAccelDecel ? kAccelDecel : kOff;
        else
            m_mode = limiter == kLimiterRamp ? kLinearRamp : kOff;
    }
    // A limiter the page cannot show is also removed from the configuration, so that it agrees
    // with the radios. A position loop found with mode 2, for example, is set to 1 as soon as the
    // page loads.
    if (m_mode == kOff && m_configuration != nullptr)
        m_configuration->SetLimiterMode(kLimiterNone);
    if (m_hWnd != nullptr)
        UpdateData(FALSE);
}

void CCommandProfilerPropPage::CreateLimiterEditor()
{
    // The base gives up its pointer before the editor it points to is deleted.
    SetEditor(nullptr);
    m_limiterEditor.reset();
    if (m_configuration == nullptr)
        return;
    IEditingServices* services = GetEditingServices();
    IDriveAdapter* adapter = services != nullptr ? services->GetDriveAdapter() : nullptr;
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    const int index = m_configuration->GetIndex();
    const int limiter = m_configuration->GetLimiterMode();
    const int loop = m_configuration->GetLoopKind();
    // The ramp has separate editors for torque and velocity loops, and the accel/decel profile has
    // one for position loops. Any other pairing, the off mode included, leaves no editor and
    // therefore no visible rows.
    if (limiter == kLimiterRamp && loop == qvx_drive::kLoopTorque)
        m_limiterEditor = std::make_unique<CurrentFDRLEditor>(adapter, manager, index);
    else if (limiter == kLimiterRamp && loop == qvx_drive::kLoopVelocity)
        m_limiterEditor = std::make_unique<VelocityFDRLEditor>(adapter, manager, index);
    else if (limiter == kLimiterAccelDecel && m_configuration->UsesPositionLoop())
        m_limiterEditor = std::make_unique<PositionSCLEditor>(adapter, manager, index);
    if (m_limiterEditor != nullptr) {
        m_limiterEditor->SetWindow(GetParent());
        SetEditor(m_limiterEditor.get());
    }
}

void CCommandProfilerPropPage::OpenAndShowEditor()
{
    if (m_limiterEditor != nullptr)
        m_limiterEditor->Open();
    for (int field = 0; field < 4; ++field)
        ShowField(field);
}

void CCommandProfilerPropPage::ShowField(int field)
{
    if (m_hWnd != nullptr)
        ShowFieldDouble(field, kDigits, kRateFormat, kEdits[field]);
}

void CCommandProfilerPropPage::MoveThirdRow(int dy)
{
    for (int id : {IDC_CL_LABEL_3, IDC_CL_EDIT_3, IDC_CL_UNIT_3}) {
        CWnd* control = GetDlgItem(id);
        if (control == nullptr)
            continue;
        // GetWindowRect answers in screen coordinates while SetWindowPos places a child in its
        // parent's client coordinates, hence the conversion. SWP_NOSIZE makes the two zero sizes
        // irrelevant.
        CRect rect;
        control->GetWindowRect(&rect);
        ScreenToClient(&rect);
        control->SetWindowPos(nullptr, rect.left, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

// Starts each time from a blank layout, with all rows and both groups hidden and the third row
// back in place, and then shows what the current editor labels. It can therefore be repeated after
// any change of mode.
void CCommandProfilerPropPage::LayoutLimiterRows()
{
    if (m_hWnd == nullptr)
        return;
    auto hide = [this](int id) {
        if (CWnd* control = GetDlgItem(id)) {
            control->ShowWindow(SW_HIDE);
            control->EnableWindow(FALSE);
        }
    };
    auto show = [this](int id, bool enable) {
        if (CWnd* control = GetDlgItem(id)) {
            control->ShowWindow(SW_SHOW);
            control->EnableWindow(enable ? TRUE : FALSE);
        }
    };
    for (int row = 0; row < 4; ++row) {
        hide(kLabels[row]);
        hide(kEdits[row]);
        hide(kUnits[row]);
    }
    hide(IDC_CL_POSITIVE_GROUP);
    hide(IDC_CL_NEGATIVE_GROUP);
    // MoveThirdRow shifts from the current position, so the flag keeps each raise paired with one
    // return; without it two layouts in a row would lift the row by 48 pixels instead of 24.
    if (m_thirdRowRaised) {
        MoveThirdRow(kRaise);
        m_thirdRowRaised = false;
    }
    const bool position = m_configuration != nullptr && m_configuration->UsesPositionLoop();
    // The radios are set before the test for an editor, because they must follow the loop kind
    // even when the limiter is off.
    EnableControl(IDC_CL_ACCEL_DECEL, m_positionLimitsAvailable && position);
    EnableControl(IDC_CL_LINEAR_RAMP, !position);
    if (m_limiterEditor == nullptr)
        return;
    bool labelled[4] = {};
    for (int field = 0; field < 4; ++field) {
        std::string label;
        std::string units;
        // A row appears only when the editor supplies both a label and units for its field.
        if (!m_limiterEditor->GetFieldLabel(field, label) || !m_limiterEditor->GetFieldUnits(field, units))
            continue;
        labelled[field] = true;
        show(kEdits[field], true);
        show(kLabels[field], IsPaneEnabled());
        SetDlgItemText(kLabels[field], label);
        show(kUnits[field], true);
        SetDlgItemText(kUnits[field], units);
    }
    // A fourth row means two groups of rows, so both frames are shown. When the third row is the
    // last, the frames stay hidden and that row moves up by 24 pixels, for example from 100 to 76.
    if (labelled[3]) {
        show(IDC_CL_POSITIVE_GROUP, true);
        show(IDC_CL_NEGATIVE_GROUP, true);
    } else if (labelled[2] && !m_thirdRowRaised) {
        MoveThirdRow(-kRaise);
        m_thirdRowRaised = true;
    }
}

void CCommandProfilerPropPage::ApplyRate(int field)
{
    try {
        ApplyDoubleEdit(field, kEdits[field]);
        // The field is read back so that the edit shows the editor's value, not the typed text.
        ShowField(field);
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
}

void CCommandProfilerPropPage::OnLimiterModeClicked()
{
    try {
        // UpdateData overwrites m_mode, so the old value is kept to recognise a click on the radio
        // already chosen. The range test keeps an unchecked group (-1) from indexing kModeLimiter.
        const int previous = m_mode;
        UpdateData(TRUE);
        if (m_mode == previous || m_mode < kOff || m_mode > kAccelDecel)
            return;
        // The configuration must have the new mode before CreateLimiterEditor picks an editor by
        // it.
        if (m_configuration != nullptr)
            m_configuration->SetLimiterMode(kModeLimiter[m_mode]);
        CreateLimiterEditor();
        OpenAndShowEditor();
        LayoutLimiterRows();
        ICommandSourceServices* services = GetCommandSourceServices();
        if (services != nullptr)
            services->TurnOffOpenScope();
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_DATA_CHANGED, 1, 0);
        if (services != nullptr)
            services->UpdateCaptionBar();
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
}

bool CCommandProfilerPropPage::Apply()
{
    IEditingServices* editing = GetEditingServices();
    ICommandSourceServices* services = GetCommandSourceServices();
    // The rates are not written here; they wait for ApplyLimiter. Only the caption bar is updated,
    // and only under exclusive access.
    if (editing != nullptr && editing->HasExclusiveAccess() && services != nullptr)
        services->UpdateCaptionBar();
    return true;
}

bool CCommandProfilerPropPage::ApplyLimiter()
{
    // No editor means no rates to write, which counts as success.
    return m_limiterEditor == nullptr || m_limiterEditor->Apply();
}

void CCommandProfilerPropPage::OnClosePane()
{
    try {
        qvx_drive::DriveModel* drive = loop_panes::DriveValues();
        if (drive == nullptr || m_configuration == nullptr)
            return;
        const qvx_drive::CommandConfiguration* values =
            drive->GetControl().GetDriveConfiguration().GetConfiguration(m_configuration->GetIndex());
        // When the drive's values are for another loop kind, their limiter mode need not fit the
        // edited configuration, which is then left as it is.
        if (values == nullptr || values->GetLoopKind() != m_configuration->GetLoopKind())
            return;
        m_configuration->SetLimiterMode(values->GetLimiterMode());
        // The restored mode may need a different editor or none, so the editor is rebuilt before
        // Revert brings back the drive's rates.
        CreateLimiterEditor();
        if (m_limiterEditor != nullptr)
            m_limiterEditor->Revert();
    } catch (const _com_error& error) {
        ReportCommandSourceError(error);
    }
}
