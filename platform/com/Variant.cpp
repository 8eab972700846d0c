/*
 * Implements the VARIANT life cycle (init, clear, copy) and conversion between value types. A
 * conversion first reduces the source to a Scalar, a small tagged value, then toInteger, toReal or
 * toText brings it to the target and checks its range. Results are built in a local variant, and
 * the destination is cleared and overwritten only after that has succeeded. This lets source and
 * destination be the same variant and leaves the destination as it was when a conversion fails.
 * VariantClear must match what VariantCopy and convert hand out: BSTRs, arrays and interface
 * references.
 */
#include "platform/com/Variant.h"

#include "platform/com/Dispatch.h"
#include "platform/com/TextConversion.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A source value reduced to what conversions need.
struct Scalar {
    // kind tells which field counts: i for Signed, u for Unsigned, d for Real, b for Boolean, text
    // for Text. Other means there is no usable value, and number and text conversions answer it
    // with DISP_E_TYPEMISMATCH.
    enum Kind { Empty, Signed, Unsigned, Real, Boolean, Text, Other } kind = Other;
    LONGLONG i = 0;
    ULONGLONG u = 0;
    double d = 0;
    bool b = false;
    // Borrowed from the source BSTR, so a Scalar must not outlive the variant it was read from.
    std::u16string_view text;
};

// Reads the value of v (through one VT_BYREF level).
Scalar readScalar(const VARIANT& v)
{
    const bool ref = (v.vt & VT_BYREF) != 0;
    // Arrays and null references yield Other, so the cases below can dereference without checking
    // again.
    if ((v.vt & VT_ARRAY) || (ref && !v.byref))
        return {};
    Scalar s;
    // Takes both readings of the union, the value and the pointer, and dereferences the pointer
    // only for a by-reference variant.
    auto pick = [&](auto direct, auto* pointer) { return ref ? *pointer : direct; };
    switch (v.vt & VT_TYPEMASK) {
    case VT_EMPTY:
        s.kind = ref ? Scalar::Other : Scalar::Empty;
        break;
    case VT_I1:
        s.kind = Scalar::Signed, s.i = pick(v.cVal, v.pcVal);
        break;
    case VT_I2:
        s.kind = Scalar::Signed, s.i = pick(v.iVal, v.piVal);
        break;
    case VT_I4:
        s.kind = Scalar::Signed, s.i = pick(v.lVal, v.plVal);
        break;
    case VT_INT:
        s.kind = Scalar::Signed, s.i = pick(v.intVal, v.pintVal);
        break;
    case VT_ERROR:
        s.kind = Scalar::Signed, s.i = pick(v.scode, v.pscode);
        break;
    case VT_I8:
        s.kind = Scalar::Signed, s.i = pick(v.llVal, v.pllVal);
        break;
    case VT_UI1:
        s.kind = Scalar::Unsigned, s.u = pick(v.bVal, v.pbVal);
        break;
    case VT_UI2:
        s.kind = Scalar::Unsigned, s.u = pick(v.uiVal, v.puiVal);
        break;
    case VT_UI4:
        s.kind = Scalar::Unsigned, s.u = pick(v.ulVal, v.pulVal);
        break;
    case VT_UINT:
        s.kind = Scalar::Unsigned, s.u = pick(v.uintVal, v.puintVal);
        break;
    case VT_UI8:
        s.kind = Scalar::Unsigned, s.u = pick(v.ullVal, v.pullVal);
        break;
    case VT_R4:
        s.kind = Scalar::Real, s.d = pick(v.fltVal, v.pfltVal);
        break;
    case VT_R8:
        s.kind = Scalar::Real, s.d = pick(v.dblVal, v.pdblVal);
        break;
    case VT_BOOL:
        // Any nonzero value counts as true, not only VARIANT_TRUE.
        s.kind = Scalar::Boolean, s.b = pick(v.boolVal, v.pboolVal) != 0;
        break;
    case VT_BSTR:
        s.kind = Scalar::Text, s.text = qvx::com::bstrView(pick(v.bstrVal, v.pbstrVal));
        break;
    // VT_NULL, VT_CY, VT_DATE, VT_DECIMAL and interface pointers end here and stay Other.
    default:
        break;
    }
    if (s.kind == Scalar::Signed && s.i >= 0)
        s.u = static_cast<ULONGLONG>(s.i);
    return s;
}

