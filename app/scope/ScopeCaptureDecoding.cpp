#include "app/scope/ScopeCapture.h"

// The capture's decoding: the trace rows fetched from the server turned
// into plot blocks for the display, and the passes that lose samples.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/com/ComError.h"

namespace kv_scope {

namespace {
namespace scope_capture_decoding {

constexpr uint32_t kArm = 0x60000;

}  // namespace scope_capture_decoding
}  // namespace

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
    QueueCommand(scope_capture_decoding::kArm);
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

}  // namespace kv_scope
