#include "app/scope/ScopeCapture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/com/ComError.h"

namespace kv_scope {

namespace {

constexpr uint32_t kStateCode = 0x40000;
constexpr uint32_t kCountCode = 0x40001;
constexpr uint32_t kStatusCode = 0x40082;
constexpr uint32_t kFirstFixedRead = 0x40083;
constexpr uint32_t kTriggerType = 0x80000000;
constexpr uint32_t kTriggerLevel = 0x80000002;
constexpr uint32_t kTriggerDelay = 0x80000004;
constexpr uint32_t kTraceLength = 0x80000007;
constexpr uint32_t kFirstSelector = 0x80000008;
constexpr uint32_t kArm = 0x60000;
// A streamed backlog the drive's count can tell: past it the combined
// layout's count reads negative and the split layout's above 0x7FFF.
constexpr int32_t kMaxBacklogWords = 0x7FFF;
constexpr uint32_t kDepthValue = 0x60004;
constexpr uint32_t kTimeBase = 0x60006;
constexpr uint32_t kLevelValue = 0x60002;
constexpr uint32_t kResend = 0x40060000;
// The server's unpack option and no merging with an equal queued request.
constexpr uint32_t kSplitReadFlags = 0x14000000;
// Front of the queue and no merging.
constexpr uint32_t kCombinedReadFlags = 0x12000000;
constexpr int32_t kSplitChunk = 122;
constexpr int32_t kCombinedChunk = 252;
constexpr int32_t kStaleTicketPolls = 11;
constexpr int32_t kStaleTicketWait = 10;

}  // namespace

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
    const int32_t index = std::clamp(positionPercent, 0, 100) / 10;
    return kFactors[index];
}

uint32_t ScopeCapture::TraceReadCode(int32_t words)
{
    if (words < 1 || words > 127)
        return 0;
    return 0x40002u + static_cast<uint32_t>(words);
}

const std::array<COLORREF, 8>& ScopeCapture::TraceColours()
{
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
    const int32_t width = words / rowsPerFetch;
    if (width <= 0)
        return false;
    auto read = [&](uint32_t code) {
        ULONG ticket = 0;
        LONG result = 0;
        qvx::com::ThrowIfFailed(pellix.ReadParameterVerifiedFromDrive(code, &ticket, &result), IID_IPellix);
        if (result)
            tickets.push_back(ticket);
    };
    if (splitLayout) {
        const int32_t chunk = (kSplitChunk / width) * width;
        if (chunk <= 0)
            return false;
        for (int32_t rest = words; rest > 0;) {
            int32_t k = std::min(chunk, rest);
            if (k < chunk)
                k = (k / width) * width;
            if (k <= 0)
                break;
            read(TraceReadCode(k) | kSplitReadFlags);
            rest -= k;
        }
        return true;
    }
    const int32_t chunk = (kCombinedChunk / width) * width;
    if (chunk <= 0)
        return false;
    const int32_t requests = (words + chunk - 1) / chunk;
    lastCount = 0;
    int32_t wanted = words;
    for (int32_t n = 0; n < requests; ++n) {
        uint32_t code = 0;
        int32_t rows = 0;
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
            code = kFirstFixedRead;
            rows = 25 / width;
        }
        read(code | kCombinedReadFlags);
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
    m_commands.push_back(0);
    m_state.stop = false;
    m_state.pause = false;
    m_state.singleShot.Reset();
}

ScopeCapture::~ScopeCapture()
{
    try {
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
    return Available(kCountCode);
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
    if (code == kTimeBase && CaptureFileOpen())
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
    if (m_state.thread)
        return;
    if (!m_connectionTimer)
        m_connectionTimer = m_host.StartTimer(kConnectionTimer, 1000);
    if (!m_offsetsTimer)
        m_offsetsTimer = m_host.StartTimer(kOffsetsTimer, 1000);
    m_stopped = false;
    m_state.stop = false;
    m_failureReported = false;
    m_lossReported = false;
    // A paused start blocks at the thread's first pass until resumed.
    m_state.thread = std::make_unique<boost::thread>([this] { CaptureThreadProc(); });
}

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
    m_initialised = false;
    LastScopeSettings& last = TheLastScopeSettings();
    const ScopePageValues page = m_host.PageValues();
    last.triggerSource = page.triggerSource;
    last.timeBase = page.timeBase;
    last.triggerLevel = page.triggerLevel;
    last.traceDepthValue = Int(kDepthValue);
    last.triggerMode = m_host.TriggerMode();
    last.slope = m_host.Slope();
    last.acquisitionRange = m_host.AcquisitionRange();
    last.scaleValue = page.scaleValue;
    for (int32_t& id : last.channels) {
        id = m_channels.GetSignalIdAt(0);
        int count = 0;
        m_channels.GetChannelCount(count);
        if (count > 0)
            m_channels.RemoveChannel(0);
    }
    last.rollValue = Int(kArm);
    ClearSignalAvailability(m_signals);
}

