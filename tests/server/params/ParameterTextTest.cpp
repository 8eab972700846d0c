// Text entries of a block in a project file: the validation kinds with their
// messages, the corrections before writing, key lookup, the messages of a
// reading run and the round trip of every text form through a saved file.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TextProbeBlock.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

using T = CTextProbeBlock;

// NaN compares unequal even to itself, so the cases only feed it in and expect a finite
// replacement, such as 1 for a ranged or a plain double.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A scaling table whose unit classes 0 and 15 use the initial factors of
// the store's cells 7 and 11.
class Units {
public:
    // Each pair holds the address of a member of this object, not the factor itself. The table is
    // therefore usable only while this object lives and stays where it is.
    Units()
    {
        UnitScalingTable::UnitEntry minute{};
        minute.pairs[0] = {&minuteFactor, nullptr};
        table.SetUnit(0, minute);
        UnitScalingTable::UnitEntry milli{};
        milli.pairs[0] = {&milliFactor, nullptr};
        table.SetUnit(15, milli);
    }
    // A copied table would still point at the factors of the object it was copied from, so copying
    // is ruled out.
    Units(const Units&) = delete;
    Units& operator=(const Units&) = delete;

    // Ten decimals, not an exact 1/60, and the expected limits depend on it: 60 / 0.0166666666 =
    // 3600.0000144, the bound that the messages and the clamping below show.
    double minuteFactor = 0.0166666666;
    double milliFactor = 0.001;
    UnitScalingTable table;
};

const Units& TheUnits()
{
    // Built on the first call and kept until the program ends, so the addresses inside the table
    // stay valid for every test.
    static const Units units;
    return units;
}

// Joins the lines for the trace of a failing case: "A=7" and "K=8" give "A=7|K=8|".
std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "|";
    return all;
}

// The value text a block writes for `id` into a fresh container.
std::string WrittenText(T& block, T::Id id)
{
    // A new container for each call, so a value found here can only come from this run.
    CProjectIniFile file;
    // Formatting also corrects the block's own members. Callers that check a member must do so
    // after this call.
    block.FormatTextEntries(file, TheUnits().table);
    const ParameterBinding b = block.GetEntryInfo(id);
    std::string value;
    // The lookup uses the first key name, the one entries are written under. The marker text
    // matches no expected value, so an unwritten entry fails differently from one written as
    // empty.
    if (!file.GetValue(std::string(b.section), std::string(b.keyNames.front()), value))
        return "(no line)";
    return value;
}

