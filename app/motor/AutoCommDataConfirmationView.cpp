#include "app/motor/AutoCommDataConfirmationView.h"

#include <cmath>
#include <cstdlib>

#include "app/config/WiringCheckDialog.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/commander/AutoCommCommander.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/motor/AutoCommEvaluation.h"
#include "app/motor/AutoCommPhaseDetect.h"
#include "app/motor/AutoCommProgressDialog.h"
#include "app/motor/AutoCommPrompts.h"
#include "app/motor/AutoCommSave.h"
#include "app/motor/AutoCommServices.h"
#include "app/motor/AutoCommStart.h"
#include "app/motor/AutoCommTravelDialog.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorObjects.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/AutoCommViewResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using qvx_motor::AutoCommutationData;

namespace {

constexpr const char* kTitle = "AutoComm";

// Parameters the page reads.
constexpr LONG kContinuousCurrent = 0x30008;
constexpr LONG kStatusBlock = 0x400D0000;
constexpr LONG kFeedbackStatus = 0x0D0002;
constexpr LONG kMotorPoles = 0x1E000F;
constexpr LONG kMotorHallPhasing = 0x1E000D;
constexpr LONG kMotorFeedbackDevice = 0x2D0003;
constexpr LONG kNumberOfIndices = 0x2D0049;
constexpr LONG kMotorType = 0x30010;
constexpr LONG kSynchronizationMode = 0x3002C;
constexpr LONG kCountsPerCycle = 0x30014;
constexpr LONG kCycleAdjustCount = 0x3001C;
constexpr LONG kCountsAdjustAmount = 0x3001D;
constexpr LONG kHallsDeviation = 0x240021;
constexpr LONG kRatedPeakCurrent = 0x19000B;

// "Motor_Feedback_Device" of a resolver.
constexpr int kResolverDevice = 4;
// The feedback sensor reported an error (0x0D0002).
constexpr int kFeedbackSensorError = 0x40;
// How long the drive gets to answer the feedback status request.
constexpr int kFeedbackStatusWait = 200;

// Type and sync item data.
constexpr int kTrapezoidal = 1;
constexpr int kSinusoidal = 2;
constexpr int kExternal = 3;
constexpr int kSyncNone = 0;
constexpr int kSyncHalls = 1;
constexpr int kSyncIndex = 2;

// The rows shown or hidden together.
constexpr std::initializer_list<int> kIndexRow = {IDC_AC_INDEX_LABEL, IDC_AC_PRESENT_INDEX, IDC_AC_INDEX};
constexpr std::initializer_list<int> kPolarityRow = {IDC_AC_POLARITY_LABEL, IDC_AC_PRESENT_POLARITY, IDC_AC_POLARITY};
constexpr std::initializer_list<int> kResolutionRow = {IDC_AC_RESOLUTION_LABEL, IDC_AC_PRESENT_RESOLUTION,
                                                       IDC_AC_RESOLUTION, IDC_AC_RESOLUTION_UNIT};
constexpr std::initializer_list<int> kHallsSection = {IDC_AC_HALLS_SECTION,   IDC_AC_HALLS_LINE, IDC_AC_HALLS_LABEL,
                                                      IDC_AC_PRESENT_HALLS,   IDC_AC_HALLS,      IDC_AC_ANGLE_LABEL,
                                                      IDC_AC_PRESENT_PHASING, IDC_AC_PHASING};
constexpr std::initializer_list<int> kCommutationSection = {
    IDC_AC_COMMUTATION_SECTION, IDC_AC_COMMUTATION_LINE, IDC_AC_TYPE_LABEL, IDC_AC_PRESENT_TYPE, IDC_AC_TYPE,
    IDC_AC_SYNC_LABEL,          IDC_AC_PRESENT_SYNC,     IDC_AC_SYNC};

UINT EnsureTemplate()
{
    EnsureAutoCommViewResources();
    return IDD_AUTOCOMM_RESULTS;
}

void Report(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

bool Connected()
{
    try {
        return qvx_motor::IsConnected();
    } catch (const _com_error&) {
        return false;
    }
}

// A record that no run and no settings dialog ever filled has no
// tolerances; it takes the page's defaults, without which every fit fails.
void TakeToleranceDefaults(AutoCommutationData& record)
{
    const AutoCommutationData defaults = qvx_motor::AutoCommutationViewDefaults();
    for (auto field : {&AutoCommutationData::lineFitTolerance, &AutoCommutationData::indexTolerance,
                       &AutoCommutationData::hallAngleTolerance, &AutoCommutationData::hallSpacingTolerance,
                       &AutoCommutationData::lineCountTolerance}) {
        if (record.*field == 0.0)
            record.*field = defaults.*field;
    }
}

std::string PresentNumber(double value)
{
    return std::to_string(std::isfinite(value) ? qvx_motor::TruncateToInt(value + 0.5) : 0);
}

}  // namespace

IMPLEMENT_DYNCREATE(CAutoCommDataConfirmationView)

BEGIN_MESSAGE_MAP(CAutoCommDataConfirmationView, CQVXFormView)
ON_BN_CLICKED(IDC_AC_START, &CAutoCommDataConfirmationView::OnStartAutoCommutation)
ON_BN_CLICKED(IDC_AC_INDEX, &CAutoCommDataConfirmationView::OnIndexClicked)
ON_CBN_SELCHANGE(IDC_AC_TYPE, &CAutoCommDataConfirmationView::OnTypeChanged)
ON_EN_CHANGE(IDC_AC_RESOLUTION, &CAutoCommDataConfirmationView::OnValueChanged)
ON_CBN_SELCHANGE(IDC_AC_POLARITY, &CAutoCommDataConfirmationView::OnValueChanged)
ON_CBN_SELCHANGE(IDC_AC_PHASING, &CAutoCommDataConfirmationView::OnValueChanged)
ON_CBN_SELCHANGE(IDC_AC_SYNC, &CAutoCommDataConfirmationView::OnValueChanged)
END_MESSAGE_MAP()

CAutoCommDataConfirmationView::CAutoCommDataConfirmationView() : CQVXFormView(EnsureTemplate(), 0)
{
    m_record = qvx_motor::AutoCommutationViewDefaults();
    m_wiring.countsPerTorqueCycle = 1.0;
    m_wiring.countsPerRevolution = 1.0;
}

CAutoCommDataConfirmationView::~CAutoCommDataConfirmationView() = default;

void CAutoCommDataConfirmationView::DoDataExchange(CDataExchange* pDX)
{
    CQVXFormView::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_AC_PRESENT_PHASING, m_presentPhasing);
    DDX_Text(pDX, IDC_AC_PRESENT_RESOLUTION, m_presentResolution);
    DDX_Text(pDX, IDC_AC_RESOLUTION, m_proposedResolution);
}

