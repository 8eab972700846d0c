#pragma once

#include <vector>

namespace kv_ii {

class IMoveSubscriber;
class Move;

// Publishes the move being edited or shown to its subscribers. Used from
// the user-interface thread only.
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
    void SetMove(Move* move);
    // Relays a change made elsewhere with its origin as the author; stores
    // nothing while notifications are off.
    void ForwardMove(MoveSource* origin, Move* move);
    Move* GetMove() const { return m_currentMove; }

private:
    Move* m_currentMove = nullptr;
    std::vector<IMoveSubscriber*> m_subscribers;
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
bool AreMoveNotificationsEnabled();

}  // namespace kv_ii