TEST(ParameterText, ValidationKindsAndTheirMessages)
{
    const std::string text32(32, 'x');
    struct Case {
        T::Id id;
        std::string text;
        const char* message;  // "" when the text is accepted
    };
    // An exponent needs its sign: "1e5" fails the character check, while "1e+5" passes it and
    // fails the range. Numbers too large for the type, such as 1e+39 for a float, also count as
    // invalid characters. For the masks, 20 is 0x14 and hits the forbidden bit 0x10, while 15 is
    // 0x0F and passes. With a minimum of -1 an unsigned field accepts 4294967295, its all-ones
    // form, although a typed "-1" is refused for an unsigned field.
    const Case cases[] = {
        // Character checks.
        {T::kRangeS32, "", "This parameter has no value.\n"},
        {T::kRangeS32, "5 ", "Invalid character in value.\n"},
        {T::kRangeS32, "5-3", "Invalid character in value.\n"},
        {T::kRangeS32, "-", "Invalid character in value.\n"},
        {T::kRangeU32, "-1", "Invalid character in value.\n"},
        {T::kRangeD, "1e5", "Invalid character in value.\n"},
        {T::kRangeD, "1.2.3", "Invalid character in value.\n"},
        {T::kRangeD, "2.5E-3", ""},
        {T::kRangeD, "1.5E+3x", "Invalid character in value.\n"},
        {T::kPlainD, "1e+999", "Invalid character in value.\n"},
        {T::kPlainF, "1e+39", "Invalid character in value.\n"},
        {T::kPlainD, "", "This parameter has no value.\n"},
        {T::kU8, "abc", ""},
        {T::kText, "", ""},
        // Kind 1: range.
        {T::kRangeS32, "50", ""},
        {T::kRangeS32, "-0100", "Out of range(0 - 100).\n"},
        {T::kRangeS32, "101", "Out of range(0 - 100).\n"},
        {T::kRangeU32, "101", "Out of range(0 - 100).\n"},
        {T::kMinusOne, "5", ""},
        {T::kMinusOne, "4294967295", ""},
        {T::kMinusOne, "11", "Out of range(-1 - 10).\n"},
        {T::kRangeF, "100.5", "Out of range(0 - 100).\n"},
        {T::kRangeD, "1e+5", "Out of range(0 - 100).\n"},
        {T::kUnit0, "3000", ""},
        {T::kUnit0, "3700", "Out of range(0 - 3600.0000144).\n"},
        {T::kUnit15, "5000", ""},
        {T::kUnit15, "5001", "Out of range(0 - 5).\n"},
        // Kind 2: forbidden bits; signed types have no full stop.
        {T::kMaskS, "15", ""},
        {T::kMaskS, "20", "Matched invalid bitfields, 0x10\n"},
        {T::kMaskU, "20", "Matched invalid bitfields, 0x10.\n"},
        // Kind 3: accepted list.
        {T::kAcceptU, "4", ""},
        {T::kAcceptU, "3", "Not an accepted value.\n"},
        {T::kAcceptD, "2.5", ""},
        {T::kAcceptD, "3", "Not an accepted value.\n"},
        {T::kAcceptF, "5", ""},
        // Kind 4: rejected list.
        {T::kRejectU, "3", ""},
        {T::kRejectU, "2", "Matched invalid value, 2.\n"},
        // Kind 5 and the text limit.
        {T::kText, text32, ""},
        {T::kText, text32 + "x", "Text string can not exceed 32 characters.\n"},
        {T::kLongText, std::string(64, 'y'), ""},
        {T::kLongText, std::string(65, 'y'), "Text string can not exceed 64 characters.\n"},
    };
    T block;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id - T::kRangeS32) + " '" + c.text + "'");
        const ParameterBinding b = block.GetEntryInfo(c.id);
        std::string messages;
        // The second check runs only when the first one passes, so a refused text yields one
        // message, not two.
        const bool passed = CParameterData::CheckValueCharacters(b.memberType, c.text, messages) &&
                            CParameterData::ValidateTextValue(b, c.text, messages, TheUnits().table);
        EXPECT_EQ(passed, std::string(c.message).empty());
        EXPECT_EQ(messages, c.message);
    }
}

