// The program's text tables: what their users single out and what must hold
// across tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/framework/texts/ProgramObjects.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/framework/texts/TextTables.h"
#include "app/model/host/SynqNetChannel.h"
#include "app/scope/ScopeTables.h"

namespace {

using Entries = std::span<const QVXDataEditor::EnumEntry>;

// Gives a pointer into the table itself, or null when no entry holds the value. The first match
// wins. Callers assert that the result is not null before they read through it.
const QVXDataEditor::EnumEntry* FindValue(Entries entries, int value)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [value](const QVXDataEditor::EnumEntry& e) { return e.value == value; });
    return found == entries.end() ? nullptr : &*found;
}

// Compares the whole text, so case and trailing spaces count: "Velocity Command" would not find an
// entry stored as "Velocity Command ".
const QVXDataEditor::EnumEntry* FindText(Entries entries, const std::string& text)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&text](const QVXDataEditor::EnumEntry& e) { return e.text == text; });
    return found == entries.end() ? nullptr : &*found;
}

// Passes all three numbers whatever the format uses, because printf ignores surplus arguments: "-N
// %d " with a = 3 gives "-N 3 ". The longest format used here, with three numbers of eleven
// characters, needs 46 bytes with its terminator, so 64 hold it; longer output would be cut off by
// snprintf.
std::string Formatted(const char* format, int a, int b = 0, int c = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

TEST(TextTables, EveryEntryTableHasDistinctValuesAndDistinctTexts)
{
    // PlsModeEntries is not in this list because its entries without a text would fail the checks
    // for empty and repeated texts; it is checked separately below. A new entry table has to be
    // added here to be covered.
    const std::vector<std::pair<const char*, Entries>> tables{
        {"ConnectInterfaceEntries", ConnectInterfaceEntries()},
        {"SerialBaudRateEntries", SerialBaudRateEntries()},
        {"CanBitRateEntries", CanBitRateEntries()},
        {"CanChannelNumberEntries", CanChannelNumberEntries()},
        {"CanOpenModeEntries", CanOpenModeEntries()},
        {"EventActionEntries", EventActionEntries()},
        {"EventFieldCaptions", EventFieldCaptions()},
        {"EventRecoveryEntries", EventRecoveryEntries()},
        {"ControlLoopEntries", ControlLoopEntries()},
        {"CommandSourceEntries", CommandSourceEntries()},
        {"BiquadInputEntries", BiquadInputEntries()},
        {"AnalogScaleKindEntries", AnalogScaleKindEntries()},
        {"AuxFeedbackKindEntries", AuxFeedbackKindEntries()},
        {"AuxFeedbackDirectionEntries", AuxFeedbackDirectionEntries()},
        {"CaptureEdgeEntries", CaptureEdgeEntries()},
        {"CaptureModeEntries", CaptureModeEntries()},
        {"FollowingSourceEntries", FollowingSourceEntries()},
        {"HomingEdgeEntries", HomingEdgeEntries()},
        {"HomingDirectionEntries", HomingDirectionEntries()},
        {"PlsDirectionEntries", PlsDirectionEntries()},
        {"PlsBaseEntries", PlsBaseEntries()},
        {"PlsRolloverEntries", PlsRolloverEntries()},
        {"ThermistorKindEntries", ThermistorKindEntries()},
        {"ThermistorContactEntries", ThermistorContactEntries()},
        {"UserUnitsKindEntries", UserUnitsKindEntries()},
        {"CompareOperatorEntries", CompareOperatorEntries()},
    };
    for (const auto& [name, entries] : tables) {
        // Names the table in each failure message, since the checks below report only the entry's
        // value or text.
        SCOPED_TRACE(name);
        std::set<int> values;
        std::set<std::string> texts;
        for (const auto& entry : entries) {
            // insert reports false in second when the value is already in the set, so a repeated
            // value fails at its second occurrence. The sets are made anew for each table, so two
            // tables may share values.
            EXPECT_TRUE(values.insert(entry.value).second) << entry.value;
            EXPECT_TRUE(texts.insert(entry.text).second) << '"' << entry.text << '"';
            EXPECT_FALSE(entry.text.empty()) << entry.value;
        }
    }
    // The limit switch modes other than "Disabled" start without a text.
    EXPECT_EQ(PlsModeEntries()[0].value, 0);
    EXPECT_EQ(PlsModeEntries()[0].text, "Disabled");
}

TEST(TextTables, EventTables)
{
    const auto& entries = EventActionEntries();
    // Asserted rather than expected, because the code below indexes entries 0 to 12.
    ASSERT_EQ(entries.size(), 13u);
    // For the first twelve entries the index, the stored value and the index into EventActionNames
    // are the same number, so neither table can be reordered alone.
    for (int action = 0; action < 12; ++action) {
        EXPECT_EQ(entries[action].value, action);
        EXPECT_EQ(entries[action].text, EventActionNames[action]) << action;
    }
    EXPECT_EQ(entries[12].value, 12);
    EXPECT_EQ(entries[12].text, "Deprecated");
    // Entry 12 is where the two tables part: the list shows "Deprecated" whatever the names table
    // holds at that index.
    EXPECT_NE(entries[12].text, EventActionNames[12]);
    EXPECT_STREQ(EventActionNames[17], "");

    // Starts with a text so that the failed lookup of field 1 has something to clear. A caller
    // that ignores the result then sees an empty caption, not an old one.
    std::string caption = "stale";
    EXPECT_FALSE(GetEventFieldCaption(1, caption));
    EXPECT_EQ(caption, "");
    EXPECT_TRUE(GetEventFieldCaption(5, caption));
    EXPECT_EQ(caption, "Recoveries");
    EXPECT_TRUE(GetEventFieldCaption(4, caption));
    EXPECT_EQ(caption, "Recovery");

    // "Unlimited" is the recovery field's largest count.
    const auto& recoveries = EventRecoveryEntries();
    // Searches by value instead of taking the last entry, so the check holds in whatever order the
    // table lists its counts.
    const auto largest = std::max_element(recoveries.begin(), recoveries.end(),
                                          [](const auto& a, const auto& b) { return a.value < b.value; });
    EXPECT_EQ(largest->text, "Unlimited");
}

TEST(TextTables, StoredValuesThatDifferFromTheOrderShown)
{
    const auto& kinds = ThermistorKindEntries();
    // The first row stores 2 and "Thermistor" stores 0, so a row's index must not be used as its
    // stored value.
    EXPECT_EQ(kinds[0].text, "None");
    EXPECT_EQ(kinds[0].value, 2);
    ASSERT_NE(FindText(kinds, "Thermistor"), nullptr);
    EXPECT_EQ(FindText(kinds, "Thermistor")->value, 0);

    ASSERT_NE(FindValue(BiquadInputEntries(), 5), nullptr);
    // The trailing space is part of the stored text.
    EXPECT_EQ(FindValue(BiquadInputEntries(), 5)->text, "Velocity Command ");

    // Under a private label the last command source is left out.
    EXPECT_EQ(CommandSourceEntries().back().text, "Communication Channel");
    // The CANopen modes carry their code in their text.
    for (const auto& mode : CanOpenModeEntries()) {
        // Value 255 is shown in hexadecimal, while the others appear in decimal: a mode with value
        // 1 must contain "(1)", but 255 must contain "(FF)" and not "(255)".
        const std::string code = mode.value == 255 ? "(FF)" : "(" + std::to_string(mode.value) + ")";
        EXPECT_NE(mode.text.find(code), std::string::npos) << mode.text;
    }
}

TEST(TextTables, FaultEventsNameEachCodeOnce)
{
    ASSERT_EQ(FaultEventTable.size(), 38u);
    // Both sets live outside the loop, so uniqueness is checked over the whole table. Action and
    // retry codes share one set, so the 38 rows must give 76 different codes.
    std::set<std::string> names;
    std::set<int32_t> codes;
    for (const FaultEvent& row : FaultEventTable) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second);
        // The upper half of a code tells the two sorts apart: 0x28 for actions, 0x2B for retries.
        // Only the lower 16 bits may vary between rows, so 0x280005 would pass here and 0x2B0005
        // would not.
        EXPECT_EQ(row.actionCode >> 16, 0x28);
        EXPECT_EQ(row.retryCode >> 16, 0x2B);
        EXPECT_TRUE(codes.insert(row.actionCode).second);
        EXPECT_TRUE(codes.insert(row.retryCode).second);
    }
}

