/*
 * Keeps the plotted channels as heap entries, each pairing a working copy of the settings with a
 * pointer to its signal table entry, and mirrors changes into the window's rows. Adding copies the
 * defaults in; removing or replacing copies the settings back when the entry owns them, then
 * renumbers so that number, colour and label follow the index. Because the vector holds
 * unique_ptrs, a ScopeChannel pointer handed out stays valid while other rows come and go, until
 * its own entry is removed. The signal table entries have to outlive the list entries that point
 * to them.
 */
#include "app/scope/ScopeChannelList.h"

#include <algorithm>

#include "app/framework/userunits/UserUnitsTranslation.h"

namespace {

constexpr COLORREF kColours[ScopeChannelList::kMaxWords] = {
    RGB(255, 255, 255), RGB(248, 251, 132), RGB(255, 0, 0),    RGB(0, 255, 0),
    RGB(255, 0, 255),   RGB(192, 192, 192), RGB(102, 51, 255), RGB(255, 153, 51),
};

}  // namespace

ScopeChannelList::ScopeChannelList(IChannelRows* rows) : m_rows(rows) {}

ScopeChannelList::~ScopeChannelList() = default;

COLORREF ScopeChannelList::ColourOfRow(int row)
{
    // A row outside 0 to 7 gets the first colour instead of a read past the table.
    return row >= 0 && row < kMaxWords ? kColours[row] : kColours[0];
}

void ScopeChannelList::WriteRow(int row, const ScopeChannel& channel)
{
    // The list also works with no window attached; the channel data is then kept without rows.
    if (m_rows == nullptr)
        return;
    // Texts start at column 1 because column 0 carries the channel number, which Renumber writes.
    m_rows->SetRowText(row, 1, channel.name);
    m_rows->SetRowText(row, 2, channel.scale.GetStepText());
    m_rows->SetRowText(row, 3, channel.GetOffsetText());
}

ChannelResult ScopeChannelList::AddChannel(ScopeSignalEntry& signal)
{
    Guard guard(m_lock);
    // A signal is recognised by the address of its table entry, not by its id, so callers must
    // pass the entry of the one shared table and not a copy.
    for (const auto& entry : m_entries) {
        if (entry->signal == &signal)
            return {&entry->channel, true};
    }
    // No limit is tested here: the bound of eight words rests on CanAddChannel being asked first.
    // With six words taken it still agrees, and a two-word channel then makes exactly eight.
    m_usedWords += WordsOf(signal.second);
    ++m_channelCount;
    auto entry = std::make_unique<Entry>();
    entry->channel = signal.second;
    entry->channel.number = m_channelCount;
    entry->channel.labelNumber = static_cast<uint8_t>(m_channelCount);
    entry->channel.colour = ColourOfRow(m_channelCount - 1);
    // The entry is not in the vector yet, so the size is the index that it will get.
    entry->channel.position = static_cast<int32_t>(m_entries.size());
    entry->signal = &signal;
    const int row = static_cast<int>(m_entries.size());
    if (m_rows != nullptr)
        m_rows->InsertRow(row, std::to_string(m_channelCount), m_channelCount);
    m_entries.push_back(std::move(entry));
    // The row shows the signal's defaults.
    WriteRow(row, signal.second);
    return {&m_entries.back()->channel, false};
}

ScopeChannel* ScopeChannelList::RemoveChannel(int position)
{
    Guard guard(m_lock);
    if (!ValidPosition(position))
        return nullptr;
    const auto index = static_cast<std::size_t>(position);
    const ScopeChannel copy = m_entries[index]->channel;
    --m_channelCount;
    m_usedWords -= WordsOf(copy);
    // The write-back has to come before the erase, which destroys the entry together with its
    // signal pointer.
    if (copy.ownsSettings)
        m_entries[index]->signal->second = copy;
    m_entries.erase(m_entries.begin() + position);
    if (m_rows != nullptr)
        m_rows->DeleteRow(position);
    // The rows behind the gap have moved up by one. The lock is re-entrant, so the second guard
    // inside Renumber does not block.
    Renumber();
    if (m_entries.empty())
        return nullptr;
    // With rows 0 to 2, removing position 1 gives the old row 2, now at index 1; removing position
    // 2 gives min(2, 1), the new last row.
    return &m_entries[std::min(index, m_entries.size() - 1)]->channel;
}

