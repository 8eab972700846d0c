// Texts crossing the IPellix boundary: Windows-1252 bytes inside, UTF-16 outside.

#include "server/session/PellixText.h"

#include "platform/com/ComBSTR.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PellixText, EveryByteRoundTripsAndMapsToItsCodePageCharacter)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);  // NUL ends a text, so it cannot be inside one

    CComBSTR wide;
    wide.Attach(NarrowToWide(all));
    ASSERT_EQ(wide.Length(), all.size()) << "one character per byte";
    EXPECT_EQ(WideToNarrow(wide), all);

    struct Case {
        unsigned char byte;
        char16_t character;
    };
    const Case cases[] = {
        {0x41, u'A'},   {0x7F, 0x007F}, {0x80, 0x20AC},  // euro sign
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F},  // the five undefined bytes: C1 controls
        {0x90, 0x0090}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xE9, 0x00E9},  // not U+FFE9, as sign extension would give
        {0xFF, 0x00FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<unsigned>(wide.View()[c.byte - 1]), static_cast<unsigned>(c.character))
            << "byte 0x" << std::hex << unsigned(c.byte);
}

TEST(PellixText, TextsEndAtTheirFirstNulAndForeignCharactersBecomeQuestionMarks)
{
    CComBSTR in(std::u16string_view(u"ab\0cd", 5));
    EXPECT_EQ(WideToNarrow(in), "ab");
    EXPECT_EQ(WideToNarrow(nullptr), "");
    CComBSTR euroAndKanji(std::u16string_view(u"\u20AC\u6F22x"));
    EXPECT_EQ(WideToNarrow(euroAndKanji), "\x80?x");

    CComBSTR out;
    out.Attach(NarrowToWide(std::string("xy\0z", 4)));
    EXPECT_EQ(out.View(), u"xy");
    out.Attach(NarrowToWide(""));
    ASSERT_NE(out.m_str, nullptr) << "an empty text is still a BSTR the caller can free";
    EXPECT_EQ(out.Length(), 0u);
}

}  // namespace