// Only a is folded, and only A to Z, so b must be given in lower case. Blanks are not trimmed: "
// true" does not match.
bool equalsIgnoringCase(std::u16string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char16_t c = a[k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c - 'A' + 'a');
        if (c != static_cast<char16_t>(b[k]))
            return false;
    }
    return true;
}

// Number text: optional blanks around, optional sign, no other junk; NaN and infinity refused.
bool parseNumber(std::u16string_view text, Scalar& out)
{
    std::string s;
    for (char16_t c : text) {
        // Refusing non-ASCII characters first makes the narrowing below lossless.
        if (c > 0x7F)
            return false;
        s += static_cast<char>(c);
    }
    const auto first = s.find_first_not_of(" \t");
    // Empty or all-blank text is not a number; unlike VT_EMPTY it does not count as 0.
    if (first == std::string::npos)
        return false;
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    // from_chars does not accept a leading plus sign.
    if (s[0] == '+')
        s.erase(0, 1);
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    LONGLONG i = 0;
    // Integers are tried before reals to keep all 64 bits exact. "12" is taken as signed;
    // "9223372036854775808" is one too large for that and becomes unsigned; "1.5" leaves text
    // after the 1 in both integer attempts and becomes a real. Requiring p == end is what refuses
    // trailing junk such as "12abc".
    if (auto [p, ec] = std::from_chars(begin, end, i); ec == std::errc() && p == end) {
        out.kind = Scalar::Signed, out.i = i, out.u = i >= 0 ? static_cast<ULONGLONG>(i) : 0;
        return true;
    }
    ULONGLONG u = 0;
    if (auto [p, ec] = std::from_chars(begin, end, u); ec == std::errc() && p == end) {
        out.kind = Scalar::Unsigned, out.u = u;
        return true;
    }
    double d = 0;
    // from_chars also reads "inf" and "nan", hence the isfinite test.
    if (auto [p, ec] = std::from_chars(begin, end, d); ec == std::errc() && p == end && std::isfinite(d)) {
        out.kind = Scalar::Real, out.d = d;
        return true;
    }
    return false;
}

// Brings text and booleans to a number; Empty counts as 0.
HRESULT toNumber(Scalar& s)
{
    switch (s.kind) {
    case Scalar::Empty:
        s.kind = Scalar::Signed, s.i = 0, s.u = 0;
        return S_OK;
    case Scalar::Boolean:
        // True becomes -1, the numeric value of VARIANT_TRUE. As a consequence, true does not fit
        // the unsigned types and gives DISP_E_OVERFLOW there.
        s.kind = Scalar::Signed, s.i = s.b ? -1 : 0, s.u = 0;
        return S_OK;
    case Scalar::Text:
        return parseNumber(s.text, s) ? S_OK : DISP_E_TYPEMISMATCH;
    case Scalar::Other:
        return DISP_E_TYPEMISMATCH;
    default:
        return S_OK;
    }
}

// The integer in [lo, hi] for the number s (reals rounded half to even).
HRESULT toInteger(Scalar s, long double lo, long double hi, LONGLONG& si, ULONGLONG& ui)
{
    // s is a copy, so the caller's Scalar keeps its original kind and text.
    if (HRESULT hr = toNumber(s); FAILED(hr))
        return hr;
    long double value;
    if (s.kind == Scalar::Real) {
        // Rounding comes before the range check: for VT_UI1, 2.5 gives 2 and 254.5 gives 254,
        // while 255.5 rounds to 256 and overflows.
        value = std::nearbyint(static_cast<long double>(s.d));
    } else if (s.kind == Scalar::Unsigned) {
        value = static_cast<long double>(s.u);
    } else {
        value = static_cast<long double>(s.i);
    }
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(value >= lo && value <= hi))
        return DISP_E_OVERFLOW;
    // Negative values are delivered in si only; they get this far only when lo is negative, so
    // unsigned targets never see them. Others fill both outputs, and for values above the signed
    // maximum only ui is meaningful.
    if (value < 0)
        si = static_cast<LONGLONG>(value), ui = 0;
    else
        ui = static_cast<ULONGLONG>(value), si = static_cast<LONGLONG>(ui);
    return S_OK;
}