ChannelResult ScopeChannelList::ReplaceChannelSignal(ScopeSignalEntry& signal, int position)
{
    Guard guard(m_lock);
    for (const auto& entry : m_entries) {
        if (entry->signal == &signal)
            return {&entry->channel, true};
    }
    if (!ValidPosition(position))
        return {};
    Entry& entry = *m_entries[static_cast<std::size_t>(position)];
    const bool oldSingle = entry.channel.singleWord;
    const bool newSingle = signal.second.singleWord;
    // Only a change of width moves the word count: one word to two takes one more and is refused
    // at eight, two words to one gives one back. The refusal comes before any write, so the old
    // channel stays whole.
    if (oldSingle && !newSingle) {
        if (m_usedWords >= kMaxWords)
            return {};
        ++m_usedWords;
    } else if (!oldSingle && newSingle) {
        --m_usedWords;
    }
    if (entry.channel.ownsSettings) {
        entry.channel.ownsSettings = false;
        entry.signal->second = entry.channel;
    }
    // The entry object stays the same, so pointers to this channel now see the new signal's
    // settings. The old ones must have been saved above, as this overwrites them.
    entry.channel = signal.second;
    entry.signal = &signal;
    // The assignment also brought in the table's position, number, colour and label; this sets
    // them from the row again.
    Renumber();
    return {&entry.channel, false};
}

// Derives the row-dependent fields from the index again and rewrites the row: index 2 becomes
// number 3, label 3, image 3 and the third colour, red.
void ScopeChannelList::Renumber()
{
    Guard guard(m_lock);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        ScopeChannel& channel = m_entries[i]->channel;
        const int row = static_cast<int>(i);
        channel.position = row;
        channel.colour = ColourOfRow(row);
        channel.number = row + 1;
        channel.labelNumber = static_cast<uint8_t>(row + 1);
        if (m_rows != nullptr) {
            m_rows->SetRowImage(row, row + 1);
            m_rows->SetRowText(row, 0, std::to_string(row + 1));
        }
        WriteRow(row, channel);
    }
}

ScopeChannel* ScopeChannelList::GetChannelAt(int position)
{
    return ValidPosition(position) ? &m_entries[static_cast<std::size_t>(position)]->channel : nullptr;
}

// Returns 0 both for row 0 and for a position that does not exist. Only out tells them apart: it
// is left untouched on failure, so set it to null before the call.
int ScopeChannelList::LookupChannel(int position, ScopeChannel*& out)
{
    if (!ValidPosition(position))
        return 0;
    out = &m_entries[static_cast<std::size_t>(position)]->channel;
    return position;
}

ScopeChannel* ScopeChannelList::FindChannelBySignal(int32_t signalId)
{
    for (const auto& entry : m_entries) {
        if (entry->signal->first == signalId)
            return &entry->channel;
    }
    return nullptr;
}

void ScopeChannelList::RefreshStepText(int position)
{
    if (m_entries.empty() || !ValidPosition(position))
        return;
    if (m_rows != nullptr)
        m_rows->SetRowText(position, 2, m_entries[static_cast<std::size_t>(position)]->channel.scale.GetStepText());
    // A refresh follows a change to this channel, so the channel also becomes the one whose
    // settings go back to the signal table.
    ClaimSignalSettings(position);
}

void ScopeChannelList::RefreshOffsetText(int position)
{
    if (!ValidPosition(position))
        return;
    if (m_rows != nullptr)
        m_rows->SetRowText(position, 3, m_entries[static_cast<std::size_t>(position)]->channel.GetOffsetText());
    ClaimSignalSettings(position);
}