TEST(ParameterText, WritingCorrectsValuesThatBreakTheirRule)
{
    struct Case {
        const char* name;
        T::Id id;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(T&);
        const char* text;
        // A double holds every 32-bit integer exactly, so the comparisons with s32 and u32 members
        // lose nothing. It could not hold the u64 case's value, which is checked by its text
        // alone.
        double memberAfter;  // of the id's numeric member
    };
    // Turns an id into its slot in the member arrays: kRangeS32 gives 0, and its value lives in
    // s32[0].
    const auto at = [](T::Id id) { return id - T::kRangeS32; };
    // NaN has no order, so it cannot be clamped to a nearer bound: it becomes 1 under a range and
    // 2.5 in the accepted list, while negative infinity goes to the minimum, 0. Plain doubles are
    // written with up to 20 significant digits and floats with up to 15, hence the long texts for
    // 0.1.
    const Case cases[] = {
        {"s32 above clamps to the maximum", T::kRangeS32, [](T& b) { b.s32[0] = 150; }, "100", 100},
        {"s32 below clamps to the minimum", T::kRangeS32, [](T& b) { b.s32[0] = -5; }, "0", 0},
        {"u32 above", T::kRangeU32, [](T& b) { b.u32[1] = 150; }, "100", 100},
        {"float above", T::kRangeF, [](T& b) { b.f[2] = 150.0f; }, "100", 100},
        {"double above", T::kRangeD, [](T& b) { b.d[3] = 150.0; }, "100", 100},
        {"double NaN under a range", T::kRangeD, [](T& b) { b.d[3] = kNaN; }, "1", 1},
        {"double infinity under a range", T::kRangeD, [](T& b) { b.d[3] = -kInf; }, "0", 0},
        {"double NaN in a list", T::kAcceptD, [](T& b) { b.d[9] = kNaN; }, "2.5", 2.5},
        {"double not in the list", T::kAcceptD, [](T& b) { b.d[9] = 3.0; }, "2.5", 2.5},
        {"double in the list", T::kAcceptD, [](T& b) { b.d[9] = 5.0; }, "5", 5},
        {"u32 not in the list", T::kAcceptU, [](T& b) { b.u32[7] = 3; }, "1", 1},
        {"u32 in a rejected list stays", T::kRejectU, [](T& b) { b.u32[8] = 3; }, "3", 3},
        {"-1 minimum keeps 5", T::kMinusOne, [](T& b) { b.u32[4] = 5; }, "5", 5},
        {"-1 minimum keeps all ones", T::kMinusOne, [](T& b) { b.u32[4] = 0xFFFFFFFF; }, "4294967295", 4294967295.0},
        {"-1 minimum clamps 11", T::kMinusOne, [](T& b) { b.u32[4] = 11; }, "10", 10},
        {"unit 0 inside", T::kUnit0, [](T& b) { b.d[13] = 3000.0; }, "3000", 3000},
        {"plain double 0.1", T::kPlainD, [](T& b) { b.d[25] = 0.1; }, "0.10000000000000000555", 0.1},
        {"plain double 1.5", T::kPlainD, [](T& b) { b.d[25] = 1.5; }, "1.5", 1.5},
        {"plain double NaN", T::kPlainD, [](T& b) { b.d[25] = kNaN; }, "1", 1},
        {"plain double infinity", T::kPlainD, [](T& b) { b.d[25] = kInf; }, "1.7976931348623157081e+308",
         std::numeric_limits<double>::max()},
        {"plain float 0.1", T::kPlainF, [](T& b) { b.f[26] = 0.1f; }, "0.100000001490116", 0.1f},
        {"s16 negative", T::kS16, [](T& b) { b.s32[15] = -2; }, "-2", -2},
        {"u64", T::kU64, [](T& b) { b.u64 = 18446744073709551615u; }, "18446744073709551615", 0},
        {"s64 written only", T::kS64, [](T& b) { b.s64 = -5; }, "-5", 0},
        {"bytes written only", T::kBytes,
         [](T& b) {
             // Each byte is written as its character followed by a colon, the last one included.
             b.bytes = {0x41, 0x42};
         },
         "A:B:", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new block per case, so that no earlier setting or correction carries over.
        T block;
        c.set(block);
        // Must come before the member checks, because this call is what corrects the member.
        EXPECT_EQ(WrittenText(block, c.id), c.text);
        const std::size_t i = at(c.id);
        // The member type tells which array holds the value; types 0 and 2 share s32.
        switch (block.GetEntryInfo(c.id).memberType) {
        case 2:
        case 0:
            EXPECT_EQ(block.s32[i], c.memberAfter);
            break;
        case 3:
            EXPECT_EQ(block.u32[i], c.memberAfter);
            break;
        case 5:
            // The expected value passed through a double. Narrowing it again gives back the same
            // float, so 0.1f compares equal.
            EXPECT_EQ(block.f[i], static_cast<float>(c.memberAfter));
            break;
        case 6:
            EXPECT_EQ(block.d[i], c.memberAfter);
            break;
        default:
            break;
        }
    }

    // Out of the range in a unit of its own: clamped to the bound in the
    // member's unit, and the result reads back.
    T block;
    // Both values lie above their limits in the member's own unit: 4000 against 3600.0000144, and
    // 6000 against 5 / 0.001 = 5000.
    block.d[13] = 4000.0;
    block.d[14] = 6000.0;
    block.text[11] = std::string(40, 't');
    block.s32[23] = 150;
    block.u32[24] = 77;
    CProjectIniFile file;
    block.FormatTextEntries(file, TheUnits().table);
    // The bound comes from a division by the factor, so the last digits may differ; hence a
    // tolerance.
    EXPECT_NEAR(block.d[13], 3600.0000144, 1e-6);
    EXPECT_NEAR(block.d[14], 5000.0, 1e-9);
    EXPECT_EQ(block.text[11], std::string(32, 't'));
    EXPECT_EQ(block.s32[23], 100) << "a field without a key is corrected";
    EXPECT_EQ(block.u32[24], 77u);
    std::vector<std::string> lines;
    // Without this stop a missing section would leave no lines, and the loop below would pass
    // without checking anything.
    ASSERT_TRUE(file.HasSection("Text Probe", lines));
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind("No_Section=", 0), 0u) << "a field without a section is not written";
    T reader;
    std::string messages;
    EXPECT_TRUE(reader.ReadTextEntries(file, messages, TheUnits().table)) << messages;
    // Exact equality on purpose: the corrected value must survive being written as text and must
    // also pass the range check on reading.
    EXPECT_EQ(reader.d[13], block.d[13]);
    EXPECT_EQ(reader.d[14], block.d[14]);
}

