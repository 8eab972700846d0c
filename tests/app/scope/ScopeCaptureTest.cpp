// The oscilloscope's capture engine without windows, against the fake
// server and a test host: the sample-read chunks of both trace layouts, the
// trigger and channel set-up the drive is given, the capture thread's
// passes (commands, Single mode, failures, thrown errors, stop), and the
// capture file's writer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FakePellix.h"
#include "ScopeTestHost.h"
#include "app/scope/ScopeCapture.h"
#include "app/scope/TraceLogger.h"
#include "platform/com/ComObject.h"

namespace {

using kv_scope::IScopeCaptureHost;
using kv_scope::RunButton;
using kv_scope::ScopeCapture;
using kv_scope::ScopeCaptureState;
using kv_scope::ScopePlotBlock;

// A code as the server's signed parameter argument receives it.
int32_t L(uint32_t code)
{
    // Codes such as 0x80000004 have the top bit set and become negative here; their 32 bits stay
    // the same, which is what the recorded call texts compare.
    return static_cast<int32_t>(code);
}

// For progress the host is not told of: polls until it holds or a
// generous deadline passes.
template <class P>
bool Eventually(P predicate)
{
    // The steady clock is not moved by changes to the system time, so the deadline cannot jump.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The predicate is asked before the deadline is looked at, so a condition that already holds
    // returns true without a sleep.
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Packs the values as raw bytes in the machine's own double format, eight bytes each, to serve as
// the answer to GetTraceData.
std::vector<uint8_t> Doubles(const std::vector<double>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(double));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The engine works on the fixture's host, channel list, signal map and state, so tests steer it
// and read its results through these members. It has to go before the objects it uses.
class ScopeCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IPellix* server = nullptr;
        // The creation hands over one reference, which the raw pointer keeps until TearDown
        // releases it.
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&server)));
        pellix = static_cast<FakePellix*>(server);
        pellix->RestoreDefaults();
        // No waiting between polls, so the thread tests get through many passes in a short time.
        state.pollInterval = 0;
        for (int32_t id : {1, 2, 23}) {
            ScopeChannel& row = signals[id];
            row.name = "Signal " + std::to_string(id);
            // Signal 2 is the only one that takes two words per row; 1 and 23 take one each. The
            // tests' word counts and trace lengths rest on this.
            row.singleWord = id != 2;
            row.traceSelector = 100 + id;
            row.scale.SetUnit("Amps", 1, ' ');
        }
    }
    void TearDown() override
    {
        // The engine goes first because it still uses the server; the reference is given back only
        // afterwards. The check covers a SetUp that failed before pellix was set.
        capture.reset();
        if (pellix)
            pellix->Release();
    }
    // Kept apart from SetUp so that a test can build a new engine in the middle of its run, as the
    // loop over both layouts does through Arrange.
    void Make() { capture = std::make_unique<ScopeCapture>(pellix, host, list, signals, state); }
    // The recorded calls of the named methods as texts, in the order they were made, ready to
    // compare with PellixCall.
    std::vector<std::string> Calls(const std::vector<std::string>& methods) { return pellix->CallTexts(methods); }
    // Empties the command queue and returns what was in it. Tests also call it just to drop the
    // commands a set-up step left behind. A 0 cannot end the loop because real commands may follow
    // it, so a fixed 64 takes are made.
    std::vector<uint32_t> Commands()
    {
        std::vector<uint32_t> codes;
        // 0 is both "no command" and the constructor's first entry.
        for (int n = 0; n < 64; ++n)
            if (const uint32_t code = capture->TakeCommand())
                codes.push_back(code);
        return codes;
    }

    // Holds the reference taken in SetUp.
    FakePellix* pellix = nullptr;
    TestHost host;
    ScopeSignalMap signals;
    ScopeChannelList list;
    ScopeCaptureState state;
    std::unique_ptr<ScopeCapture> capture;
};

// ------------------------------------------------------------ sample reads

