#pragma once

// Tells its subscribers which action of a sequence step is current.

#include <vector>

#include "app/motion/ActionSubscriber.h"

namespace qvx_drive {
class Action;
}  // namespace qvx_drive

namespace kv_ii {

class ActionSource {
public:
    explicit ActionSource(qvx_drive::Action* action) : m_action(action) {}
    ActionSource(const ActionSource&) = delete;
    ActionSource& operator=(const ActionSource&) = delete;
    virtual ~ActionSource() = default;

    // Adds the subscriber once and tells it the current action at once.
    void AddSubscriber(IActionSubscriber* subscriber);
    void RemoveSubscriber(IActionSubscriber* subscriber);
    // Makes the action current and tells every subscriber.
    void SetAction(qvx_drive::Action* action);
    void NotifySubscribers();
    qvx_drive::Action* GetCurrentAction() const { return m_action; }
    int GetSubscriberCount() const { return static_cast<int>(m_subscribers.size()); }

protected:
    void ClearSubscribers() { m_subscribers.clear(); }

private:
    qvx_drive::Action* m_action;
    std::vector<IActionSubscriber*> m_subscribers;
};

}  // namespace kv_ii
