// The oscilloscope's scale ladders, channel settings and channel list,
// without windows: ladders and their texts as tables, the trace-word limit,
// signals plotted once, removal and re-pointing with the settings handed
// back to the signal table, and the locked readers against a writer on
// another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/scope/ChannelScale.h"
#include "app/scope/ScopeChannel.h"
#include "app/scope/ScopeChannelList.h"
#include "app/scope/ScopeSignalTable.h"

namespace {

// ---------------------------------------------------------------- ladders

TEST(ChannelScale, LaddersByUnit)
{
    // The inputs come first (unit, count and prefix passed to SetUnit), then what the ladder must
    // give: its size, the index of the selected rung, the two texts, and the rungs at both ends.
    struct Case {
        const char* unit;
        int count;
        char prefix;
        std::size_t rungs;
        int32_t selected;
        const char* stepText;
        const char* unitText;
        ScaleStep first;
        ScaleStep last;
    };
    // A 45-rung ladder is nine counts (1, 2, 5 up to 500) for each of five prefixes, so 1 with a
    // blank prefix is rung 2 * 9 = 18, 100 is 18 + 6 = 24, and 2 with 'k' is 27 + 1 = 28. A rung's
    // factor is relative to the unit passed in, not to the rung's own base unit: the first cm rung
    // is 20 * 1e-7 = 2e-6 cm, which is 20 nm.
    const Case cases[] = {
        {"Amps", 1, ' ', 45, 18, "1  Amps", " Amps", {1, 1e-6, "Amps", 'u'}, {500, 1e6, "Amps", 'M'}},
        {"Volts", 100, ' ', 45, 24, "100  Volts", " Volts", {1, 1e-6, "Volts", 'u'}, {500, 1e6, "Volts", 'M'}},
        {"cnt", 2, 'k', 45, 28, "2 kcnt", "kcnt", {1, 1e-6, "cnt", 'u'}, {500, 1e6, "cnt", 'M'}},
        {"cm", 1, ' ', 44, 17, "1 cm", "cm", {20, 1e-7, "m", 'n'}, {5, 1e8, "m", 'M'}},
        {"cm/s", 1, ' ', 44, 17, "1 cm/s", "cm/s", {20, 1e-7, "m/s", 'n'}, {5, 1e8, "m/s", 'M'}},
        {"mm", 1, ' ', 45, 17, "500 um", "um", {1, 1e-6, "m", 'n'}, {500, 1e6, "m", 'k'}},
        {"um", 1, ' ', 45, 17, "500 nm", "nm", {1, 1e-6, "m", 'p'}, {500, 1e6, "m", ' '}},
        {"kNm", 1, ' ', 45, 17, "500  Nm", " Nm", {1, 1e-6, "Nm", 'm'}, {500, 1e6, "Nm", 'G'}},
        {"mm/s", 1, ' ', 45, 17, "500 um/s", "um/s", {1, 1e-6, "m/s", 'n'}, {500, 1e6, "m/s", 'k'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ChannelScale scale;
        scale.SetUnit(c.unit, c.count, c.prefix);
        // This must stop the test on a mismatch, because front() and back() below are undefined on
        // an empty ladder.
        ASSERT_EQ(scale.GetSteps().size(), c.rungs);
        EXPECT_EQ(scale.GetStepIndex(), c.selected);
        EXPECT_EQ(scale.GetUnit(), c.unit);
        // The step text is count, space, prefix, unit. A blank prefix still takes its character,
        // which is why "1  Amps" has two spaces and "1 cm" has one.
        EXPECT_EQ(scale.GetStepText(), c.stepText);
        EXPECT_EQ(scale.GetUnitText(), c.unitText);
        const ScaleStep& first = scale.GetSteps().front();
        const ScaleStep& last = scale.GetSteps().back();
        EXPECT_EQ(first.count, c.first.count);
        EXPECT_DOUBLE_EQ(first.factor, c.first.factor);
        EXPECT_EQ(first.unit, c.first.unit);
        EXPECT_EQ(first.prefix, c.first.prefix);
        EXPECT_EQ(last.count, c.last.count);
        EXPECT_DOUBLE_EQ(last.factor, c.last.factor);
        EXPECT_EQ(last.unit, c.last.unit);
        EXPECT_EQ(last.prefix, c.last.prefix);
    }
}

// The 44 rungs are uneven per prefix: 5 for 'n', 9 for 'u', 3 for 'm', 6 for 'c', 9 blank, 9 for
// 'k' and 3 for 'M'. Millimetres stop at 5 because 'c' takes over at 1 cm and runs up to 50 cm.
TEST(ChannelScale, TheCentimetreLadderRunsFromTwentyNanometresToFiveMegametres)
{
    ChannelScale scale;
    scale.SetUnit("cm", 1, ' ');
    std::vector<std::string> texts;
    for (const ScaleStep& step : scale.GetSteps())
        texts.push_back(std::to_string(step.count) + step.prefix);
    const std::vector<std::string> expected = {"20n", "50n", "100n", "200n", "500n", "1u", "2u", "5u", "10u",
                                               "20u", "50u", "100u", "200u", "500u", "1m", "2m", "5m", "1c",
                                               "2c",  "5c",  "10c",  "20c",  "50c",  "1 ", "2 ", "5 ", "10 ",
                                               "20 ", "50 ", "100 ", "200 ", "500 ", "1k", "2k", "5k", "10k",
                                               "20k", "50k", "100k", "200k", "500k", "1M", "2M", "5M"};
    EXPECT_EQ(texts, expected);
    // The selected rung is 1 cm and the unit passed in is cm, so factor and gain are both 1
    // although the rungs are labelled in metres.
    EXPECT_DOUBLE_EQ(scale.GetStepFactor(), 1.0);
    EXPECT_DOUBLE_EQ(scale.GetGain(), 1.0);
}

TEST(ChannelScale, StepsStopAtBothEndsAndAScaleWithoutLadderIsNeutral)
{
    // Before SetUnit there are no rungs to index. The getters must fall back to empty texts and to
    // 1.0, so that multiplying or dividing by them changes nothing, and stepping must leave the
    // index at 0.
    ChannelScale empty;
    EXPECT_EQ(empty.GetStepText(), "");
    EXPECT_EQ(empty.GetUnitText(), "");
    EXPECT_DOUBLE_EQ(empty.GetStepFactor(), 1.0);
    EXPECT_DOUBLE_EQ(empty.GetGain(), 1.0);
    empty.StepUp();
    empty.StepDown();
    EXPECT_EQ(empty.GetStepIndex(), 0);

    ChannelScale scale;
    // Count 1 with 'u' is the bottom rung, so the StepDown that follows has nowhere to go; the
    // index stays instead of wrapping to the top.
    scale.SetUnit("Amps", 1, 'u');
    ASSERT_EQ(scale.GetStepIndex(), 0);
    scale.StepDown();
    EXPECT_EQ(scale.GetStepIndex(), 0);
    scale.StepUp();
    EXPECT_EQ(scale.GetStepText(), "2 uAmps");
    // Gain is the reciprocal of count times factor: on the 2 uAmps rung that is 1 / (2 * 1e-6), or
    // 500000.
    EXPECT_DOUBLE_EQ(scale.GetGain(), 1.0 / (2 * 1e-6));
    // Selecting 500 with 'M' on the same ladder gives the top rung, 4 * 9 + 8 = 44, where StepUp
    // must stop.
    scale.SetUnit("Amps", 500, 'M');
    ASSERT_EQ(scale.GetStepIndex(), 44);
    scale.StepUp();
    EXPECT_EQ(scale.GetStepIndex(), 44);
    // A count the ladder lacks keeps the rung.
    scale.SetUnit("Volts", 3, ' ');
    EXPECT_EQ(scale.GetStepIndex(), 44);
    // The unit text alone leaves the ladder.
    scale.SetUnitText("rpm");
    EXPECT_EQ(scale.GetUnit(), "rpm");
    // The unit text is built from the selected rung, which still belongs to the Volts ladder at
    // 500 M. Replacing the unit's name therefore changes GetUnit but not this text.
    EXPECT_EQ(scale.GetUnitText(), "MVolts");
}

TEST(ScopeChannel, DefaultsAndTheOffsetInTheRungsPrefix)
{
    // These defaults matter because list and table entries start from them: an untouched channel
    // takes one word and owns its settings, so its values are written back on removal.
    ScopeChannel channel;
    EXPECT_TRUE(channel.singleWord);
    EXPECT_TRUE(channel.ownsSettings);
    EXPECT_FALSE(channel.available);
    EXPECT_FALSE(channel.hidden);
    EXPECT_EQ(channel.labelNumber, 1);
    EXPECT_EQ(channel.category, 128u);
    EXPECT_EQ(channel.colour, RGB(255, 255, 255));
    EXPECT_EQ(channel.unitKind, 0);

    // The offset is held in the unit passed to SetUnit and shown in the prefix of the selected
    // rung. For mm that rung is 500 um with factor 1e-3, so 0.5 becomes 0.5 / 1e-3 = 500 um.
    channel.scale.SetUnit("mm", 1, ' ');
    channel.offset = 0.5;
    EXPECT_EQ(channel.GetOffsetText(), "500.0000 um");
    channel.offset = 0.0;
    EXPECT_EQ(channel.GetOffsetText(), "0.0000 um");
    // The blank-prefix Amps rung has factor 1, so the number is shown unchanged, and the sign is
    // kept.
    channel.scale.SetUnit("Amps", 1, ' ');
    channel.offset = -2.5;
    EXPECT_EQ(channel.GetOffsetText(), "-2.5000  Amps");
}

// ---------------------------------------------------------------- the list

// The rows the list writes, as texts by row and column.
class RecordingRows : public IChannelRows {
public:
    // A new row starts with its first column and image set and the other three columns empty, to
    // be filled through SetRowText. Row may equal the current row count, which appends.
    void InsertRow(int row, const std::string& text, int image) override
    {
        rows.insert(rows.begin() + row, std::vector<std::string>{text, "", "", ""});
        images.insert(images.begin() + row, image);
    }
    void DeleteRow(int row) override
    {
        rows.erase(rows.begin() + row);
        images.erase(images.begin() + row);
    }
    // at() throws for a row or column that does not exist, so a write by the list to a wrong row
    // fails the test instead of passing unnoticed.
    void SetRowText(int row, int column, const std::string& text) override
    {
        rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = text;
    }
    void SetRowImage(int row, int image) override { images.at(static_cast<std::size_t>(row)) = image; }
    // The columns are number, name, step text and offset text. The images vector is kept parallel
    // to this one, so both must be inserted into and erased from together.
    std::vector<std::vector<std::string>> rows;
    std::vector<int> images;
};

// Twelve signals with distinct names and an offset equal to their id, so a test can tell from a
// row's offset which signal it came from.
class ChannelListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t id = 1; id <= 12; ++id) {
            ScopeChannel& row = table[id];
            row.name = "Signal " + std::to_string(id);
            row.singleWord = id <= 8;  // 9 to 12 take two words
            row.scale.SetUnit("Amps", 1, ' ');
            row.offset = id;
        }
    }
    // Gives the table's own entry, id and defaults together, by reference, so that what the list
    // writes back shows up in the table. The id must be one of 1 to 12, since the result of find
    // is not checked.
    ScopeSignalEntry& Signal(int32_t id) { return *table.find(id); }
    std::vector<int32_t> Ids()
    {
        std::vector<int32_t> ids;
        list.CollectSignalIds(ids);
        return ids;
    }

