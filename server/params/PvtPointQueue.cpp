/*
 * Keeps the waiting points of a PVT stream, numbers them, and tracks what has been handed on and
 * consumed. QueuePvtPoint stamps and stores a point, PeekPvtPoint makes a waiting one the current
 * point, and AppendRepeatedPoints continues or closes the stream from that current point.
 * ConsumePoints copies waiting points to the sent list without removing them, so it has to run
 * before PopFront takes those points out. The sequence counter is shared by queueing, appending
 * and clearing, all under the point-queue lock.
 */
#include "server/params/PvtPointQueue.h"

#include <algorithm>

namespace {

constexpr uint32_t kSequenceModulo = 256;

}  // namespace

// An end point with time 0 stands for a stream already closed, so a fresh queue owes no closing
// point and AppendRepeatedPoints adds nothing to it.
PvtPointRecord PvtPointQueue::NoPoint()
{
    PvtPointRecord point;
    point.state = kEndPoint;
    return point;
}

PvtPointQueue::PvtPointQueue(Form form) : form_(form) {}

PvtPointQueue::PvtPointQueue(const PvtPointQueue& other) : form_(other.form_)
{
    // Both locks of the source are held together, so the copied points, sent points and counter
    // belong to the same moment. The new object needs no lock, as no other thread can know it yet.
    std::scoped_lock held(other.sentLock_, other.lock_);
    points = other.points;
    sent_ = other.sent_;
    counter_ = other.counter_;
    clearWord_ = other.clearWord_;
    current_ = other.current_;
    historyA_ = other.historyA_;
    historyB_ = other.historyB_;
    started_ = other.started_;
    closingOwed_ = other.closingOwed_;
}

