/*
 * Gives the condition forms their common machinery: a list of calculation subscribers, the reading
 * and showing of numbers, and ways to report a change. A form reads an edit with
 * ReadChangedNumber, stores the value in its move and then calls NotifyCalcSubscribers,
 * SendChanged and, for some values, MarkMotionCache. Subscribers are held as plain pointers, so
 * each must take itself off before it is destroyed.
 */
#include "app/motion/MoveConditionForm.h"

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

CMoveConditionForm::CMoveConditionForm(UINT templateId, CWnd* parent) : CQVXSetupPane(templateId, parent)
{
    RegisterMotionResources();
}

void CMoveConditionForm::AddCalcSubscriber(kv_ii::ICalcSubscriber* subscriber)
{
    if (subscriber == nullptr ||
        std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end()) {
        return;
    }
    m_subscribers.push_back(subscriber);
    // The immediate call brings a newcomer up to date, so it must be ready for Update before it
    // subscribes.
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
        // Checked again for each one, as an earlier subscriber may have removed a later one, which
        // could be gone by now.
        if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end()) {
            subscriber->Update();
        }
    }
}

bool CMoveConditionForm::ReadChangedNumber(int controlId, double current, double& value)
{
    // Set before any return, so the caller has a usable number even when the answer is false.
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
        // SendMessage returns after the owner has handled the change, so the caller continues with
        // the owner already up to date.
        owner->SendMessage(WM_DATA_CHANGED, 1, 0);
    }
}

void CMoveConditionForm::MarkMotionCache()
{
    kv_ii::IMoveEditorContext& context = m_context != nullptr ? *m_context : kv_ii::GetApplicationMoveEditorContext();
    if (qvx_drive::MotionCache* cache = context.GetMotionCache()) {
        cache->SetModified(true);
    }
}
