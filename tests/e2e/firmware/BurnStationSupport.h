#pragma once
// What the end-to-end firmware tests share whatever the link: images the
// simulated boot loader accepts, the reply clock of a communication thread
// on the tests' virtual clock, and a caller that starts an update and polls
// it as a program would.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/firmware/FirmwareBurn.h"
#include "server/link/CommunicationManager.h"
#include "server/session/DriveSession.h"
#include "tests/server/firmware/VirtualBurnClock.h"
#include "tools/drivesim/BootLoader.h"
#include "tools/drivesim/DriveSimulator.h"

namespace burnstation {

inline constexpr const char* kCompleted = "Updating firmware completed.";

// An image of `size` bytes of `fill` whose word sum is 0.
inline std::string ZeroSumImage(std::size_t size, std::uint8_t fill)
{
    return drivesim::ZeroSumImage(std::string(size, static_cast<char>(fill)));
}

inline std::string Join(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += "[" + text + "] ";
    return all;
}

// The statuses a caller polled from a single-segment burn of `kind` on a
// running drive: the opening ones, "Burning ... segment" at every step
// until the queue is empty, then the rate text and the completion.
inline void ExpectSingleSegmentBurn(const std::vector<std::string>& texts, const std::string& kind,
                                    const std::string& rateText)
{
    const std::vector<std::string> opening{
        "Validating firmware file",      "Processing " + kind + " segment",   "Reading the project from the drive.",
        "Switching to Bootloader mode.", "Retrieving burn information . . .", "Erasing non-volatile program memory.",
        "Validating the erase.",         "Transferring " + kind + " data."};
    std::size_t at = opening.size();
    ASSERT_GT(texts.size(), at + 2);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + at), opening);
    while (at < texts.size() && texts[at] == "Burning " + kind + " segment")
        ++at;
    EXPECT_GT(at, opening.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin() + at, texts.end()),
              (std::vector<std::string>{rateText, kCompleted}));
}

// The communication thread's reply waits on the virtual clock: a request
// is in flight from the moment it is sent until the simulated drive has
// answered it or chosen not to; after that choice time may run to the
// reply time-out.
class LinkReplyClock : public IReplyClock {
public:
    enum class Reply { InFlight, Answered, Unanswered };

    explicit LinkReplyClock(CVirtualBurnClock& clock) : clock_(clock) {}

    // Before the manager is given this clock: `mark` notes the drive's
    // counts as a request goes out, `reply` tells what became of it since.
    void SetDrive(std::function<void()> mark, std::function<Reply()> reply)
    {
        mark_ = std::move(mark);
        reply_ = std::move(reply);
    }

    void FrameSending() override { mark_(); }

    bool WaitForReply(std::chrono::milliseconds timeOut, const std::function<bool()>& stopping) override
    {
        bool answered = false;
        clock_.Join();
        clock_.WaitUntil(clock_.After(timeOut), [&] {
            if (stopping())
                return true;
            const Reply reply = reply_();
            answered = reply == Reply::Answered;
            unanswered_ = reply == Reply::Unanswered;
            return answered;
        });
        unanswered_ = false;
        clock_.Leave();
        return answered;
    }

    TimePoint Now() override { return clock_.Now(); }

    // The caller's waits (the wind-down, the probe, the project transfers)
    // come from the engine's worker or the test's thread, both taking part
    // in the clock already.
    bool WaitUntil(TimePoint deadline, const std::function<bool()>& ready) override
    {
        return clock_.WaitUntil(deadline, ready);
    }

    // The communication thread waits for the answer to a request the drive
    // chose not to answer.
    bool WaitsInVain() const { return unanswered_; }

private:
    CVirtualBurnClock& clock_;
    std::function<void()> mark_;
    std::function<Reply()> reply_;
    std::atomic<bool> unanswered_{false};
};

// A drive the simulator plays on a serial or Ethernet link: a request is
// answered once the drive's answer count has moved since it went out, and
// unanswered once its count of requests it chose not to answer has.
inline void FollowDrive(LinkReplyClock& replyClock, drivesim::DriveSimulator& sim, drivesim::SimulatorStats& sent)
{
    replyClock.SetDrive([&sim, &sent] { sent = sim.Stats(); },
                        [&sim, &sent] {
                            const drivesim::SimulatorStats now = sim.Stats();
                            if (now.answers > sent.answers)
                                return LinkReplyClock::Reply::Answered;
                            return now.unanswered > sent.unanswered ? LinkReplyClock::Reply::Unanswered
                                                                    : LinkReplyClock::Reply::InFlight;
                        });
}

// Gives the session's engine and communication thread the clocks; time
// moves only while the manager has nothing queued or in flight, or waits
// for an answer that will not come.
inline void UseClocks(CDriveSession& session, CVirtualBurnClock& clock, LinkReplyClock& replyClock)
{
    clock.SetQuietTest([&session, &replyClock] {
        CCommunicationManager& manager = session.Manager();
        return (manager.QueueLength() == 0 && !manager.IsBusy() && !manager.IsReadBackPending()) ||
               replyClock.WaitsInVain();
    });
    session.Manager().SetReplyClock(&replyClock);
    session.Burner().SetClock(&clock);
}

// Starts an update and lets virtual time run until the engine parks.
inline int32_t Burn(CDriveSession& session, CVirtualBurnClock& clock, const std::string& upgrade,
                    const std::string& downgrade, int32_t reconfigure)
{
    int32_t code = -1;
    session.BurnFirmwareFile(upgrade, downgrade, reconfigure, &code);
    clock.WaitUntil(IBurnClock::TimePoint::max(), [&session] { return session.Burner().IsParked(); });
    return code;
}

// What a caller polling the progress sees, until the update is over.
inline std::vector<std::string> Poll(CDriveSession& session, int32_t* lastCode, int32_t* lastProgress)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 1000 && session.Burner().IsUpdateInProgress() != 0; ++i) {
        int32_t code = 0;
        std::string text;
        *lastProgress = session.GetFirmwareBurnProgress(&code, &text);
        *lastCode = code;
        texts.push_back(text);
    }
    return texts;
}

inline std::string RateText(CDriveSession& session)
{
    return "Drive communication rate is " + session.Manager().GetBaudRate() + " bits/s.";
}

}  // namespace burnstation