TEST_F(ScopeCaptureTest, SampleReadsInChunksOfWholeRowsForBothLayouts)
{
    // The words to fetch, the rows they make up and the read codes expected for them, in order; no
    // codes means that nothing may be requested.
    struct Case {
        bool split;
        int32_t words;
        int32_t rows;
        std::vector<uint32_t> codes;
    };
    // In the split layout the code carries the chunk's word count: a chunk of 120 words is
    // (0x40002 + 120) | 0x14000000.
    auto split = [](std::vector<int> sizes) {
        std::vector<uint32_t> codes;
        for (int k : sizes)
            codes.push_back((0x40002u + static_cast<uint32_t>(k)) | 0x14000000u);
        return codes;
    };
    const uint32_t c = 0x12000000u;
    // A split chunk holds at most 122 words, cut down to whole rows. 300 words in 100 rows are 3
    // per row, so 40 rows or 120 words fit, giving 120, 120 and 60. 1300 words in 100 rows are 13
    // per row, so nine rows or 117 words fit, eleven times, with 13 left. 30 words in 31 rows
    // divide to a width of 0, and nothing is sent.
    const Case cases[] = {
        {true, 300, 100, split({120, 120, 60})},
        {true, 1000, 1000, split({122, 122, 122, 122, 122, 122, 122, 122, 24})},
        {true, 1300, 100, split({117, 117, 117, 117, 117, 117, 117, 117, 117, 117, 117, 13})},
        {false, 30, 10, {0x40084u | c}},
        {false, 600, 200, {0x40089u | c, 0x40089u | c, 0x40086u | c}},
        // No row width: nothing is requested (and no division by zero).
        {true, 300, 0, {}},
        {true, 30, 31, {}},
        {false, 30, 0, {}},
        {false, 30, 31, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.words) + " words, " + std::to_string(k.rows) + " rows");
        // Each case is compared with its own reads only.
        pellix->ClearCalls();
        std::deque<uint32_t> tickets;
        // Starts at a value other than 0, so the check for the combined layout proves that the
        // call has reset it.
        int32_t lastCount = 7;
        const bool sent = ScopeCapture::QueueSampleReads(*pellix, k.split, k.words, k.rows, tickets, lastCount);
        EXPECT_EQ(sent, !k.codes.empty());
        std::vector<std::string> expected;
        for (uint32_t code : k.codes)
            expected.push_back(PellixCall("ReadParameterVerifiedFromDrive", code));
        EXPECT_EQ(Calls({"ReadParameterVerifiedFromDrive"}), expected);
        // One ticket per request, so that each read's completion can be followed.
        EXPECT_EQ(tickets.size(), k.codes.size());
        if (!k.split && sent) {
            EXPECT_EQ(lastCount, 0);
        }
    }
}

// ----------------------------------------------------------------- set-up

TEST_F(ScopeCaptureTest, TriggerModesWriteTheirTypeDelayAndCommands)
{
    // The host supplies mode, position and slope; the expected writes include their order, which
    // is not the same in all modes.
    struct Case {
        int32_t mode;
        int32_t position;
        int32_t slope;
        std::vector<std::string> writes;
        std::vector<uint32_t> commands;
    };
    // Auto and Roll write the delay first and then the type; Normal and Single write the type
    // first. Auto has a delay of 100 and Roll one of 0. The other two take 100 - position - 1, so
    // position 50 gives 49 and position 30 gives 69. Their slope picks the type, 4 for slope 0 and
    // 5 for slope 1. Roll alone also queues 0x60000.
    const Case cases[] = {
        {kv_scope::kTriggerAuto,
         50,
         0,
         {PellixCall("SetParameterValueInt", L(0x80000004u), 100),
          PellixCall("SetParameterValueInt", L(0x80000000u), 3)},
         {0x60004}},
        {kv_scope::kTriggerRoll,
         50,
         0,
         {PellixCall("SetParameterValueInt", L(0x80000004u), 0), PellixCall("SetParameterValueInt", L(0x80000000u), 2)},
         {0x60004, 0x60000}},
        {kv_scope::kTriggerNormal,
         50,
         1,
         {PellixCall("SetParameterValueInt", L(0x80000000u), 5),
          PellixCall("SetParameterValueInt", L(0x80000004u), 49)},
         {0x60004}},
        {kv_scope::kTriggerSingle,
         30,
         0,
         {PellixCall("SetParameterValueInt", L(0x80000000u), 4),
          PellixCall("SetParameterValueInt", L(0x80000004u), 69)},
         {0x60004}},
    };
    Make();
    capture->SetInitialised(true);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        // Drops what the constructor or the former mode left in the queue, so the check below sees
        // this mode's commands alone.
        Commands();
        pellix->ClearCalls();
        host.mode = k.mode;
        host.position = k.position;
        host.slope = k.slope;
        capture->ApplyTriggerMode();
        EXPECT_EQ(Calls({"SetParameterValueInt"}), k.writes);
        EXPECT_EQ(Commands(), k.commands);
        // The same in all four modes: it does not follow the delay.
        EXPECT_EQ(state.rowsAfterRearm, 100);
    }
}

