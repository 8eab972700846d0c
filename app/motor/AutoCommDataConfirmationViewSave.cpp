/*
 * Applies the results page to the motor data. OnApply lets GetValues gather the controls and
 * members into one value struct, copies that field by field into the save inputs and hands them to
 * SaveAutoCommResults. Only an accepted save goes on to phase detection, then clears the pending
 * state, then reloads the present values.
 */
#include "app/motor/AutoCommDataConfirmationView.h"
#include "app/motor/AutoCommDataConfirmationViewSupport.h"

using namespace kv_resources;

using namespace auto_comm_confirmation;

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
        // The pending state is cleared only after phase detection has returned, so a COM error
        // thrown there is reported and leaves the page modified.
        RunPhaseDetection();
        SetApplyState(false, 0);
        LoadPresentValues();
    } catch (const _com_error& error) {
        Report(error);
    }
}

AutoCommViewValues CAutoCommDataConfirmationView::GetValues()
{
    // Runs the dialog data exchange from the controls to the members, so it has to come before any
    // member is copied below.
    UpdateData(TRUE);
    AutoCommViewValues values;
    values.encoderTicked = IsTicked(IDC_AC_ENCODER);
    values.indexTicked = IsTicked(IDC_AC_INDEX);
    values.hallsTicked = IsTicked(IDC_AC_HALLS);
    values.resolutionText = m_proposedResolution;
    auto* polarity = GetDlgItemAs<CComboBox>(IDC_AC_POLARITY);
    // GetCurSel also gives -1 for an empty selection, so a missing control and no choice look the
    // same to the save.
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
    // The struct only borrows the feedback and motor objects; it must not outlive the members that
    // hold them.
    values.feedback = m_feedback.get();
    values.motor = m_motor.get();
    values.wiringOffsetAngle = m_wiring.angle;
    values.wiringDirection = m_wiring.polarityConfirmed;
    return values;
}