void ScopeCapture::Pause()
{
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
    while (m_state.pause && !m_state.stop)
        m_state.pauseChanged.wait(guard);
}

void ScopeCapture::OnTimer(int32_t id)
{
    if (m_stopped) {
        m_host.KillTimer(id);
        return;
    }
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
        const auto found = m_signals.find(id);
        if (found == m_signals.end())
            continue;
        SetInt(kFirstSelector + position, found->second.traceSelector);
        words += found->second.singleWord ? 1 : 2;
        colours.push_back(TraceColours()[static_cast<std::size_t>(position)]);
        ++position;
    }
    m_state.wordsPerRow = words;
    m_plotChannels = position;
    m_channelCount = position;
    m_host.SetPlotChannels(colours);
    for (int32_t n = 0, p = position; n < before && p < kMaxChannels; ++n, ++p)
        SetInt(kFirstSelector + p, 0);
    SetInt(kTraceLength, words * m_state.traceDepth);
}

void ScopeCapture::ApplyTriggerMode()
{
    const int32_t depth = m_state.traceDepth;
    switch (m_host.TriggerMode()) {
    case kTriggerAuto:
        SetInt(kTriggerDelay, depth);
        SetInt(kTriggerType, 3);
        if (m_initialised)
            QueueCommand(kDepthValue);
        m_state.singleShot.Set();
        break;
    case kTriggerRoll:
        SetInt(kTriggerDelay, 0);
        SetInt(kTriggerType, 2);
        m_rollPosition = 0.0;
        if (m_initialised) {
            QueueCommand(kDepthValue);
            QueueCommand(kArm);
        }
        m_state.singleShot.Set();
        break;
    default: {
        if (m_host.TriggerMode() == kTriggerSingle)
            m_state.singleShot.Reset();
        else
            m_state.singleShot.Set();
        SetInt(kTriggerType, 4 + m_host.Slope());
        const double factor = PretriggerFactor(100 - m_host.TriggerPosition());
        SetInt(kTriggerDelay, static_cast<int32_t>(std::floor(depth * factor / 100.0)));
        if (m_initialised)
            QueueCommand(kDepthValue);
        break;
    }
    }
    m_state.rowsAfterRearm = depth;
}

void ScopeCapture::ResendScopeSettings()
{
    if (!m_initialised)
        return;
    QueueCommand(kResend);
    QueueCommand(kArm);
}

void ScopeCapture::RemoveAllChannels(const std::function<void(int32_t)>& removing)
{
    int count = 0;
    m_channels.GetChannelCount(count);
    for (int n = 0; n < count; ++n) {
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
        SetInt(kTriggerType, 1);
        SetInt(kTraceLength, 12);
    }
}

void ScopeCapture::SetTriggerLevel(double driveLevel)
{
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(Server().SetParameterValueDouble(static_cast<LONG>(kTriggerLevel), driveLevel, &error),
                            IID_IPellix);
    QueueCommand(kLevelValue);
}

double ScopeCapture::TriggerMarkerPercent(double gain, double channelOffset, double level)
{
    return 50.0 + gain * ((channelOffset + level) * 10.0);
}

// ---- capture file ----

bool ScopeCapture::CaptureFileOpen()
{
    boost::lock_guard<boost::mutex> guard(m_loggerLock);
    return m_logger != nullptr;
}

void ScopeCapture::CloseCaptureFile()
{
    std::unique_ptr<TraceLogger> logger;
    {
        boost::lock_guard<boost::mutex> guard(m_loggerLock);
        logger = std::move(m_logger);
    }
    if (!logger)
        return;
    logger.reset();  // writes every queued row, then closes the file
    m_host.SetCaptureButtonText("Data Capture");
}

