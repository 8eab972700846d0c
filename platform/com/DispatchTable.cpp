/*
 * Resolves names and runs calls for a class described by a table of DispatchEntry rows. Invoke
 * picks the row by dispid and call kind, then checks named arguments, argument count, omitted
 * arguments and pointer arguments in that order, and only then runs the row's invoker, which
 * converts the arguments and calls the member. The count check has to come before anything that
 * indexes rgvarg by parameter number. A failure of the invoker other than a type mismatch or
 * overflow becomes DISP_E_EXCEPTION when the caller supplied an EXCEPINFO.
 */
#include "platform/com/DispatchTable.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <algorithm>
#include <cstdint>

namespace qvx::com {

namespace {

// Folds only A to Z; other characters must match exactly. The table's bytes go through unsigned
// char so that one above 0x7F widens to 0x80..0xFF, not to a sign-extended value. Both strings
// must end together: "Add" does not match "AddItem".
bool sameName(const OLECHAR* a, const char* b)
{
    auto fold = [](char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(static_cast<unsigned char>(*b)))
            return false;
    return *a == 0 && *b == 0;
}

// One shared bit is enough: a caller that sends DISPATCH_METHOD | DISPATCH_PROPERTYGET also
// reaches a row that answers only one of them.
bool answers(const DispatchEntry& e, WORD wFlags)
{
    return (e.flags & wFlags) != 0;
}

// Fills the caller's EXCEPINFO from the thread's error information for a failed member.
void fillException(EXCEPINFO* info, HRESULT hr)
{
    *info = EXCEPINFO{};
    info->scode = hr;
    CComPtr<IErrorInfo> error;
    // Without an error object the texts stay null and scode alone tells the failure.
    if (GetErrorInfo(0, &error) == S_OK) {
        error->GetSource(&info->bstrSource);
        error->GetDescription(&info->bstrDescription);
        error->GetHelpFile(&info->bstrHelpFile);
        error->GetHelpContext(&info->dwHelpContext);
    }
}

// Integer element types of one size stand for one another in a buffer; everything else must
// match exactly.
bool sameElementType(VARTYPE given, VARTYPE wanted)
{
    // Maps each signed type to the unsigned one of its width, so a VT_INT array passes for VT_I4,
    // while VT_R4 does not, although it also takes four bytes.
    auto norm = [](VARTYPE t) -> VARTYPE {
        switch (t) {
        case VT_I1:
            return VT_UI1;
        case VT_I2:
            return VT_UI2;
        case VT_I4:
        case VT_INT:
        case VT_UINT:
            return VT_UI4;
        case VT_I8:
            return VT_UI8;
        default:
            return t;
        }
    };
    return norm(given) == norm(wanted);
}

// The value of a count argument: by value converted, by reference read through (a null
// reference counts as 0: the member refuses it).
HRESULT countOf(const VARIANT& a, const ParamInfo& info, LONGLONG& n)
{
    n = 0;
    if (info.pointer) {
        // The width read below follows info.type, so a reference to another type would be read
        // with the wrong size.
        if (a.vt != (VT_BYREF | info.type))
            return DISP_E_TYPEMISMATCH;
        if (!a.byref)
            return S_OK;
        switch (info.type) {
        case VT_I1:
            n = *static_cast<const std::int8_t*>(a.byref);
            break;
        case VT_UI1:
            n = *static_cast<const std::uint8_t*>(a.byref);
            break;
        case VT_I2:
            n = *static_cast<const std::int16_t*>(a.byref);
            break;
        case VT_UI2:
            n = *static_cast<const std::uint16_t*>(a.byref);
            break;
        case VT_I4:
            n = *static_cast<const std::int32_t*>(a.byref);
            break;
        case VT_UI4:
            n = *static_cast<const std::uint32_t*>(a.byref);
            break;
        case VT_I8:
            n = *static_cast<const std::int64_t*>(a.byref);
            break;
        default:
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }
    VARIANT v;
    VariantInit(&v);
    // Converting into a local leaves the caller's argument unchanged; a VT_I8 owns nothing, so it
    // needs no VariantClear.
    const HRESULT hr = VariantChangeType(&v, &a, 0, VT_I8);
    if (FAILED(hr))
        return hr;
    n = v.llVal;
    return S_OK;
}

// Checks one pointer parameter's argument before the member sees it: its form (by reference
// of exactly the type, a byte array of exactly a record, an array of the element type) and,
// for a buffer, its length against the counts the member is given.
HRESULT checkPointer(const DispatchEntry& e, const DISPPARAMS& dp, UINT k)
{
    const ParamInfo& info = e.params[k];
    // k counts from the first parameter while rgvarg runs backwards: with cArgs = 3, parameter 0
    // is rgvarg[2].
    const VARIANT& a = dp.rgvarg[dp.cArgs - 1 - k];
    const bool record = info.type == VT_EMPTY;
    const BufferRule* rule = nullptr;
    for (const BufferRule& r : e.buffers)
        if (r.param == k)
            rule = &r;

    if (!rule && !record) {
        // A single value by reference of exactly its type (a VARIANT* takes any argument).
        if (info.type == VT_VARIANT)
            return S_OK;
        if (!(a.vt & VT_BYREF) || (a.vt & VT_ARRAY))
            return DISP_E_TYPEMISMATCH;
        const VARTYPE base = a.vt & VT_TYPEMASK;
        // VT_UNKNOWN here stands for a pointer to any interface pointer, so a VT_DISPATCH
        // reference passes too.
        if (info.type == VT_UNKNOWN)
            return (base == VT_UNKNOWN || base == VT_DISPATCH) ? S_OK : DISP_E_TYPEMISMATCH;
        return base == info.type ? S_OK : DISP_E_TYPEMISMATCH;
    }
    if (a.vt == VT_EMPTY)
        return S_OK;  // a null pointer
    if (!(a.vt & VT_ARRAY))
        return DISP_E_TYPEMISMATCH;
    const VARTYPE element = record ? VARTYPE{VT_UI1} : info.type;
    const ULONGLONG elementSize = record ? 1 : info.elementSize;
    const ULONGLONG unit = record ? info.elementSize : 1;  // array elements per counted item
    if (!sameElementType(a.vt & VT_TYPEMASK, element))
        return DISP_E_TYPEMISMATCH;
    SAFEARRAY* array = dispatch_detail::arrayOf(a);
    if (!array)
        return S_OK;  // no array: a null pointer
    if (array->cDims != 1 || array->cbElements != elementSize)
        return DISP_E_TYPEMISMATCH;
    const ULONGLONG have = array->rgsabound[0].cElements;
    if (!rule)
        return have == unit ? S_OK : E_INVALIDARG;  // exactly one record
    // The test for 0 keeps the modulo from dividing by zero when the size of the pointed-to type
    // is not known.
    if (record && unit != 0 && have % unit != 0)
        return E_INVALIDARG;
    // The need is the largest of the demands, not their sum. For 16-byte records with minimum 1,
    // perCount 1 and a count of 3, it starts at 16 and rises to 3 * 1 * 16 = 48 bytes; a count of
    // 0 or less leaves the minimum.
    ULONGLONG need = ULONGLONG{rule->minimum} * unit;
    for (int c : {rule->count, rule->count2}) {
        if (c < 0)
            continue;
        LONGLONG n = 0;
        const HRESULT hr = countOf(dp.rgvarg[dp.cArgs - 1 - static_cast<UINT>(c)], e.params[c], n);
        if (FAILED(hr))
            return hr;
        if (n > 0)
            need = std::max(need, static_cast<ULONGLONG>(n) * rule->perCount * unit);
    }
    return have >= need ? S_OK : E_INVALIDARG;
}

}  // namespace

HRESULT DispatchTable::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const
{
    if (!rgszNames || !rgDispId)
        return E_POINTER;
    if (cNames == 0)
        return E_INVALIDARG;
    // Set before the search, so names left unresolved read as DISPID_UNKNOWN on the failure
    // returns that follow.
    for (UINT k = 0; k < cNames; ++k)
        rgDispId[k] = DISPID_UNKNOWN;
    if (!rgszNames[0])
        return DISP_E_UNKNOWNNAME;
    for (const DispatchEntry& e : m_entries) {
        if (sameName(rgszNames[0], e.name)) {
            rgDispId[0] = e.dispid;
            // Parameter names are not known: only the member name can be resolved.
            return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchTable::Invoke(void* object, DISPID dispIdMember, REFIID riid, WORD wFlags, DISPPARAMS* pDispParams,
                              VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) const
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!pDispParams)
        return E_INVALIDARG;
    if (pDispParams->cArgs && !pDispParams->rgvarg)
        return E_INVALIDARG;
    const DispatchEntry* entry = nullptr;
    for (const DispatchEntry& e : m_entries) {
        // The get and put rows of one property share a dispid and differ only in flags, so both
        // have to be compared.
        if (e.dispid == dispIdMember && answers(e, wFlags)) {
            entry = &e;
            break;
        }
    }
    if (!entry)
        return DISP_E_MEMBERNOTFOUND;
    const bool put = (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (pDispParams->cNamedArgs > 0) {
        const bool putValue = put && pDispParams->cNamedArgs == 1 && pDispParams->rgdispidNamedArgs &&
                              pDispParams->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        if (!putValue)
            return DISP_E_NONAMEDARGS;
    }
    // There are no optional arguments. paramCount leaves out a Retval result but includes the new
    // value of a put.
    if (pDispParams->cArgs != entry->paramCount)
        return DISP_E_BADPARAMCOUNT;
    for (UINT k = 0; k < pDispParams->cArgs; ++k) {
        const VARIANT& a = pDispParams->rgvarg[k];
        if (a.vt == VT_ERROR && a.scode == DISP_E_PARAMNOTFOUND) {  // an omitted argument
            if (puArgErr)
                *puArgErr = k;
            return DISP_E_PARAMNOTOPTIONAL;
        }
    }
    if (entry->params) {
        for (UINT k = 0; k < entry->paramCount; ++k) {
            if (!entry->params[k].pointer)
                continue;
            if (const HRESULT hr = checkPointer(*entry, *pDispParams, k); FAILED(hr)) {
                // Turns the parameter number back into an index into rgvarg, as puArgErr requires.
                if (puArgErr)
                    *puArgErr = pDispParams->cArgs - 1 - k;
                return hr;
            }
        }
    }
    // Output only: old content is overwritten, not released. The generated invokers store a result
    // only on success, so a failed call leaves it VT_EMPTY.
    if (pVarResult)
        VariantInit(pVarResult);
    const HRESULT hr = entry->invoke(object, *pDispParams, pVarResult, puArgErr);
    // The invoker answers an argument it cannot convert with one of these two codes and sets
    // puArgErr, so they go back unchanged. Without pExcepInfo the caller gets the member's own
    // HRESULT.
    if (FAILED(hr) && hr != DISP_E_TYPEMISMATCH && hr != DISP_E_OVERFLOW && pExcepInfo) {
        fillException(pExcepInfo, hr);
        return DISP_E_EXCEPTION;
    }
    return hr;
}

}  // namespace qvx::com

void ClearExcepInfo(EXCEPINFO* info)
{
    if (!info)
        return;
    // SysFreeString accepts null, and the reset afterwards keeps a second call on the same record
    // from freeing the texts twice.
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}
