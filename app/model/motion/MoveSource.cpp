/*
 * Connects move sources with move subscribers and passes each change of the current move on. One
 * registry, shared by the whole process, holds plain pointers to both sides, so an object has to
 * be unregistered before it is deleted. Registering either side attaches it to those already
 * listed on the other, and attaching itself delivers the current move. Callbacks may change the
 * lists at any time, so walks that can call out run over a copy and check membership again before
 * each call.
 */
#include "app/model/motion/MoveSource.h"

#include "app/model/motion/IMoveSubscriber.h"

#include <algorithm>

namespace kv_ii {

namespace {

struct MoveRegistry {
    std::vector<MoveSource*> sources;
    std::vector<IMoveSubscriber*> subscribers;
    bool enabled = true;
};

// The registry is made on the first call, so it is ready even for a source registered during
// static initialisation.
MoveRegistry& Registry()
{
    static MoveRegistry registry;
    return registry;
}

template <class T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

MoveSource::~MoveSource()
{
    *m_alive = false;
    m_subscribers.clear();
}

void MoveSource::Tell(MoveSource* origin, qvx_drive::Move* move)
{
    // A subscriber may attach, detach or delete others (or this source)
    // while it is told: walk a copy, and call only who is still attached.
    const std::shared_ptr<bool> alive = m_alive;
    const std::vector<IMoveSubscriber*> subscribers = m_subscribers;
    for (IMoveSubscriber* subscriber : subscribers) {
        // The local shared pointer keeps the flag readable after this source is deleted. It has to
        // be tested before m_subscribers, which is gone by then.
        if (!*alive || !Registry().enabled)
            return;
        if (Contains(m_subscribers, subscriber))
            subscriber->Update(origin, move);
    }
}

void MoveSource::AddSubscriber(IMoveSubscriber* subscriber)
{
    if (!subscriber || subscriber == GetOwnSubscriber() || Contains(m_subscribers, subscriber))
        return;
    // Attached before it is told, so a subscriber that adds itself again from within Update is
    // found in the list and ignored.
    m_subscribers.push_back(subscriber);
    if (Registry().enabled)
        subscriber->Update(this, m_currentMove);
}

void MoveSource::RemoveSubscriber(IMoveSubscriber* subscriber)
{
    const auto found = std::find(m_subscribers.begin(), m_subscribers.end(), subscriber);
    if (found != m_subscribers.end())
        m_subscribers.erase(found);
}

void MoveSource::NotifySubscribers()
{
    if (!Registry().enabled)
        return;
    Tell(this, m_currentMove);
}

void MoveSource::SetMove(qvx_drive::Move* move)
{
    m_currentMove = move;
    NotifySubscribers();
}

// Subscribers see the given origin, not this source, as the author of the change.
void MoveSource::ForwardMove(MoveSource* origin, qvx_drive::Move* move)
{
    if (!Registry().enabled)
        return;
    m_currentMove = move;
    Tell(origin, move);
}

void RegisterMoveSource(MoveSource* source)
{
    MoveRegistry& registry = Registry();
    if (!source || Contains(registry.sources, source))
        return;
    // Listed before the walk, because the loop takes a source missing from the registry as
    // unregistered and stops.
    registry.sources.push_back(source);
    const std::vector<IMoveSubscriber*> subscribers = registry.subscribers;
    for (IMoveSubscriber* subscriber : subscribers) {
        // The source unregistered on the way may be gone already.
        if (!Contains(registry.sources, source))
            return;
        if (Contains(registry.subscribers, subscriber))
            source->AddSubscriber(subscriber);
    }
}

void UnregisterMoveSource(MoveSource* source)
{
    MoveRegistry& registry = Registry();
    // Detaching calls no subscriber, so the live list can be walked without a copy. Subscribers
    // attached directly, without being registered, stay attached.
    for (IMoveSubscriber* subscriber : registry.subscribers)
        source->RemoveSubscriber(subscriber);
    registry.sources.erase(std::remove(registry.sources.begin(), registry.sources.end(), source),
                           registry.sources.end());
}

void RegisterMoveSubscriber(IMoveSubscriber* subscriber)
{
    MoveRegistry& registry = Registry();
    if (!subscriber || Contains(registry.subscribers, subscriber))
        return;
    registry.subscribers.push_back(subscriber);
    const std::vector<MoveSource*> sources = registry.sources;
    for (MoveSource* source : sources) {
        // The subscriber unregistered on the way may be gone already.
        if (!Contains(registry.subscribers, subscriber))
            return;
        if (Contains(registry.sources, source))
            source->AddSubscriber(subscriber);
    }
}

void UnregisterMoveSubscriber(IMoveSubscriber* subscriber)
{
    MoveRegistry& registry = Registry();
    for (MoveSource* source : registry.sources)
        source->RemoveSubscriber(subscriber);
    registry.subscribers.erase(std::remove(registry.subscribers.begin(), registry.subscribers.end(), subscriber),
                               registry.subscribers.end());
}

void RefreshMoveSources()
{
    if (!Registry().enabled)
        return;
    const std::vector<MoveSource*> sources = Registry().sources;
    for (MoveSource* source : sources) {
        if (!Registry().enabled)
            return;
        // An earlier Reload may have unregistered this source, and the copied pointer could then
        // dangle.
        if (Contains(Registry().sources, source))
            source->Reload();
    }
}

void NotifyAllMoveSubscribers()
{
    // Its current move is null, so registering it sends each registered subscriber a null move
    // through AddSubscriber. It must be unregistered before it goes out of scope, or the registry
    // would keep a pointer to a dead local.
    MoveSource temporary;
    RegisterMoveSource(&temporary);
    UnregisterMoveSource(&temporary);
}

void ClearMoveSources()
{
    Registry().enabled = false;
    // Registered subscribers stay listed; a source registered later is attached to them again.
    Registry().sources.clear();
}

void EnableMoveNotifications()
{
    Registry().enabled = true;
}

bool AreMoveNotificationsEnabled()
{
    return Registry().enabled;
}

}  // namespace kv_ii