void ScopeCapture::CloseCaptureFileWithNotice()
{
    if (!CaptureFileOpen())
        return;
    m_host.ShowMessage("Capture file will be closed.");
    CloseCaptureFileAndReport();
}

void ScopeCapture::CloseCaptureFileAndReport()
{
    bool failed = false;
    {
        boost::lock_guard<boost::mutex> guard(m_loggerLock);
        failed = m_logger && m_logger->WriteFailed();
    }
    CloseCaptureFile();
    if (failed)
        m_host.ShowMessage("The capture file could not be written completely.");
}

void ScopeCapture::ToggleDataCapture()
{
    if (CaptureFileOpen()) {
        CloseCaptureFileAndReport();
        return;
    }
    LONG status = 0;
    qvx::com::ThrowIfFailed(Server().GetConnectionStatus(&status), IID_IPellix);
    if (!status)
        return;
    const std::string filter = m_host.CompanyName() + " Plots (*.csv)|*.csv|All Files (*.*)|*.*||";
    const std::optional<std::string> path = m_host.AskCaptureFile(filter, ".csv");
    if (!path)
        return;
    auto logger = std::make_unique<TraceLogger>();
    logger->SetColumnCount(static_cast<unsigned>(std::max(0, m_cachedChannels.load())));
    if (std::string why; !logger->Open(*path, &why)) {
        m_host.ShowMessage("The capture file " + *path + " could not be opened: " + why + ".");
        return;
    }
    logger->Start();
    {
        boost::lock_guard<boost::mutex> guard(m_loggerLock);
        m_logger = std::move(logger);
    }
    m_host.SetCaptureButtonText("End Capture");
}

std::size_t ScopeCapture::LoggerQueuedRows()
{
    boost::lock_guard<boost::mutex> guard(m_loggerLock);
    return m_logger ? m_logger->QueuedRows() : 0;
}

// ---- plot blocks ----

void ScopeCapture::SetCachedLayout(int32_t rows, int32_t channels)
{
    m_cachedRows = rows;
    m_cachedChannels = channels;
}

std::optional<ScopePlotBlock> ScopeCapture::TakePlotBlock()
{
    boost::lock_guard<boost::mutex> guard(m_blockLock);
    std::optional<ScopePlotBlock> block = std::move(m_block);
    m_block.reset();
    return block;
}

std::size_t ScopeCapture::UndrawnBlocks()
{
    boost::lock_guard<boost::mutex> guard(m_blockLock);
    return m_block ? 1 : 0;
}

void ScopeCapture::Post(ScopePlotBlock block)
{
    {
        boost::lock_guard<boost::mutex> guard(m_blockLock);
        if (m_block && m_block->roll && block.roll && !block.clearFirst && m_block->channels == block.channels &&
            m_block->step == block.step) {
            // Roll blocks not drawn yet are joined, channel by channel.
            ScopePlotBlock& old = *m_block;
            const int32_t rows = old.rows + block.rows;
            std::vector<double> values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(old.channels));
            for (int32_t i = 0; i < old.channels; ++i) {
                std::copy_n(old.values.begin() + static_cast<std::ptrdiff_t>(i) * old.rows, old.rows,
                            values.begin() + static_cast<std::ptrdiff_t>(i) * rows);
                std::copy_n(block.values.begin() + static_cast<std::ptrdiff_t>(i) * block.rows, block.rows,
                            values.begin() + static_cast<std::ptrdiff_t>(i) * rows + old.rows);
            }
            old.values = std::move(values);
            old.rows = rows;
        } else {
            // A newer block replaces one not drawn yet; a clear it carried
            // still applies.
            if (m_block && m_block->clearFirst)
                block.clearFirst = true;
            m_block = std::move(block);
        }
    }
    m_host.PlotBlockPosted();
}

void ScopeCapture::PostClear()
{
    ScopePlotBlock block;
    block.clearFirst = true;
    Post(std::move(block));
}

std::array<double, 4> ScopeCapture::AnalogInputOffsets()
{
    boost::lock_guard<boost::mutex> guard(m_offsetsLock);
    return m_analogOffsets;
}