// Follows the channel list into the drive: each channel's selector goes to the next code from
// 0x80000008, and after them the trace length goes to 0x80000007.
TEST_F(ScopeCaptureTest, ChannelsGiveSelectorsWordsPerRowTraceLengthAndColours)
{
    Make();
    list.AddChannel(*signals.find(1));
    list.AddChannel(*signals.find(2));
    list.AddChannel(*signals.find(23));
    capture->ApplyChannelsToDrive();
    EXPECT_EQ(Calls({"SetParameterValueInt"}),
              (std::vector<std::string>{PellixCall("SetParameterValueInt", L(0x80000008u), 101),
                                        PellixCall("SetParameterValueInt", L(0x80000009u), 102),
                                        PellixCall("SetParameterValueInt", L(0x8000000Au), 123),
                                        PellixCall("SetParameterValueInt", L(0x80000007u), 400)}));
    // Signals 1 and 23 take one word and signal 2 takes two, 1 + 2 + 1 = 4; over 100 rows this
    // gives the length of 400 written above.
    EXPECT_EQ(state.wordsPerRow, 4);
    // A COLORREF holds blue, green and red from the high byte down, so these are white, yellow and
    // red in channel order.
    EXPECT_EQ(host.colours, (std::vector<COLORREF>{0xFFFFFF, 0x00FFFF, 0x0000FF}));

    // Two channels go: the three former selectors past the one left are
    // cleared.
    pellix->ClearCalls();
    // The indexes are positions in the list at the time of the call. Removing 0 drops signal 1 and
    // moves the others up, so removing 1 then drops signal 23 and signal 2 is left, with selector
    // 102 and a length of 2 * 100.
    list.RemoveChannel(0);
    list.RemoveChannel(1);
    capture->ApplyChannelsToDrive();
    EXPECT_EQ(Calls({"SetParameterValueInt"}),
              (std::vector<std::string>{PellixCall("SetParameterValueInt", L(0x80000008u), 102),
                                        PellixCall("SetParameterValueInt", L(0x80000009u), 0),
                                        PellixCall("SetParameterValueInt", L(0x8000000Au), 0),
                                        PellixCall("SetParameterValueInt", L(0x8000000Bu), 0),
                                        PellixCall("SetParameterValueInt", L(0x80000007u), 200)}));
    EXPECT_EQ(capture->ChannelCount(), 1);
}

// With no channel left there is nothing to capture, so the engine ends up paused and the drive
// gets a trace length of 12 instead of a product with zero words per row.
TEST_F(ScopeCaptureTest, RemovingTheLastChannelPausesAndLeavesTheShortTrace)
{
    Make();
    capture->SetInitialised(true);
    list.AddChannel(*signals.find(1));
    capture->ApplyChannelsToDrive();
    // Takes away the commands of the set-up, so those checked at the end come from the removal.
    Commands();
    pellix->ClearCalls();
    std::vector<int32_t> removed;
    // The callback is given the id of each removed signal, not its position in the list.
    capture->RemoveAllChannels([&](int32_t id) { removed.push_back(id); });
    EXPECT_EQ(removed, std::vector<int32_t>{1});
    EXPECT_TRUE(capture->Paused());
    const auto writes = Calls({"SetParameterValueInt"});
    // Guards the two accesses from the end; what is written before them is left open.
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[writes.size() - 2], PellixCall("SetParameterValueInt", L(0x80000000u), 1));
    EXPECT_EQ(writes.back(), PellixCall("SetParameterValueInt", L(0x80000007u), 12));
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{0x40060000, 0x60000}));
}

// --------------------------------------------------------- capture thread

class CaptureThreadTest : public ScopeCaptureTest {
protected:
    // Two channels (a 16-bit and a 32-bit signal), a captured buffer of
    // three rows, split layout.
    void Arrange()
    {
        Make();
        list.AddChannel(*signals.find(1));
        list.AddChannel(*signals.find(2));
        // Three rows throughout, so one fetch brings the whole buffer; ApplyChannelsToDrive comes
        // after these values and works with them.
        state.traceDepth = 3;
        state.rowsAfterRearm = 3;
        state.rowsPerFetch = 3;
        capture->ApplyChannelsToDrive();
        capture->SetCachedLayout(3, 2);
        FakePellix::Answer depth;
        depth.value = 9;  // 3 words per row x 3 rows
        // Nine words make the split sample read 0x40002 + 9, with its flags 0x1404000B. Other
        // tests set answers or hooks on exactly that code, so a change to the channels or the
        // depth has to be carried over to them.
        pellix->SetAnswer("GetParameterValueInt", L(0x80000007u), depth);
        FakePellix::Answer rows;
        pellix->SetTraceChannels(2);
        // The server delivers the samples row by row: (1, 10), (2, 20), (3, 30). The first value
        // of each pair belongs to signal 1, the second to signal 2.
        rows.bytes = Doubles({1, 10, 2, 20, 3, 30});
        pellix->SetAnswer("GetTraceData", 3, rows);
        capture->SetInitialised(true);
    }
    // The capture thread changes the counter while tests look at it, so it is read under the
    // host's lock.
    int Posted()
    {
        std::lock_guard guard(host.lock);
        return host.posted;
    }
};

