/*
 * Pins the program's COM identifiers to literal texts, so a changed digit or name in the header
 * fails here. Two table-driven tests do this, one for GUIDs and one for ProgIDs. Each builds its
 * rows with a macro from the identifier itself plus the expected text, then loops over them, and a
 * failure shows which row it came from.
 */
#include "interfaces/Identifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct Identity {
    const char* name;
    GUID value;
    const char16_t* text;
};

// The # operator takes the argument as written, so the row's name is the identifier's own
// spelling, such as CLSID_Pellix300, and can't drift from the value beside it.
#define IDENTITY(n, text)                                                                                              \
    Identity                                                                                                           \
    {                                                                                                                  \
#n, n, text                                                                                                    \
    }

// Each identifier formats to, and parses back from, the text that registry
// keys and other programs use.
TEST(Identifiers, MatchTheirTextForms)
{
    // The library and application ids of Pellix carry the same GUID, so the values here need not
    // be unique.
    const Identity cases[] = {
        IDENTITY(CLSID_Pellix300, u"{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}"),
        IDENTITY(IID_IPellix, u"{C4816E0B-3A27-4E95-8D1F-60B2E7A9C543}"),
        IDENTITY(DIID__IPellixErrorEvents, u"{A9F3025D-7E14-4B68-9C30-D5E87B61F240}"),
        IDENTITY(LIBID_QVX_Pellix300, u"{7B2E9F40-16C3-4D8A-B5E2-93F0A4C6D718}"),
        IDENTITY(APPID_QVX_Pellix, u"{7B2E9F40-16C3-4D8A-B5E2-93F0A4C6D718}"),
        IDENTITY(CLSID_Ventrel300, u"{3E7D51A8-92C0-4F6B-A81E-4C09D2B37E66}"),
        IDENTITY(IID_IVentrel, u"{E28A4F95-0B6D-4C13-BF74-38D9A1C652E0}"),
        IDENTITY(LIBID_QVX_VENTRELLib, u"{6F10B8C3-E54A-4D27-93B8-1A7C5E20F9D4}"),
        IDENTITY(CLSID_VirtualPortsifter, u"{1C95E3D7-6A08-4B2F-8E51-F7A340D2C98B}"),
        IDENTITY(IID_IVirtualPortsifter, u"{2A68F1C4-D7B3-4095-B3E9-71D04C8A5E26}"),
        IDENTITY(LIBID_PORTSIFTLib, u"{D05C2A19-8F4E-4E73-A6B0-5C21E97D4F38}"),
        IDENTITY(APPID_Portsift, u"{94B7D0E2-C31F-4A86-9D25-0E6F8B3A17C4}"),
    };
    for (const auto& c : cases) {
        // An exact string comparison: braces, hyphens and upper-case hex digits all count.
        EXPECT_EQ(qvx::com::guidToU16String(c.value), std::u16string(c.text)) << c.name;
        CLSID parsed{};
        // A text that doesn't parse ends the test here, since comparing the zeroed GUID would mean
        // nothing; later rows then go unchecked.
        ASSERT_EQ(CLSIDFromString(c.text, &parsed), S_OK) << c.name;
        EXPECT_EQ(parsed, c.value) << c.name;
    }
}

#undef IDENTITY

// Registration writes the narrow form, creation by name passes the UTF-16 one;
// both must name the same key.
TEST(Identifiers, ProgIds)
{
    struct ProgId {
        const char* narrow;
        const char16_t* wide;
        std::string_view text;
    };
// One expected text serves both forms of a row, so the narrow and wide spellings can't each match
// a different literal.
#define PROGID(n, text)                                                                                                \
    ProgId                                                                                                             \
    {                                                                                                                  \
        n.narrow, n.wide, text                                                                                         \
    }
    const ProgId cases[] = {
        PROGID(PROGID_Pellix300, "QVX_Pellix300.Pellix.7_3_2"),
        PROGID(PROGID_Pellix300_VersionIndependent, "QVX_Pellix300.Pellix300"),
        PROGID(PROGID_Ventrel300, "QVX_Ventrel300.Ventrel300.7_3"),
        PROGID(PROGID_Ventrel300_VersionIndependent, "QVX_Ventrel300.Ventrel"),
        PROGID(PROGID_VirtualPortsifter, "Portsift.VirtualPortsifter.1"),
        PROGID(PROGID_VirtualPortsifter_VersionIndependent, "Portsift.VirtualPortsifter"),
    };
#undef PROGID
    for (const auto& c : cases) {
        // The string_view makes this compare characters, not pointers.
        EXPECT_EQ(std::string_view(c.narrow), c.text);
        // Widens the text one char at a time, which is right only while ProgIDs stay ASCII.
        EXPECT_EQ(std::u16string(c.wide), std::u16string(c.text.begin(), c.text.end())) << c.text;
    }
}

}  // namespace