TEST(SignalCatalog, CategoriesHoldTheirCountsAndEveryIdOnce)
{
    // Collects ids across all categories, so a signal listed in two of them fails as well as one
    // listed twice in the same category.
    std::set<int32_t> ids;
    size_t total = 0;
    for (int category = 0; category < SignalCategoryCount; ++category) {
        SCOPED_TRACE(category);
        // Stops the test on null, because the next line reads through the pointer. A category's id
        // must equal its index.
        ASSERT_NE(SignalCategories::GetCategory(category), nullptr);
        EXPECT_EQ(SignalCategories::GetCategory(category)->id, category);
        const auto signals = SignalCategories::GetSignals(category);
        EXPECT_EQ(signals.size(), static_cast<size_t>(SignalCategoryCounts[category]));
        total += signals.size();
        for (const SignalInfo& signal : signals) {
            EXPECT_NE(signal.id, 0);
            EXPECT_TRUE(ids.insert(signal.id).second) << signal.id;
            // These two checks treat the signal kinds as one range from kSignalPlain to
            // kSignalTemperature, so a kind numbered outside it fails here.
            EXPECT_GE(signal.kind, kSignalPlain);
            EXPECT_LE(signal.kind, kSignalTemperature);
            EXPECT_EQ(signal.flag1, 0) << signal.id;
            // Compares addresses, not contents: the lookup by id must return the same object that
            // the category lists. Writing a signal in place depends on this.
            EXPECT_EQ(SignalCategories::GetSignal(signal.id), &signal);
        }
    }
    // Together with the distinct ids above, this fixes the catalog at 91 different signals.
    EXPECT_EQ(total, 91u);
    // An index outside the range, on either side, gives null, and the signal list for such an
    // index is empty, so callers can loop over it without a check.
    EXPECT_EQ(SignalCategories::GetCategory(-1), nullptr);
    EXPECT_EQ(SignalCategories::GetCategory(16), nullptr);
    EXPECT_TRUE(SignalCategories::GetSignals(16).empty());
}