// Two runs of the same engine: the first shows what a pass does with an empty queue, the second
// what a queued command adds, and that capturing can start again after a stop.
TEST_F(CaptureThreadTest, AFirstPassTakesNoCommandThenACommandReArmsAndRowsArePlotted)
{
    Arrange();
    // The constructor's 0 is no command: nothing is written before the
    // first status read.
    pellix->ClearCalls();
    capture->StartCapture();
    ASSERT_TRUE(host.WaitFor([&] { return host.posted >= 1; }));
    // Stopped before the calls and blocks are examined, so that no further pass changes them.
    capture->StopCapture();
    const auto calls = Calls({"WriteParameterVerifiedToDrive", "ReadParameterVerifiedFromDrive"});
    ASSERT_FALSE(calls.empty());
    // The status code 0x40000 with the flag 0x2000000; it being the first call shows that no write
    // came before it.
    EXPECT_EQ(calls.front(), PellixCall("ReadParameterVerifiedFromDrive", 0x2040000u));
    std::optional<ScopePlotBlock> block = capture->TakePlotBlock();
    ASSERT_TRUE(block);
    ASSERT_EQ(block->channels, 2);
    ASSERT_EQ(block->rows, 3);
    // Both signals were given the same unit in SetUp, so one gain serves for both channels.
    const double gain = signals[1].scale.GetGain();
    for (int r = 0; r < 3; ++r) {
        // The block is ordered by channel, unlike the server's data: the first three values are
        // channel 0 and the next three channel 1. Value 5, the last one, is therefore 30 * 2 *
        // gain.
        EXPECT_DOUBLE_EQ(block->values[static_cast<std::size_t>(r)], (r + 1) * 2 * gain);
        EXPECT_DOUBLE_EQ(block->values[static_cast<std::size_t>(3 + r)], (r + 1) * 10 * 2 * gain);
    }

    // A queued command is written at the front of the queue and re-arms.
    pellix->ClearCalls();
    capture->QueueCommand(0x60004);
    capture->StartCapture();
    // Clearing the trace follows the command's write, so once it has been seen both calls are on
    // record.
    ASSERT_TRUE(Eventually([&] { return pellix->CountCalls("ClearTraceData") >= 1; }));
    capture->StopCapture();
    const auto rearm = Calls({"WriteParameterVerifiedToDrive", "ClearTraceData"});
    ASSERT_GE(rearm.size(), 2u);
    // The queued 0x60004 goes out with the flag 0x2000000 added, and before the trace data is
    // cleared.
    EXPECT_EQ(rearm[0], PellixCall("WriteParameterVerifiedToDrive", 0x2060004u));
    EXPECT_EQ(rearm[1], PellixCall("ClearTraceData"));
}

// Lets the sample reads fail by their status rather than by an exception, and expects the drive to
// be set up anew without any samples having been decoded.
TEST_F(CaptureThreadTest, TwoFailedCapturesResendTheSettings)
{
    Arrange();
    // The sample read's ticket finishes with a failing status.
    FakePellix::Answer read;
    read.result = 1;
    // The read is accepted and gets ticket 7; the failure shows only when that ticket's status is
    // asked for and comes back as 2.
    read.value = 7;
    pellix->SetAnswer("ReadParameterVerifiedFromDrive", 0x1404000B, read);
    FakePellix::Answer bad;
    bad.result = 1;
    bad.value = 2;
    pellix->SetAnswer("MessageVerifiedSentStatus", 7, bad);
    capture->StartCapture();
    // Skips the 0x2060000 writes at the start and keeps everything from the first other write on.
    // From 0x2060000, 0x42060000, 0x2060000 it returns the last two, so index 0 is the start of
    // the resend however many re-arms came before.
    const auto commands = [&] {
        std::vector<std::string> out;
        for (const std::string& call : Calls({"WriteParameterVerifiedToDrive"}))
            if (call != PellixCall("WriteParameterVerifiedToDrive", 0x2060000u) || !out.empty())
                out.push_back(call);
        return out;
    };
    // The re-arm after each capture writes 0x60000 too; the resend is the
    // pair that starts with the whole set-up block.
    ASSERT_TRUE(Eventually([&] { return commands().size() >= 2; }));
    capture->StopCapture();
    const auto writes = commands();
    EXPECT_EQ(writes[0], PellixCall("WriteParameterVerifiedToDrive", 0x42060000u));
    EXPECT_EQ(writes[1], PellixCall("WriteParameterVerifiedToDrive", 0x2060000u));
    EXPECT_EQ(pellix->CountCalls("GetTraceData"), 0u) << "a failed capture is never decoded";
}