HRESULT toReal(Scalar s, double& d)
{
    if (HRESULT hr = toNumber(s); FAILED(hr))
        return hr;
    // After toNumber only Real, Unsigned and Signed remain.
    d = s.kind == Scalar::Real ? s.d : s.kind == Scalar::Unsigned ? static_cast<double>(s.u) : static_cast<double>(s.i);
    return S_OK;
}

// to_chars ignores the locale and, for reals, writes the shortest text that reads back as the same
// value of type T.
template <typename T>
std::u16string numberText(T value)
{
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::u16string(buf, p);
}

HRESULT toText(const Scalar& s, VARTYPE srcType, USHORT flags, std::u16string& out)
{
    switch (s.kind) {
    case Scalar::Empty:
        out.clear();
        return S_OK;
    case Scalar::Text:
        out = s.text;
        return S_OK;
    case Scalar::Signed:
        out = numberText(s.i);
        return S_OK;
    case Scalar::Unsigned:
        out = numberText(s.u);
        return S_OK;
    case Scalar::Real:
        // Scalar holds both real types as double, so srcType is needed to go back to float. A
        // VT_R4 of 0.1 then prints as 0.1 and not as 0.10000000149011612.
        out = (srcType & VT_TYPEMASK) == VT_R4 ? numberText(static_cast<float>(s.d)) : numberText(s.d);
        return S_OK;
    case Scalar::Boolean:
        if (flags & VARIANT_ALPHABOOL)
            out = s.b ? u"True" : u"False";
        else
            out = s.b ? u"-1" : u"0";
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

template <typename T>
constexpr long double minOf()
{
    return static_cast<long double>(std::numeric_limits<T>::min());
}
template <typename T>
constexpr long double maxOf()
{
    return static_cast<long double>(std::numeric_limits<T>::max());
}

// Converts into out (an empty variant), which receives type vt.
HRESULT convert(VARIANT& out, const VARIANT& src, USHORT flags, VARTYPE vt)
{
    const Scalar s = readScalar(src);
    LONGLONG si = 0;
    ULONGLONG ui = 0;
    HRESULT hr = S_OK;
    // Stores the result in hr as well as returning it, so a failed case can simply break and is
    // caught by the check after the switch.
    auto integer = [&](long double lo, long double hi) { return hr = toInteger(s, lo, hi, si, ui); };
    switch (vt) {
    // Any source that reaches this function may become VT_EMPTY; its value is dropped.
    case VT_EMPTY:
        break;
    case VT_NULL:
        if ((src.vt & VT_TYPEMASK) != VT_NULL)
            return DISP_E_TYPEMISMATCH;
        break;
    case VT_I1:
        if (SUCCEEDED(integer(minOf<int8_t>(), maxOf<int8_t>())))
            out.cVal = static_cast<CHAR>(si);
        break;
    case VT_I2:
        if (SUCCEEDED(integer(minOf<int16_t>(), maxOf<int16_t>())))
            out.iVal = static_cast<SHORT>(si);
        break;
    case VT_I4:
        if (SUCCEEDED(integer(minOf<int32_t>(), maxOf<int32_t>())))
            out.lVal = static_cast<LONG>(si);
        break;
    case VT_INT:
        if (SUCCEEDED(integer(minOf<int32_t>(), maxOf<int32_t>())))
            out.intVal = static_cast<INT>(si);
        break;
    case VT_ERROR:
        if (SUCCEEDED(integer(minOf<int32_t>(), maxOf<int32_t>())))
            out.scode = static_cast<SCODE>(si);
        break;
    case VT_I8:
        if (SUCCEEDED(integer(minOf<int64_t>(), maxOf<int64_t>())))
            out.llVal = si;
        break;
    case VT_UI1:
        if (SUCCEEDED(integer(0, maxOf<uint8_t>())))
            out.bVal = static_cast<BYTE>(ui);
        break;
    case VT_UI2:
        if (SUCCEEDED(integer(0, maxOf<uint16_t>())))
            out.uiVal = static_cast<USHORT>(ui);
        break;
    case VT_UI4:
        if (SUCCEEDED(integer(0, maxOf<uint32_t>())))
            out.ulVal = static_cast<ULONG>(ui);
        break;
    case VT_UINT:
        if (SUCCEEDED(integer(0, maxOf<uint32_t>())))
            out.uintVal = static_cast<UINT>(ui);
        break;
    case VT_UI8:
        if (SUCCEEDED(integer(0, maxOf<uint64_t>())))
            out.ullVal = ui;
        break;
    case VT_R4: {
        double d = 0;
        if (FAILED(hr = toReal(s, d)))
            break;
        // Checked on the double, before narrowing: 1e39 gives DISP_E_OVERFLOW, and so does an
        // infinite source.
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(d);
        break;
    }
    case VT_R8:
        hr = toReal(s, out.dblVal);
        break;
    case VT_BOOL: {
        // The words true and false are tried before numbers, in any letter case. Other text has to
        // parse as a number: "0.5" is true, "0" is false and "yes" is a type mismatch.
        if (s.kind == Scalar::Boolean) {
            out.boolVal = s.b ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (s.kind == Scalar::Text && equalsIgnoringCase(s.text, "true")) {
            out.boolVal = VARIANT_TRUE;
        } else if (s.kind == Scalar::Text && equalsIgnoringCase(s.text, "false")) {
            out.boolVal = VARIANT_FALSE;
        } else {
            double d = 0;
            if (SUCCEEDED(hr = toReal(s, d)))
                out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        }
        break;
    }
    case VT_BSTR: {
        std::u16string text;
        if (FAILED(hr = toText(s, src.vt, flags, text)))
            break;
        // out owns this string; VariantClear frees it later.
        out.bstrVal = qvx::com::allocBstr(text);
        if (!out.bstrVal)
            return E_OUTOFMEMORY;
        break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        const VARTYPE base = src.vt & VT_TYPEMASK;
        if ((src.vt & VT_ARRAY) || (base != VT_UNKNOWN && base != VT_DISPATCH))
            return DISP_E_TYPEMISMATCH;
        // VT_DISPATCH shares the union slot, and an IDispatch pointer is used here as an IUnknown.
        IUnknown* unk = (src.vt & VT_BYREF) ? *src.ppunkVal : src.punkVal;
        if (!unk) {
            out.punkVal = nullptr;
        } else if (vt == VT_DISPATCH && base != VT_DISPATCH) {
            if (FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&out.pdispVal))))
                return DISP_E_TYPEMISMATCH;
        } else {
            unk->AddRef();
            out.punkVal = unk;
        }
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr))
        return hr;
    // The type is set last, so after a failure out is still VT_EMPTY and the caller has nothing to
    // release.
    out.vt = vt;
    return S_OK;
}

}  // namespace