TEST(SignalCatalog, LookUps)
{
    // Id 0 can stand for no signal, since the catalog test requires every signal's id to differ
    // from 0.
    EXPECT_EQ(SignalCategories::GetSignal(0), nullptr);
    for (int32_t unknown : {-1, 88, 99, 1000})
        EXPECT_EQ(SignalCategories::GetSignal(unknown), nullptr) << unknown;
    ASSERT_NE(SignalCategories::GetSignal(9), nullptr);
    EXPECT_EQ(SignalCategories::GetSignal(9)->name, "Position Measured");
    ASSERT_NE(SignalCategories::GetSignal(8), nullptr);
    EXPECT_EQ(SignalCategories::GetSignal(8)->name, "Position Demand");

    const auto voltage = SignalCategories::GetSignals(5);
    // Calling back() on an empty range is undefined, so the test must stop here if the category
    // has no signals.
    ASSERT_FALSE(voltage.empty());
    EXPECT_EQ(voltage.back().id, 53);
    EXPECT_EQ(voltage.back().name, "Analog Input 4");

    const auto torque = SignalCategories::GetSignals(9);
    ASSERT_EQ(torque.size(), 1u);
    EXPECT_EQ(torque[0].id, 31);
    // Signal 31 has no name at first. This check sees the shared catalog, so a test that names the
    // signal must put it back.
    EXPECT_EQ(torque[0].name, "");

    // Units given by a user-unit label wait for the labels, which start empty.
    for (int category : {2, 3, 7}) {
        for (const SignalInfo& signal : SignalCategories::GetSignals(category))
            EXPECT_EQ(signal.unit, "") << signal.id;
    }
    EXPECT_EQ(PositionUnitLabel(), "");
    EXPECT_EQ(TemperatureUnitLabel(), "");

    // Every preset's trigger source is a signal of the catalog.
    for (const ScopePreset& preset : ScopePresets()) {
        // A trigger source whose id is not in the catalog would make this lookup null. The
        // presets' own signal lists, in contrast, start empty.
        EXPECT_NE(SignalCategories::GetSignal(preset.triggerSource), nullptr) << preset.name;
        EXPECT_TRUE(preset.signalIds.empty()) << preset.name;
    }
}

