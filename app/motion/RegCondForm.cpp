/*
 * Lets the user view and edit the distance of a registration index inside a move condition form.
 * The calculator given to SetCalculator leads to the index; ShowData writes its value in user
 * units, and leaving the edit converts a new value back and stores it. Subscribers are then
 * notified and the motion cache is marked.
 */
#include "app/motion/RegCondForm.h"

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

BEGIN_MESSAGE_MAP(CRegCondForm, CMoveConditionForm)
ON_EN_SETFOCUS(IDC_CF_CAPTURE_DISTANCE, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_CF_CAPTURE_DISTANCE, &CRegCondForm::OnKillFocusDistance)
END_MESSAGE_MAP()

CRegCondForm::CRegCondForm(CWnd* parent) : CMoveConditionForm(IDD_REG_CONDITION, parent)
{
    static const int edits[] = {IDC_CF_CAPTURE_DISTANCE};
    AddNumericEdits(edits, 1);
}

int CRegCondForm::GetTemplateId()
{
    return IDD_REG_CONDITION;
}

void CRegCondForm::ShowData()
{
    // Nothing is written when the calculator yields no index, so the edit keeps its text. The
    // `true` converts from the stored value to user units; OnKillFocusDistance passes `false` for
    // the way back.
    if (qvx_drive::RegistrationIndex* index = RegistrationOf(m_calculator)) {
        ShowNumber(IDC_CF_CAPTURE_DISTANCE, m_calculator->ToUserPosition(index->GetDisplayValue(), true));
    }
}

void CRegCondForm::SetCalculator(kv_ii::MoveCalculator* calculator)
{
    // A calculator of another kind becomes null here.
    m_calculator = dynamic_cast<kv_ii::RegistrationIndexCalculator*>(calculator);
    // Shown like the other forms: an empty edit would hide the distance the
    // calculation uses.
    ShowData();
    NotifyCalcSubscribers();
}

void CRegCondForm::SetUnitTexts(const std::string& position, const std::string&)
{
    SetDlgItemText(IDC_CF_CAPTURE_DISTANCE_UNIT, position);
}

void CRegCondForm::OnKillFocusDistance()
{
    qvx_drive::RegistrationIndex* index = RegistrationOf(m_calculator);
    if (index == nullptr) {
        return;
    }
    double value = 0.0;
    if (ReadChangedNumber(IDC_CF_CAPTURE_DISTANCE, m_calculator->ToUserPosition(index->GetDisplayValue(), true),
                          value)) {
        // The index must hold the new distance before the notifications go out, or their receivers
        // would still read the old one.
        index->SetDisplayValue(m_calculator->ToUserPosition(value, false));
        NotifyCalcSubscribers();
        SendChanged();
        MarkMotionCache();
    }
    // Runs whether or not a value was stored, so the edit ends up showing what the index holds.
    ShowData();
}