TEST(ParameterText, KeyLookup)
{
    struct Case {
        std::vector<std::string> lines;
        const char* key;  // matched key, "" for none
        const char* value;
    };
    // One space on either side of the equals sign is dropped, but two before it leave the key
    // unmatched, and trailing spaces stay in the value. Lines lacking a name or an equals sign are
    // passed over, and the first of two equal keys counts. In the last case \D is no escape that
    // can be undone, so the value keeps its quotes and backslash.
    const Case cases[] = {
        {{"K=5"}, "K", "5"},
        {{"K =5"}, "K", "5"},
        {{"K= 5"}, "K", "5"},
        {{"K  =5"}, "", ""},
        {{"K=5  "}, "K", "5  "},
        {{"=5", "K"}, "", ""},
        {{"Other=1", "K=2", "K=3"}, "K", "2"},
        {{"A=7"}, "A", "7"},                        // the alias
        {{"A=7", "K=8"}, "K", "8"},                 // the long name wins
        {{"K=\"a\\nb\""}, "K", "a\nb"},             // quoting undone
        {{"K=\"C:\\Data\""}, "K", "\"C:\\Data\""},  // not a quoting: as it stands
    };
    // The order of the names is their priority, and the 2 is how many are in use.
    KeyNames keys{{"K", "A"}, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(Lines(c.lines));
        const auto entry = CParameterData::FindKeyValue(c.lines, keys);
        EXPECT_EQ(entry.key, c.key);
        EXPECT_EQ(entry.value, c.value);
    }
}

TEST(ParameterText, ReadingReportsEachMissingKeyAndRefusedValue)
{
    CProjectIniFile file;
    // "Text Probe" is missing as a whole; "Other Probe" lacks one key.
    file.SetValue("Other Probe", "Other", "12");
    T block;
    block.u32[28] = 99;
    // Text already present checks that a run appends its messages and does not replace them.
    std::string messages = "Earlier: line.\n";
    EXPECT_FALSE(block.ReadTextEntries(file, messages, TheUnits().table));
    EXPECT_EQ(messages, "Earlier: line.\n"
                        "Text Probe was not found.\n"
                        "Other Probe: Other_Missing parameter was not found.\n");
    // The value is stored although the run as a whole returned false: a failure undoes nothing.
    EXPECT_EQ(block.u32[27], 12u);
    EXPECT_EQ(block.u32[28], 99u) << "a missing value keeps what the block held";

    // A second run reports the missing section no second time.
    EXPECT_FALSE(block.ReadTextEntries(file, messages, TheUnits().table));
    // The string still holds the first run's messages. First and last position agree only if the
    // line occurs once, and the exact comparison above has shown that it is there.
    EXPECT_EQ(messages.find("Text Probe was not found.\n"), messages.rfind("Text Probe was not found.\n"));

    // A refused value names the key as the file holds it and keeps the old
    // value; accepted values of the same run are stored.
    CProjectIniFile refused;
    T source;
    // Starting from a fully written block supplies every key, so only the edited lines can cause a
    // message.
    source.FormatTextEntries(refused, TheUnits().table);
    CProjectIniFile edited;
    std::vector<std::string> lines;
    refused.HasSection("Text Probe", lines);
    for (std::string line : lines) {
        // Replacing the line removes the long name, so the lookup must fall back to the alias,
        // whose value "x1" is no number.
        if (line.rfind("Long_Name=", 0) == 0)
            line = "Alias=x1";
        if (line.rfind("Range_S32=", 0) == 0)
            line = "Range_S32=77";
        // Splits at the first equals sign, since a value may contain further ones.
        const std::size_t eq = line.find('=');
        edited.SetValue("Text Probe", line.substr(0, eq), line.substr(eq + 1));
    }
    // Only "Text Probe" was copied. Without these two keys, messages about missing entries would
    // spoil the exact comparison below.
    edited.SetValue("Other Probe", "Other", "1");
    edited.SetValue("Other Probe", "Other_Missing", "2");
    T target;
    target.u32[22] = 5;
    messages.clear();
    EXPECT_FALSE(target.ReadTextEntries(edited, messages, TheUnits().table));
    EXPECT_EQ(messages, "Text Probe: \"Alias=x1\",Invalid character in value.\n");
    EXPECT_EQ(target.u32[22], 5u);
    EXPECT_EQ(target.s32[0], 77);
}