// An exception from the server must not end the capture thread: it goes on trying, and the user
// hears of a lasting failure once.
TEST_F(CaptureThreadTest, AThrownServerErrorCountsAsFailedAndIsReportedOnce)
{
    Arrange();
    pellix->Fail("GetTraceData", E_FAIL);
    capture->StartCapture();
    // Four attempts are more than enough for a second message to appear if each failure were
    // reported.
    ASSERT_TRUE(Eventually([&] { return pellix->CountCalls("GetTraceData") >= 4; }));
    capture->StopCapture();
    // The host's failure list is filled during the capture, so it is read under the same lock as
    // the other host data.
    std::lock_guard guard(host.lock);
    EXPECT_EQ(host.failures.size(), 1u);
    const std::optional<ScopePlotBlock> block = capture->TakePlotBlock();
    EXPECT_TRUE(!block || block->rows == 0) << "nothing is plotted";
    EXPECT_GE(pellix->CountCalls("WriteParameterVerifiedToDrive"), 1u) << "two failures in a row resend the settings";
}

// Covers a Single capture in three stages: one that completes and then waits, one started by the
// button, and one whose button was turned back before it finished.
TEST_F(CaptureThreadTest, SingleWaitsOnTheGateAndACancelledCaptureIsNotPlotted)
{
    Arrange();
    host.mode = kv_scope::kTriggerSingle;
    capture->ApplyTriggerMode();
    Commands();
    // "Stop" on the button means a capture is wanted; the engine itself turns it back to "Run"
    // when the capture is complete.
    capture->SetRunButton(RunButton::ShowsStop);
    capture->StartCapture();
    ASSERT_TRUE(host.WaitFor([&] { return host.runChanges >= 1; }));
    EXPECT_EQ(capture->GetRunButton(), RunButton::ShowsRun);
    EXPECT_EQ(Posted(), 1);
    // Taken while the thread waits; the count must not change when the stop releases it.
    const auto fetches = pellix->CountCalls("GetTraceData");
    // The thread waits on the gate: no further capture without the button.
    capture->StopCapture();
    EXPECT_EQ(pellix->CountCalls("GetTraceData"), fetches);
    capture->ApplyTriggerMode();  // the stop set the gate
    Commands();

    // The button pressed: one more capture.
    capture->StartCapture();
    capture->PressRun();
    // The press counts as one change and the finished capture as another, which with the one from
    // the first stage makes three.
    ASSERT_TRUE(host.WaitFor([&] { return host.runChanges >= 3; }));
    EXPECT_GT(pellix->CountCalls("GetTraceData"), fetches);
    capture->StopCapture();
    capture->ApplyTriggerMode();
    Commands();

    // A capture finished while the button already reads "Run" is dropped.
    capture->TakePlotBlock();
    const int posted = Posted();
    const auto cleared = pellix->CountCalls("ClearTraceData");
    capture->SetRunButton(RunButton::ShowsRun);
    capture->StartCapture();
    // The cancelled capture reports a change as well, which gives the test something to wait for
    // although nothing is posted.
    ASSERT_TRUE(host.WaitFor([&] { return host.runChanges >= 4; }));
    capture->StopCapture();
    EXPECT_EQ(Posted(), posted);
    EXPECT_FALSE(capture->TakePlotBlock());
    EXPECT_GT(pellix->CountCalls("ClearTraceData"), cleared) << "the cancelled capture is discarded";
}

// A press of Run that comes while a Single capture the button had
// cancelled is being discarded stands: the capture it asks for follows and
// is plotted, and the button reads Stop until it is.
TEST_F(CaptureThreadTest, APressOfRunWhileACancelledCaptureIsDiscardedStands)
{
    Arrange();
    host.mode = kv_scope::kTriggerSingle;
    capture->ApplyTriggerMode();
    Commands();
    // With the button reading "Run", the capture that now starts counts as cancelled from the
    // outset.
    capture->SetRunButton(RunButton::ShowsRun);
    pellix->ClearCalls();
    // The press lands as the cancelled capture's samples are discarded:
    // the first clear of the trace data after they were collected.
    std::atomic<bool> pressed{false};
    pellix->OnCall("ClearTraceData", [&](const FakePellix::Call&) {
        // exchange returns the former value, so only the first clear presses the button; later
        // clears belong to the capture that was asked for.
        if (!pressed.exchange(true))
            capture->PressRun();
    });
    capture->StartCapture();
    ASSERT_TRUE(host.WaitFor([&] { return host.runChanges >= 2; }));
    capture->StopCapture();
    EXPECT_TRUE(pressed);
    // The cancelled capture is neither fetched nor posted, so the single fetch and the single post
    // both belong to the capture after the press.
    EXPECT_EQ(pellix->CountCalls("GetTraceData"), 1u) << "the capture the press asked for is fetched";
    EXPECT_EQ(Posted(), 1);
    EXPECT_EQ(capture->GetRunButton(), RunButton::ShowsRun);
}

