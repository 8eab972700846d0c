#pragma once

// The oscilloscope's plotted channels in row order, without the window: each
// channel is a copy of its signal's default settings together with the
// signal's entry in the scope signal table. At most eight 16-bit trace words
// are plotted; a signal is never plotted twice. When a channel goes (removed
// or pointed at another signal) and owns its settings, they become the
// signal's defaults again.
//
// The user-interface thread is the only writer; the capture thread reads
// only through the locked readers. One re-entrant lock guards the list and
// its counters; the rows of the window (IChannelRows) are updated inside it.

#include <boost/thread/recursive_mutex.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/scope/ChannelRows.h"
#include "app/scope/ScopeChannel.h"
#include "app/scope/ScopeSignalTable.h"

class CUserUnitsTranslation;

// A channel handed out, and whether its signal was plotted already (then
// the channel is that row's and nothing changed).
struct ChannelResult {
    ScopeChannel* channel = nullptr;
    bool alreadyPlotted = false;
};

// The display conversion of a channel, a whole column of samples at once
// (one lock of the translation per column): the application's translation,
// the values in and the shown values out (as many as the shorter span
// holds); empty for none.
using ChannelConversion = std::function<void(CUserUnitsTranslation&, std::span<const double>, std::span<double>)>;

class ScopeChannelList {
public:
    static constexpr int32_t kMaxWords = 8;
    using Mutex = boost::recursive_mutex;
    using Guard = std::unique_lock<Mutex>;

    explicit ScopeChannelList(IChannelRows* rows = nullptr);
    ScopeChannelList(const ScopeChannelList&) = delete;
    ScopeChannelList& operator=(const ScopeChannelList&) = delete;
    // Destroys the entries without writing any settings back.
    ~ScopeChannelList();

    void SetRows(IChannelRows* rows) { m_rows = rows; }
    static COLORREF ColourOfRow(int row);

    // ---- the user-interface thread ----
    // True while fewer than seven words are taken.
    bool CanAddChannel() const { return m_usedWords < 7; }
    void GetChannelCount(int& count) const { count = static_cast<int>(m_entries.size()); }
    int32_t GetUsedWords() const { return m_usedWords; }
    ChannelResult AddChannel(ScopeSignalEntry& signal);
    // The channel after the removed one, the new last one, or null.
    ScopeChannel* RemoveChannel(int position);
    // Null, with nothing changed, when the new signal would need a ninth word.
    ChannelResult ReplaceChannelSignal(ScopeSignalEntry& signal, int position);
    // With the lock held by the caller.
    void Renumber();
    ScopeChannel* GetChannelAt(int position);
    int LookupChannel(int position, ScopeChannel*& out);
    ScopeChannel* FindChannelBySignal(int32_t signalId);
    void RefreshStepText(int position);
    void RefreshOffsetText(int position);
    // A row's vertical offset and scale step, written under the lock the
    // capture thread reads them with; each refreshes the row's text. False
    // (nothing changed) for a position past the end.
    bool SetChannelOffset(int position, double offset);
    bool StepChannelScale(int position, int delta);
    void ClaimSignalSettings(int position);

    // ---- locked readers, for any thread ----
    // 0 at or past the end.
    int32_t GetSignalIdAt(int position);
    void CollectSignalIds(std::vector<int32_t>& ids);
    // Room for eight values.
    void GetOffsetsInDivisions(int& count, double* values);
    std::vector<std::pair<double, double>> GetGainsOffsetsVector();
    std::vector<ChannelConversion> GetConversionFunctions();

    Guard Lock() { return Guard(m_lock); }

private:
    struct Entry {
        ScopeChannel channel;
        ScopeSignalEntry* signal = nullptr;
    };
    static int32_t WordsOf(const ScopeChannel& channel) { return channel.singleWord ? 1 : 2; }
    void WriteRow(int row, const ScopeChannel& channel);
    bool ValidPosition(int position) const { return position >= 0 && position < static_cast<int>(m_entries.size()); }

    IChannelRows* m_rows;
    std::vector<std::unique_ptr<Entry>> m_entries;
    int32_t m_channelCount = 0;
    int32_t m_usedWords = 0;
    mutable Mutex m_lock;
};