// Overwrites without freeing, so it is for raw storage or for a variant whose contents have
// already been released; use VariantClear for a live one.
void VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg)
        return;
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    const VARTYPE vt = pvarg->vt;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            // If the array cannot be destroyed, the variant keeps its type and pointer and still
            // owns the array.
            if (HRESULT hr = SafeArrayDestroy(pvarg->parray); FAILED(hr))
                return hr;
        } else {
            switch (vt) {
            case VT_BSTR:
                SysFreeString(pvarg->bstrVal);
                break;
            case VT_UNKNOWN:
            case VT_DISPATCH:
                if (pvarg->punkVal)
                    pvarg->punkVal->Release();
                break;
            // VT_VARIANT is valid only together with VT_BYREF or VT_ARRAY, so on its own it is an
            // error.
            case VT_VARIANT:
                return DISP_E_BADVARTYPE;
            default:
                break;
            }
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    // Starts as a bitwise copy; the branches below replace or AddRef whatever the source owns. The
    // copy is complete before the destination is cleared, so a failed allocation leaves the
    // destination intact, and the source may even depend on something the destination holds.
    VARIANT copy = *pvargSrc;
    const VARTYPE vt = pvargSrc->vt;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            if (HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray); FAILED(hr))
                return hr;
        } else if (vt == VT_BSTR && pvargSrc->bstrVal) {
            // Copies by byte length, not up to a terminator, so embedded nulls and odd byte counts
            // survive. A null BSTR skips this and stays null.
            copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(pvargSrc->bstrVal),
                                                 SysStringByteLen(pvargSrc->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && pvargSrc->punkVal) {
            pvargSrc->punkVal->AddRef();
        } else if (vt == VT_VARIANT) {
            return DISP_E_BADVARTYPE;
        }
    }
    // The destination could not be cleared, so the finished copy is released instead of leaking.
    if (HRESULT hr = VariantClear(pvargDest); FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc)
{
    if (!pvarDest || !pvargSrc)
        return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF))
        return VariantCopy(pvarDest, pvargSrc);
    if (!pvargSrc->byref)
        return E_INVALIDARG;
    const VARTYPE base = pvargSrc->vt & ~VT_BYREF;
    // The inner variant may itself be a reference; the recursion then follows that one too.
    if (base == VT_VARIANT)
        return VariantCopyInd(pvarDest, pvargSrc->pvarVal);
    VARIANT value;
    VariantInit(&value);
    value.vt = base;
    if (base & VT_ARRAY) {
        value.parray = *pvargSrc->pparray;
    } else {
        // The default of 8 bytes fits pointers and 64-bit numbers; the cases list the narrower
        // types.
        std::size_t size = 8;
        switch (base) {
        case VT_I1:
        case VT_UI1:
            size = 1;
            break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            size = 2;
            break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            size = 4;
            break;
        default:
            break;
        }
        // Union members start at the same address, so the bytes land in the right field. Copying
        // the exact size matters because a reference to a SHORT guarantees only 2 readable bytes.
        std::memcpy(&value.llVal, pvargSrc->byref, size);
    }
    return VariantCopy(pvarDest, &value);  // value borrows; the copy owns its own
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr;
    // Equal types are copied without conversion. This test comes first so that arrays and
    // references of the same type pass, which the next branch would refuse.
    if (pvarSrc->vt == vt) {
        hr = VariantCopy(&result, pvarSrc);
    } else if ((vt & (VT_ARRAY | VT_BYREF)) || (pvarSrc->vt & VT_ARRAY)) {
        hr = DISP_E_TYPEMISMATCH;
    } else if ((pvarSrc->vt & ~VT_BYREF) == VT_VARIANT) {
        if (!(pvarSrc->vt & VT_BYREF) || !pvarSrc->pvarVal)
            return DISP_E_BADVARTYPE;
        hr = VariantChangeType(&result, pvarSrc->pvarVal, wFlags, vt);
    } else {
        hr = convert(result, *pvarSrc, wFlags, vt);
    }
    if (FAILED(hr))
        return hr;
    // The source has been fully read by now, so clearing is harmless even when pvargDest and
    // pvarSrc are the same variant. After the assignment below the destination owns what result
    // held, so result is not cleared.
    if (HRESULT clear = VariantClear(pvargDest); FAILED(clear)) {
        VariantClear(&result);
        return clear;
    }
    *pvargDest = result;
    return S_OK;
}