    ScopeSignalMap table;
    RecordingRows rows;
    // Declared after the rows because it is given their address: members are destroyed in reverse
    // order, so the rows outlive the list.
    ScopeChannelList list{&rows};
};

TEST_F(ChannelListTest, EightTraceWordsAtMost)
{
    for (int32_t id = 1; id <= 6; ++id)
        list.AddChannel(Signal(id));
    EXPECT_TRUE(list.CanAddChannel());
    // Six single-word signals plus one two-word signal make 6 + 2 = 8 words, exactly the limit.
    list.AddChannel(Signal(9));
    EXPECT_EQ(list.GetUsedWords(), 8);
    EXPECT_FALSE(list.CanAddChannel());

    // A list made without a rows object must work too; here nothing is displayed and the words
    // alone are counted.
    ScopeChannelList seven;
    for (int32_t id = 1; id <= 7; ++id)
        seven.AddChannel(Signal(id));
    EXPECT_EQ(seven.GetUsedWords(), 7);
    EXPECT_FALSE(seven.CanAddChannel()) << "one word is free, but not enough for every signal";
}

TEST_F(ChannelListTest, ANewChannelCopiesTheDefaultsAndAPlottedSignalIsNotAddedTwice)
{
    const ChannelResult first = list.AddChannel(Signal(3));
    ASSERT_NE(first.channel, nullptr);
    EXPECT_FALSE(first.alreadyPlotted);
    const ChannelResult second = list.AddChannel(Signal(10));
    // number and labelNumber count from 1 while position counts from 0, so the second row has 2, 2
    // and 1.
    EXPECT_EQ(second.channel->number, 2);
    EXPECT_EQ(second.channel->labelNumber, 2);
    EXPECT_EQ(second.channel->position, 1);
    EXPECT_EQ(second.channel->colour, RGB(248, 251, 132));
    EXPECT_EQ(second.channel->name, "Signal 10");
    // All four columns must be filled by the time AddChannel returns; no refresh call is needed
    // after adding.
    EXPECT_EQ(rows.rows[1], (std::vector<std::string>{"2", "Signal 10", "1  Amps", "10.0000  Amps"}));
    EXPECT_EQ(rows.images, (std::vector<int>{1, 2}));

    const ScopeChannel before = table[3];
    // Adding a plotted signal hands back the existing channel with the flag set. Rows, words and
    // the table entry must stay as they were: the words remain 1 + 2 = 3.
    const ChannelResult again = list.AddChannel(Signal(3));
    EXPECT_TRUE(again.alreadyPlotted);
    EXPECT_EQ(again.channel, first.channel);
    int count = 0;
    list.GetChannelCount(count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list.GetUsedWords(), 3);
    EXPECT_EQ(table[3].number, before.number);
    EXPECT_EQ(rows.rows.size(), 2u);
}