TEST(ParameterText, EveryTextFormReadsBackFromASavedFile)
{
    TempFolder folder;
    const std::string path = folder.Path("probe.kdf");

    T written;
    // The values here keep within their rules. Formatting would otherwise correct them in this
    // block too, and the comparison at the end would run against the corrected values.
    written.s32[0] = 42;
    written.u32[1] = 7;
    written.f[2] = 12.345f;
    // The closest double below 100: fewer than 17 significant digits would read back as a
    // different number.
    written.d[3] = 99.999999999999986;
    written.u32[4] = 0xFFFFFFFF;
    written.s32[5] = 0x0F;
    // 0x10F has none of the bits in 0xF0, so the value stays 271, with a bit set above the masked
    // ones.
    written.u32[6] = 0x10F & ~0xF0u;
    written.u32[7] = 4;
    written.u32[8] = 8;
    written.d[9] = 5.0;
    written.f[10] = 2.5f;
    // The explicit length keeps the zero byte and the "c" after it; built from the literal alone,
    // the string would end at "b".
    written.text[11] = std::string("a\r\nb\0c", 6);
    // Outer spaces, brackets, a semicolon, an equals sign, quotes and a backslash could each be
    // taken for file syntax, so they must come back unchanged.
    written.text[12] = " [Firmware] ; x=\"y\" \\ ";
    written.d[13] = 1234.5678;
    written.d[14] = 4999.5;
    // This and the next three lines use the outer limits of the 16-bit and 8-bit ranges, held in
    // 32-bit members.
    written.s32[15] = -32768;
    written.u32[16] = 65535;
    written.u32[17] = 255;
    written.s32[18] = -128;
    // The highest and the lowest bit are set, so a detour through a signed type or a double would
    // change the value.
    written.u64 = 0x8000000000000001u;
    written.u32[22] = 3;
    written.d[25] = -1.25e-300;
    written.f[26] = -3.0e38f;
    written.u32[27] = 0;
    written.u32[28] = 4294967295u;
    {
        CProjectIniFile file;
        file.Open(path);
        EXPECT_TRUE(written.FormatTextEntries(file, TheUnits().table));
        const ProjectResult saved = file.Save();
        ASSERT_TRUE(saved.ok) << saved.messages;
    }
    // A second container, so the values can only come from the saved file and not from memory.
    CProjectIniFile file;
    file.Open(path);
    ASSERT_TRUE(file.Load()) << file.LoadMessages();
    T read;
    std::string messages;
    EXPECT_TRUE(read.ReadTextEntries(file, messages, TheUnits().table)) << messages;
    EXPECT_EQ(messages, "");
    // Compares every slot of every array, including those an id does not use, so a value stored in
    // the wrong slot or array shows up as well.
    for (uint32_t i = 0; i < T::kIdCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.s32[i], written.s32[i]);
        EXPECT_EQ(read.u32[i], written.u32[i]);
        EXPECT_EQ(read.f[i], written.f[i]);
        EXPECT_EQ(read.d[i], written.d[i]);
        EXPECT_EQ(read.text[i], written.text[i]);
    }
    // Stands outside the indexed arrays, so the loop does not cover it.
    EXPECT_EQ(read.u64, written.u64);
}

}  // namespace
