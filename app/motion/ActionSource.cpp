/*
 * Keeps a list of subscribers and tells them which action is current, on joining and at each
 * SetAction or NotifySubscribers.
 */
#include "app/motion/ActionSource.h"

#include <algorithm>

namespace kv_ii {

void ActionSource::AddSubscriber(IActionSubscriber* subscriber)
{
    if (subscriber == nullptr) {
        return;
    }
    // A repeated subscriber is not added twice, but is still told the current action below.
    if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) == m_subscribers.end()) {
        m_subscribers.push_back(subscriber);
    }
    subscriber->Update(m_action);
}

void ActionSource::RemoveSubscriber(IActionSubscriber* subscriber)
{
    m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), subscriber), m_subscribers.end());
}

// Notifies even when the action is unchanged; ActionEditor::OnModified depends on that.
void ActionSource::SetAction(qvx_drive::Action* action)
{
    m_action = action;
    NotifySubscribers();
}

void ActionSource::NotifySubscribers()
{
    // A subscriber may leave while it is told: walk a copy.
    const std::vector<IActionSubscriber*> subscribers = m_subscribers;
    for (IActionSubscriber* subscriber : subscribers) {
        // Skips a subscriber that an earlier one removed during this walk, since it may already be
        // destroyed.
        if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end()) {
            subscriber->Update(m_action);
        }
    }
}

}  // namespace kv_ii
