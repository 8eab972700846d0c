/*
 * Checks the conversion between code page 1252 and Qt strings, and the parsing and formatting of
 * numbers. The parsing tests run through tables of texts, each with the expected verdict and
 * value. Every floating-point text goes through both the lenient parser and the strict grammar,
 * which have to agree once blanks are trimmed.
 */
#include <gtest/gtest.h>

#include <QString>

#include "platform/ui/Cp1252.h"
#include "platform/ui/NumberText.h"

TEST(Cp1252Test, EveryByteRoundTripsAndTheUndefinedOnesMapToC1Controls)
{
    // Built byte by byte because the first one is zero, which would end a C string.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString q = Cp1252ToQString(all);
    ASSERT_EQ(q.size(), 256);
    EXPECT_EQ(QStringToCp1252(q), all);

    EXPECT_EQ(q.at(0x80).unicode(), 0x20AC);  // euro sign
    EXPECT_EQ(q.at(0x9F).unicode(), 0x0178);
    EXPECT_EQ(q.at(0xB0).unicode(), 0x00B0);  // degree sign
    // These five bytes have no character in the code page; keeping their own value is what lets
    // the round trip above succeed.
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(q.at(undefined).unicode(), undefined);
}

TEST(Cp1252Test, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    // The emoji takes two UTF-16 units but must give one question mark. U+0080 gives one as well,
    // since byte 0x80 already stands for the euro sign. The result is a, three question marks,
    // 0x80, b.
    const QString text = QStringLiteral("a") + QChar(0x6F22) + QString::fromUcs4(U"\U0001F600") + QChar(0x0080) +
                         QStringLiteral("\u20ACb");
    EXPECT_EQ(QStringToCp1252(text), std::string("a???\x80"
                                                 "b"));
}

TEST(NumberTextTest, ParsingAcceptsBlanksAndSignsAndRefusesJunk)
{
    struct IntCase {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // The limits are tested on both sides: -2147483648 still fits, 2147483648 is one too many. For
    // refused texts the value column is unused.
    const IntCase ints[] = {{" 42 ", true, 42},       {"+7", true, 7},        {"-2147483648", true, INT32_MIN},
                            {"2147483648", false, 0}, {"12abc", false, 0},    {"", false, 0},
                            {"  ", false, 0},         {"1 2", false, 0},      {"0x10", false, 0},
                            {"+-3", false, 0},        {"\r\n12\t", true, 12}, {"- 3", false, 0},
                            {"+", false, 0}};
    for (const IntCase& c : ints) {
        // -99 is the result of no entry, so any write by a refused parse would show.
        std::int32_t v = -99;
        EXPECT_EQ(ParseInt32(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, -99) << "a refused text leaves the value: " << c.text;
        }
    }

    std::uint32_t u = 0;
    EXPECT_TRUE(ParseUInt32("4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(ParseUInt32("-1", u));
    // One above the largest 32-bit value must be refused, not wrapped to 0.
    EXPECT_FALSE(ParseUInt32("4294967296", u));

    struct DoubleCase {
        const char* text;
        bool ok;
        double value;
    };
    const DoubleCase doubles[] = {{"1e3", true, 1000.0},     {" -2.25 ", true, -2.25}, {"+0.5", true, 0.5},
                                  {"1,5", false, 0},         {"1.5x", false, 0},       {"nan", false, 0},
                                  {"inf", false, 0},         {"1e400", false, 0},      {".", false, 0},
                                  {"\n.5e-1\r", true, 0.05}, {"5.", true, 5.0},        {"1e", false, 0},
                                  {"0x1p3", false, 0},       {"1.5 e3", false, 0}};
    for (const DoubleCase& c : doubles) {
        double v = -99;
        EXPECT_EQ(ParseDouble(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
        // Without the blanks, the text reads as the program's decimal grammar does.
        double strict = -99;
        EXPECT_EQ(ParseDecimal(TrimBlanks(c.text), strict), c.ok) << c.text;
        // Even a text that is fine otherwise, such as 1e3, is refused with a space in front.
        EXPECT_EQ(ParseDecimal(std::string(" ") + c.text, strict), false) << "no blanks in the grammar: " << c.text;
    }
}

TEST(NumberTextTest, FormattingUsesTheShortestGeneralForm)
{
    // 15 is the number of significant digits. Trailing zeros are dropped, so 0.1 stays short while
    // 1/3 uses all 15. 2.5e20 needs more than 15 digits before the point and so switches to an
    // exponent.
    EXPECT_EQ(FormatDouble(0.1, 15), "0.1");
    EXPECT_EQ(FormatDouble(1.0 / 3.0, 15), "0.333333333333333");
    EXPECT_EQ(FormatDouble(2.5e20, 15), "2.5e+20");
    EXPECT_EQ(FormatDouble(-1234.5, 15), "-1234.5");
    EXPECT_EQ(FormatInt(-17), "-17");
    EXPECT_EQ(FormatUInt(4294967295u), "4294967295");
}