// Changes the channels between the request for the samples and their decoding. Rows recorded with
// two channels must not be read with the layout of three.
TEST_F(CaptureThreadTest, AChannelAddedBetweenACaptureAndItsDecodeDiscardsTheQueue)
{
    Arrange();
    // The channel arrives while the capture's sample read is on its way.
    std::atomic<bool> added{false};
    pellix->OnCall("ReadParameterVerifiedFromDrive", [&](const FakePellix::Call& call) {
        // Acting inside the recorded call puts the change at a fixed point of the pass, with no
        // reliance on timing. The flag limits it to the first such read.
        if (call.text == PellixCall("ReadParameterVerifiedFromDrive", 0x1404000Bu) && !added.exchange(true)) {
            list.AddChannel(*signals.find(23));
            capture->ApplyChannelsToDrive();
        }
    });
    pellix->ClearCalls();
    capture->StartCapture();
    ASSERT_TRUE(Eventually([&] { return pellix->CountCalls("ClearTraceData") >= 1; }));
    capture->StopCapture();
    // The queued rows of the old layout were cleared, never fetched.
    const auto calls = Calls({"ClearTraceData", "GetTraceData"});
    ASSERT_FALSE(calls.empty());
    // A clear as the first of the two kinds of call shows that no rows were fetched before the old
    // data was dropped.
    EXPECT_EQ(calls.front(), PellixCall("ClearTraceData"));
    // Takes all waiting blocks, not just the first. Blocks with the new channel count are allowed,
    // as the thread may have gone on capturing before the stop.
    for (std::optional<ScopePlotBlock> block = capture->TakePlotBlock(); block; block = capture->TakePlotBlock())
        EXPECT_NE(block->channels, 2) << "no rows of the former layout are plotted";
}

// Stops the thread at many different moments of its pass, a hundred times. A lost wake-up would
// show as a test that hangs, not as a failed expectation.
TEST_F(CaptureThreadTest, StoppingWhileCapturesStreamAlwaysReturns)
{
    Arrange();
    host.range = kv_scope::kRollRange;
    FakePellix::Answer count;
    // A constant count of waiting samples keeps the rolling capture busy, so the stops meet work
    // in progress.
    count.value = 30;
    pellix->SetAnswer("GetParameterValueInt", 0x40001, count);
    for (int n = 0; n < 100; ++n) {
        capture->QueueCommand(0x60000);
        capture->StartCapture();
        // A pause in round 0, 10, 20 and so on is lifted only in the round after it, so these
        // rounds stop a paused engine and the next ones start one that is still paused.
        if (n % 10 == 0)
            capture->Pause();
        if (n % 10 == 1)
            capture->Resume();
        capture->TakePlotBlock();
        capture->StopCapture();
        ASSERT_FALSE(state.thread) << "the stop joined the thread, round " << n;
    }
}

// Roll streams faster than the link carries: the drive's backlog passes
// 0x7FFF and its count, sign-extended, reads negative (in both layouts, at
// trace state 2 too). The samples in between are lost: the trace is armed
// again, and the user is told once.
TEST_F(CaptureThreadTest, AStreamedCountPast0x7FFFReArmsAndIsToldOnce)
{
    struct Layout {
        const char* name;
        bool split;
    };
    for (const Layout layout : {Layout{"split", true}, Layout{"combined", false}}) {
        SCOPED_TRACE(layout.name);
        // The former engine goes before its channel list is emptied and the fake's answers are
        // reset; Arrange then builds a new one for this layout.
        capture.reset();
        // Removes from the front until the list has nothing to return, so that Arrange's two
        // channels are again the only ones.
        while (list.RemoveChannel(0) != nullptr) {
        }
        {
            std::lock_guard guard(host.lock);
            // Each layout must bring its own message, so the one from the round before is removed.
            host.failures.clear();
        }
        pellix->RestoreDefaults();
        Arrange();
        host.range = kv_scope::kRollRange;
        // A local answer that hides the fixture's state inside this loop.
        FakePellix::Answer state;
        state.value = 2;
        pellix->SetAnswer("GetParameterValueInt", 0x40000, state);
        FakePellix::Answer count;
        if (layout.split) {
            count.value = -0x8000;  // 0x8000 as the server's signed word gives it
            pellix->SetAnswer("GetParameterValueInt", 0x40001, count);
        } else {
            // With 0x40000 and 0x40001 reported as absent, the engine turns to the combined word
            // 0x40082, which carries the count in its upper half and the trace state in its lower
            // half.
            FakePellix::Answer absent;
            absent.result = 0;
            pellix->SetAnswer("IsAvailable", 0x40001, absent);
            pellix->SetAnswer("IsAvailable", 0x40000, absent);
            count.value = static_cast<int32_t>(0x80010002u);  // count 0x8001, state 2
            pellix->SetAnswer("GetParameterValueInt", 0x40082, count);
        }
        capture->QueueCommand(0x60000);
        pellix->ClearCalls();
        capture->StartCapture();
        // Waits for three re-arms, so the single message expected below is proof that repeats are
        // held back.
        ASSERT_TRUE(Eventually([&] { return pellix->CountCalls("ClearTraceData") >= 3; })) << "armed again";
        capture->StopCapture();
        std::lock_guard guard(host.lock);
        EXPECT_EQ(host.failures, std::vector<std::string>{ScopeCapture::kSamplesLost});
        const auto arms = Calls({"WriteParameterVerifiedToDrive"});
        EXPECT_GE(std::count(arms.begin(), arms.end(), PellixCall("WriteParameterVerifiedToDrive", 0x2060000u)), 3);
    }
}