std::vector<double> ScopeCapture::GetAnalogInputOffsets()
{
    std::vector<int32_t> ids;
    m_channels.CollectSignalIds(ids);
    const std::array<double, 4> inputs = AnalogInputOffsets();
    std::vector<double> offsets;
    offsets.reserve(ids.size());
    for (int32_t id : ids)
        offsets.push_back(id >= 23 && id <= 26 ? inputs[static_cast<std::size_t>(id - 23)] : 0.0);
    return offsets;
}

void ScopeCapture::PressRun()
{
    m_runButton = RunButton::ShowsStop;
    m_state.singleShot.Pulse();
}

// ---- decoding ----

bool ScopeCapture::FetchTraceRows(std::vector<double>& store, int32_t rows, int32_t channels)
{
    // Room for every row of eight channels, whatever the server writes.
    m_fetch.assign(static_cast<std::size_t>(rows) * kMaxChannels, 0.0);
    if (rows > 0)
        qvx::com::ThrowIfFailed(Server().GetTraceData(rows, m_fetch.data()), IID_IPellix);
    const auto pairs = m_channels.GetGainsOffsetsVector();
    const auto conversions = m_channels.GetConversionFunctions();
    const std::vector<double> inputs = GetAnalogInputOffsets();
    const auto n = static_cast<std::size_t>(channels);
    if (pairs.empty() || conversions.empty() || pairs.size() != n || conversions.size() != n || inputs.size() != n ||
        m_channelCount != channels || channels > kMaxChannels) {
        PostClear();
        m_rollPosition = 0.0;
        return false;
    }
    CUserUnitsTranslation* units = m_host.UserUnits();
    const auto count = static_cast<std::size_t>(rows);
    {
        boost::lock_guard<boost::mutex> guard(m_loggerLock);
        if (m_logger) {
            for (std::size_t r = 0; r < count; ++r)
                for (std::size_t i = 0; i < n; ++i)
                    m_logger->AddValue(m_fetch[r * n + i], static_cast<unsigned>(i));
        }
    }
    // Channel after channel: each column is converted as a whole, one lock
    // of the translation per column and not per sample.
    store.assign(count * n, 0.0);
    m_column.resize(count);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t r = 0; r < count; ++r)
            m_column[r] = m_fetch[r * n + i];
        const std::span<double> shown(store.data() + i * count, count);
        if (conversions[i] && units)
            conversions[i](*units, m_column, shown);
        else
            std::copy(m_column.begin(), m_column.end(), shown.begin());
        const double add = pairs[i].second + inputs[i];
        const double gain = 2.0 * pairs[i].first;
        for (double& v : shown)
            v = (v + add) * gain;
    }
    return true;
}

void ScopeCapture::SamplesLost()
{
    // The drive's backlog grew past what its count can tell (the count reads
    // negative): the words in between are gone and the count no longer says
    // where the stream stands. The trace starts again from a re-arm (the
    // next pass takes it first) and the user hears of the gap once.
    QueueCommand(kArm);
    if (!m_lossReported.exchange(true))
        m_host.CaptureFailed(kSamplesLost);
}

void ScopeCapture::FailedPass()
{
    qvx::com::ThrowIfFailed(Server().ClearTraceData(), IID_IPellix);
    if (++m_state.failureCount >= 2) {
        ResendScopeSettings();
        m_state.failureCount = 0;
    }
}

void ScopeCapture::PlotCapture(bool captureOk)
{
    if (!captureOk) {
        FailedPass();
        return;
    }
    const int32_t rows = m_state.rowsPerFetch;
    const int32_t channels = m_channelCount;
    if (channels != m_cachedChannels || rows != m_cachedRows) {
        const bool channelsChanged = channels != m_cachedChannels;
        m_cachedChannels = channels;
        m_cachedRows = rows;
        if (channelsChanged) {
            // The queued samples belong to the former channel layout.
            qvx::com::ThrowIfFailed(Server().ClearTraceData(), IID_IPellix);
            return;
        }
    }
    std::vector<double> store;
    if (!FetchTraceRows(store, rows, channels)) {
        FailedPass();
        return;
    }
    m_state.failureCount = 0;
    const bool roll = m_host.AcquisitionRange() == kRollRange;
    const int32_t depth = std::max(1, m_state.traceDepth.load());
    ScopePlotBlock block;
    block.channels = channels;
    block.rows = rows;
    block.step = 100.0 / depth;
    block.roll = roll;
    block.start = roll ? m_rollPosition.load() : 0.0;
    block.values = std::move(store);
    if (roll)
        m_rollPosition = m_rollPosition.load() + rows * block.step;
    Post(std::move(block));
}

