/*
 * Shows and edits the start position of an absolute index on a move condition form. SetCalculator
 * supplies the move, ShowData puts its display value into the edit in user units, and leaving the
 * edit converts the number back, stores it and tells the calculation's subscribers. Both
 * directions use the unit conversion of the same calculator.
 */
#include "app/motion/AbsIdxCondForm.h"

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

BEGIN_MESSAGE_MAP(CAbsIdxCondForm, CMoveConditionForm)
ON_EN_SETFOCUS(IDC_CF_START_POSITION, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_CF_START_POSITION, &CAbsIdxCondForm::OnKillFocusStart)
END_MESSAGE_MAP()

CAbsIdxCondForm::CAbsIdxCondForm(CWnd* parent) : CMoveConditionForm(IDD_ABS_INDEX_CONDITION, parent)
{
    static const int edits[] = {IDC_CF_START_POSITION};
    AddNumericEdits(edits, 1);
}

int CAbsIdxCondForm::GetTemplateId()
{
    return IDD_ABS_INDEX_CONDITION;
}

void CAbsIdxCondForm::ShowData()
{
    if (qvx_drive::AbsoluteIndex* index = AbsoluteOf(m_calculator)) {
        ShowNumber(IDC_CF_START_POSITION, m_calculator->ToUserPosition(index->GetDisplayValue(), true));
    }
}

// A calculator of another kind makes the cast yield null, so the form holds no pointer to it.
void CAbsIdxCondForm::SetCalculator(kv_ii::MoveCalculator* calculator)
{
    m_calculator = dynamic_cast<kv_ii::AbsoluteIndexCalculator*>(calculator);
    ShowData();
    NotifyCalcSubscribers();
}

void CAbsIdxCondForm::SetUnitTexts(const std::string& position, const std::string&)
{
    SetDlgItemText(IDC_CF_START_POSITION_UNIT, position);
}

void CAbsIdxCondForm::OnKillFocusStart()
{
    qvx_drive::AbsoluteIndex* index = AbsoluteOf(m_calculator);
    if (index == nullptr) {
        return;
    }
    double value = 0.0;
    // The number on show is passed in, converted just as in ShowData, to be compared with the
    // edit's text. A false result leaves the move and the subscribers untouched.
    if (ReadChangedNumber(IDC_CF_START_POSITION, m_calculator->ToUserPosition(index->GetDisplayValue(), true), value)) {
        // The flag is true towards the display and false towards the move. Storing comes first, so
        // subscribers that read the move get the new value.
        index->SetDisplayValue(m_calculator->ToUserPosition(value, false));
        NotifyCalcSubscribers();
        SendChanged();
        MarkMotionCache();
    }
    // Redraws in both cases, so the edit ends up showing the stored value and not the raw text.
    ShowData();
}
