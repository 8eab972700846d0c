// BSTR, text conversion, VARIANT, SAFEARRAY and GUID functions.

#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <unordered_set>

namespace {

using qvx::com::bstrView;

TEST(Bstr, LengthsNullEmptyAndEmbeddedNul)
{
    // A null BSTR is a valid text of length 0 throughout, so callers need no null check before
    // asking for a length or freeing it.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_TRUE(bstrView(nullptr).empty()) << "a null BSTR is an empty text";

    // An empty text is different from a null one: it is a real allocation with its own terminator
    // and has to be freed.
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], u'\0');
    SysFreeString(empty);
    SysFreeString(nullptr);

    const char16_t text[] = u"ab\0cd";
    // The length is passed explicitly because the text contains a zero character; a function that
    // looks for the terminator would stop after "ab".
    BSTR withNul = SysAllocStringLen(text, 5);
    EXPECT_EQ(SysStringLen(withNul), 5u);
    EXPECT_EQ(SysStringByteLen(withNul), 10u);
    std::uint32_t prefix = 0;
    // The length sits in the four bytes before the address the BSTR points to and counts bytes
    // without the terminator: 5 characters of 2 bytes make 10.
    std::memcpy(&prefix, reinterpret_cast<char*>(withNul) - 4, 4);
    EXPECT_EQ(prefix, 10u) << "byte length in front of the characters";
    EXPECT_EQ(bstrView(withNul), std::u16string_view(text, 5));
    EXPECT_EQ(withNul[5], u'\0');

    // An odd byte count is kept as it is, while the character count rounds down: 3 bytes hold 1
    // whole character. A zero byte still follows the data.
    BSTR odd = SysAllocStringByteLen("xyz", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(SysStringLen(odd), 1u);
    EXPECT_EQ(std::memcmp(odd, "xyz\0", 4), 0);

    // Reallocation from a text inside the same BSTR.
    ASSERT_TRUE(SysReAllocStringLen(&withNul, withNul + 3, 2));
    EXPECT_EQ(bstrView(withNul), u"cd");
    // The variable is passed by address because reallocation may move the text; an earlier copy of
    // the pointer must not be used afterwards.
    ASSERT_TRUE(SysReAllocString(&withNul, u"longer text"));
    EXPECT_EQ(SysStringLen(withNul), 11u);
    SysFreeString(withNul);
    SysFreeString(odd);

    // A null source with a length gives a text of that many zero characters, ready to be filled
    // in.
    BSTR zeros = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(bstrView(zeros), std::u16string_view(u"\0\0\0", 3));
    SysFreeString(zeros);
}

