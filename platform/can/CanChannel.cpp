/*
 * Runs one CAN handle over a backend: callers send on their own threads, while a receiver thread
 * moves incoming frames into a bounded queue that the read calls take from. A bit rate must be
 * accepted before the bus goes on; going on starts the thread, going off stops and joins it. The
 * receiver thread takes queueLock_ but not busLock_, so a caller can hold busLock_ while joining
 * it. Reads look at the queue alone, so frames received earlier can still be read after bus-off.
 */
#include "platform/can/CanChannel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace qvx::can {

namespace {

using Clock = std::chrono::steady_clock;
// How long one Receive of the receiver thread waits before it looks at its
// stop flag again.
constexpr int kReceiveSlice = 100;

bool Matches(const CanFrame& frame, std::int32_t id)
{
    // The flags are not compared, so a standard and an extended frame with the same number both
    // match.
    return frame.id == static_cast<std::uint32_t>(id);
}

}  // namespace

CanChannel::CanChannel(std::unique_ptr<CanBackend> backend) : backend_(std::move(backend)) {}

CanChannel::~CanChannel()
{
    // A std::thread destroyed while joinable ends the process, so the receiver is joined before
    // the members go.
    BusOff();
}

canStatus CanChannel::SetBusParams(std::int32_t freq)
{
    const std::int32_t rate = CanBitRateOf(freq);
    if (rate <= 0)
        return canERR_PARAM;
    std::lock_guard guard(busLock_);
    // The receiver stops while its node moves to the new rate.
    if (busOn_)
        StopReceiver();
    const canStatus status = backend_->SetBitRate(rate);
    if (status == canOK)
        bitRate_ = rate;
    // The receiver restarts even when the backend refused the rate, so the handle stays on and
    // bitRate_ keeps its old value.
    if (busOn_ && !StartReceiver()) {
        backend_->BusOff();
        busOn_ = false;
        return canERR_HARDWARE;
    }
    return status;
}

canStatus CanChannel::BusOn()
{
    std::lock_guard guard(busLock_);
    if (busOn_)
        return canOK;
    // bitRate_ stays 0 until a SetBusParams call succeeds.
    if (bitRate_ == 0)
        return canERR_PARAM;
    const canStatus status = backend_->BusOn();
    if (status != canOK)
        return status;
    // The backend goes on first, because the loop ends at the first Receive status other than
    // canOK.
    if (!StartReceiver()) {
        backend_->BusOff();
        return canERR_HARDWARE;
    }
    busOn_ = true;
    return canOK;
}

bool CanChannel::StartReceiver()
{
    {
        std::lock_guard queueGuard(queueLock_);
        // After an earlier stop the flag is still true, and a new loop would return at its first
        // check.
        stopReceiver_ = false;
    }
    try {
        receiver_ = std::thread([this] { ReceiverLoop(); });
    } catch (...) {
        return false;
    }
    return true;
}

canStatus CanChannel::BusOff()
{
    std::lock_guard guard(busLock_);
    if (!busOn_)
        return canOK;
    // The join comes before the backend goes off, so no Receive is running while it closes.
    StopReceiver();
    busOn_ = false;
    return backend_->BusOff();
}

void CanChannel::StopReceiver()
{
    {
        std::lock_guard guard(queueLock_);
        stopReceiver_ = true;
    }
    // The flag is set before the wake; the other way round, the loop could wake, find it false and
    // wait another slice of up to 100 ms.
    backend_->WakeReceiver();
    if (receiver_.joinable())
        receiver_.join();
}