// Drives the connection check by calling OnTimer directly, with no window or waiting. A lost
// connection pauses the capture, a restored one resumes it, and the last part stops the engine
// while it is offline and paused.
TEST_F(CaptureThreadTest, ClosingWhilePausedAndOfflineReleasesTheThread)
{
    Arrange();
    capture->StartCapture();
    pellix->SetResult("GetConnectionStatus", 0);
    capture->OnTimer(ScopeCapture::kConnectionTimer);
    EXPECT_TRUE(host.offline);
    EXPECT_TRUE(capture->Paused());
    pellix->SetResult("GetConnectionStatus", 1);
    capture->OnTimer(ScopeCapture::kConnectionTimer);
    EXPECT_FALSE(host.offline);
    EXPECT_FALSE(capture->Paused());
    pellix->SetResult("GetConnectionStatus", 0);
    capture->OnTimer(ScopeCapture::kConnectionTimer);
    capture->StopCapture();  // returns: the paused thread is released
}

// ------------------------------------------------------------ capture file

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps carriage returns as they are, which the line-end checks depend on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a file of its own in the temporary folder. The process id and the test name in
// it keep tests that run side by side apart.
class CaptureFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = (std::filesystem::temp_directory_path() /
                ("scope-capture-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv"))
                   .string();
    }
    // Removing a file that was never made, as in a skipped test, returns false and is no error.
    void TearDown() override { std::filesystem::remove(path); }
    std::string path;
};

// Checks the exact bytes: a comma and a blank between values, and a line end once the last column
// has been given.
TEST_F(CaptureFileTest, RowsAreLinesOfSixDigitValuesEndedByCarriageReturnAndLineFeed)
{
    {
        TraceLogger logger;
        logger.SetColumnCount(3);
        ASSERT_TRUE(logger.Open(path));
        logger.Start();
        // The column is (v - 1) % 3, so the values 1 to 6 fill two rows of three.
        for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
            logger.AddValue(v, static_cast<unsigned>(static_cast<int>(v - 1) % 3));
        logger.AddValue(1234.5678, 0);
        logger.AddValue(0.5, 1);
        logger.AddValue(100, 5);  // past the columns: ignored
        logger.AddValue(-2e-7, 2);
    }
    // Read after the block above has ended, as the logger's destructor writes what is left and
    // closes the file. Six significant digits turn 1234.5678 into 1234.57, and column 5 has left
    // no trace.
    EXPECT_EQ(ReadAll(path), "1, 2, 3\r\n4, 5, 6\r\n1234.57, 0.5, -2e-07\r\n");
}

// Gives the destructor a large number of rows to finish, then opens the same file with zero
// columns.
TEST_F(CaptureFileTest, ClosingWritesEveryQueuedRowAndNoColumnsWriteNothing)
{
    {
        TraceLogger logger;
        logger.SetColumnCount(2);
        ASSERT_TRUE(logger.Open(path));
        logger.Start();
        for (int r = 0; r < 5000; ++r) {
            logger.AddValue(r, 0);
            logger.AddValue(-r, 1);
        }
        logger.AddValue(9, 0);  // an incomplete row is dropped
    }
    const std::string text = ReadAll(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5000);
    // The expected last line is 13 characters long, line end included; finding it at the very end
    // also shows that the incomplete row was not written.
    EXPECT_EQ(text.substr(text.size() - 13), "4999, -4999\r\n");
    {
        TraceLogger logger;
        logger.SetColumnCount(0);
        ASSERT_TRUE(logger.Open(path));
        logger.Start();
        logger.AddValue(1, 0);
    }
    // The empty result shows as well that opening replaced the 5000 rows of the first logger.
    EXPECT_EQ(ReadAll(path), "");
}