TEST(Bstr, EverySixteenBitValueRoundTrips)
{
    std::u16string all;
    // Ascending order puts 0xDBFF right before 0xDC00, so those two form one valid surrogate pair
    // (U+10FC00) while the other surrogates stay alone. The round trip through UTF-8 thus covers
    // both kinds.
    for (unsigned c = 1; c <= 0xFFFF; ++c)
        all += static_cast<char16_t>(c);
    // Zero goes in last, bringing the total to 65536 characters, and checks that the conversions
    // use the stored length instead of stopping at a terminator.
    all += u'\0';
    BSTR b = qvx::com::allocBstr(all);
    ASSERT_EQ(SysStringLen(b), all.size());
    EXPECT_EQ(bstrView(b), all);
    // Through UTF-8 and back too, lone surrogates included.
    const std::string utf8 = qvx::com::utf8FromBstr(b);
    BSTR back = qvx::com::bstrFromUtf8(utf8);
    EXPECT_EQ(bstrView(back), all);
    SysFreeString(back);
    SysFreeString(b);

    // These forms always return a text and substitute what they cannot convert: U+FFFD for a
    // malformed UTF-8 byte, a question mark for a character outside code page 1252.
    EXPECT_EQ(qvx::com::utf16ToUtf8(u"\u00e9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(qvx::com::utf8ToUtf16("bad\xFFz"), u"bad\uFFFDz");
    EXPECT_EQ(qvx::com::cp1252ToUtf16("\x80\xE9"), u"\u20AC\u00E9");
    EXPECT_EQ(qvx::com::utf16ToCp1252(u"\u20AC\u00E9\u4E2D"), "\x80\xE9?");
    // A surrogate pair is one character outside the code page: one '?'.
    EXPECT_EQ(qvx::com::utf16ToCp1252(u"a\U0001F600b"), "a?b");
    // The exact forms refuse what the target cannot hold.
    EXPECT_EQ(qvx::com::utf16ToCp1252Exact(u"\u20AC\u00E9"), std::optional<std::string>("\x80\xE9"));
    EXPECT_EQ(qvx::com::utf16ToCp1252Exact(u"a\u4E2D"), std::nullopt);
    EXPECT_EQ(qvx::com::utf16ToUtf8Exact(u"\u041F\U0001F600"), std::optional<std::string>("\xD0\x9F\xF0\x9F\x98\x80"));
    // Assembled from pieces because a universal character name in a literal may not denote a
    // surrogate. The exact form refuses a lone surrogate, although utf8FromBstr above carries one
    // through.
    EXPECT_EQ(qvx::com::utf16ToUtf8Exact(std::u16string(u"a") + char16_t(0xD800) + u"b"), std::nullopt);
    EXPECT_EQ(qvx::com::utf16ToUtf8Exact(std::u16string(1, char16_t(0xDC00))), std::nullopt);
    EXPECT_EQ(qvx::com::utf8ToUtf16Exact("\xD0\x9F"), std::optional<std::u16string>(u"\u041F"));
    EXPECT_EQ(qvx::com::utf8ToUtf16Exact("bad\xFFz"), std::nullopt);
    // These three bytes would decode to U+D800. The exact form rejects them, whereas bstrFromUtf8
    // has to accept such sequences for the round trip above.
    EXPECT_EQ(qvx::com::utf8ToUtf16Exact("\xED\xA0\x80"), std::nullopt) << "an encoded surrogate";

    // The narrow constructor reads its argument as UTF-8, so the two bytes C3 A9 become one
    // character.
    CComBSTR owned("caf\xC3\xA9");
    EXPECT_EQ(owned.View(), u"caf\u00e9");
    CComBSTR copy = owned;
    // Each object owns its own allocation; a shared pointer would be freed twice when both are
    // destroyed.
    EXPECT_NE(copy.m_str, owned.m_str);
    EXPECT_TRUE(copy == owned);
    ASSERT_EQ(copy.Append(u"!"), S_OK);
    EXPECT_EQ(copy.ToUtf8(), "caf\xC3\xA9!");
}

TEST(Variant, CopyAndClearOwnTextsAndByteArrays)
{
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocStringLen(u"a\0b", 3);
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(bstrView(copy.bstrVal), std::u16string_view(u"a\0b", 3));

    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 5);
    ASSERT_NE(bytes, nullptr);
    BYTE* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(bytes, reinterpret_cast<void**>(&data)), S_OK);
    for (int i = 0; i < 5; ++i)
        data[i] = static_cast<BYTE>(10 * i);
    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_UI1;
    // From here the variant owns the array, so it is released by clearing the variant and never
    // destroyed separately.
    array.parray = bytes;
    // The refused clear leaves both the variant and the array intact; they are used again below.
    EXPECT_EQ(VariantClear(&array), DISP_E_ARRAYISLOCKED) << "data still accessed";
    ASSERT_EQ(SafeArrayUnaccessData(bytes), S_OK);
    // Starting at -1 shows that the calls really write the bounds, since the lower bound of 0
    // could otherwise be a leftover.
    LONG lo = -1, hi = -1;
    EXPECT_EQ(SafeArrayGetLBound(bytes, 1, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(bytes, 1, &hi), S_OK);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);
    // Dimensions are counted from 1, and a vector has only that one.
    EXPECT_EQ(SafeArrayGetUBound(bytes, 2, &hi), DISP_E_BADINDEX);

    // Copying over a variant that owns a text frees that text first (no leak under ASan).
    ASSERT_EQ(VariantCopy(&copy, &array), S_OK);
    EXPECT_NE(copy.parray, bytes);
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_UI1);
    // The last of the five elements was filled with 10 * 4, so 40 shows the contents were copied
    // along with the descriptor.
    EXPECT_EQ(static_cast<BYTE*>(copy.parray->pvData)[4], 40);
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(copy.parray, &vt), S_OK);
    EXPECT_EQ(vt, VT_UI1);

    // By reference: copies share the referent and own nothing.
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &text.bstrVal;
    VARIANT refCopy;
    VariantInit(&refCopy);
    ASSERT_EQ(VariantCopy(&refCopy, &ref), S_OK);
    EXPECT_EQ(refCopy.pbstrVal, &text.bstrVal);
    // Unlike VariantCopy, this follows the reference and produces an independent text. The target
    // held only a reference until now, so nothing is freed by overwriting it.
    ASSERT_EQ(VariantCopyInd(&refCopy, &ref), S_OK);
    EXPECT_EQ(refCopy.vt, VT_BSTR);
    EXPECT_NE(refCopy.bstrVal, text.bstrVal);

    // The text is cleared before the variant that refers to it. That order works because clearing
    // a by-reference variant does not touch what it points to.
    for (VARIANT* v : {&text, &copy, &array, &ref, &refCopy}) {
        EXPECT_EQ(VariantClear(v), S_OK);
        EXPECT_EQ(v->vt, VT_EMPTY);
    }
    EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr) << "only fixed-size elements";
}

