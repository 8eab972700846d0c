/*
 * Takes an auto-commutation run from the start command to the filled results page.
 * StartAutoCommutation checks the preconditions, switches the drive into its auto-commutation
 * configuration, measures into m_record and restores the drive before any result is judged.
 * Depending on the option code a wiring check follows, then a look at the feedback status and the
 * travel dialog; a cancel or a sensor error at these points ends the run before the results are
 * shown. The steps share m_record, m_wiring and m_autoComm, and every drive access takes its
 * timing from Clock.
 */
#include "app/motor/AutoCommDataConfirmationView.h"
#include "app/motor/AutoCommDataConfirmationViewSupport.h"

using namespace kv_resources;

using namespace auto_comm_confirmation;

double CAutoCommDataConfirmationView::GetAutoCommCurrent()
{
    return qvx_motor::GetDouble(kContinuousCurrentLimit);
}

void CAutoCommDataConfirmationView::OnStartAutoCommutation()
{
    // A COM error from the measurement arrives here after the drive was restored; other exception
    // types pass through.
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
    // Both callbacks test the pointer themselves, so without the services the start check sees an
    // engine that is off and an empty event list.
    inputs.motionEngineOn = [services] { return services != nullptr && services->IsMotionEngineOn(); };
    inputs.activeEvents = [services] { return services != nullptr ? services->GetActiveEvents() : std::vector<int>{}; };
    qvx_motor::AutoCommStartPlan plan;
    if (!qvx_motor::CheckAutoCommStart(inputs, plan))
        return;
    // Filled from the plan here but shown only near the end, when the measurement and the later
    // checks are through.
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
    IDriveAdapter* adapter = editing != nullptr ? editing->GetDriveAdapter() : nullptr;
    m_autoComm = std::make_unique<qvx_drive::AutoCommCommander>(adapter, &Clock());
    int result = qvx_motor::CAutoCommutation::kCancel;
    try {
        m_autoComm->Start();
        UpdateCaptionBar();
        const int ratedPeak = qvx_motor::GetInt(kRatedPeakCurrent);
        qvx_motor::SetRotationStep(qvx_motor::AutoCommRotationStep(ratedPeak, plan.current));
        // Both check words start with their low sixteen bits set; the evaluation reads a set bit
        // as a condition that holds.
        m_record.checkFlags = 0xFFFF;
        m_record.checkFlags2 = 0xFFFF;
        m_record.positiveSlope = 1;
        result = RunMeasurement();
    } catch (...) {
        // Any exception has to restore the drive before it leaves; the bare rethrow keeps its
        // type, so the handler in OnStartAutoCommutation still matches.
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
    // Text that does not parse as a number counts as 0.
    const double n = qvx_motor::ResolutionTextValue(GetDlgItemText(IDC_AC_PRESENT_RESOLUTION));
    const double poles = plan.poles;
    // For these option codes a rotary resolution is an exponent of two: 20 with 8 poles gives
    // 1048576 / 4 = 262144 counts per torque cycle and 1048576 / 256 = 4096 counts per revolution.
    // A linear motor uses the number directly.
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
        // Takes back the polarity that was put into m_wiring before the check; a cancelled check
        // returns earlier and leaves the record's own value.
        m_record.encoderPolarity = m_wiring.wiringPolarity;
    }

    // The feedback sensor after the run.
    qvx_motor::ReadParameter(kFeedbackStatus);
    // The status is requested first and read after the pause; without the wait GetInt could still
    // see the value from before the request.
    Clock().SleepMilliseconds(kFeedbackStatusWait);
    if ((qvx_motor::GetInt(kFeedbackStatus) & kFeedbackSensorError) != 0) {
        AfxMessageBox("Feedback sensor error during AutoComm", MB_OK);
        // Clearing both words makes every condition the evaluation tests count as unmet.
        m_record.checkFlags = 0;
        m_record.checkFlags2 = 0;
        return;
    }

    if (travel.DoModal() != IDOK)
        return;

    RunPhaseDetection();
    // The index period and the four sync positions are cleared together with a negative count, so
    // none of them is shown beside a count of 0.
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
    // When set, this step replaces the whole measurement, progress dialog included, and fills the
    // record itself.
    if (m_runStep)
        return m_runStep(m_record);
    qvx_motor::AutoCommWorkerContext context;
    qvx_motor::FillAutoCommContext(context);
    // The callbacks hold this local by reference, so it has to live until RunWithProgressDialog
    // has returned.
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
    // A COM error is reported instead of thrown, so a failed restore does not replace the
    // exception that StartAutoCommutation is about to rethrow. m_autoComm stays set because the
    // wiring check still uses it afterwards.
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
    // The motor services may supply their own clock; without the services or their clock the
    // steady one is used, so callers get a valid reference either way.
    qvx_drive::IDriveClock* clock = motor != nullptr ? motor->GetDriveClock() : nullptr;
    return clock != nullptr ? *clock : qvx_drive::GetSteadyDriveClock();
}

void CAutoCommDataConfirmationView::RunPhaseDetection()
{
    IEditingServices* editing = GetEditingServices();
    // The commander lives for this one call and gets a null adapter when there are no editing
    // services.
    qvx_drive::PhaseDetectCommander commander(editing != nullptr ? editing->GetDriveAdapter() : nullptr, &Clock());
    qvx_motor::RunAutoCommPhaseDetection(m_optionCode, commander, Clock(),
                                         [](const std::string& text) { AfxMessageBox(text, MB_OK); });
}