PvtPointQueue& PvtPointQueue::operator=(const PvtPointQueue& other)
{
    // Assigning to itself would lock the same mutexes twice. The four locks are taken by
    // std::scoped_lock in one step, whose deadlock avoidance lets a = b and b = a run on two
    // threads at once.
    if (this != &other) {
        std::scoped_lock all(sentLock_, other.sentLock_, lock_, other.lock_);
        form_ = other.form_;
        points = other.points;
        sent_ = other.sent_;
        counter_ = other.counter_;
        clearWord_ = other.clearWord_;
        current_ = other.current_;
        historyA_ = other.historyA_;
        historyB_ = other.historyB_;
        started_ = other.started_;
        closingOwed_ = other.closingOwed_;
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

void PvtPointQueue::QueuePvtPoint(PvtPointRecord point)
{
    auto held = Lock();
    point.sequenceNumber = counter_;
    point.clearCount = 0;
    // In the serial form command points go to the front, so they overtake waiting data, and of two
    // commands queued in a row the later one comes out first.
    if (form_ == Form::Can || point.kind == kDataPoint)
        points.push_back(point);
    else
        points.push_front(point);
    // The counter is the lock's too: a packer or a second caller never sees
    // a number twice.
    counter_ = point.time == 0 ? 0 : (counter_ + 1) % kSequenceModulo;
}

void PvtPointQueue::QueuePvtPointRaw(uint32_t kind, uint32_t sequenceNumber)
{
    PvtPointRecord point;
    point.kind = kind;
    point.sequenceNumber = sequenceNumber;
    auto held = Lock();
    // The clear word is read under the lock and fixed in the point here; a later SetClearWord does
    // not alter a clear already queued.
    point.clearCount = kind == kClearPoint ? clearWord_ : 0;
    if (kind == kStartPoint)
        started_ = true;
    points.push_front(point);
}

void PvtPointQueue::ClearPvtQueue()
{
    auto held = Lock();
    points.clear();
    // What was dropped is not closed.
    closingOwed_ = false;
    if (form_ == Form::Can) {
        // The counter takes the number before it is raised: with a current number of 0x105 the
        // counter becomes 5 and the current number 0x106, so a second clear gives 6.
        counter_ = current_.sequenceNumber & 0xFF;
        ++current_.sequenceNumber;
    } else {
        counter_ = 0;
    }
}

void PvtPointQueue::ClearSentPoints()
{
    {
        // The sent-queue lock is released before the point-queue lock is taken, so the two are not
        // nested here. The history of consumed points stays.
        std::lock_guard held(sentLock_);
        sent_.clear();
    }
    // The drive's buffer is being cleared: a profile cut short is not
    // closed afterwards.
    auto held = Lock();
    closingOwed_ = false;
}

void PvtPointQueue::PeekPvtPoint(std::size_t n)
{
    auto held = Lock();
    if (points.empty())
        return;
    n = std::clamp<std::size_t>(n, 1, points.size());
    const PvtPointRecord& point = points[n - 1];
    if (form_ == Form::Can || point.kind == kDataPoint) {
        // A command point leaves the current point as it was. For the others the owed flag is set
        // anew each time, so choosing a later point that does not end a profile also withdraws an
        // earlier debt.
        current_ = point;
        closingOwed_ = point.state == kEndPoint && point.time != 0;
    }
}

std::size_t PvtPointQueue::AppendRepeatedPoints(std::size_t n)
{
    auto held = Lock();
    if (current_.state == kEndPoint && current_.time != 0) {
        // Zeroing the time in the current point itself makes this happen once: the next call finds
        // time 0 and appends nothing. The closing copy takes the running number, and the counter
        // restarts at 0 for the next stream.
        current_.time = 0;
        current_.sequenceNumber = counter_;
        counter_ = 0;
        points.push_back(current_);
        closingOwed_ = false;
        return 1;
    }
    if (current_.state != kConstantVelocity && current_.state != kRepeat)
        return 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The current point itself moves on, so a later call continues where this one stopped.
        // From position 100 with a relative position of 5, two copies land at 105 and 110; if the
        // counter stands at 255 they are numbered 255 and 0.
        current_.absolutePosition += current_.relativePosition;
        current_.sequenceNumber = counter_;
        points.push_back(current_);
        counter_ = (counter_ + 1) % kSequenceModulo;
    }
    return n;
}

bool PvtPointQueue::IsClosingPointOwed() const
{
    auto held = Lock();
    return closingOwed_ && current_.state == kEndPoint && current_.time != 0;
}

bool PvtPointQueue::IsFrontPointPending() const
{
    if (form_ == Form::Can)
        return false;
    auto held = Lock();
    return !points.empty() && points.front().kind != kDataPoint;
}

bool PvtPointQueue::CountPointsToEnd(std::size_t& n)
{
    auto held = Lock();
    const std::size_t limit = std::min(n, points.size());
    for (std::size_t i = 0; i < limit; ++i) {
        const PvtPointRecord& point = points[i];
        // With times 10, 10, 0, 10 and n = 4 the walk stops at the third point and n becomes 3. In
        // the serial form the kind is tested too, since a command point made by QueuePvtPointRaw
        // also has time 0 and would end the count early.
        if (point.time == 0 && (form_ == Form::Can || point.kind == kDataPoint)) {
            n = i + 1;
            started_ = false;
            return true;
        }
    }
    n = limit;
    return false;
}

void PvtPointQueue::ConsumePoints(std::size_t pointsInDrive, std::size_t n)
{
    std::lock_guard sentHeld(sentLock_);
    const std::size_t consumed = pointsInDrive > sent_.size() ? sent_.size() : sent_.size() - pointsInDrive;
    // With five sent points and two still in the drive, three are consumed: the third becomes A
    // and the second B. When just one is consumed, the old A must move to B before it is
    // overwritten.
    if (consumed >= 2) {
        historyB_ = sent_[consumed - 2];
        historyA_ = sent_[consumed - 1];
    } else if (consumed == 1) {
        historyB_ = historyA_;
        historyA_ = sent_.front();
    }
    sent_.erase(sent_.begin(), sent_.begin() + static_cast<std::ptrdiff_t>(consumed));
    auto held = Lock();
    const std::size_t count = std::min(n, points.size());
    // The waiting points are copied, not moved; they stay in the queue until they are popped or
    // cleared.
    sent_.insert(sent_.end(), points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count));
}

std::size_t PvtPointQueue::Size() const
{
    auto held = Lock();
    return points.size();
}

std::size_t PvtPointQueue::SentSize() const
{
    std::lock_guard held(sentLock_);
    return sent_.size();
}

uint32_t PvtPointQueue::SequenceCounter() const
{
    auto held = Lock();
    return counter_;
}

void PvtPointQueue::SetSequenceCounter(uint32_t counter)
{
    auto held = Lock();
    // Keeps the counter within 0 to 255, the range the other methods step it through.
    counter_ = counter % kSequenceModulo;
}

void PvtPointQueue::SetClearWord(uint32_t word)
{
    auto held = Lock();
    clearWord_ = word;
}

bool PvtPointQueue::IsStarted() const
{
    auto held = Lock();
    return started_;
}

void PvtPointQueue::SetStarted(bool started)
{
    auto held = Lock();
    started_ = started;
}

PvtPointRecord PvtPointQueue::CurrentPoint() const
{
    auto held = Lock();
    return current_;
}

PvtPointRecord PvtPointQueue::HistoryA() const
{
    std::lock_guard held(sentLock_);
    return historyA_;
}

PvtPointRecord PvtPointQueue::HistoryB() const
{
    std::lock_guard held(sentLock_);
    return historyB_;
}
