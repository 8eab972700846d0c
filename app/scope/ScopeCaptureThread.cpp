/*
 * Runs the capture as a loop of passes, each doing one step of a small state machine kept in a
 * Pass on the thread's stack. A recorded trace goes from AwaitTrace to RequestSamples to
 * CollectSamples, is re-armed and starts over. A streamed one enters at AwaitWords and then
 * alternates between requesting and collecting until less than one row is waiting. A queued
 * command is handled before the step and restarts the cycle. The tickets of sample reads sit in
 * the shared capture state, so a later thread can still drain those a stop left behind.
 */
#include "app/scope/ScopeCapture.h"

// The capture thread: the drive's trace state and count, the tickets of
// its reads, and one pass of reading and plotting after another.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/com/ComError.h"

namespace kv_scope {

namespace {
namespace scope_capture_thread {

constexpr uint32_t kStateCode = 0x40000;
constexpr uint32_t kCountCode = 0x40001;
constexpr uint32_t kStatusCode = 0x40082;
constexpr uint32_t kFirstFixedRead = 0x40083;
constexpr uint32_t kTraceLength = 0x80000007;
constexpr uint32_t kArm = 0x60000;

// A streamed backlog the drive's count can tell: past it the combined
// layout's count reads negative and the split layout's above 0x7FFF.
constexpr int32_t kMaxBacklogWords = 0x7FFF;

constexpr int32_t kSplitChunk = 122;
constexpr int32_t kStaleTicketPolls = 11;
constexpr int32_t kStaleTicketWait = 10;

}  // namespace scope_capture_thread
}  // namespace

// Polls until the server reports the message as sent, and only status 1 then counts as success.
// The stop flag is checked between polls and also gives false, so a caller that must tell a stop
// from a failure checks Stopping() afterwards. A negative poll interval is raised to 0, since as a
// ULONG it would be a huge wait.
bool ScopeCapture::CollectTicket(uint32_t ticket)
{
    const auto wait = static_cast<ULONG>(std::max(0, m_state.pollInterval.load()));
    while (!Stopping()) {
        ULONG status = 0;
        ULONG sent = 0;
        qvx::com::ThrowIfFailed(Server().MessageVerifiedSentStatus(ticket, &status, wait, &sent), IID_IPellix);
        if (sent)
            return status == 1;
    }
    return false;
}

bool ScopeCapture::VerifiedRead(uint32_t code)
{
    ULONG ticket = 0;
    LONG result = 0;
    qvx::com::ThrowIfFailed(Server().ReadParameterVerifiedFromDrive(code | kFrontOfQueue, &ticket, &result),
                            IID_IPellix);
    if (!result)
        return false;
    return CollectTicket(ticket);
}

// Where the separate state code is not available, the state is the low half of the status word,
// whose high half is the count. An empty result means the read failed or the stop came, not that
// the trace has some particular state.
std::optional<int32_t> ScopeCapture::ReadTraceState()
{
    if (Available(scope_capture_thread::kStateCode)) {
        if (!VerifiedRead(scope_capture_thread::kStateCode))
            return std::nullopt;
        return Int(scope_capture_thread::kStateCode);
    }
    if (!VerifiedRead(scope_capture_thread::kStatusCode))
        return std::nullopt;
    return Int(scope_capture_thread::kStatusCode) & 0xFFFF;
}

int32_t ScopeCapture::GetTraceState()
{
    if (Available(scope_capture_thread::kStateCode))
        return Int(scope_capture_thread::kStateCode);
    return Int(scope_capture_thread::kStatusCode) & 0xFFFF;
}

std::optional<int32_t> ScopeCapture::ReadTraceCount()
{
    if (Available(scope_capture_thread::kCountCode)) {
        if (!VerifiedRead(scope_capture_thread::kCountCode))
            return std::nullopt;
        return Int(scope_capture_thread::kCountCode);
    }
    if (!VerifiedRead(scope_capture_thread::kStatusCode))
        return std::nullopt;
    // The shift keeps the sign: 0x00050002 gives state 2 and count 5, while 0xFFFF0002 gives count
    // -1, which RunPass treats as lost samples.
    return Int(scope_capture_thread::kStatusCode) >> 16;
}

int32_t ScopeCapture::GetTraceCount()
{
    if (Available(scope_capture_thread::kCountCode))
        return Int(scope_capture_thread::kCountCode);
    // Without the separate count code this does a verified read of its own, and a failed one
    // counts as no words waiting.
    return ReadTraceCount().value_or(0);
}

int32_t ScopeCapture::GetTraceDepthWords()
{
    return Int(scope_capture_thread::kTraceLength);
}

// Turns the two bytes, low byte first, into whole rows: 0x2C and 0x01 make 300 words, which at 4
// words a row is 75 rows. A remainder is dropped and a row width of 0 gives 0 rows. Without the
// status code, rows keeps the caller's value.
void ScopeCapture::ReadPartialRowCount(int32_t& rows)
{
    if (!Available(scope_capture_thread::kStatusCode))
        return;
    BYTE bytes[2] = {0, 0};
    qvx::com::ThrowIfFailed(Server().GetParameterValueByteArray(scope_capture_thread::kFirstFixedRead, 2, bytes),
                            IID_IPellix);
    const int32_t word = bytes[0] | (bytes[1] << 8);
    const int32_t width = m_state.wordsPerRow;
    rows = width > 0 ? word / width : 0;
}

// ---- the capture thread ----

void ScopeCapture::DrainStaleTickets()
{
    auto& tickets = m_state.pendingTickets;
    while (!tickets.empty() && !Stopping()) {
        LONG connected = 0;
        qvx::com::ThrowIfFailed(Server().GetConnectionStatus(&connected), IID_IPellix);
        if (!connected)
            return;
        // Each ticket gets at most 11 polls and is then dropped whatever its status, so one that
        // is never answered cannot block the start. With no connection the loop has already
        // returned and the tickets are kept.
        for (int32_t n = 0; n < scope_capture_thread::kStaleTicketPolls; ++n) {
            ULONG status = 0;
            ULONG sent = 0;
            qvx::com::ThrowIfFailed(Server().MessageVerifiedSentStatus(tickets.front(), &status,
                                                                       scope_capture_thread::kStaleTicketWait, &sent),
                                    IID_IPellix);
            if (sent)
                break;
        }
        tickets.pop_front();
    }
}

int ScopeCapture::CaptureThreadProc()
{
    try {
        DrainStaleTickets();
    } catch (const std::exception&) {
        // The tickets stay for the next start.
    }
    Pass pass;
    while (!Stopping()) {
        try {
            RunPass(pass);
        } catch (const std::exception& error) {
            if (!m_failureReported.exchange(true))
                m_host.CaptureFailed(error.what());
            // FailedPass calls the same server and may throw as well; an exception leaving this
            // handler would end the capture thread.
            try {
                if (!Stopping())
                    FailedPass();
            } catch (const std::exception&) {
            }
            // An exception can leave a step half done, so the cycle restarts at the waiting step
            // of its mode, with no count carried over.
            pass.step = pass.streaming ? Step::AwaitWords : Step::AwaitTrace;
            pass.lastCount = 0;
            // Not a busy loop while the server keeps failing.
            boost::unique_lock<boost::mutex> guard(m_state.pauseLock);
            if (!Stopping())
                m_state.pauseChanged.timed_wait(
                    guard, boost::posix_time::milliseconds(std::max(1, m_state.pollInterval.load())));
        }
    }
    return 0;
}

void ScopeCapture::RunPass(Pass& pass)
{
    WaitWhilePaused();
    if (Stopping())
        return;
    const uint32_t code = TakeCommand();
    if (code) {
        if (Paused())
            return;
        // Sample reads still queued would land after the clear below (the
        // write goes to the front of the queue) and take words of the new
        // recording: they are waited out first.
        auto& tickets = m_state.pendingTickets;
        while (!tickets.empty() && !Stopping()) {
            CollectTicket(tickets.front());
            tickets.pop_front();
        }
        if (Stopping())
            return;
        // Verified and waited for: a status read queued next, also at the
        // front, would otherwise overtake the write and report the former
        // recording as complete.
        ULONG ticket = 0;
        LONG result = 0;
        qvx::com::ThrowIfFailed(Server().WriteParameterVerifiedToDrive(code | kFrontOfQueue, &ticket, &result),
                                IID_IPellix);
        if (result)
            CollectTicket(ticket);
        {
            boost::lock_guard<boost::mutex> sync(m_commandLock);
        }
        // The mode is chosen only here, so a changed acquisition range takes effect with the next
        // command. Range 0 is recorded whole, the others are streamed.
        pass.streaming = m_host.AcquisitionRange() != 0;
        m_state.pendingTickets.clear();
        qvx::com::ThrowIfFailed(Server().ClearTraceData(), IID_IPellix);
        PostClear();
        // Streaming and partial traces overwrite rowsPerFetch with what they found, so a new
        // recording needs the full value back.
        m_state.rowsPerFetch = m_state.rowsAfterRearm.load();
        pass.lastCount = 0;
        pass.step = pass.streaming ? Step::AwaitWords : Step::AwaitTrace;
    }
    const int32_t width = m_state.wordsPerRow;
    switch (pass.step) {
    case Step::AwaitTrace: {
        const std::optional<int32_t> state = ReadTraceState();
        if (state && *state == 0)
            pass.step = Step::RequestSamples;
        break;
    }
    case Step::AwaitWords: {
        const std::optional<int32_t> count = ReadTraceCount();
        if (count && (*count < 0 || *count > scope_capture_thread::kMaxBacklogWords)) {
            SamplesLost();
            break;
        }
        if (count && width > 0 && *count - pass.lastCount >= width) {
            pass.step = Step::RequestSamples;
        } else {
            pass.lastCount = 0;
            // Too few words is no fault while the state is 2. In another state the pass counts as
            // failed: the trace data is cleared, and a second failure without a plotted capture in
            // between resends the settings.
            if (!Stopping() && GetTraceState() != 2)
                PlotCapture(false);
        }
        break;
    }
    case Step::RequestSamples: {
        const bool split = SplitLayout();
        if (!pass.streaming) {
            const int32_t words = GetTraceDepthWords();
            if (words == 0) {
                pass.step = Step::AwaitTrace;
                break;
            }
            // A false result is not acted on here. CollectSamples still waits for whatever was
            // queued and then discards the capture.
            pass.good =
                QueueSampleReads(Server(), split, words, m_state.rowsPerFetch, m_state.pendingTickets, pass.lastCount);
            pass.step = Step::CollectSamples;
            break;
        }
        const int32_t total = GetTraceCount();
        if (total < 0 || total > scope_capture_thread::kMaxBacklogWords) {
            SamplesLost();
            pass.step = Step::AwaitWords;
            break;
        }
        int32_t d = total - pass.lastCount;
        pass.lastCount = d;
        if (width <= 0 || d < width) {
            pass.step = Step::AwaitWords;
            break;
        }
        // Takes whole rows only, and at most 122 words at a time: with 5 words a row and 300
        // waiting, 24 rows or 120 words are requested.
        d = std::min(d, (scope_capture_thread::kSplitChunk / width) * width);
        m_state.rowsPerFetch = d / width;
        pass.good = QueueSampleReads(Server(), split, d, m_state.rowsPerFetch, m_state.pendingTickets, pass.lastCount);
        pass.step = Step::CollectSamples;
        break;
    }
    case Step::CollectSamples: {
        auto& tickets = m_state.pendingTickets;
        while (!tickets.empty() && !Stopping()) {
            if (!CollectTicket(tickets.front()))
                pass.good = false;
            // Checked before the pop, so a ticket whose wait was cut short by the stop stays
            // queued for DrainStaleTickets in the next run.
            if (Stopping())
                break;
            tickets.pop_front();
        }
        if (Stopping())
            return;
        if (GetTraceState() == 2) {
            int32_t rows = m_state.rowsPerFetch;
            ReadPartialRowCount(rows);
            m_state.rowsPerFetch = rows;
        }
        if (m_host.TriggerMode() == kTriggerSingle) {
            RunButton shown = m_runButton.load();
            // With the button already at Run no press is waiting for this capture, so it is
            // discarded instead of plotted.
            if (shown == RunButton::ShowsRun)
                pass.good = false;
            if (!Stopping() && pass.good)
                PlotCapture(true);
            else if (!Stopping())
                PlotCapture(false);
            // The capture ends at "Run" unless the user pressed Run while it
            // was plotted or discarded: that press (the button at "Stop"
            // again, the gate pulsed) stands, and its capture comes next.
            m_runButton.compare_exchange_strong(shown, RunButton::ShowsRun);
            m_host.RunStateChanged();
            // Blocks until the gate is released, as PressRun does. The re-arm further down comes
            // after this wait, so the next Single recording is not armed from here before the
            // press.
            m_state.singleShot.Wait();
        } else if (!Stopping()) {
            PlotCapture(pass.good);
        }
        pass.good = true;
        if (pass.streaming) {
            // A stream needs no re-arm; going straight back to the count empties a backlog of
            // several chunks without passing through AwaitWords.
            pass.step = Step::RequestSamples;
            break;
        }
        pass.step = Step::AwaitTrace;
        if (!Paused() && !Stopping()) {
            ULONG ticket = 0;
            LONG result = 0;
            qvx::com::ThrowIfFailed(
                Server().WriteParameterVerifiedToDrive(scope_capture_thread::kArm | kFrontOfQueue, &ticket, &result),
                IID_IPellix);
            // Waited for so that the next state read sees the new recording and not the finished
            // state of the one just plotted.
            if (result)
                CollectTicket(ticket);
        }
        break;
    }
    }
}

}  // namespace kv_scope
