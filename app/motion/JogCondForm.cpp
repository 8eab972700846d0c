/*
 * Form with the single condition of a jog, its plot time, which is kept as the extra value of the
 * calculator's jog. SetCalculator picks the jog to show, and leaving the edit checks the text,
 * stores a changed value, sets m_plotTimeEdited and tells the subscribers and the parent view's
 * change handling. The flag stays set until SetPlotTimeStored clears it.
 */
#include "app/motion/JogCondForm.h"

#include <algorithm>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/AbsoluteIndexCalculator.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/JogCalculator.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RegistrationIndexCalculator.h"
#include "app/motion/MoveConditionFormSupport.h"
#include "app/motion/MoveEditorContext.h"
#include "app/resources/MotionResources.h"
#include "app/units/NumberFormatter.h"

using namespace kv_resources;

// ---- CMoveConditionForm ----

using namespace move_condition_form_support;

BEGIN_MESSAGE_MAP(CJogCondForm, CMoveConditionForm)
ON_EN_SETFOCUS(IDC_CF_PLOT_TIME, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_CF_PLOT_TIME, &CJogCondForm::OnKillFocusPlotTime)
END_MESSAGE_MAP()

CJogCondForm::CJogCondForm(CWnd* parent) : CMoveConditionForm(IDD_JOG_CONDITION, parent)
{
    static const int edits[] = {IDC_CF_PLOT_TIME};
    AddNumericEdits(edits, 1);
}

int CJogCondForm::GetTemplateId()
{
    return IDD_JOG_CONDITION;
}

void CJogCondForm::ShowData()
{
    if (qvx_drive::Jog* jog = JogOf(m_calculator)) {
        ShowNumber(IDC_CF_PLOT_TIME, jog->GetExtraValue());
    }
}

void CJogCondForm::SetCalculator(kv_ii::MoveCalculator* calculator)
{
    // A calculator of another kind becomes null here.
    m_calculator = dynamic_cast<kv_ii::JogCalculator*>(calculator);
    ShowData();
    NotifyCalcSubscribers();
}

void CJogCondForm::OnKillFocusPlotTime()
{
    qvx_drive::Jog* jog = JogOf(m_calculator);
    if (jog == nullptr) {
        return;
    }
    // A duration of 0 or less is refused before anything is marked.
    std::string text = GetDlgItemText(IDC_CF_PLOT_TIME);
    double value = 0.0;
    // Entering 0 or -1 brings the old value back and shows the balloon; text that does not parse
    // goes on to ReadChangedNumber.
    if (NumberFormatter::Instance().ParseNumber(0, text, value) && value <= 0.0) {
        ShowData();
        ShowBalloon(IDC_CF_PLOT_TIME, "Invalid Input", "Duration must be > 0 s");
        return;
    }
    if (ReadChangedNumber(IDC_CF_PLOT_TIME, jog->GetExtraValue(), value)) {
        jog->SetExtraValue(value);
        m_plotTimeEdited = true;
        NotifyCalcSubscribers();
        SendChanged();
    }
    // Runs for changed and unchanged input alike, so the edit ends up showing the jog's own value.
    ShowData();
}