// Row 6 holds signal 9, the one two-word channel. The test first tries two replacements that must
// change nothing, then one that succeeds, and follows signal 9's settings through three later
// rounds of adding and removing.
TEST_F(ChannelListTest, RePointingARowRespectsTheWordLimitAndHandsTheSettingsBack)
{
    for (int32_t id = 1; id <= 6; ++id)
        list.AddChannel(Signal(id));
    list.AddChannel(Signal(9));
    ASSERT_EQ(list.GetUsedWords(), 8);
    // A single-word row cannot become a two-word signal now.
    const ChannelResult refused = list.ReplaceChannelSignal(Signal(10), 0);
    EXPECT_EQ(refused.channel, nullptr);
    EXPECT_EQ(list.GetSignalIdAt(0), 1);
    EXPECT_EQ(list.GetUsedWords(), 8);
    // A plotted signal is reported and nothing changes.
    const ChannelResult plotted = list.ReplaceChannelSignal(Signal(2), 0);
    EXPECT_TRUE(plotted.alreadyPlotted);
    EXPECT_EQ(plotted.channel, list.GetChannelAt(1));
    // The two-word row becomes a single-word signal: a word is free.
    list.GetChannelAt(6)->offset = 42.0;
    const ChannelResult replaced = list.ReplaceChannelSignal(Signal(7), 6);
    ASSERT_NE(replaced.channel, nullptr);
    // Signal 9's two words are released and signal 7 takes one: 8 - 2 + 1 = 7. The new channel
    // keeps the row's number.
    EXPECT_EQ(list.GetUsedWords(), 7);
    EXPECT_EQ(replaced.channel->name, "Signal 7");
    EXPECT_EQ(replaced.channel->number, 7);
    EXPECT_EQ(rows.rows[6][1], "Signal 7");
    // The old signal's defaults took the row's settings, without the claim.
    EXPECT_DOUBLE_EQ(table[9].offset, 42.0);
    EXPECT_FALSE(table[9].ownsSettings);
    EXPECT_EQ(table[9].number, 7);
    // A channel later added for it writes nothing back until it claims.
    list.RemoveChannel(6);
    list.AddChannel(Signal(9));
    list.GetChannelAt(6)->offset = 5.0;
    list.RemoveChannel(6);
    EXPECT_DOUBLE_EQ(table[9].offset, 42.0);
    list.AddChannel(Signal(9));
    list.GetChannelAt(6)->offset = 6.0;
    // Refreshing the text is also what claims the settings. It is the sole difference from the
    // round before, and it makes the removal write 6.0 back and restore ownsSettings in the table.
    list.RefreshOffsetText(6);
    EXPECT_EQ(rows.rows[6][3], "6.0000  Amps");
    list.RemoveChannel(6);
    EXPECT_DOUBLE_EQ(table[9].offset, 6.0);
    EXPECT_TRUE(table[9].ownsSettings);
}