BOOL CAutoCommDataConfirmationView::PreTranslateMessage(MSG* pMsg)
{
    return CQVXFormView::PreTranslateMessage(pMsg);
}

void CAutoCommDataConfirmationView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    try {
        m_motor = CreateMotorDataObject("");
        m_feedback = CreateMotorFeedbackObject(qvx_motor::GetOptionCode());
        CheckBrushlessMotor();
    } catch (const _com_error& error) {
        Report(error);
    }
    // The first exchange puts the members into the controls: no edit.
    const bool setting = m_settingControls;
    m_settingControls = true;
    CQVXFormView::OnInitialUpdate();
    m_settingControls = setting;
}

bool CAutoCommDataConfirmationView::CheckBrushlessMotor()
{
    if (m_motor != nullptr && m_motor->IsBrushless())
        return true;
    AfxMessageBox(kNotBrushless, MB_OK | MB_ICONINFORMATION);
    if (CFrameWnd* frame = GetParentFrame())
        frame->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return false;
}

void CAutoCommDataConfirmationView::InitView()
{
    m_presentPhasing.clear();
    m_proposedResolution.clear();
    m_message.clear();
    m_optionCode = qvx_motor::GetOptionCode();
    m_presentCountsPerCycle = 0.0;
    m_presentSyncMode = 0;
    m_presentMotorType = 0;
    IEditingServices* services = GetEditingServices();
    m_optionCode2Or3 = services != nullptr && services->HasOptionCode2Or3() ? 1 : 0;
    SetHelpContext(kHelpTopic, kHelpId);
    try {
        m_record = qvx_motor::FetchAutoCommutationData(qvx_motor::AcquirePellix());
        TakeToleranceDefaults(m_record);
    } catch (const _com_error& error) {
        Report(error);
    }
    try {
        qvx_motor::ReadParameter(kStatusBlock);
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CAutoCommDataConfirmationView::Refresh()
{
    const bool setting = m_settingControls;
    m_settingControls = true;
    ShowRow({IDC_AC_HIDDEN_COMBO}, false);
    for (int id : {IDC_AC_PRESENT_ENCODER, IDC_AC_PRESENT_INDEX, IDC_AC_PRESENT_HALLS})
        Enable(id, false);
    // Emptied first, so that a second refresh keeps the entries' positions.
    if (auto* phasing = GetDlgItemAs<CComboBox>(IDC_AC_PHASING)) {
        phasing->ResetContent();
        phasing->InsertString(0, "Other");
        phasing->InsertString(1, "60");
        phasing->InsertString(2, "120");
    }
    if (auto* polarity = GetDlgItemAs<CComboBox>(IDC_AC_POLARITY)) {
        polarity->ResetContent();
        polarity->InsertString(0, "Inverted");
        polarity->InsertString(1, "Standard");
    }
    Enable(IDC_AC_TYPE, false);
    Enable(IDC_AC_SYNC, false);
    try {
        LoadPresentValues();
    } catch (const _com_error& error) {
        Report(error);
    }
    ResetResultControls();
    IEditingServices* services = GetEditingServices();
    Enable(IDC_AC_START, services != nullptr && services->HasExclusiveAccess());
    CQVXFormView::Refresh();
    m_settingControls = setting;
}

void CAutoCommDataConfirmationView::LoadPresentValues()
{
    if (m_motor == nullptr || m_feedback == nullptr)
        return;
    m_motor->ReadFromDrive();
    m_feedback->SetMotor(m_motor.get());
    CommutationCache::Reset();
    const float poles = qvx_motor::GetFloat(kMotorPoles);
    if (!m_motor->IsLinear())
        m_numberOfPoles = qvx_motor::TruncateToInt(static_cast<double>(poles) + 0.5);
    else
        m_polePitch = 2.0f * poles;
    m_numberOfIndices = qvx_motor::GetInt(kNumberOfIndices);
    m_presentSyncMode = qvx_motor::GetInt(kSynchronizationMode);
    m_presentMotorType = qvx_motor::GetInt(kMotorType);
    const LONG whole = qvx_motor::GetInt(kCountsPerCycle);
    const LONG denominator = qvx_motor::GetInt(kCycleAdjustCount);
    const LONG numerator = qvx_motor::GetInt(kCountsAdjustAmount);
    // A fraction without a denominator adds nothing.
    m_presentCountsPerCycle =
        whole + (denominator != 0 ? static_cast<double>(numerator) / static_cast<double>(denominator) : 0.0);
    ShowPresentValues();
    ShowMembers();
}

void CAutoCommDataConfirmationView::ShowPresentValues()
{
    const bool resolver = IsResolverFeedback();
    const bool linear = m_motor->IsLinear();
    // 1. The layout of the option code's feedback.
    switch (m_optionCode) {
    case 1:
    case 4:
    case 5:
        ShowRow(kIndexRow, true);
        ShowRow(kPolarityRow, true);
        ShowRow(kResolutionRow, true);
        ShowRow(kHallsSection, false);
        ShowRow(kCommutationSection, false);
        m_commutationShown = false;
        SetCheck(IDC_AC_PRESENT_ENCODER, true);
        SetCheck(IDC_AC_PRESENT_INDEX, true);
        SetCheck(IDC_AC_PRESENT_HALLS, false);
        SetDlgItemText(IDC_AC_RESOLUTION_UNIT, "counts/rev");
        SetDlgItemText(IDC_AC_ENCODER_LABEL, "Resolver:");
        SetDlgItemText(IDC_AC_POLARITY_LABEL, "Polarity:");
        break;
    case 6:
    case 7:
        for (auto row : {kIndexRow, kPolarityRow, kResolutionRow, kCommutationSection})
            ShowRow(row, true);
        ShowRow(kHallsSection, false);
        m_commutationShown = true;
        SetDlgItemText(IDC_AC_ENCODER_LABEL, "Motor Encoder:");
        break;
    default:
        for (auto row : {kIndexRow, kPolarityRow, kResolutionRow, kHallsSection, kCommutationSection})
            ShowRow(row, true);
        m_commutationShown = true;
        SetDlgItemText(IDC_AC_ENCODER_LABEL, "Motor Encoder:");
        break;
    }
    // 2. Units, polarity and index of the feedback object.
    SetDlgItemText(IDC_AC_RESOLUTION_UNIT, m_feedback->GetResolutionUnits());
    m_presentPolarity = m_feedback->EncoderDirection0 == 1 ? "Standard" : "Inverted";
    SetDlgItemText(IDC_AC_PRESENT_POLARITY, m_presentPolarity);
    SetCheck(IDC_AC_PRESENT_INDEX, m_feedback->SyncCountsSet);
    // 3. The present resolution.
    const double poles = qvx_motor::GetFloat(kMotorPoles);
    double resolution = linear ? m_presentCountsPerCycle / (2.0 * poles) : poles * 0.5 * m_presentCountsPerCycle;
    if (m_optionCode2Or3 != 0) {
        resolution *= 1.0 / 256.0;
    } else if (m_optionCode == 6 || m_optionCode == 7) {
        auto* digital = dynamic_cast<CMotorFeedbackDigitalObject*>(m_feedback.get());
        if (linear)
            resolution = m_feedback->LinearLineCount;
        else
            resolution = digital != nullptr ? digital->SingleTurnBits : 0;
    } else if (!resolver) {
        resolution *= 0.25;
    }
    m_presentResolution = PresentNumber(resolution);
    // 4. The halls.
    bool encoderUsed = true;
    if (resolver) {
        SetCheck(IDC_AC_PRESENT_HALLS, false);
        m_presentPhasing = "N/A";
    } else {
        encoderUsed = CommutationCache::IsEncoderUsed();
        if (CommutationCache::IsHallSensorUsed()) {
            SetCheck(IDC_AC_PRESENT_HALLS, true);
            m_presentPhasing = qvx_motor::GetString(kMotorHallPhasing);
            auto* phasing = GetDlgItemAs<CComboBox>(IDC_AC_PHASING);
            if (phasing == nullptr || phasing->FindString(-1, m_presentPhasing) < 0)
                m_presentPhasing = "Other";
        } else {
            SetCheck(IDC_AC_PRESENT_HALLS, false);
            m_presentPhasing = "N/A";
        }
    }
    // 5. The encoder.
    if (!encoderUsed) {
        SetCheck(IDC_AC_PRESENT_ENCODER, false);
        m_presentResolution = "0";
        SetCheck(IDC_AC_PRESENT_INDEX, false);
    } else {
        SetCheck(IDC_AC_PRESENT_ENCODER, true);
    }
    // 6. Type and synchronisation.
    ShowPresentCommutation();
}

void CAutoCommDataConfirmationView::ShowPresentCommutation()
{
    std::string type = "None";
    std::string sync = "None";
    switch (m_presentMotorType & 3) {
    case kTrapezoidal:
        type = "Trapezoidal";
        break;
    case kSinusoidal:
        type = "Sinusoidal";
        if ((m_presentSyncMode & 2) != 0) {
            if ((m_presentSyncMode & 1) == 0)
                sync = "Halls";
            else if (m_motor != nullptr && m_motor->GetCommutationType() == 2 && IsResolverFeedback())
                sync = "Resolver Index";
            else
                sync = "Index";
        }
        break;
    default:
        break;
    }
    SetDlgItemText(IDC_AC_PRESENT_TYPE, type);
    SetDlgItemText(IDC_AC_PRESENT_SYNC, sync);
}

void CAutoCommDataConfirmationView::ResetResultControls()
{
    m_proposedResolution.clear();
    const bool setting = m_settingControls;
    m_settingControls = true;
    SetDlgItemText(IDC_AC_RESOLUTION, m_proposedResolution);
    m_settingControls = setting;
    for (int id : {IDC_AC_PHASING, IDC_AC_RESOLUTION, IDC_AC_POLARITY, IDC_AC_INDEX, IDC_AC_ENCODER, IDC_AC_HALLS})
        Enable(id, false);
}

void CAutoCommDataConfirmationView::FillTypeSyncCombos(int halls, int encoder, int index, int& sync, int& type)
{
    auto* types = GetDlgItemAs<CComboBox>(IDC_AC_TYPE);
    auto* syncs = GetDlgItemAs<CComboBox>(IDC_AC_SYNC);
    sync = kSyncNone;
    type = 0;
    if (types == nullptr || syncs == nullptr)
        return;
    types->ResetContent();
    syncs->ResetContent();
    auto add = [](CComboBox* combo, const char* text, int data) {
        const int at = combo->AddString(text);
        combo->SetItemData(at, static_cast<DWORD_PTR>(data));
    };
    add(syncs, "None", kSyncNone);
    if (m_presentMotorType == 3) {
        add(types, "External", kExternal);
        type = kExternal;
        return;
    }
    const bool resolver = IsResolverFeedback();
    if (halls == 1) {
        add(types, "Trapezoidal", kTrapezoidal);
        type = kTrapezoidal;
    }
    if (encoder == 1 || resolver) {
        add(types, "Sinusoidal", kSinusoidal);
        type = kSinusoidal;
        if (halls == 1) {
            add(syncs, "Halls", kSyncHalls);
            sync = kSyncHalls;
        }
        if (index == 1 || resolver) {
            add(syncs, resolver ? "Resolver Index" : "Index", kSyncIndex);
            sync = kSyncIndex;
        }
    }
}

void CAutoCommDataConfirmationView::SelectTypeAndSync(int sync, int type)
{
    auto select = [this](int id, int data) {
        auto* combo = GetDlgItemAs<CComboBox>(id);
        if (combo == nullptr)
            return;
        int found = -1;
        for (int i = 0; i < combo->GetCount() && found < 0; ++i) {
            if (static_cast<int>(combo->GetItemData(i)) == data)
                found = i;
        }
        combo->SetCurSel(found);
    };
    select(IDC_AC_TYPE, type);
    select(IDC_AC_SYNC, sync);
}

void CAutoCommDataConfirmationView::OnTypeChanged()
{
    UpdateData(TRUE);
    if (SelectedData(IDC_AC_TYPE) == kTrapezoidal) {
        SelectTypeAndSync(kSyncNone, kTrapezoidal);
        Enable(IDC_AC_SYNC, false);
    } else {
        Enable(IDC_AC_SYNC, true);
    }
    SetApplyState(true, 0);
}

void CAutoCommDataConfirmationView::OnIndexClicked()
{
    UpdateData(TRUE);
    int sync = 0;
    int type = 0;
    try {
        FillTypeSyncCombos(IsTicked(IDC_AC_HALLS) ? 1 : 0, IsTicked(IDC_AC_ENCODER) ? 1 : 0,
                           IsTicked(IDC_AC_INDEX) ? 1 : 0, sync, type);
    } catch (const _com_error& error) {
        Report(error);
        return;
    }
    SelectTypeAndSync(sync, type);
    SetApplyState(true, 0);
}

void CAutoCommDataConfirmationView::OnValueChanged()
{
    if (m_settingControls)
        return;
    SetApplyState(true, 0);
}

bool CAutoCommDataConfirmationView::IsResolverFeedback()
{
    return qvx_motor::GetInt(kMotorFeedbackDevice) == kResolverDevice;
}

// ---------------------------------------------------------------- the start

double CAutoCommDataConfirmationView::GetAutoCommCurrent()
{
    return qvx_motor::GetDouble(kContinuousCurrent);
}

void CAutoCommDataConfirmationView::OnStartAutoCommutation()
{
    try {
        StartAutoCommutation();
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CAutoCommDataConfirmationView::StartAutoCommutation()
{
    if (m_motor == nullptr)
        return;
    IAutoCommServices* services = GetAutoCommServices();
    qvx_motor::AutoCommStartInputs inputs;
    inputs.optionCode = m_optionCode;
    inputs.linear = m_motor->IsLinear();
    inputs.brushless = m_motor->IsBrushless();
    inputs.polePitch = m_polePitch;
    inputs.motionEngineOn = [services] { return services != nullptr && services->IsMotionEngineOn(); };
    inputs.activeEvents = [services] { return services != nullptr ? services->GetActiveEvents() : std::vector<int>{}; };
    qvx_motor::AutoCommStartPlan plan;
    if (!qvx_motor::CheckAutoCommStart(inputs, plan))
        return;
    CConnectionFailureDialog travel(this);
    travel.SetLinear(plan.linear ? 1 : 0);
    if (plan.linear) {
        travel.SetTravel(plan.travel);
        travel.SetUnitText(plan.unit);
    } else {
        travel.SetRevolutions(plan.revolutions);
    }

    // From here on the drive is in the auto-commutation configuration until
    // it is restored, on every path.
    IEditingServices* editing = GetEditingServices();
    kv_drive::COMDriveAdapter* adapter = editing != nullptr ? editing->GetDriveAdapter() : nullptr;
    m_autoComm = std::make_unique<qvx_drive::AutoCommCommander>(adapter, &Clock());
    int result = qvx_motor::CAutoCommutation::kCancel;
    try {
        m_autoComm->Start();
        UpdateCaptionBar();
        const int ratedPeak = qvx_motor::GetInt(kRatedPeakCurrent);
        qvx_motor::SetRotationStep(qvx_motor::AutoCommRotationStep(ratedPeak, plan.current));
        m_record.checkFlags = 0xFFFF;
        m_record.checkFlags2 = 0xFFFF;
        m_record.positiveSlope = 1;
        result = RunMeasurement();
    } catch (...) {
        RestoreDrive();
        throw;
    }
    RestoreDrive();

    if (result == qvx_motor::CAutoCommutation::kAbort) {
        CloseFrame();
        return;
    }
    if (result != qvx_motor::CAutoCommutation::kOk)
        return;

    // The wiring check's inputs.
    qvx_drive::PhaseDetectCommander phaseDetect(adapter, &Clock());
    const double n = qvx_motor::ResolutionTextValue(GetDlgItemText(IDC_AC_PRESENT_RESOLUTION));
    const double poles = plan.poles;
    if (m_optionCode == 6 || m_optionCode == 7) {
        if (!plan.linear) {
            m_wiring.countsPerTorqueCycle = std::exp2(n) / (poles * 0.5);
            m_wiring.countsPerRevolution = std::exp2(n) / 256.0;
        } else {
            m_wiring.countsPerTorqueCycle = n * 4.0 * poles * 2.0;
            m_wiring.countsPerRevolution = 2.0 * m_wiring.countsPerTorqueCycle;
        }
    } else {
        m_wiring.countsPerTorqueCycle = static_cast<double>(static_cast<std::uint32_t>(m_record.countsPerCycle));
        m_wiring.countsPerRevolution = n;
    }
    if (m_optionCode == 2 || m_optionCode == 6 || m_optionCode == 7) {
        m_wiring.phaseDetect = &phaseDetect;
        m_wiring.wiringPolarity = m_record.encoderPolarity;
        qvx_motor::AutoCommStopToken runFlag;
        qvx_config::WiringCheckContext context;
        CComPtr<IPellix> pellix = qvx_motor::AcquirePellix();
        context.pellix = pellix.p;
        context.clock = &Clock();
        context.stop = &runFlag;
        if (IMotorServices* motor = GetMotorServices()) {
            context.engineeringMode = motor->IsEngineeringMode();
        }
        qvx_config::CEncoderWiringCheckSE_SS check(*m_autoComm);
        const int checked = qvx_config::RunWiringCheck(check, m_wiring, context, GetParentFrame(), [editing] {
            if (editing != nullptr)
                editing->SetProjectModified();
        });
        m_wiring.phaseDetect = nullptr;
        UpdateCaptionBar();
        if (checked == qvx_config::CEncoderWiringCheckSE_SS::kCancel)
            return;
        m_record.encoderPolarity = m_wiring.wiringPolarity;
    }

    // The feedback sensor after the run.
    qvx_motor::ReadParameter(kFeedbackStatus);
    Clock().SleepMilliseconds(kFeedbackStatusWait);
    if ((qvx_motor::GetInt(kFeedbackStatus) & kFeedbackSensorError) != 0) {
        AfxMessageBox("Feedback sensor error during AutoComm", MB_OK);
        m_record.checkFlags = 0;
        m_record.checkFlags2 = 0;
        return;
    }

    if (travel.DoModal() != IDOK)
        return;

    RunPhaseDetection();
    if (m_record.countsPerCycle < 0) {
        m_record.countsPerCycle = 0;
        m_record.indexPeriod = 0.0;
        m_record.positiveIndexSync = 0;
        m_record.negativeIndexSync = 0;
        m_record.positiveHallEdgeSync = 0;
        m_record.negativeHallEdgeSync = 0;
    }
    m_message.clear();
    ResetResultControls();
    ShowMembers();
    ShowResults();
    SetApplyState(true, 0);
}

int CAutoCommDataConfirmationView::RunMeasurement()
{
    if (m_runStep)
        return m_runStep(m_record);
    qvx_motor::AutoCommWorkerContext context;
    qvx_motor::FillAutoCommContext(context);
    qvx_motor::AutoCommPrompts prompts(m_autoCommutation.StopToken());
    context.askAtRest = [&prompts] { prompts.AskAtRest(); };
    context.showError = [&prompts](const std::string& text) { prompts.ShowError(text); };
    return qvx_motor::RunWithProgressDialog(m_autoCommutation, context, &m_record, Connected,
                                            [&prompts] { prompts.Close(); });
}

void CAutoCommDataConfirmationView::RestoreDrive()
{
    if (m_autoComm == nullptr)
        return;
    try {
        m_autoComm->Restore();
        // The caption bar shows the drive's mode: the restored one now.
        UpdateCaptionBar();
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CAutoCommDataConfirmationView::UpdateCaptionBar()
{
    if (IMotorServices* services = GetMotorServices())
        services->UpdateCaptionBar();
}

qvx_drive::IDriveClock& CAutoCommDataConfirmationView::Clock() const
{
    IMotorServices* motor = GetMotorServices();
    qvx_drive::IDriveClock* clock = motor != nullptr ? motor->GetDriveClock() : nullptr;
    return clock != nullptr ? *clock : qvx_drive::GetSteadyDriveClock();
}

void CAutoCommDataConfirmationView::RunPhaseDetection()
{
    IEditingServices* editing = GetEditingServices();
    qvx_drive::PhaseDetectCommander commander(editing != nullptr ? editing->GetDriveAdapter() : nullptr, &Clock());
    qvx_motor::RunAutoCommPhaseDetection(m_optionCode, commander, Clock(),
                                         [](const std::string& text) { AfxMessageBox(text, MB_OK); });
}

// ---------------------------------------------------------------- the evaluation

void CAutoCommDataConfirmationView::ShowResults()
{
    const int halls = CheckHalls();
    const int encoder = CheckEncoder();
    const int index = CheckIndex();
    ComputeAutoCommResolution(encoder, index);
    if (auto* polarity = GetDlgItemAs<CComboBox>(IDC_AC_POLARITY))
        polarity->SetCurSel(m_record.encoderPolarity != 0 ? 1 : 0);
    if (IsTypeComboVisible()) {
        Enable(IDC_AC_TYPE, true);
        Enable(IDC_AC_SYNC, true);
    }
    int sync = 0;
    int type = 0;
    FillTypeSyncCombos(halls, encoder, index, sync, type);
    SelectTypeAndSync(sync, type);
    ShowMembers();
    if (IsTicked(IDC_AC_PRESENT_HALLS) != IsTicked(IDC_AC_HALLS) ||
        IsTicked(IDC_AC_PRESENT_ENCODER) != IsTicked(IDC_AC_ENCODER) ||
        IsTicked(IDC_AC_PRESENT_INDEX) != IsTicked(IDC_AC_INDEX))
        GetMessageBoxService().Show(this,
                                    "   AutoCommutation has detected different feedback devices from\n   entries in "
                                    "the Motor Data window.  Please verify all wiring or\n   edit the Motor Data "
                                    "window and run AutoCommutation.",
                                    "Feedback Device Data Results", MB_OK | MB_ICONWARNING);
    DetectChanges();
    if (!m_message.empty()) {
        const float poles = qvx_motor::GetFloat(kMotorPoles);
        const bool linear = m_motor != nullptr && m_motor->GetCommutationType() == 3;
        CUserUnitsTranslation* translation = GetUserUnitsTranslation();
        const std::string unit = linear && translation != nullptr ? translation->GetPositionUnitLabel() : "";
        m_message += qvx_motor::MotorDataAdvice(linear, poles, unit);
        m_message += qvx_motor::WiringAdvice(halls, encoder, index);
        GetMessageBoxService().Show(this, m_message, "Differences between AutoCommutation data and Motor Data",
                                    MB_OK | MB_ICONWARNING);
        m_message.clear();
    }
    Enable(IDC_AC_INDEX, m_motor != nullptr && m_motor->IsLinear());
    Enable(IDC_AC_ENCODER, false);
    Enable(IDC_AC_HALLS, false);
}

int CAutoCommDataConfirmationView::CheckHalls()
{
    const double tolerance = qvx_motor::GetFloat(kHallsDeviation);
    const qvx_motor::HallCheck check = qvx_motor::CheckHalls(m_record, m_optionCode, tolerance, m_message);
    SetCheck(IDC_AC_HALLS, check.result == 1);
    Enable(IDC_AC_PHASING, check.result == 1);
    if (check.result == 1) {
        if (auto* phasing = GetDlgItemAs<CComboBox>(IDC_AC_PHASING))
            phasing->SetCurSel(phasing->FindStringExact(-1, check.phasing));
    }
    return check.result;
}

int CAutoCommDataConfirmationView::CheckEncoder()
{
    const int result = qvx_motor::CheckEncoder(m_record, m_message);
    SetCheck(IDC_AC_ENCODER, result == 1);
    return result;
}

int CAutoCommDataConfirmationView::CheckIndex()
{
    qvx_motor::LineCountInputs inputs;
    inputs.linear = m_motor != nullptr && m_motor->IsLinear();
    inputs.poles = qvx_motor::GetFloat(kMotorPoles);
    inputs.indices = m_numberOfIndices;
    const int result = qvx_motor::CheckIndex(m_record, inputs, m_message);
    SetCheck(IDC_AC_INDEX, result == 1);
    return result;
}

bool CAutoCommDataConfirmationView::CheckLineCount()
{
    qvx_motor::LineCountInputs inputs;
    inputs.linear = m_motor != nullptr && m_motor->IsLinear();
    inputs.poles = qvx_motor::GetFloat(kMotorPoles);
    inputs.indices = m_numberOfIndices;
    return qvx_motor::CheckLineCount(m_record, inputs, m_message);
}

void CAutoCommDataConfirmationView::ComputeAutoCommResolution(int encoder, int index)
{
    if (IsResolverFeedback()) {
        IMotorServices* motor = GetMotorServices();
        m_proposedResolution = qvx_motor::ProposeResolverResolution(
            m_record, encoder, motor != nullptr ? motor->GetResolverResolution() : 0,
            m_feedback != nullptr ? m_feedback->NumberOfIndices : 1, m_numberOfPoles);
        return;
    }
    qvx_motor::ResolutionInputs inputs;
    inputs.presentText = m_presentResolution;
    inputs.optionCode = m_optionCode;
    inputs.optionCode2Or3 = m_optionCode2Or3 != 0;
    inputs.linear = m_motor != nullptr && m_motor->IsLinear();
    inputs.poles = m_numberOfPoles;
    inputs.polePitch = m_polePitch;
    inputs.encoderResult = encoder;
    inputs.indexResult = index;
    inputs.presentCountsPerCycle = m_presentCountsPerCycle;
    m_proposedResolution = qvx_motor::ProposeEncoderResolution(m_record, inputs);
    m_presentCountsPerCycle = inputs.presentCountsPerCycle;
}

int CAutoCommDataConfirmationView::DetectChanges()
{
    int count = 0;
    count += IsTicked(IDC_AC_PRESENT_HALLS) != IsTicked(IDC_AC_HALLS) ? 1 : 0;
    count += HallPhasingChanged();
    count += IsTicked(IDC_AC_PRESENT_ENCODER) != IsTicked(IDC_AC_ENCODER) ? 1 : 0;
    if (IsTicked(IDC_AC_ENCODER)) {
        Enable(IDC_AC_POLARITY, true);
        Enable(IDC_AC_RESOLUTION, !IsResolverFeedback());
    }
    count += IsTicked(IDC_AC_PRESENT_INDEX) != IsTicked(IDC_AC_INDEX) ? 1 : 0;
    count += ResolutionChanged();
    count += GetDlgItemText(IDC_AC_PRESENT_TYPE) != ComboText(IDC_AC_TYPE) ? 1 : 0;
    count += GetDlgItemText(IDC_AC_PRESENT_SYNC) != ComboText(IDC_AC_SYNC) ? 1 : 0;
    count += PolarityChanged();
    if (count > 0)
        ShowMembers();
    SetApplyState(count > 0, 0);
    return count;
}

int CAutoCommDataConfirmationView::HallPhasingChanged()
{
    if (!IsTicked(IDC_AC_HALLS)) {
        Enable(IDC_AC_PHASING, false);
        return 0;
    }
    Enable(IDC_AC_PHASING, true);
    return qvx_motor::HallPhasingChanged(ComboText(IDC_AC_PHASING), m_presentPhasing, m_message);
}

int CAutoCommDataConfirmationView::ResolutionChanged()
{
    if (!IsTicked(IDC_AC_ENCODER))
        return 0;
    const int changed =
        qvx_motor::ResolutionChanged(m_proposedResolution, m_presentResolution, m_optionCode, m_record.countsPerCycle,
                                     GetDlgItemText(IDC_AC_RESOLUTION_UNIT), m_message);
    if (changed != 0) {
        ShowMembers();
        if (auto* edit = GetDlgItemAs<CEdit>(IDC_AC_RESOLUTION))
            edit->SetSel(0, -1);
    }
    return changed;
}

int CAutoCommDataConfirmationView::PolarityChanged()
{
    if (!IsTicked(IDC_AC_ENCODER))
        return 0;
    return qvx_motor::PolarityChanged(ComboText(IDC_AC_POLARITY), m_presentPolarity, m_message);
}

// ---------------------------------------------------------------- the save

void CAutoCommDataConfirmationView::OnApply()
{
    if (!IsModified())
        return;
    try {
        const AutoCommViewValues values = GetValues();
        qvx_motor::AutoCommSaveInputs inputs;
        inputs.encoderTicked = values.encoderTicked;
        inputs.indexTicked = values.indexTicked;
        inputs.hallsTicked = values.hallsTicked;
        inputs.resolutionText = values.resolutionText;
        inputs.polaritySelection = values.polaritySelection;
        inputs.hallPhasingText = values.hallPhasingText;
        inputs.type = values.type;
        inputs.sync = values.sync;
        inputs.presentMotorType = values.presentMotorType;
        inputs.record = values.record;
        inputs.numberOfIndices = values.numberOfIndices;
        inputs.optionCode = values.optionCode;
        inputs.optionCode2Or3 = values.optionCode2Or3;
        inputs.resolver = values.resolver;
        inputs.feedback = values.feedback;
        inputs.motor = values.motor;
        inputs.wiringOffsetAngle = values.wiringOffsetAngle;
        inputs.wiringDirection = values.wiringDirection;
        inputs.owner = this;
        inputs.view = this;
        // A refusal leaves the page pending, as does a failure on the way.
        if (!qvx_motor::SaveAutoCommResults(inputs))
            return;
        RunPhaseDetection();
        SetApplyState(false, 0);
        LoadPresentValues();
    } catch (const _com_error& error) {
        Report(error);
    }
}

AutoCommViewValues CAutoCommDataConfirmationView::GetValues()
{
    UpdateData(TRUE);
    AutoCommViewValues values;
    values.encoderTicked = IsTicked(IDC_AC_ENCODER);
    values.indexTicked = IsTicked(IDC_AC_INDEX);
    values.hallsTicked = IsTicked(IDC_AC_HALLS);
    values.resolutionText = m_proposedResolution;
    auto* polarity = GetDlgItemAs<CComboBox>(IDC_AC_POLARITY);
    values.polaritySelection = polarity != nullptr ? polarity->GetCurSel() : -1;
    values.hallPhasingText = ComboText(IDC_AC_PHASING);
    values.type = SelectedData(IDC_AC_TYPE);
    values.sync = SelectedData(IDC_AC_SYNC);
    values.presentMotorType = m_presentMotorType;
    values.record = m_record;
    values.numberOfIndices = m_numberOfIndices;
    values.optionCode = m_optionCode;
    values.optionCode2Or3 = m_optionCode2Or3 != 0;
    values.resolver = IsResolverFeedback();
    values.feedback = m_feedback.get();
    values.motor = m_motor.get();
    values.wiringOffsetAngle = m_wiring.angle;
    values.wiringDirection = m_wiring.polarityConfirmed;
    return values;
}

// ---------------------------------------------------------------- controls

void CAutoCommDataConfirmationView::ShowRow(std::initializer_list<int> ids, bool show)
{
    for (int id : ids) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void CAutoCommDataConfirmationView::Enable(int id, bool enable)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

void CAutoCommDataConfirmationView::SetCheck(int id, bool ticked)
{
    CheckDlgButton(id, ticked ? BST_CHECKED : BST_UNCHECKED);
}

bool CAutoCommDataConfirmationView::IsTicked(int id) const
{
    return IsDlgButtonChecked(id) == BST_CHECKED;
}

std::string CAutoCommDataConfirmationView::ComboText(int id) const
{
    auto* combo = GetDlgItemAs<CComboBox>(id);
    if (combo == nullptr)
        return {};
    const int at = combo->GetCurSel();
    return at >= 0 ? combo->GetLBText(at) : std::string();
}

int CAutoCommDataConfirmationView::SelectedData(int id) const
{
    auto* combo = GetDlgItemAs<CComboBox>(id);
    const int at = combo != nullptr ? combo->GetCurSel() : -1;
    return at >= 0 ? static_cast<int>(combo->GetItemData(at)) : 0;
}

bool CAutoCommDataConfirmationView::IsTypeComboVisible() const
{
    return m_commutationShown;
}

void CAutoCommDataConfirmationView::ShowMembers()
{
    const bool setting = m_settingControls;
    m_settingControls = true;
    UpdateData(FALSE);
    m_settingControls = setting;
}
