/*
 * Judges the record of a finished run and compares it with the present settings. ShowResults
 * leads: the three device checks tick their boxes, the resolution is proposed from their results,
 * the combos are filled, and only then does DetectChanges compare the AutoComm controls with the
 * present ones and set Apply. The steps share m_message, which collects the differences so that
 * one box can tell them at the end, and which is emptied after that.
 */
#include "app/motor/AutoCommDataConfirmationView.h"
#include "app/motor/AutoCommDataConfirmationViewSupport.h"

using namespace kv_resources;

using namespace auto_comm_confirmation;

void CAutoCommDataConfirmationView::ShowResults()
{
    const int halls = CheckHalls();
    const int encoder = CheckEncoder();
    const int index = CheckIndex();
    ComputeAutoCommResolution(encoder, index);
    if (auto* polarity = GetDlgItemAs<CComboBox>(IDC_AC_POLARITY))
        polarity->SetCurSel(m_record.encoderPolarity != 0 ? 1 : 0);
    // Where the section is hidden the combos stay disabled, yet they are still filled below, as
    // DetectChanges reads them in either case.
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
        const float poles = qvx_motor::GetFloat(kMotorNumberOfPoles);
        const bool linear = m_motor != nullptr && m_motor->GetCommutationType() == 3;
        CUserUnitsTranslation* translation = GetUserUnitsTranslation();
        const std::string unit = linear && translation != nullptr ? translation->GetPositionUnitLabel() : "";
        m_message += qvx_motor::MotorDataAdvice(linear, poles, unit);
        m_message += qvx_motor::WiringAdvice(halls, encoder, index);
        GetMessageBoxService().Show(this, m_message, "Differences between AutoCommutation data and Motor Data",
                                    MB_OK | MB_ICONWARNING);
        m_message.clear();
    }
    // Only a linear motor lets the user change the index tick, which leads to OnIndexClicked;
    // encoder and halls stay as measured.
    Enable(IDC_AC_INDEX, m_motor != nullptr && m_motor->IsLinear());
    Enable(IDC_AC_ENCODER, false);
    Enable(IDC_AC_HALLS, false);
}

// Only result 1 ticks the box and selects a phasing. The raw result goes back to ShowResults,
// which needs it for the combos and the wiring advice.
int CAutoCommDataConfirmationView::CheckHalls()
{
    const double tolerance = qvx_motor::GetFloat(kHallsDeviation);
    // Qualified because the member of the same name would hide the free function.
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

// Reads the pole parameter itself and not m_numberOfPoles, which LoadPresentValues does not set
// for a linear motor. Without a motor object the motor is taken as not linear.
int CAutoCommDataConfirmationView::CheckIndex()
{
    qvx_motor::LineCountInputs inputs;
    inputs.linear = m_motor != nullptr && m_motor->IsLinear();
    inputs.poles = qvx_motor::GetFloat(kMotorNumberOfPoles);
    inputs.indices = m_numberOfIndices;
    const int result = qvx_motor::CheckIndex(m_record, inputs, m_message);
    SetCheck(IDC_AC_INDEX, result == 1);
    return result;
}

// Takes the same inputs as CheckIndex but ticks no box; a change to one set of inputs belongs in
// both.
bool CAutoCommDataConfirmationView::CheckLineCount()
{
    qvx_motor::LineCountInputs inputs;
    inputs.linear = m_motor != nullptr && m_motor->IsLinear();
    inputs.poles = qvx_motor::GetFloat(kMotorNumberOfPoles);
    inputs.indices = m_numberOfIndices;
    return qvx_motor::CheckLineCount(m_record, inputs, m_message);
}

void CAutoCommDataConfirmationView::ComputeAutoCommResolution(int encoder, int index)
{
    // A resolver's proposal uses the resolver resolution, 0 without motor services, and the index
    // count, 1 without a feedback object; m_presentCountsPerCycle stays untouched.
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
    // Taken back so that a change the call makes in inputs reaches the member; a later run then
    // starts from that value until LoadPresentValues computes it anew.
    m_presentCountsPerCycle = inputs.presentCountsPerCycle;
}

// Counts differences over eight settings. A lost encoder is counted through its tick, while
// ResolutionChanged and PolarityChanged then add 0. A total of 0 also switches Apply off.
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
    // Lost halls are already counted through their tick, so the phasing adds nothing.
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
    // The text is written first and selected afterwards, because rewriting an edit control drops
    // its selection; with all of it selected, typing replaces the proposal.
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
    // The present side is Inverted or Standard once loaded; a combo without a selection gives an
    // empty text.
    return qvx_motor::PolarityChanged(ComboText(IDC_AC_POLARITY), m_presentPolarity, m_message);
}