TEST_F(ChannelListTest, RemovingRenumbersRecoloursAndWritesTheOwnedSettingsBack)
{
    for (int32_t id : {1, 2, 3, 4})
        list.AddChannel(Signal(id));
    list.GetChannelAt(1)->offset = 0.25;
    list.GetChannelAt(1)->scale.StepUp();
    // The returned channel is the one that moved up into the freed row, here signal 3, which a
    // caller can select next.
    ScopeChannel* next = list.RemoveChannel(1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->name, "Signal 3");
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3, 4}));
    // Everything derived from the row index must be recomputed for the rows that moved up, in the
    // channels and in the displayed rows alike. Otherwise signal 3 would still show number 3 in
    // row 1.
    for (int row = 0; row < 3; ++row) {
        const ScopeChannel* channel = list.GetChannelAt(row);
        EXPECT_EQ(channel->number, row + 1);
        EXPECT_EQ(channel->labelNumber, row + 1);
        EXPECT_EQ(channel->position, row);
        EXPECT_EQ(channel->colour, ScopeChannelList::ColourOfRow(row));
        EXPECT_EQ(rows.rows[static_cast<std::size_t>(row)][0], std::to_string(row + 1));
        EXPECT_EQ(rows.images[static_cast<std::size_t>(row)], row + 1);
    }
    EXPECT_EQ(list.GetChannelAt(2)->colour, RGB(255, 0, 0));
    // All the removed channel's settings became the signal's defaults.
    EXPECT_DOUBLE_EQ(table[2].offset, 0.25);
    // The saved number, position and colour are those of the row the signal had when it was
    // removed, not of a row it holds now.
    EXPECT_EQ(table[2].number, 2);
    EXPECT_EQ(table[2].position, 1);
    EXPECT_EQ(table[2].colour, RGB(248, 251, 132));
    EXPECT_EQ(table[2].labelNumber, 2);
    EXPECT_EQ(table[2].scale.GetStepText(), "2  Amps");
    // Added again, it starts from them, renumbered for its new row.
    const ChannelResult back = list.AddChannel(Signal(2));
    EXPECT_DOUBLE_EQ(back.channel->offset, 0.25);
    // The saved number 2 is overwritten with 4 because the channel is appended after three others;
    // its colour likewise comes from row 3, while the offset survives.
    EXPECT_EQ(back.channel->number, 4);
    EXPECT_EQ(back.channel->colour, RGB(0, 255, 0));

    // The last row gives the new last channel, the only row none.
    EXPECT_EQ(list.RemoveChannel(3), list.GetChannelAt(2));
    list.RemoveChannel(0);
    list.RemoveChannel(0);
    // Three rows were left, so this third removal empties the list. Null means that no channel
    // remains, which lets a caller loop until null.
    EXPECT_EQ(list.RemoveChannel(0), nullptr);
    EXPECT_EQ(list.GetUsedWords(), 0);
    EXPECT_TRUE(rows.rows.empty());
}

