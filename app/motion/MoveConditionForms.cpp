/*
 * Lets the user edit the one condition each form stands for and passes the change on to the
 * calculation. SetCalculator keeps the calculator if it is of the form's kind, shows the value and
 * notifies; after that, leaving the edit drives the work. The kill-focus handlers read the number,
 * store it in the move, notify the subscribers and tell the owner, then show the stored value
 * again. Distances are converted to user units for the edit and back for the move. The base class
 * part supplies the subscriber list and the reading of numbers.
 */
#include "app/motion/MoveConditionForms.h"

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
#include "app/motion/MoveEditorContext.h"
#include "app/resources/MotionResources.h"
#include "app/units/NumberFormatter.h"

using namespace kv_resources;

// ---- CMoveConditionForm ----

CMoveConditionForm::CMoveConditionForm(UINT templateId, CWnd* parent) : CQVXSetupPane(templateId, parent)
{
    RegisterMotionResources();
}

void CMoveConditionForm::AddCalcSubscriber(kv_ii::ICalcSubscriber* subscriber)
{
    // A subscriber added twice is neither stored nor called again, so a repeated call costs no
    // extra calculation.
    if (subscriber == nullptr ||
        std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end()) {
        return;
    }
    m_subscribers.push_back(subscriber);
    subscriber->Update();
}

void CMoveConditionForm::RemoveCalcSubscriber(kv_ii::ICalcSubscriber* subscriber)
{
    auto found = std::find(m_subscribers.begin(), m_subscribers.end(), subscriber);
    if (found != m_subscribers.end()) {
        m_subscribers.erase(found);
    }
}

void CMoveConditionForm::NotifyCalcSubscribers()
{
    // A copy: a subscriber may take itself off while it is told.
    const std::vector<kv_ii::ICalcSubscriber*> subscribers = m_subscribers;
    for (kv_ii::ICalcSubscriber* subscriber : subscribers) {
        // Looked up in the live list, so a subscriber removed during this round is skipped even
        // though the copy still names it.
        if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end()) {
            subscriber->Update();
        }
    }
}

// With 2.5 as the current value, "abc" gives a balloon and false, "2.5" gives false without one,
// and "3" gives true with 3 in value. In the first two cases value stays 2.5 and the project is
// not marked.
bool CMoveConditionForm::ReadChangedNumber(int controlId, double current, double& value)
{
    value = current;
    std::string text = GetDlgItemText(controlId);
    double read = 0.0;
    if (!NumberFormatter::Instance().ParseNumber(0, text, read)) {
        ShowBalloon(controlId, "Invalid Input", "Please enter a number");
        return false;
    }
    if (read == current) {
        return false;
    }
    SetDlgItemText(controlId, text);
    if (IEditingServices* services = GetEditingServices()) {
        services->SetProjectModified();
    }
    value = read;
    return true;
}

void CMoveConditionForm::ShowNumber(int controlId, double value)
{
    std::string text;
    NumberFormatter::Instance().FormatByKind(0, value, text);
    SetDlgItemText(controlId, text);
}

void CMoveConditionForm::SendChanged()
{
    if (CWnd* owner = GetParent()) {
        owner->SendMessage(WM_DATA_CHANGED, 1, 0);
    }
}

void CMoveConditionForm::MarkMotionCache()
{
    // The form's own context wins; the application's is asked for when none was set, and a context
    // without a cache leaves nothing to mark.
    kv_ii::IMoveEditorContext& context = m_context != nullptr ? *m_context : kv_ii::GetApplicationMoveEditorContext();
    if (qvx_drive::MotionCache* cache = context.GetMotionCache()) {
        cache->SetModified(true);
    }
}

// ---- CAbsIdxCondForm ----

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

