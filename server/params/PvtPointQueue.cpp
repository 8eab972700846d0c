#include "server/params/PvtPointQueue.h"

PvtPointQueue::PvtPointQueue(const PvtPointQueue& other)
{
    auto held = other.Lock();
    points = other.points;
}

PvtPointQueue& PvtPointQueue::operator=(const PvtPointQueue& other)
{
    if (this != &other) {
        std::scoped_lock both(lock_, other.lock_);
        points = other.points;
    }
    return *this;
}

bool PvtPointQueue::PopFront(PvtPointRecord& point)
{
    auto held = Lock();
    if (points.empty())
        return false;
    point = points.front();
    points.pop_front();
    return true;
}
