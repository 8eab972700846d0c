#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

// One queued PVT point in drive units. The CAN form has no use for the clear
// count and the kind; its packer sends the time and the sequence number.
struct PvtPointRecord {
    double relativePosition = 0.0;
    double absolutePosition = 0.0;
    double velocity = 0.0;
    double acceleration = 0.0;
    int32_t time = 0;
    uint32_t clearCount = 0;
    uint32_t sequenceNumber = 0;
    uint32_t kind = 0;
    uint32_t state = 0;
    uint32_t applicationId = 0;
};

// The point queue of a PVT block with its own lock, taken around every
// removal and insertion (the packer takes the front point on the
// communication thread while callers queue more), and the stream state
// around it: the points handed to the drive and not yet known consumed, the
// sequence counter, the last point chosen for sending and the last two the
// drive consumed. A copy carries the points and the state, not the locks.
//
// Two forms: the serial-type links' queue (command points go to the front,
// the end of a stream is a zero-time data point) and the CAN queue (every
// point at the back, no command points).
//
// Locks: the point-queue lock (Lock()) guards the points, the counter, the
// clear word, the current point, the closing point owed and the started
// flag; the sent-queue lock
// guards the sent points and the history. ConsumePoints holds both, the
// sent-queue lock first; nothing else holds both.
class PvtPointQueue {
public:
    enum class Form { Serial, Can };

    // Point kinds of the serial form.
    static constexpr uint32_t kStartPoint = 0;
    static constexpr uint32_t kClearPoint = 1;
    static constexpr uint32_t kDataPoint = 3;
    static constexpr uint32_t kArmPoint = 6;
    // Point states of the client's records.
    static constexpr uint32_t kConstantVelocity = 2;
    static constexpr uint32_t kEndPoint = 3;
    static constexpr uint32_t kRepeat = 4;
    // The clear word of a clear command.
    static constexpr uint32_t kClearAll = 16;

    explicit PvtPointQueue(Form form = Form::Serial);
    PvtPointQueue(const PvtPointQueue& other);
    PvtPointQueue& operator=(const PvtPointQueue& other);

    std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(lock_); }
    Form GetForm() const { return form_; }

    // Removes the front point into `point`; false (point untouched) when empty.
    bool PopFront(PvtPointRecord& point);

    // Stamps the point with the counter (and, serial form, a zero clear
    // count) and queues it: data points at the back, command points at the
    // front; on CAN always at the back. The counter then moves on, to 0
    // after a zero-time point.
    void QueuePvtPoint(PvtPointRecord point);
    // A command point of `kind` with `sequenceNumber` at the front; a clear
    // carries the clear word, a start sets the started flag. Nothing else
    // of the point is set and the counter stays.
    void QueuePvtPointRaw(uint32_t kind, uint32_t sequenceNumber);
    // Empties the point queue. Serial form: the counter becomes 0. CAN: it
    // becomes the low byte of the current point's sequence number, which
    // moves on by one.
    void ClearPvtQueue();
    void ClearSentPoints();
    // Copies point `n` from the front (1 the first; 0 also the first; at
    // most the last) into the current point: serial form only data points.
    void PeekPvtPoint(std::size_t n);
    // With an empty queue and room for `n` points: after an end point with
    // a time, one terminating zero-time copy of it; in constant-velocity or
    // repeat state, `n` copies moved on by the relative position each.
    // Returns how many points were appended.
    std::size_t AppendRepeatedPoints(std::size_t n);
    // The last point chosen for sending ended a profile with a time, and
    // its closing zero-time copy was not appended yet (nor the queue
    // emptied since): the stream still owes the drive that point.
    bool IsClosingPointOwed() const;
    // Serial form: a command point waits at the front.
    bool IsFrontPointPending() const;
    // Walks at most `n` points from the front and stops after the first
    // end point (time 0; serial form also a data point), lowering `n` to
    // the points walked. True (and the started flag cleared) when the end
    // point is among them.
    bool CountPointsToEnd(std::size_t& n);
    // The drive holds `pointsInDrive`: the sent points it no longer holds
    // are consumed (the newest two kept as history), and copies of the
    // first `n` waiting points join the sent points.
    void ConsumePoints(std::size_t pointsInDrive, std::size_t n);

    std::size_t Size() const;
    std::size_t SentSize() const;
    uint32_t SequenceCounter() const;
    void SetSequenceCounter(uint32_t counter);
    void SetClearWord(uint32_t word);
    bool IsStarted() const;
    void SetStarted(bool started);
    // The last data point chosen for sending.
    PvtPointRecord CurrentPoint() const;
    // The most recently consumed point (A) and the one before it (B).
    PvtPointRecord HistoryA() const;
    PvtPointRecord HistoryB() const;

    // The points; touch them only while holding Lock().
    std::deque<PvtPointRecord> points;

private:
    static PvtPointRecord NoPoint();

    Form form_ = Form::Serial;
    mutable std::mutex lock_;
    std::deque<PvtPointRecord> sent_;  // guarded by sentLock_
    uint32_t counter_ = 0;
    uint32_t clearWord_ = 0;
    PvtPointRecord current_ = NoPoint();
    PvtPointRecord historyA_ = NoPoint();  // guarded by sentLock_
    PvtPointRecord historyB_ = NoPoint();  // guarded by sentLock_
    bool started_ = false;
    bool closingOwed_ = false;
    mutable std::mutex sentLock_;
};