namespace {

// Null stands for no calculator or a move of another type; the handlers below take it as their
// sign to do nothing.
qvx_drive::AbsoluteIndex* AbsoluteOf(kv_ii::MoveCalculator* calculator)
{
    return calculator != nullptr ? dynamic_cast<qvx_drive::AbsoluteIndex*>(calculator->GetMove()) : nullptr;
}

qvx_drive::RegistrationIndex* RegistrationOf(kv_ii::MoveCalculator* calculator)
{
    return calculator != nullptr ? dynamic_cast<qvx_drive::RegistrationIndex*>(calculator->GetMove()) : nullptr;
}

qvx_drive::Jog* JogOf(kv_ii::MoveCalculator* calculator)
{
    return calculator != nullptr ? dynamic_cast<qvx_drive::Jog*>(calculator->GetMove()) : nullptr;
}

}  // namespace

void CAbsIdxCondForm::ShowData()
{
    if (qvx_drive::AbsoluteIndex* index = AbsoluteOf(m_calculator)) {
        ShowNumber(IDC_CF_START_POSITION, m_calculator->ToUserPosition(index->GetDisplayValue(), true));
    }
}

void CAbsIdxCondForm::SetCalculator(kv_ii::MoveCalculator* calculator)
{
    // A calculator of another kind becomes null here: ShowData then leaves the edit as it is and
    // leaving the edit stores nothing, but the subscribers are still told.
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
    if (ReadChangedNumber(IDC_CF_START_POSITION, m_calculator->ToUserPosition(index->GetDisplayValue(), true), value)) {
        // The move is updated before the subscribers are told, because they recalculate from it.
        // If one user unit were 1000 internal ones, a stored 2500 would show as 2.5 and typing 3
        // would store 3000.
        index->SetDisplayValue(m_calculator->ToUserPosition(value, false));
        NotifyCalcSubscribers();
        SendChanged();
        MarkMotionCache();
    }
    // Runs whether or not the number was taken, so refused text is replaced by the value still
    // stored.
    ShowData();
}

// ---- CJogCondForm ----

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
        // The plot time is shown as stored, without the unit conversion the two distance forms
        // need.
        ShowNumber(IDC_CF_PLOT_TIME, jog->GetExtraValue());
    }
}

void CJogCondForm::SetCalculator(kv_ii::MoveCalculator* calculator)
{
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
    // Text that is no number passes this test and is refused by ReadChangedNumber below, so just
    // one balloon appears; 0 or -2 stops here and the old time comes back.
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
    ShowData();
}

// ---- CRegCondForm ----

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
    if (qvx_drive::RegistrationIndex* index = RegistrationOf(m_calculator)) {
        ShowNumber(IDC_CF_CAPTURE_DISTANCE, m_calculator->ToUserPosition(index->GetDisplayValue(), true));
    }
}

void CRegCondForm::SetCalculator(kv_ii::MoveCalculator* calculator)
{
    m_calculator = dynamic_cast<kv_ii::RegistrationIndexCalculator*>(calculator);
    // Shown like the other forms: an empty edit would hide the distance the
    // calculation uses.
    ShowData();
    NotifyCalcSubscribers();
}

// The second text, for velocities, stays unnamed because this form shows a distance.
void CRegCondForm::SetUnitTexts(const std::string& position, const std::string&)
{
    SetDlgItemText(IDC_CF_CAPTURE_DISTANCE_UNIT, position);
}

// Works like OnKillFocusStart, on the registration index: an unchanged or unreadable number leaves
// the move, the subscribers, the owner and the motion cache untouched, and ShowData restores the
// edit.
void CRegCondForm::OnKillFocusDistance()
{
    qvx_drive::RegistrationIndex* index = RegistrationOf(m_calculator);
    if (index == nullptr) {
        return;
    }
    double value = 0.0;
    if (ReadChangedNumber(IDC_CF_CAPTURE_DISTANCE, m_calculator->ToUserPosition(index->GetDisplayValue(), true),
                          value)) {
        index->SetDisplayValue(m_calculator->ToUserPosition(value, false));
        NotifyCalcSubscribers();
        SendChanged();
        // SendChanged waits for the owner, so the cache is marked after the owner has dealt with
        // the change.
        MarkMotionCache();
    }
    ShowData();
}
