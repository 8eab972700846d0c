/*
 * Drives the oscilloscope capture: it writes channel selectors, trigger and trace length to the
 * server, requests blocks of samples, and starts, pauses and stops one capture thread. The thread
 * handle, the stop and pause flags and the single-shot event live in a ScopeCaptureState passed in
 * by reference. Other calls hand work over through a locked command queue that is emptied in
 * order. StopCapture must release both possible waits before it joins the thread, and only then
 * saves the page settings and channels for later use. A timer watches the connection, pausing the
 * capture when it is lost and resuming it afterwards.
 */
#include "app/scope/ScopeCapture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/com/ComError.h"

namespace kv_scope {

namespace {
namespace scope_capture {

constexpr uint32_t kCountCode = 0x40001;
constexpr uint32_t kFirstFixedRead = 0x40083;
constexpr uint32_t kTriggerType = 0x80000000;
constexpr uint32_t kTriggerLevel = 0x80000002;
constexpr uint32_t kTriggerDelay = 0x80000004;
constexpr uint32_t kTraceLength = 0x80000007;
// Channel n writes its selector to this code plus n, so the codes that follow are taken up to the
// channel limit.
constexpr uint32_t kFirstSelector = 0x80000008;
constexpr uint32_t kArm = 0x60000;
constexpr uint32_t kDepthValue = 0x60004;
constexpr uint32_t kTimeBase = 0x60006;
constexpr uint32_t kLevelValue = 0x60002;
constexpr uint32_t kResend = 0x40060000;

// The server's unpack option and no merging with an equal queued request.
constexpr uint32_t kSplitReadFlags = 0x14000000;

// Front of the queue and no merging.
constexpr uint32_t kCombinedReadFlags = 0x12000000;

// Upper limits in words for one request. QueueSampleReads rounds them down to whole rows, so a
// request is usually a little smaller.
constexpr int32_t kSplitChunk = 122;
constexpr int32_t kCombinedChunk = 252;

}  // namespace scope_capture
}  // namespace

// Created at the first call and kept until the program ends, so the values StopCapture stores here
// survive the ScopeCapture object that wrote them.
LastScopeSettings& TheLastScopeSettings()
{
    static LastScopeSettings settings;
    return settings;
}

ScopeCaptureState& TheScopeCaptureState()
{
    static ScopeCaptureState state;
    return state;
}

// ---- tables ----

double ScopeCapture::PretriggerFactor(int32_t positionPercent)
{
    static constexpr double kFactors[] = {0, 9.8, 19.8, 29.7, 39.6, 49.7, 59.5, 69.3, 79.3, 89.2, 98.85};
    // Clamping first keeps the index within the eleven factors. The division drops the remainder:
    // 57 uses index 5 and gives 49.7, while 130 is taken as 100 and gives 98.85.
    const int32_t index = std::clamp(positionPercent, 0, 100) / 10;
    return kFactors[index];
}

uint32_t ScopeCapture::TraceReadCode(int32_t words)
{
    // One word gives 0x40003 and 127 words give 0x40081, which stays below the fixed-size reads
    // starting at 0x40083. A result of 0 means that no such read exists.
    if (words < 1 || words > 127)
        return 0;
    return 0x40002u + static_cast<uint32_t>(words);
}

const std::array<COLORREF, 8>& ScopeCapture::TraceColours()
{
    // COLORREF keeps red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
    // ApplyChannelsToDrive indexes this table by channel position, so the channel limit must not
    // exceed its eight entries.
    static const std::array<COLORREF, 8> colours{0xFFFFFF, 0x00FFFF, 0x0000FF, 0x00FF00,
                                                 0xFF0080, 0xC0C0C0, 0xFF0000, 0x0080FF};
    return colours;
}

bool ScopeCapture::QueueSampleReads(IPellix& pellix, bool splitLayout, int32_t words, int32_t rowsPerFetch,
                                    std::deque<uint32_t>& tickets, int32_t& lastCount)
{
    // Rows per fetch of 0, or more rows than words, leave no row width: such
    // a pass requests nothing (and the caller counts it as failed).
    if (words <= 0 || rowsPerFetch <= 0)
        return false;
    // Words per row. The requests below are cut to multiples of it so that no row is split between
    // two of them: 400 words in 100 rows give a width of 4.
    const int32_t width = words / rowsPerFetch;
    if (width <= 0)
        return false;
    auto read = [&](uint32_t code) {
        ULONG ticket = 0;
        LONG result = 0;
        qvx::com::ThrowIfFailed(pellix.ReadParameterVerifiedFromDrive(code, &ticket, &result), IID_IPellix);
        // A refused request adds no ticket and raises nothing, so a return of true does not
        // promise one ticket per request.
        if (result)
            tickets.push_back(ticket);
    };
    if (splitLayout) {
        // With a width of 4 the chunk is 120 words, and 400 words go out as 120, 120, 120 and 40.
        // A row wider than 122 words leaves a chunk of 0 and nothing is requested.
        const int32_t chunk = (scope_capture::kSplitChunk / width) * width;
        if (chunk <= 0)
            return false;
        for (int32_t rest = words; rest > 0;) {
            int32_t k = std::min(chunk, rest);
            if (k < chunk)
                k = (k / width) * width;
            // Ends the loop when less than one row is left. With 403 words and a width of 4 the
            // last 3 words round down to 0, and without this exit the rest would never shrink.
            if (k <= 0)
                break;
            read(TraceReadCode(k) | scope_capture::kSplitReadFlags);
            rest -= k;
        }
        return true;
    }
    const int32_t chunk = (scope_capture::kCombinedChunk / width) * width;
    if (chunk <= 0)
        return false;
    const int32_t requests = (words + chunk - 1) / chunk;
    lastCount = 0;
    int32_t wanted = words;
    for (int32_t n = 0; n < requests; ++n) {
        uint32_t code = 0;
        int32_t rows = 0;
        // Picks the smallest fixed block that still holds the words wanted; the codes do not rise
        // in step with the sizes. For 400 words of width 4 the first read covers 252 words, or 63
        // rows, and the remaining 148 fit the block of 151.
        if (wanted > 200) {
            code = 0x40089;
            rows = 252 / width;
        } else if (wanted > 179) {
            code = 0x40088;
            rows = 200 / width;
        } else if (wanted > 151) {
            code = 0x40085;
            rows = 179 / width;
        } else if (wanted > 102) {
            code = 0x40087;
            rows = 151 / width;
        } else if (wanted > 53) {
            code = 0x40086;
            rows = 102 / width;
        } else if (wanted > 25) {
            code = 0x40084;
            rows = 53 / width;
        } else {
            code = scope_capture::kFirstFixedRead;
            rows = 25 / width;
        }
        read(code | scope_capture::kCombinedReadFlags);
        wanted = std::max(0, wanted - rows * width);
    }
    return true;
}

// ---- construction ----

ScopeCapture::ScopeCapture(IPellix* pellix, IScopeCaptureHost& host, ScopeChannelList& channels,
                           ScopeSignalMap& signals, ScopeCaptureState& state)
    : m_pellix(pellix),
      m_host(host),
      m_channels(channels),
      m_signals(signals),
      m_state(state)
{
    // The first TakeCommand therefore returns 0, the same answer as for an empty queue, so 0
    // cannot serve as a command of its own.
    m_commands.push_back(0);
    // The state is not owned by this object and may still carry the stop flag and the raised event
    // that an earlier StopCapture left behind.
    m_state.stop = false;
    m_state.pause = false;
    m_state.singleShot.Reset();
}

ScopeCapture::~ScopeCapture()
{
    try {
        // With the flag cleared, StopCapture returns right after the join and makes none of its
        // server reads or saves.
        m_initialised = false;  // the view saves its settings itself
        StopCapture();
    } catch (...) {
        // A destructor never throws; the thread is joined before any call.
    }
    boost::lock_guard<boost::mutex> guard(m_loggerLock);
    m_logger.reset();
}

IPellix& ScopeCapture::Server()
{
    // Turns a null server pointer into a COM error exception, so the helpers below need no null
    // test of their own.
    if (!m_pellix)
        qvx::com::_com_issue_error(E_POINTER);
    return *m_pellix;
}

bool ScopeCapture::Available(uint32_t code)
{
    LONG result = 0;
    qvx::com::ThrowIfFailed(Server().IsAvailable(static_cast<LONG>(code), &result), IID_IPellix);
    return result != 0;
}

bool ScopeCapture::SplitLayout()
{
    return Available(scope_capture::kCountCode);
}

int32_t ScopeCapture::Int(uint32_t code)
{
    LONG value = 0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(Server().GetParameterValueInt(static_cast<LONG>(code), &value, &error), IID_IPellix);
    return value;
}

void ScopeCapture::SetInt(uint32_t code, int32_t value)
{
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(Server().SetParameterValueInt(static_cast<LONG>(code), value, &error), IID_IPellix);
}

// ---- command queue ----

void ScopeCapture::QueueCommand(uint32_t code)
{
    // A change of time base ends an open capture file before the command is queued. This happens
    // outside m_commandLock, so closing the file does not hold up TakeCommand.
    if (code == scope_capture::kTimeBase && CaptureFileOpen())
        CloseCaptureFileWithNotice();
    boost::lock_guard<boost::mutex> guard(m_commandLock);
    m_commands.push_back(code);
}

uint32_t ScopeCapture::TakeCommand()
{
    boost::lock_guard<boost::mutex> guard(m_commandLock);
    if (m_commands.empty())
        return 0;
    const uint32_t code = m_commands.front();
    m_commands.pop_front();
    return code;
}

// ---- start, stop, pause ----

void ScopeCapture::StartCapture()
{
    // The handle stays set until StopCapture has joined and cleared it, so a second start without
    // a stop in between does nothing.
    if (m_state.thread)
        return;
    if (!m_connectionTimer)
        m_connectionTimer = m_host.StartTimer(kConnectionTimer, 1000);
    if (!m_offsetsTimer)
        m_offsetsTimer = m_host.StartTimer(kOffsetsTimer, 1000);
    // The flags are cleared before the thread exists; otherwise it could start out seeing the stop
    // left by the previous run.
    m_stopped = false;
    m_state.stop = false;
    m_failureReported = false;
    m_lossReported = false;
    // A paused start blocks at the thread's first pass until resumed.
    m_state.thread = std::make_unique<boost::thread>([this] { CaptureThreadProc(); });
}

// Signals stop, wakes the thread from a pause or a single-shot wait, and joins it. It must not be
// called on the capture thread, which would then wait for itself, nor with pauseLock held.
void ScopeCapture::StopCapture()
{
    m_stopped = true;
    if (m_offsetsTimer)
        m_host.KillTimer(m_offsetsTimer);
    if (m_connectionTimer)
        m_host.KillTimer(m_connectionTimer);
    m_offsetsTimer = m_connectionTimer = 0;
    m_state.stop = true;
    {
        // Changing the flag under the lock closes the gap between the test and the wait in
        // WaitWhilePaused, where a notification could otherwise be missed and the join below would
        // never return.
        boost::lock_guard<boost::mutex> guard(m_state.pauseLock);
        m_state.pause = false;
        m_state.pauseChanged.notify_all();
    }
    m_state.singleShot.Set();
    if (m_state.thread) {
        m_state.thread->join();
        m_state.thread.reset();
    }
    if (!m_initialised)
        return;
    // Cleared before the server reads that follow, so the settings are saved at most once even if
    // one of those reads throws.
    m_initialised = false;
    LastScopeSettings& last = TheLastScopeSettings();
    const ScopePageValues page = m_host.PageValues();
    last.triggerSource = page.triggerSource;
    last.timeBase = page.timeBase;
    last.triggerLevel = page.triggerLevel;
    last.traceDepthValue = Int(scope_capture::kDepthValue);
    last.triggerMode = m_host.TriggerMode();
    last.slope = m_host.Slope();
    last.acquisitionRange = m_host.AcquisitionRange();
    last.scaleValue = page.scaleValue;
    // Always takes the first channel, since removing it moves the next one to the front. Once the
    // list is empty, the remaining slots store whatever GetSignalIdAt answers for it.
    for (int32_t& id : last.channels) {
        id = m_channels.GetSignalIdAt(0);
        int count = 0;
        m_channels.GetChannelCount(count);
        if (count > 0)
            m_channels.RemoveChannel(0);
    }
    last.rollValue = Int(scope_capture::kArm);
    ClearSignalAvailability(m_signals);
}

void ScopeCapture::Pause()
{
    // Returns without waiting for the thread, which carries on until it next reaches
    // WaitWhilePaused.
    boost::lock_guard<boost::mutex> guard(m_state.pauseLock);
    m_state.pause = true;
}

void ScopeCapture::Resume()
{
    boost::lock_guard<boost::mutex> guard(m_state.pauseLock);
    m_state.pause = false;
    m_state.pauseChanged.notify_all();
}

void ScopeCapture::WaitWhilePaused()
{
    boost::unique_lock<boost::mutex> guard(m_state.pauseLock);
    // The loop guards against wake-ups without a change of the flag, and a stop ends the wait even
    // while pause is still set.
    while (m_state.pause && !m_state.stop)
        m_state.pauseChanged.wait(guard);
}

void ScopeCapture::OnTimer(int32_t id)
{
    if (m_stopped) {
        m_host.KillTimer(id);
        return;
    }
    // A timer id of 0 means that no timer runs, hence the second test. Only a change of the
    // connection acts; a steady state, online or offline, does nothing on each tick.
    if (id == m_connectionTimer && id) {
        LONG status = 0;
        qvx::com::ThrowIfFailed(Server().GetConnectionStatus(&status), IID_IPellix);
        if (status && m_offline)
            ResumeAfterReconnect();
        else if (!status && !m_offline)
            ShowOffline();
    } else if (id == m_offsetsTimer && id) {
        LONG result = 0;
        qvx::com::ThrowIfFailed(Server().ReadParameterFromDrive(0x70000, &result), IID_IPellix);
        // Collected locally and copied under the lock afterwards, so the lock is not held during
        // server calls and a failure halfway leaves the previous four offsets intact. The codes
        // are those OffsetCodeFor returns.
        std::array<double, 4> offsets{};
        for (int i = 0; i < 4; ++i) {
            PARAMETER_ERRORS error{};
            qvx::com::ThrowIfFailed(Server().GetParameterValueDouble(0x150000 + 2 * i, &offsets[i], &error),
                                    IID_IPellix);
        }
        {
            boost::lock_guard<boost::mutex> guard(m_offsetsLock);
            m_analogOffsets = offsets;
        }
        qvx::com::ThrowIfFailed(Server().ReadParameterFromDrive(0x40150000, &result), IID_IPellix);
    }
}

void ScopeCapture::ShowOffline()
{
    m_host.ShowOffline(true);
    Pause();
    m_offline = true;
    {
        boost::lock_guard<boost::mutex> guard(m_blockLock);
        m_block.reset();
    }
    m_host.ClearPlot();
    m_rollPosition = 0.0;
}

void ScopeCapture::ResumeAfterReconnect()
{
    if (!m_offline)
        return;
    m_offline = false;
    m_host.ShowOffline(false);
    int count = 0;
    m_channels.GetChannelCount(count);
    // Without channels there is nothing to capture and the pause stays. The trigger settings are
    // written before Resume, so the thread does not continue ahead of them.
    if (Paused() && count > 0) {
        ApplyTriggerMode();
        Resume();
    }
}

// ---- drive set-up ----

void ScopeCapture::ApplyChannelsToDrive()
{
    std::vector<int32_t> ids;
    m_channels.CollectSignalIds(ids);
    const int32_t before = m_plotChannels;
    int32_t words = 0;
    int32_t position = 0;
    std::vector<COLORREF> colours;
    for (int32_t id : ids) {
        if (position >= kMaxChannels)
            break;
        // An id missing from the signal map is skipped without using up a position, so selectors
        // and colours stay free of gaps.
        const auto found = m_signals.find(id);
        if (found == m_signals.end())
            continue;
        SetInt(scope_capture::kFirstSelector + position, found->second.traceSelector);
        words += found->second.singleWord ? 1 : 2;
        colours.push_back(TraceColours()[static_cast<std::size_t>(position)]);
        ++position;
    }
    m_state.wordsPerRow = words;
    m_plotChannels = position;
    m_channelCount = position;
    m_host.SetPlotChannels(colours);
    // Clears the selectors behind the new channels so that removed ones are not traced any longer.
    // Going from four channels to two writes 0 to positions 2 to 5, within the channel limit.
    for (int32_t n = 0, p = position; n < before && p < kMaxChannels; ++n, ++p)
        SetInt(scope_capture::kFirstSelector + p, 0);
    // One single-word and two double-word channels make 5 words per row; with a depth of 200 the
    // length is 1000.
    SetInt(scope_capture::kTraceLength, words * m_state.traceDepth);
}

void ScopeCapture::ApplyTriggerMode()
{
    const int32_t depth = m_state.traceDepth;
    switch (m_host.TriggerMode()) {
    case kTriggerAuto:
        SetInt(scope_capture::kTriggerDelay, depth);
        SetInt(scope_capture::kTriggerType, 3);
        if (m_initialised)
            QueueCommand(scope_capture::kDepthValue);
        // Releases a thread still waiting from single-shot mode, which would otherwise hang after
        // a change to this mode.
        m_state.singleShot.Set();
        break;
    case kTriggerRoll:
        SetInt(scope_capture::kTriggerDelay, 0);
        SetInt(scope_capture::kTriggerType, 2);
        m_rollPosition = 0.0;
        if (m_initialised) {
            QueueCommand(scope_capture::kDepthValue);
            QueueCommand(scope_capture::kArm);
        }
        m_state.singleShot.Set();
        break;
    default: {
        if (m_host.TriggerMode() == kTriggerSingle)
            m_state.singleShot.Reset();
        else
            m_state.singleShot.Set();
        SetInt(scope_capture::kTriggerType, 4 + m_host.Slope());
        // The trigger position is mirrored before the lookup. At 20 percent the factor is that of
        // 80, 79.3, and a depth of 200 gives 158.6, cut to 158 rows.
        const double factor = PretriggerFactor(100 - m_host.TriggerPosition());
        SetInt(scope_capture::kTriggerDelay, static_cast<int32_t>(std::floor(depth * factor / 100.0)));
        if (m_initialised)
            QueueCommand(scope_capture::kDepthValue);
        break;
    }
    }
    m_state.rowsAfterRearm = depth;
}

void ScopeCapture::ResendScopeSettings()
{
    if (!m_initialised)
        return;
    QueueCommand(scope_capture::kResend);
    QueueCommand(scope_capture::kArm);
}

void ScopeCapture::RemoveAllChannels(const std::function<void(int32_t)>& removing)
{
    int count = 0;
    m_channels.GetChannelCount(count);
    for (int n = 0; n < count; ++n) {
        // The callback runs while the channel is still in the list, so it can look up the signal
        // it is told about.
        if (removing)
            removing(m_channels.GetSignalIdAt(0));
        m_channels.RemoveChannel(0);
        ApplyChannelsToDrive();
        ResendScopeSettings();
    }
    m_host.ClearPlot();
    m_rollPosition = 0.0;
    m_channels.GetChannelCount(count);
    if (count == 0 && !Paused()) {
        Pause();
        // With no channels left, ApplyChannelsToDrive has written a trace length of 0, which the
        // next write replaces. The capture is paused before either value changes.
        SetInt(scope_capture::kTriggerType, 1);
        SetInt(scope_capture::kTraceLength, 12);
    }
}

void ScopeCapture::SetTriggerLevel(double driveLevel)
{
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(
        Server().SetParameterValueDouble(static_cast<LONG>(scope_capture::kTriggerLevel), driveLevel, &error),
        IID_IPellix);
    // Queued only after the level has been stored, so the command finds the new value; if the
    // write throws, nothing is queued.
    QueueCommand(scope_capture::kLevelValue);
}

double ScopeCapture::TriggerMarkerPercent(double gain, double channelOffset, double level)
{
    // The middle of the plot is 50 percent. A gain of 0.5, an offset of 1 and a level of 2 give 50
    // + 0.5 * 30 = 65. The result is not clamped, so a level off the screen lies below 0 or above
    // 100.
    return 50.0 + gain * ((channelOffset + level) * 10.0);
}

}  // namespace kv_scope