bool ScopeChannelList::SetChannelOffset(int position, double offset)
{
    {
        // The inner block ends this guard before the row text is refreshed; only the write itself
        // needs it against the capture thread.
        Guard guard(m_lock);
        if (!ValidPosition(position))
            return false;
        m_entries[static_cast<std::size_t>(position)]->channel.offset = offset;
    }
    RefreshOffsetText(position);
    return true;
}

bool ScopeChannelList::StepChannelScale(int position, int delta)
{
    {
        Guard guard(m_lock);
        if (!ValidPosition(position))
            return false;
        ChannelScale& scale = m_entries[static_cast<std::size_t>(position)]->channel.scale;
        // Only the sign counts: -5 moves one step down, the same as -1. A delta of 0 keeps the
        // scale but still refreshes the texts and claims the settings.
        if (delta < 0)
            scale.StepDown();
        else if (delta > 0)
            scale.StepUp();
    }
    RefreshStepText(position);
    // The offset is shown divided by the step factor, so its text can change although the stored
    // offset does not.
    RefreshOffsetText(position);
    return true;
}

void ScopeChannelList::ClaimSignalSettings(int position)
{
    if (!ValidPosition(position))
        return;
    const Entry* claimant = m_entries[static_cast<std::size_t>(position)].get();
    // Leaves at most one owner for a signal, so two entries can never both write their settings
    // back to it.
    for (const auto& entry : m_entries) {
        if (entry.get() == claimant)
            entry->channel.ownsSettings = true;
        else if (entry->signal == claimant->signal)
            entry->channel.ownsSettings = false;
    }
}

int32_t ScopeChannelList::GetSignalIdAt(int position)
{
    Guard guard(m_lock);
    return ValidPosition(position) ? m_entries[static_cast<std::size_t>(position)]->signal->first : 0;
}

void ScopeChannelList::CollectSignalIds(std::vector<int32_t>& ids)
{
    Guard guard(m_lock);
    // Appends without clearing, so ids already in the caller's vector stay in front.
    for (const auto& entry : m_entries)
        ids.push_back(entry->signal->first);
}

void ScopeChannelList::GetOffsetsInDivisions(int& count, double* values)
{
    Guard guard(m_lock);
    // The caller's room holds eight; the list never has more rows.
    const std::size_t rows = std::min<std::size_t>(m_entries.size(), kMaxWords);
    // Offset times gain gives divisions: an offset of 3 at a gain of 0.5 is 1.5.
    for (std::size_t i = 0; i < rows; ++i)
        values[i] = m_entries[i]->channel.offset * m_entries[i]->channel.scale.GetGain();
    count = static_cast<int>(rows);
}

std::vector<std::pair<double, double>> ScopeChannelList::GetGainsOffsetsVector()
{
    Guard guard(m_lock);
    std::vector<std::pair<double, double>> out;
    out.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        out.emplace_back(entry->channel.scale.GetGain(), entry->channel.offset);
    return out;
}

std::vector<ChannelConversion> ScopeChannelList::GetConversionFunctions()
{
    Guard guard(m_lock);
    std::vector<ChannelConversion> out;
    out.reserve(m_entries.size());
    // Yields one function for each row, in row order, so that index i belongs to channel i. The
    // functions capture nothing from the list and stay usable after the lock is released or a
    // channel goes.
    for (const auto& entry : m_entries) {
        switch (entry->channel.unitKind) {
        case 1:
            out.emplace_back([](CUserUnitsTranslation& t, std::span<const double> in, std::span<double> out) {
                t.ToDisplayUserUnits(in, out);
            });
            break;
        case 2:
            out.emplace_back([](CUserUnitsTranslation& t, std::span<const double> in, std::span<double> out) {
                t.ToDisplayVelocities(in, out);
            });
            break;
        case 3:
            out.emplace_back([](CUserUnitsTranslation& t, std::span<const double> in, std::span<double> out) {
                t.ToDisplayPositions(in, out);
            });
            break;
        default:
            // The empty function holds the channel's place; without it the later conversions would
            // shift to the wrong rows.
            out.emplace_back();
            break;
        }
    }
    return out;
}