void CanChannel::ReceiverLoop()
{
    std::vector<CanFrame> frames;
    for (;;) {
        {
            std::lock_guard guard(queueLock_);
            if (stopReceiver_)
                return;
        }
        frames.clear();
        const canStatus status = backend_->Receive(frames, kReceiveSlice);
        if (!frames.empty()) {
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
            {
                std::lock_guard guard(queueLock_);
                for (CanFrame& frame : frames) {
                    // All frames of one batch share one time, cut to 32 bits, so it starts again
                    // from 0 about every 49.7 days.
                    frame.time = static_cast<std::uint32_t>(now.count());
                    if (queue_.size() >= kReceiveQueueCapacity)
                        queue_.pop_front();
                    queue_.push_back(frame);
                }
            }
            // Waiters may want different identifiers, so waking just one could pick a thread this
            // frame does not help.
            queueChanged_.notify_all();
        }
        // Frames that came along with a failure are already queued when the thread ends.
        if (status != canOK)
            return;
    }
}

canStatus CanChannel::Write(std::int32_t id, const void* msg, std::uint32_t dlc, std::uint32_t flag,
                            std::uint32_t timeout)
{
    if (dlc > 8 || id < 0 || (msg == nullptr && dlc != 0))
        return canERR_PARAM;
    // 0x7FF is the largest 11-bit identifier; 0x800 is accepted only with canMSG_EXT.
    if ((flag & canMSG_EXT) == 0 && id > 0x7FF)
        return canERR_PARAM;
    CanFrame frame;
    frame.id = static_cast<std::uint32_t>(id);
    frame.dlc = static_cast<std::uint8_t>(dlc);
    frame.flags = flag;
    if (dlc != 0)
        std::memcpy(frame.data.data(), msg, dlc);
    std::lock_guard guard(busLock_);
    if (!busOn_)
        return canERR_TIMEOUT;
    // busLock_ is held for the whole send, so a BusOff from another thread waits until it ends.
    return backend_->Send(frame, timeout);
}

canStatus CanChannel::ReadSyncSpecific(std::int32_t id, std::uint32_t timeout)
{
    std::unique_lock guard(queueLock_);
    const bool found = queueChanged_.wait_for(guard, std::chrono::milliseconds(timeout), [&] {
        // The condition is tested before the first wait, so a frame queued earlier answers at
        // once. The frame stays queued, and another reader may take it before this caller does.
        return std::any_of(queue_.begin(), queue_.end(), [&](const CanFrame& f) { return Matches(f, id); });
    });
    return found ? canOK : canERR_TIMEOUT;
}

canStatus CanChannel::ReadSpecific(std::int32_t id, void* msg, std::uint32_t* dlc, std::uint32_t* flag,
                                   std::uint32_t* time)
{
    std::lock_guard guard(queueLock_);
    const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const CanFrame& f) { return Matches(f, id); });
    if (it == queue_.end())
        return canERR_NOMSG;
    CopyOut(*it, msg, dlc, flag, time);
    queue_.erase(it);
    return canOK;
}

canStatus CanChannel::ReadWait(std::int32_t* id, void* msg, std::uint32_t* dlc, std::uint32_t* flag,
                               std::uint32_t* time, std::uint32_t timeout)
{
    std::unique_lock guard(queueLock_);
    if (!queueChanged_.wait_for(guard, std::chrono::milliseconds(timeout), [&] { return !queue_.empty(); }))
        return canERR_NOMSG;
    const CanFrame frame = queue_.front();
    queue_.pop_front();
    if (id != nullptr)
        *id = static_cast<std::int32_t>(frame.id);
    CopyOut(frame, msg, dlc, flag, time);
    return canOK;
}

void CanChannel::CopyOut(const CanFrame& frame, void* msg, std::uint32_t* dlc, std::uint32_t* flag, std::uint32_t* time)
{
    // Copies dlc bytes only: with a dlc of 3, bytes 3 to 7 of the caller's buffer keep their old
    // content.
    if (msg != nullptr)
        std::memcpy(msg, frame.data.data(), frame.dlc);
    if (dlc != nullptr)
        *dlc = frame.dlc;
    if (flag != nullptr)
        *flag = frame.flags;
    if (time != nullptr)
        *time = frame.time;
}

}  // namespace qvx::can