// A writer that falls behind (here: not yet started) holds at most the
// queue's bound; a row beyond it is lost, and the file counts as not written
// completely, as after a write error.
TEST_F(CaptureFileTest, RowsDroppedBehindAHeldWriterCountAsAFailedWrite)
{
    {
        TraceLogger logger;
        logger.SetColumnCount(1);
        ASSERT_TRUE(logger.Open(path));
        // Start has not been called, so nothing leaves the queue and its length can be checked
        // exactly.
        for (std::size_t r = 0; r < TraceLogger::kMaxQueuedRows; ++r)
            logger.AddValue(static_cast<double>(r), 0);
        EXPECT_EQ(logger.QueuedRows(), TraceLogger::kMaxQueuedRows);
        // A queue filled exactly to its bound is not yet a failure; only the next row is lost.
        EXPECT_FALSE(logger.WriteFailed());
        logger.AddValue(-1, 0);
        logger.AddValue(-2, 0);
        EXPECT_EQ(logger.DroppedRows(), 2u);
        EXPECT_TRUE(logger.WriteFailed());
        logger.Start();
        // Writes out all the rows that were held, but the mark for the two lost ones stays.
        logger.Stop();
        EXPECT_TRUE(logger.WriteFailed()) << "the rows written later do not make the file whole";
    }
    const std::string text = ReadAll(path);
    // The file holds the rows that found room in the queue and not the two that came after.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), TraceLogger::kMaxQueuedRows);
}

// Lets an independent CSV reader judge the format, so the writer is not measured by its own idea
// of it.
TEST_F(CaptureFileTest, ACsvReaderReadsBackEveryValueToSixSignificantDigits)
{
    // QVX_PYTHON3 is a string literal from the build, joined to its neighbours at compile time.
    // Without a working interpreter the test is skipped, not failed.
    if (std::system("'" QVX_PYTHON3 "' -c pass > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3";
    // Eight values for four columns, which make two complete rows. They include zero, negative
    // numbers and both very small and very large magnitudes, so both ways of writing a number
    // occur.
    const std::vector<double> values = {1234.5678, -0.000123456789, 1.0 / 3.0, 98765432.1, -7, 0, 2.5e-12, 1e300};
    {
        TraceLogger logger;
        logger.SetColumnCount(4);
        ASSERT_TRUE(logger.Open(path));
        logger.Start();
        for (std::size_t i = 0; i < values.size(); ++i)
            logger.AddValue(values[i], static_cast<unsigned>(i % 4));
    }
    // skipinitialspace drops the blank after each comma, and newline='' leaves the line ends to
    // the csv module. repr prints each number in full, so no precision is lost on the way back.
    const std::string script = "import csv,sys\n"
                               "for row in csv.reader(open(sys.argv[1], newline=''), skipinitialspace=True):\n"
                               "    print(' '.join(repr(float(v)) for v in row))\n";
    const std::string command = "'" QVX_PYTHON3 "' -c \"" + script + "\" '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<double> read;
    double v = 0;
    // Blanks and line ends both separate numbers for fscanf, so the rows arrive as one flat list
    // in the order they were written.
    while (std::fscanf(pipe, "%lf", &v) == 1)
        read.push_back(v);
    // An exit status of 0 shows that the script read each field as a number and did not end in an
    // exception.
    EXPECT_EQ(::pclose(pipe), 0);
    ASSERT_EQ(read.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Rounding to six significant digits is off by at most half a unit of the sixth, which is
        // 5e-6 of the value at worst. Zero has to come back exactly.
        const double tolerance = values[i] == 0 ? 0 : std::fabs(values[i]) * 5e-6;
        EXPECT_NEAR(read[i], values[i], tolerance) << i;
    }
}

// Follows one button through its cases: no connection, a path that cannot be opened, a file
// opened, and a file closed by the engine itself.
TEST_F(CaptureFileTest, TheViewsButtonOpensReportsAndClosesTheFile)
{
    IPellix* server = nullptr;
    ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&server)));
    auto* pellix = static_cast<FakePellix*>(server);
    pellix->RestoreDefaults();
    TestHost host;
    ScopeSignalMap signals;
    ScopeChannelList list;
    ScopeCaptureState state;
    {
        // Lives in an inner block so that it is gone before the server is released below.
        ScopeCapture capture(pellix, host, list, signals, state);
        // Without a drive nothing happens.
        pellix->SetResult("GetConnectionStatus", 0);
        capture.ToggleDataCapture();
        // The host is not even asked for a file name while there is no connection.
        EXPECT_EQ(host.asked, 0);
        pellix->SetResult("GetConnectionStatus", 1);

        // A path that cannot be opened is reported; the button stays.
        host.file = "/nonexistent-folder/x.csv";
        capture.ToggleDataCapture();
        EXPECT_EQ(host.asked, 1);
        EXPECT_EQ(host.button, "Data Capture");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_FALSE(capture.CaptureFileOpen());

        host.file = path;
        capture.ToggleDataCapture();
        EXPECT_EQ(host.button, "End Capture");
        EXPECT_TRUE(capture.CaptureFileOpen());
        // A time-base change closes it after the notice.
        capture.QueueCommand(0x60006);
        EXPECT_EQ(host.messages.back(), "Capture file will be closed.");
        EXPECT_EQ(host.button, "Data Capture");
        EXPECT_FALSE(capture.CaptureFileOpen());
    }
    pellix->Release();
}

}  // namespace