TEST(SignalCatalog, IsWrittenInPlace)
{
    SignalInfo* torque = SignalCategories::GetSignal(31);
    ASSERT_NE(torque, nullptr);
    // The catalog is shared by all tests in the process. The copy is written back at the end,
    // since LookUps expects signal 31 to have an empty name.
    const SignalInfo before = *torque;
    torque->name = std::string(RotaryForceWord) + " Measured";
    torque->kind = kSignalForce;
    // The change made through the looked-up pointer is read back by both routes, once through the
    // category's list and once through a new lookup by id.
    EXPECT_EQ(SignalCategories::GetSignals(9)[0].name, "Torque Measured");
    EXPECT_EQ(SignalCategories::GetSignal(31)->kind, kSignalForce);
    *torque = before;
}

TEST(ConnectionTables, InterfacesRatesAndFormats)
{
    const auto& interfaces = ConnectInterfaceEntries();
    // The values are not consecutive: 3 and 4 are absent, so "Ethernet" is the fourth row but
    // stores 5. CAN is missing from the table and is added by the caller, as the list below does
    // with value 3.
    const std::vector<std::pair<int, std::string>> expected{{0, "RS232"}, {1, "RS485"}, {2, "USB"}, {5, "Ethernet"}};
    ASSERT_EQ(interfaces.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(interfaces[i].value, expected[i].first);
        EXPECT_EQ(interfaces[i].text, expected[i].second);
    }
    EXPECT_EQ(FindText(interfaces, ConnectCanInterfaceText), nullptr);
    // An editor's list takes the entries after what it holds, in table order.
    QVXDataEditor::EnumEntries list{{3, ConnectCanInterfaceText}};
    // Appending must keep what the list already holds: one CAN entry plus four from the table
    // makes five, with CAN still first.
    AppendEnumEntries(interfaces, list);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].text, "CAN");
    EXPECT_EQ(list[1].text, "RS232");
    EXPECT_EQ(list[4].text, "Ethernet");

    // The stored rate is the shown text times 1000, so "83" stands for 83000 and the closer 83333
    // is not found.
    ASSERT_NE(FindValue(CanBitRateEntries(), 83000), nullptr);
    EXPECT_EQ(FindValue(CanBitRateEntries(), 83333), nullptr);
    EXPECT_EQ(CanBitRateEntries().back().text, "1000");
    EXPECT_EQ(CanBitRateEntries().back().value, 1000000);
    for (const auto& rate : CanBitRateEntries())
        EXPECT_EQ(std::stoi(rate.text) * 1000, rate.value) << rate.text;
    for (const auto& rate : SerialBaudRateEntries())
        EXPECT_EQ(rate.text, std::to_string(rate.value));

    // The main frame's baud map gives entry i's index for entry i's text.
    const auto indexes = MakeBaudRateIndexMap();
    // A map merges equal keys, so a size equal to the entry count also shows that no two baud rate
    // texts collide.
    EXPECT_EQ(indexes.size(), static_cast<size_t>(SerialBaudRateEntryCount));
    for (int i = 0; i < SerialBaudRateEntryCount; ++i) {
        const auto found = indexes.find(SerialBaudRateEntries()[i].text);
        ASSERT_NE(found, indexes.end());
        EXPECT_EQ(found->second, i);
    }

    // Wrapped in std::string so that the characters are compared and not the addresses of the
    // literals.
    EXPECT_EQ(std::string(ChannelFormatIndex), "%d");
    EXPECT_EQ(std::string(ChannelFormatNode), "-N %d ");
    EXPECT_EQ(std::string(ChannelFormatSynqNet), "-S %d -P %d -N %d ");
    EXPECT_EQ(std::string(ChannelFormatAddress), "%u");
    // The descriptors write and read their texts in these formats.
    qvx_host::SynqNetChannel synqNet;
    std::string text;
    // Parses "-S 4 -P 7 -N 2 " and must write back the same text, trailing space included.
    synqNet.Parse(Formatted(ChannelFormatSynqNet, 4, 7, 2));
    EXPECT_EQ(synqNet.Format(text), Formatted(ChannelFormatSynqNet, 4, 7, 2));
    // Uses the same object again: after the short form "-N 3 " it must write the short form, with
    // nothing left over from the earlier -S and -P numbers.
    synqNet.Parse(Formatted(ChannelFormatNode, 3));
    EXPECT_EQ(synqNet.Format(text), Formatted(ChannelFormatNode, 3));
}