TEST_F(ChannelListTest, LookupsPastTheEnd)
{
    list.AddChannel(Signal(5));
    EXPECT_EQ(list.GetSignalIdAt(0), 5);
    // Rows outside the list, negative ones included, give id 0, which is no signal in this table.
    EXPECT_EQ(list.GetSignalIdAt(1), 0);
    EXPECT_EQ(list.GetSignalIdAt(-1), 0);
    ScopeChannel* out = nullptr;
    // LookupChannel returns 0 both for a missing row and for an existing one, so the result must
    // be judged by the out pointer.
    EXPECT_EQ(list.LookupChannel(1, out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.LookupChannel(0, out), 0);
    EXPECT_EQ(out, list.GetChannelAt(0));
    EXPECT_EQ(list.FindChannelBySignal(5), list.GetChannelAt(0));
    EXPECT_EQ(list.FindChannelBySignal(6), nullptr);
    double offsets[8] = {};
    int count = -1;
    list.GetOffsetsInDivisions(count, offsets);
    EXPECT_EQ(count, 1);
    // The offset is counted in divisions of the selected rung: 5 Amps at 1 Amp per division is 5.
    EXPECT_DOUBLE_EQ(offsets[0], 5.0);
}

TEST_F(ChannelListTest, ClaimingMovesTheOwnershipToOneChannelOfTheSignal)
{
    // The two channels show different signals, so refreshing row 0 must leave the claim of row 1
    // alone.
    list.AddChannel(Signal(1));
    list.AddChannel(Signal(2));
    list.GetChannelAt(0)->scale.StepUp();
    // Stepping the scale directly on the channel does not touch the displayed row; the step column
    // follows with this call.
    list.RefreshStepText(0);
    EXPECT_EQ(rows.rows[0][2], "2  Amps");
    EXPECT_TRUE(list.GetChannelAt(0)->ownsSettings);
    EXPECT_TRUE(list.GetChannelAt(1)->ownsSettings);
}

TEST_F(ChannelListTest, TheConversionsFollowTheUnitKind)
{
    // The kinds are set on the table before the channels are added, because a channel copies its
    // defaults at that moment.
    table[1].unitKind = 1;
    table[2].unitKind = 2;
    table[3].unitKind = 3;
    table[4].unitKind = 4;
    for (int32_t id : {1, 2, 3, 4, 5})
        list.AddChannel(Signal(id));
    const std::vector<ChannelConversion> conversions = list.GetConversionFunctions();
    ASSERT_EQ(conversions.size(), 5u);
    EXPECT_TRUE(conversions[0]);
    EXPECT_TRUE(conversions[1]);
    EXPECT_TRUE(conversions[2]);
    // Kind 4 and the default kind 0 give an empty function, so a caller must test each entry
    // before calling it. The entry stays in the vector, which keeps the index equal to the row.
    EXPECT_FALSE(conversions[3]);
    EXPECT_FALSE(conversions[4]);
    const auto gains = list.GetGainsOffsetsVector();
    ASSERT_EQ(gains.size(), 5u);
    EXPECT_DOUBLE_EQ(gains[4].first, 1.0);
    EXPECT_DOUBLE_EQ(gains[4].second, 5.0);
}

// The user-interface thread edits the list while the capture thread reads
// it: every read is one whole list.
TEST_F(ChannelListTest, TheLockedReadersSeeOneConsistentListWhileTheListChanges)
{
    for (auto& [id, row] : table)
        row.scale.SetUnit("Amps", 1, ' ');
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> faults{0};
    std::thread reader([&] {
        while (!done.load()) {
            // Each reader call takes the lock by itself, so the list may change between two calls.
            // The results are therefore checked one by one and never against each other.
            const auto pairs = list.GetGainsOffsetsVector();
            std::set<double> offsets;
            for (const auto& [gain, offset] : pairs) {
                // Each signal's offset is its id; a row shows once.
                if (gain != 1.0 || offset < 1.0 || offset > 12.0 || !offsets.insert(offset).second)
                    ++faults;
            }
            const auto conversions = list.GetConversionFunctions();
            std::vector<int32_t> ids;
            list.CollectSignalIds(ids);
            const std::set<int32_t> unique(ids.begin(), ids.end());
            if (pairs.size() > 8 || conversions.size() > 8 || ids.size() > 8 || unique.size() != ids.size())
                ++faults;
            double values[8];
            int count = 0;
            list.GetOffsetsInDivisions(count, values);
            if (count < 0 || count > 8)
                ++faults;
            ++reads;
        }
    });
    for (int round = 0; round < 300; ++round) {
        for (int32_t id = 1; id <= 5; ++id)
            list.AddChannel(Signal(id));
        // Signals 6, 7 and 8 take turns in rows 0 to 4, then the two-word signal 10 goes into row
        // 1. With five rows the words reach at most 5 - 1 + 2 = 6, so neither replacement is
        // refused for lack of room.
        list.ReplaceChannelSignal(Signal(6 + round % 3), round % 5);
        list.ReplaceChannelSignal(Signal(10), 1);
        while (list.RemoveChannel(0) != nullptr) {
        }
    }
    // Keep going until the reader has seen a fair share of the changes.
    while (reads.load() < 50) {
        list.AddChannel(Signal(1));
        list.RemoveChannel(0);
    }
    // The flag must be set before join, or the reader would never leave its loop. After join no
    // reads are running and the fault count is final.
    done = true;
    reader.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(list.GetUsedWords(), 0);
}

// The settings page steps a row's scale and sets its offset while the
// capture thread converts samples with them: the writes take the list's
// lock (the ThreadSanitizer build sees any that does not), and the row's
// texts follow.
TEST_F(ChannelListTest, ScaleAndOffsetWritesTakeTheLockTheCaptureThreadReadsWith)
{
    list.AddChannel(Signal(1));
    list.AddChannel(Signal(2));
    // With two rows the valid indexes are 0 and 1; both setters report a missing row by returning
    // false.
    EXPECT_FALSE(list.SetChannelOffset(2, 1.0)) << "past the end";
    EXPECT_FALSE(list.StepChannelScale(2, 1));
    // Every gain the reader may legally see. From rung 18, 26 steps up reach rung 44 and 18 steps
    // down reach rung 0, so 40 rounds each way cover the whole ladder; steps past an end just
    // insert the same value again.
    std::set<double> gains;
    ChannelScale ladder;
    ladder.SetUnit("Amps", 1, ' ');
    for (int step = 0; step < 40; ++step, ladder.StepUp())
        gains.insert(ladder.GetGain());
    ladder.SetUnit("Amps", 1, ' ');
    for (int step = 0; step < 40; ++step, ladder.StepDown())
        gains.insert(ladder.GetGain());
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> faults{0};
    std::thread reader([&] {
        while (!done.load()) {
            for (const auto& [gain, offset] : list.GetGainsOffsetsVector()) {
                // Gains are compared exactly, which works because the same class computed the set
                // from the same rungs. Offsets start at 1 and 2 and are then written as 0 to 99.
                if (gains.count(gain) == 0 || offset < 0.0 || offset > 100.0)
                    ++faults;
            }
            ++reads;
        }
    });
    // Runs at least 2000 rounds, and longer if the reader has not yet made 50 passes.
    for (int round = 0; round < 2000 || reads.load() < 50; ++round) {
        // Each row steps up 3 times and down 4 times in 14 rounds, so both drift down to rung 0
        // and bounce there. The call must return true even when the scale cannot move: the result
        // tells that the row exists, not that the rung changed.
        ASSERT_TRUE(list.StepChannelScale(round % 2, round % 7 < 3 ? 1 : -1));
        ASSERT_TRUE(list.SetChannelOffset(round % 2, round % 100));
    }
    done = true;
    reader.join();
    EXPECT_EQ(faults.load(), 0);
    ScopeChannel* first = list.GetChannelAt(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(list.SetChannelOffset(0, 0.25));
    EXPECT_EQ(first->offset, 0.25);
    // Unlike a direct write to the channel's offset, this setter updates the displayed text
    // itself, so no RefreshOffsetText call is needed. The same goes for the step below.
    EXPECT_EQ(rows.rows[0][3], first->GetOffsetText());
    ASSERT_TRUE(list.StepChannelScale(0, 1));
    EXPECT_EQ(rows.rows[0][2], first->scale.GetStepText());
}

}  // namespace
