#pragma once

#include <memory>
#include <vector>

namespace qvx_drive {
class Move;
}

namespace kv_ii {

class IMoveSubscriber;

// Publishes the move being edited or shown to its subscribers. Used from
// the user-interface thread only. A subscriber may register or unregister
// sources and subscribers (itself included) while it is told of a move: a
// walk calls only those still attached when their turn comes, and stops
// when its source is gone.
class MoveSource {
public:
    MoveSource() = default;
    MoveSource(const MoveSource&) = delete;
    MoveSource& operator=(const MoveSource&) = delete;
    // Empties the list without calling anyone.
    virtual ~MoveSource();

    // Sources that cache data from the drive or the project refresh
    // themselves; nothing in the base.
    virtual void Reload() {}
    // The subscriber part of an object that is source and subscriber at
    // once; it is never attached to itself. Null in the base.
    virtual IMoveSubscriber* GetOwnSubscriber() { return nullptr; }

    // Ignored for the own subscriber and one already attached; otherwise
    // attached and, while notifications are on, told the current move.
    void AddSubscriber(IMoveSubscriber* subscriber);
    void RemoveSubscriber(IMoveSubscriber* subscriber);
    void NotifySubscribers();
    // Stores the move (even while notifications are off), then tells.
    void SetMove(qvx_drive::Move* move);
    // Relays a change made elsewhere with its origin as the author; stores
    // nothing while notifications are off.
    void ForwardMove(MoveSource* origin, qvx_drive::Move* move);
    qvx_drive::Move* GetMove() const { return m_currentMove; }

private:
    // Tells the subscribers attached now, skipping any detached on the way.
    void Tell(MoveSource* origin, qvx_drive::Move* move);

    qvx_drive::Move* m_currentMove = nullptr;
    std::vector<IMoveSubscriber*> m_subscribers;
    // Cleared when the source is destroyed, so that a walk in progress
    // knows to stop.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The process-wide registry connecting every registered source with every
// registered subscriber.
void RegisterMoveSource(MoveSource* source);
void UnregisterMoveSource(MoveSource* source);
void RegisterMoveSubscriber(IMoveSubscriber* subscriber);
void UnregisterMoveSubscriber(IMoveSubscriber* subscriber);
void RefreshMoveSources();
// Every registered subscriber hears Update(temporary source, null).
void NotifyAllMoveSubscribers();
// Switches notifications off for good and forgets the sources (the
// application's exit, before the windows go).
void ClearMoveSources();
// Switches notifications on again: a new application in the same process
// (a program that runs several in turn) starts with them on.
void EnableMoveNotifications();
bool AreMoveNotificationsEnabled();

}  // namespace kv_ii