TEST(Variant, ChangeType)
{
    // The type is set before the setter runs, so a setter only has to fill the matching member, or
    // nothing for VT_EMPTY and VT_NULL.
    auto make = [](VARTYPE vt, auto setter) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        setter(v);
        return v;
    };
    auto text = [&](const char16_t* s) { return make(VT_BSTR, [&](VARIANT& v) { v.bstrVal = SysAllocString(s); }); };
    auto real = [&](double d) { return make(VT_R8, [&](VARIANT& v) { v.dblVal = d; }); };
    auto i4 = [&](LONG x) { return make(VT_I4, [&](VARIANT& v) { v.lVal = x; }); };
    auto boolean = [&](bool b) {
        return make(VT_BOOL, [&](VARIANT& v) { v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; });
    };

    struct Case {
        const char* what;
        VARIANT from;
        VARTYPE to;
        HRESULT hr;
        // Ignored when a failure is expected, as is the text.
        LONGLONG expectInt;         // for integer targets
        std::u16string expectText;  // for VT_BSTR
    };
    // The real numbers pin ties going to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. True
    // is stored as -1, so it converts to -1 as an integer and to "-1" as text. VT_EMPTY counts as
    // 0, while VT_NULL is a type mismatch.
    std::vector<Case> cases = {
        {"text to I4", text(u" 42 "), VT_I4, S_OK, 42, {}},
        {"negative text to I2", text(u"-7"), VT_I2, S_OK, -7, {}},
        {"real rounds half to even", real(2.5), VT_I4, S_OK, 2, {}},
        {"real rounds half to even up", real(3.5), VT_I4, S_OK, 4, {}},
        {"I4 overflows UI1", i4(256), VT_UI1, DISP_E_OVERFLOW, 0, {}},
        {"negative to UI4", i4(-1), VT_UI4, DISP_E_OVERFLOW, 0, {}},
        {"junk after number", text(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, 0, {}},
        {"NaN refused", text(u"nan"), VT_R8, DISP_E_TYPEMISMATCH, 0, {}},
        {"bool to I4", boolean(true), VT_I4, S_OK, -1, {}},
        {"I4 to text", i4(-12), VT_BSTR, S_OK, 0, u"-12"},
        {"real to text, shortest", real(0.1), VT_BSTR, S_OK, 0, u"0.1"},
        {"bool to text", boolean(true), VT_BSTR, S_OK, 0, u"-1"},
        {"text to bool", text(u"TRUE"), VT_BOOL, S_OK, VARIANT_TRUE, {}},
        {"empty to I4", make(VT_EMPTY, [](VARIANT&) {}), VT_I4, S_OK, 0, {}},
        {"null to I4", make(VT_NULL, [](VARIANT&) {}), VT_I4, DISP_E_TYPEMISMATCH, 0, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.hr);
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(out.vt, c.to);
            if (c.to == VT_BSTR) {
                EXPECT_EQ(bstrView(out.bstrVal), c.expectText);
            } else {
                VARIANT asI8;
                VariantInit(&asI8);
                // Widening the result to 64 bits lets one expected field serve I2, I4 and BOOL
                // targets alike, without reading a different union member for each.
                ASSERT_EQ(VariantChangeType(&asI8, &out, 0, VT_I8), S_OK);
                EXPECT_EQ(asI8.llVal, c.expectInt);
            }
        }
        VariantClear(&out);
        // The table's texts are owned by its rows and are released here, one case at a time.
        VariantClear(&c.from);
    }

    // In place, and through a reference.
    VARIANT v = text(u"1.5");
    // Source and destination are the same variant, so the text must be read before it is released.
    // 1.5 is exact in binary, which makes plain equality valid.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_R4), S_OK);
    EXPECT_EQ(v.fltVal, 1.5f);
    LONG target = 9;
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_BYREF | VT_I4;
    r.plVal = &target;
    // The conversion reads through the reference: 9 is not zero, so the result is true.
    ASSERT_EQ(VariantChangeType(&v, &r, VARIANT_ALPHABOOL, VT_BOOL), S_OK);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    // With this flag a boolean becomes a word; the table above, which passes no flags, expects
    // "-1".
    ASSERT_EQ(VariantChangeType(&v, &v, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(bstrView(v.bstrVal), u"True");
    VariantClear(&v);
}

TEST(Guid, TextFormsComparisonAndHashing)
{
    constexpr GUID g = GuidLiteral("{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}");
    // Evaluated by the compiler, so the literal parser must stay usable in constant expressions.
    static_assert(g.Data1 == 0x5D3A7C21 && g.Data2 == 0x48E6 && g.Data4[7] == 0x35);
    EXPECT_EQ(qvx::com::guidToString(g), "{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}");
    CLSID parsed;
    // Lower-case digits are accepted when parsing, though the text produced is upper case.
    ASSERT_EQ(CLSIDFromString(u"{5d3a7c21-48e6-4f0b-9a4d-2e61c8b07f35}", &parsed), S_OK);
    EXPECT_EQ(parsed, g);
    // One defect each: no braces, a digit too few, a plus sign in place of a hyphen, and a letter
    // that is not hexadecimal.
    for (const char16_t* bad : {u"5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35", u"{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F3}",
                                u"{5D3A7C21+48E6-4F0B-9A4D-2E61C8B07F35}", u"{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07G35}"})
        EXPECT_EQ(CLSIDFromString(bad, &parsed), CO_E_CLASSSTRING);
    OLECHAR buf[39];
    // The text has 38 characters plus a terminator, so a buffer of 38 is one too small and yields
    // 0. The count returned on success includes the terminator.
    EXPECT_EQ(StringFromGUID2(g, buf, 38), 0);
    ASSERT_EQ(StringFromGUID2(g, buf, 39), 39);
    EXPECT_EQ(std::u16string_view(buf), u"{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}");
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(g, &text), S_OK);
    EXPECT_EQ(std::u16string_view(text), std::u16string_view(buf));
    // StringFromCLSID allocates its result, and the caller must release it with the COM task
    // allocator.
    CoTaskMemFree(text);

    std::unordered_set<GUID> seen;
    for (int i = 0; i < 1000; ++i) {
        GUID fresh;
        ASSERT_EQ(CoCreateGuid(&fresh), S_OK);
        // The top four bits of Data3 hold the version, which is 4 for randomly generated
        // identifiers.
        EXPECT_EQ(fresh.Data3 >> 12, 4);
        seen.insert(fresh);
    }
    // Inserting into the set uses the hash and the equality of GUID together; a repeated value
    // would leave fewer than 1000 entries.
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_TRUE(GUID_NULL < g);
    // The ordering must be strict, as sorted containers require: no value comes before itself.
    EXPECT_FALSE(g < g);
}

}  // namespace
