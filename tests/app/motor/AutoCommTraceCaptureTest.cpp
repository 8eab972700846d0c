// The auto-commutation trace read-out against the fake server: the two
// protocols' read codes, sizes and counts, the remaining samples and the
// progress.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakePellix.h"
#include "app/motor/AutoCommTraceCapture.h"
#include "platform/com/ComError.h"

namespace {

using namespace qvx_motor;

// Drives the trace read-out one step at a time against a fake server and compares the exact reads
// sent to the drive. Whether the count word is available decides the protocol: with it, new words
// are the difference from an earlier count; without it, they come from a status word. A step first
// counts the new words, then requests a block and updates the samples remaining, the leftover
// words and the progress. The context's callbacks point back into this object, so it must stay
// where it was built.
struct Capture {
    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    std::vector<double> progress;
    int sleeps = 0;
    TraceCaptureContext context;

    explicit Capture(bool countWord)
    {
        EXPECT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        fake = static_cast<FakePellix*>(pellix.p);
        fake->SetResult("IsAvailable", kTraceCountWord, countWord ? 1 : 0);
        context.pellix = pellix.p;
        context.stopped = [] { return false; };
        // Counts the pause and returns at once, so polling takes no real time.
        context.sleep = [this](int) { ++sleeps; };
        context.progress = [this](double p) { progress.push_back(p); };
    }
    std::vector<std::string> Reads() const { return fake->CallTexts({"ReadParameterVerifiedFromDrive"}); }
};

// Builds the text the fake records for such a read, so expected and actual calls compare as
// strings.
std::string Read(std::uint32_t code)
{
    return PellixCall("ReadParameterVerifiedFromDrive", code);
}

TEST(TraceCapture, CountWordProtocol)
{
    struct Row {
        std::int64_t ready;  // 0x40001
        std::uint32_t previous;
        std::int32_t newWords;
        std::uint32_t taken;
        std::int32_t remaining;
        std::uint32_t previousAfter;
        std::uint32_t code;
    };
    const Row rows[] = {
        {5, 0, 5, 5, 2160, 0, 0x40001 | kTraceReadOption},            // less than a sample: count again
        {320, 120, 200, 120, 2140, 120, 0x4007A | kTraceReadOption},  // capped at 120: 20 samples
        {130, 100, 30, 30, 2155, 30, 0x40020 | kTraceReadOption},     // 5 whole samples
    };
    const TraceReadCodeTable table = BuildTraceReadCodeTable();
    for (const Row& r : rows) {
        Capture c(true);
        c.fake->SetAnswer("GetParameterValueInt", kTraceCountWord, {.value = r.ready});
        // The value 77 comes back as the state's ticket, checked below.
        c.fake->SetAnswer("ReadParameterVerifiedFromDrive", {.result = 1, .value = 77});
        EXPECT_EQ(GetTraceCountCode(c.pellix.p), kTraceCountWord);
        EXPECT_EQ(GetTraceReadLimit(c.pellix.p, 6), 120u);
        TraceCaptureState s;
        s.previousRequest = r.previous;
        s.remaining = 2160;
        s.expected = 2160;
        // The new words are the ready count less the previous one: 320 - 120 = 200, and 130 - 100
        // = 30.
        const std::int32_t words = GetNewTraceWords(c.context, s.previousRequest);
        EXPECT_EQ(words, r.newWords);
        EXPECT_EQ(s.previousRequest, r.previous);  // not changed by the count
        s.wordsTaken = static_cast<std::uint32_t>(words);
        RequestNextTraceBlock(c.context, s, 6, table);
        EXPECT_EQ(s.wordsTaken, r.taken) << r.ready;
        EXPECT_EQ(s.remaining, r.remaining) << r.ready;
        EXPECT_EQ(s.previousRequest, r.previousAfter) << r.ready;
        EXPECT_EQ(s.ticket, 77u);
        EXPECT_EQ(c.Reads(), std::vector<std::string>{Read(r.code)}) << r.ready;
    }
    EXPECT_EQ(table.size(), 123u);
    // The read code is 0x40002 plus the number of words: 1 gives 0x40003, 30 gives 0x40020 and 120
    // gives 0x4007A.
    EXPECT_EQ(table.at(1), 0x40003u);
    EXPECT_EQ(table.at(123), 0x4007Du);
}

TEST(TraceCapture, StatusWordProtocol)
{
    struct Row {
        int width;
        std::uint32_t taken;
        // The code does not rise steadily with the words: 151 expects 0x40087, but 152 expects
        // 0x40085.
        std::uint32_t code;
        std::uint32_t takenAfter;
        // Words above the limit are carried over: 260 taken with a limit of 252 leaves 8.
        std::uint32_t previousAfter;
    };
    const Row rows[] = {
        {5, 230, 0x40089, 230, 0}, {5, 260, 0x40089, 250, 10}, {6, 260, 0x40089, 252, 8}, {6, 152, 0x40085, 152, 0},
        {6, 151, 0x40087, 151, 0}, {6, 179, 0x40085, 179, 0},  {6, 180, 0x40088, 180, 0}, {6, 102, 0x40086, 102, 0},
        {6, 53, 0x40084, 53, 0},   {6, 25, 0x40083, 25, 0},    {6, 201, 0x40089, 201, 0},
    };
    for (const Row& r : rows) {
        Capture c(false);
        c.fake->SetAnswer("GetParameterValueByteArray", kTraceDeliveredWords, {.bytes = {0x2C, 0x01}});  // 300
        // Both limits are whole numbers of samples: 50 samples of 5 words, or 42 of 6.
        EXPECT_EQ(GetTraceReadLimit(c.pellix.p, r.width), r.width == 5 ? 250u : 252u);
        TraceCaptureState s;
        s.wordsTaken = r.taken;
        s.remaining = 2160;
        s.expected = 2160;
        RequestNextTraceBlock(c.context, s, r.width, BuildTraceReadCodeTable());
        EXPECT_EQ(s.wordsTaken, r.takenAfter) << r.taken;
        EXPECT_EQ(s.previousRequest, r.previousAfter) << r.taken;
        EXPECT_EQ(s.reportedCount, 300u);
        // The delivered count is what lowers the remaining samples, not the words taken: 300 words
        // are 60 samples of width 5 or 50 of width 6.
        EXPECT_EQ(s.remaining, 2160 - 300 / r.width);
        // The data read, then the next status read (the one the worker polls).
        EXPECT_EQ(c.Reads(), (std::vector<std::string>{Read(r.code), Read(kTraceStatusWord)})) << r.taken;
        ASSERT_EQ(c.progress.size(), 1u);
        // Progress is a percentage of the expected samples; 50 of 2160 is about 2.3.
        EXPECT_DOUBLE_EQ(c.progress[0], (300 / r.width) * 100.0 / 2160);
    }

    // Less than a sample: only the status is read again.
    Capture c(false);
    TraceCaptureState s;
    s.wordsTaken = 4;
    s.remaining = 2160;
    s.expected = 2160;
    RequestNextTraceBlock(c.context, s, 5, BuildTraceReadCodeTable());
    EXPECT_EQ(c.Reads(), std::vector<std::string>{Read(kTraceStatusWord)});
    EXPECT_TRUE(c.progress.empty());
}

TEST(TraceCapture, StatusWordCountsAndWaits)
{
    Capture c(false);
    // The status word: state in the low half, the words ready in the high half.
    c.fake->SetAnswer("GetParameterValueInt", kTraceStatusWord, {.value = (600 << 16) | 1});
    // The count's read is answered on the third poll.
    int polls = 0;
    // The hook sets the answer during the third poll, and that poll already sees it. Only the
    // first two polls are followed by a sleep, hence the two sleeps expected.
    c.fake->OnCall("MessageVerifiedSentStatus", [&](const FakePellix::Call&) {
        if (++polls == 3)
            c.fake->SetAnswer("MessageVerifiedSentStatus", {.result = 1, .value = 1});
    });
    c.fake->SetAnswer("MessageVerifiedSentStatus", {.result = 0});
    std::uint32_t previous = 17;
    // The status word's count is taken as it stands: 600, not 600 less the previous 17, which is
    // set to 0.
    EXPECT_EQ(GetNewTraceWords(c.context, previous), 600);
    EXPECT_EQ(previous, 0u);
    EXPECT_EQ(c.sleeps, 2);
    EXPECT_EQ(GetTraceCountCode(c.pellix.p), kTraceStatusWord);
}

TEST(TraceCapture, AStatusReadTheDriveRefusedIsReportedAndNotTaken)
{
    Capture c(false);
    c.fake->SetAnswer("GetParameterValueInt", kTraceStatusWord, {.value = (600 << 16) | 1});
    // The read is answered, but with 5 where the accepted one above had 1. The 600 words in the
    // status word must then not be used.
    c.fake->SetAnswer("MessageVerifiedSentStatus", {.result = 1, .value = 5});
    int refusals = 0;
    c.context.refused = [&] { ++refusals; };
    std::uint32_t previous = 17;
    EXPECT_EQ(GetNewTraceWords(c.context, previous), 0);
    EXPECT_EQ(previous, 0u);
    EXPECT_EQ(refusals, 1);
}

TEST(TraceCapture, ProgressAndAStopEndingTheWait)
{
    Capture c(true);
    TraceCaptureState s;
    s.expected = 2160;
    // The 120 words are 20 samples of 6, which brings the remainder to 1080, half of 2160.
    s.remaining = 1080 + 20;
    s.wordsTaken = 120;
    RequestNextTraceBlock(c.context, s, 6, BuildTraceReadCodeTable());
    ASSERT_EQ(c.progress.size(), 1u);
    EXPECT_DOUBLE_EQ(c.progress[0], 50.0);

    // With fewer samples than none left, nothing more is asked for.
    Capture done(true);
    TraceCaptureState last;
    last.expected = 2160;
    last.remaining = 10;
    last.wordsTaken = 120;
    RequestNextTraceBlock(done.context, last, 6, BuildTraceReadCodeTable());
    // 20 samples are taken from 10, and the remainder goes below zero without being held at 0.
    // Code that tests for the end must allow for that.
    EXPECT_EQ(last.remaining, -10);
    EXPECT_TRUE(done.Reads().empty());

    // A read never answered: the stop ends the wait.
    Capture stopped(false);
    stopped.fake->SetAnswer("MessageVerifiedSentStatus", {.result = 0});
    int asked = 0;
    // False three times and true on the fourth call. The count of 4 below shows that the wait ends
    // at the first true and does not ask again.
    stopped.context.stopped = [&] { return ++asked > 3; };
    TraceCaptureState w;
    w.expected = 2160;
    w.remaining = 2160;
    w.wordsTaken = 60;
    RequestNextTraceBlock(stopped.context, w, 6, BuildTraceReadCodeTable());
    EXPECT_EQ(asked, 4);

    Capture failing(true);
    // A failed HRESULT from the server must reach the caller as an exception and not be passed
    // over.
    failing.fake->Fail("ReadParameterVerifiedFromDrive", E_FAIL);
    EXPECT_THROW(RequestFirstTraceCount(failing.pellix.p), _com_error);
}

}  // namespace