TEST(ProgramObjects, CommandSourcesAreBuiltOnce)
{
    // Lambdas without captures convert to plain function pointers, so each accessor can be called
    // again for every check. The kind numbers have gaps, such as 1, 4 and 10, so they are written
    // out and not counted.
    const std::vector<std::pair<const qvx_drive::ControlSource* (*)(), int>> sources{
        {[] { return &qvx_drive::NoSource(); }, 0},
        {[] { return &qvx_drive::AuxiliaryEncoderSource(); }, 2},
        {[] { return &qvx_drive::HallSensorsSource(); }, 3},
        {[] { return &qvx_drive::CurrentSenseSource(); }, 5},
        {[] { return &qvx_drive::MotorFeedbackSource(); }, 6},
        {[] { return &qvx_drive::CommunicationChannelSource(); }, 7},
        {[] { return &qvx_drive::LibraryCommandSource(); }, 8},
        {[] { return &qvx_drive::PwmAndDirectionSource(); }, 9},
        {[] { return &qvx_drive::StepAndDirectionSource(); }, 11},
    };
    for (const auto& [source, number] : sources) {
        EXPECT_EQ(source()->GetKind(), number);
        EXPECT_EQ(source()->GetIndex(), 0);
        // Calls the accessor twice and compares addresses, so an accessor that built a new object
        // on each call would fail.
        EXPECT_EQ(source(), source()) << number;
    }
}

// A channel editor that counts its deletions.
class CountedEditor : public QVXDataEditor {
public:
    explicit CountedEditor(int& deletions) : deletions_(deletions) {}
    ~CountedEditor() override { ++deletions_; }

private:
    // Refers to a counter owned by the test, which must outlive every editor that holds it,
    // because the destructor writes to it.
    int& deletions_;
};

// The only test that deletes the connection tables: after it the program's
// channels are gone, as after the main frame's destruction.
TEST(ConnectionTables, LiveFromStartUntilDeletedOnce)
{
    BuildTextTables();
    qvx_host::ChannelTable& channels = ConnectChannels();
    std::vector<const qvx_host::Channel*> built;
    for (int slot = 0; slot < ConnectChannelSlotCount; ++slot) {
        ASSERT_NE(channels.Get(slot), nullptr) << slot;
        EXPECT_EQ(channels.Get(slot)->GetKind(), slot);
        // Keeps the addresses so that the second build can be shown to leave the channels in place
        // instead of replacing them with equal ones.
        built.push_back(channels.Get(slot));
    }
    // Built once: asking again gives the same objects.
    BuildTextTables();
    EXPECT_EQ(&ConnectChannels(), &channels);
    for (int slot = 0; slot < ConnectChannelSlotCount; ++slot)
        EXPECT_EQ(ConnectChannels().Get(slot), built[static_cast<size_t>(slot)]);
    for (const auto& editor : ConnectChannelEditors())
        EXPECT_EQ(editor, nullptr);

    int deletions = 0;
    // Only four slots get an editor, so exactly four deletions are expected and the remaining
    // slots must be handled while empty.
    for (int slot : {0, 2, 3, 5})
        ConnectChannelEditors()[static_cast<size_t>(slot)] = std::make_unique<CountedEditor>(deletions);
    // Two channels are deleted beforehand, so the full deletion meets slots that are already
    // empty. Slot 3 has an editor but no channel by then, and its editor must still be counted.
    channels.Delete(1);
    channels.Delete(3);
    DeleteConnectionTables();
    EXPECT_EQ(deletions, 4);
    for (int slot = 0; slot < ConnectChannelSlotCount; ++slot) {
        EXPECT_EQ(channels.Get(slot), nullptr) << slot;
        EXPECT_EQ(ConnectChannelEditors()[static_cast<size_t>(slot)], nullptr) << slot;
    }
    // A second deletion must find nothing left: the count stays at 4.
    DeleteConnectionTables();
    EXPECT_EQ(deletions, 4);
}

}  // namespace