// ---- trace status ----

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

std::optional<int32_t> ScopeCapture::ReadTraceState()
{
    if (Available(kStateCode)) {
        if (!VerifiedRead(kStateCode))
            return std::nullopt;
        return Int(kStateCode);
    }
    if (!VerifiedRead(kStatusCode))
        return std::nullopt;
    return Int(kStatusCode) & 0xFFFF;
}

int32_t ScopeCapture::GetTraceState()
{
    if (Available(kStateCode))
        return Int(kStateCode);
    return Int(kStatusCode) & 0xFFFF;
}

std::optional<int32_t> ScopeCapture::ReadTraceCount()
{
    if (Available(kCountCode)) {
        if (!VerifiedRead(kCountCode))
            return std::nullopt;
        return Int(kCountCode);
    }
    if (!VerifiedRead(kStatusCode))
        return std::nullopt;
    return Int(kStatusCode) >> 16;
}

int32_t ScopeCapture::GetTraceCount()
{
    if (Available(kCountCode))
        return Int(kCountCode);
    return ReadTraceCount().value_or(0);
}

int32_t ScopeCapture::GetTraceDepthWords()
{
    return Int(kTraceLength);
}

void ScopeCapture::ReadPartialRowCount(int32_t& rows)
{
    if (!Available(kStatusCode))
        return;
    BYTE bytes[2] = {0, 0};
    qvx::com::ThrowIfFailed(Server().GetParameterValueByteArray(kFirstFixedRead, 2, bytes), IID_IPellix);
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
        for (int32_t n = 0; n < kStaleTicketPolls; ++n) {
            ULONG status = 0;
            ULONG sent = 0;
            qvx::com::ThrowIfFailed(
                Server().MessageVerifiedSentStatus(tickets.front(), &status, kStaleTicketWait, &sent), IID_IPellix);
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
            try {
                if (!Stopping())
                    FailedPass();
            } catch (const std::exception&) {
            }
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
        pass.streaming = m_host.AcquisitionRange() != 0;
        m_state.pendingTickets.clear();
        qvx::com::ThrowIfFailed(Server().ClearTraceData(), IID_IPellix);
        PostClear();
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
        if (count && (*count < 0 || *count > kMaxBacklogWords)) {
            SamplesLost();
            break;
        }
        if (count && width > 0 && *count - pass.lastCount >= width) {
            pass.step = Step::RequestSamples;
        } else {
            pass.lastCount = 0;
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
            pass.good =
                QueueSampleReads(Server(), split, words, m_state.rowsPerFetch, m_state.pendingTickets, pass.lastCount);
            pass.step = Step::CollectSamples;
            break;
        }
        const int32_t total = GetTraceCount();
        if (total < 0 || total > kMaxBacklogWords) {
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
        d = std::min(d, (kSplitChunk / width) * width);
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
            if (m_runButton == RunButton::ShowsRun)
                pass.good = false;
            if (!Stopping() && pass.good)
                PlotCapture(true);
            else if (!Stopping())
                PlotCapture(false);
            m_runButton = RunButton::ShowsRun;
            m_host.RunStateChanged();
            m_state.singleShot.Wait();
        } else if (!Stopping()) {
            PlotCapture(pass.good);
        }
        pass.good = true;
        if (pass.streaming) {
            pass.step = Step::RequestSamples;
            break;
        }
        pass.step = Step::AwaitTrace;
        if (!Paused() && !Stopping()) {
            ULONG ticket = 0;
            LONG result = 0;
            qvx::com::ThrowIfFailed(Server().WriteParameterVerifiedToDrive(kArm | kFrontOfQueue, &ticket, &result),
                                    IID_IPellix);
            if (result)
                CollectTicket(ticket);
        }
        break;
    }
    }
}

}  // namespace kv_scope
