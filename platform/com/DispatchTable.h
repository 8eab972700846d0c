#pragma once
// Table-driven IDispatch. A class lists its members once, by name, dispid and member function;
// the invokers that unpack DISPPARAMS (arguments arrive last-first) and call the member are
// generated from the member function's signature:
//
//   class CWidget : public ComClass<CWidget, IDispatchImpl<CWidget, IWidget>> {
//    public:
//     static const qvx::com::DispatchTable& DispatchMap() {
//       using D = qvx::com::DispatchBuilder<CWidget>;
//       static const qvx::com::DispatchTable table{
//           D::Method<&CWidget::Add, D::Retval>("Add", 1),   // HRESULT Add(LONG a, LONG b, LONG* sum)
//           D::PropertyGet<&CWidget::get_Name>("Name", 2),
//           D::PropertyPut<&CWidget::put_Name>("Name", 2),
//       };
//       return table;
//     }
//   };
//
// Parameter mapping: numbers and enumerations by value are converted from the argument
// (VariantChangeType); BSTR, VARIANT, IUnknown* / IDispatch* / other interface pointers by value;
// a pointer to a number, BSTR* or VARIANT* takes the caller's VT_BYREF argument of exactly that
// type (the callee writes through it). A pointer to a record (any other type) takes only a
// one-dimensional VT_ARRAY|VT_UI1 argument (by value or VT_BYREF) of exactly the record's size.
// A parameter that the entry names as a buffer (Buffer below) takes only a one-dimensional
// VT_ARRAY of its element type (bytes for records), checked before the member runs against the
// count argument the member is given: too short answers E_INVALIDARG, another element type
// DISP_E_TYPEMISMATCH. VT_EMPTY passes a null pointer, which the member refuses or ignores.
// With Retval the last parameter is the result (pVarResult) and is not counted as an
// argument. Names compare without regard to case.

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvx::com {

using DispatchInvoker = HRESULT (*)(void* object, DISPPARAMS& params, VARIANT* result, UINT* argErr);

// What the dispatch boundary knows of one parameter of a member.
struct ParamInfo {
    VARTYPE type;      // the automation type of the value (VT_EMPTY: a record)
    bool pointer;      // passed by reference (the member gets a pointer)
    UINT elementSize;  // size of what the pointer points to
};

// A pointer parameter that is a caller's buffer: its length comes from count arguments.
// The buffer must hold at least max(count * perCount, count2 * perCount, minimum) elements
// (bytes for a record buffer, which must also be whole records).
struct BufferRule {
    UINT param;         // the buffer (0 = the member's first parameter)
    int count = -1;     // the parameter holding the count; -1: none
    int count2 = -1;    // a second count that also has to fit
    UINT perCount = 1;  // elements per unit of the count (2 bytes per 16-bit word)
    UINT minimum = 0;   // elements the member reads whatever the count says
};

struct DispatchEntry {
    const char* name;
    DISPID dispid;
    WORD flags;       // the DISPATCH_ kinds this entry answers
    UINT paramCount;  // arguments the caller passes
    DispatchInvoker invoke;
    const ParamInfo* params = nullptr;  // paramCount entries
    std::vector<BufferRule> buffers = {};
    const char* help = nullptr;  // the help text of the type information
    std::vector<const char*> paramNames = {};
};

class DispatchTable {
public:
    DispatchTable(std::initializer_list<DispatchEntry> entries) : m_entries(entries) {}

    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const;
    // object is the Derived* of the entries, as void*.
    HRESULT Invoke(void* object, DISPID dispIdMember, REFIID riid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) const;
    const std::vector<DispatchEntry>& Entries() const { return m_entries; }

private:
    std::vector<DispatchEntry> m_entries;
};

namespace dispatch_detail {

template <class T>
constexpr VARTYPE scalarType()
{
    using U = std::conditional_t<std::is_enum_v<T>, LONG, T>;
    if constexpr (std::is_same_v<U, std::int8_t> || std::is_same_v<U, char>)
        return VT_I1;
    else if constexpr (std::is_same_v<U, std::uint8_t>)
        return VT_UI1;
    else if constexpr (std::is_same_v<U, std::int16_t>)
        return VT_I2;
    else if constexpr (std::is_same_v<U, std::uint16_t>)
        return VT_UI2;
    else if constexpr (std::is_same_v<U, std::int32_t>)
        return VT_I4;
    else if constexpr (std::is_same_v<U, std::uint32_t>)
        return VT_UI4;
    else if constexpr (std::is_same_v<U, std::int64_t>)
        return VT_I8;
    else if constexpr (std::is_same_v<U, std::uint64_t>)
        return VT_UI8;
    else if constexpr (std::is_same_v<U, float>)
        return VT_R4;
    else if constexpr (std::is_same_v<U, double>)
        return VT_R8;
    else
        return VT_EMPTY;
}
template <class T>
constexpr bool isScalar = scalarType<T>() != VT_EMPTY && (!std::is_enum_v<T> || sizeof(T) == 4);
template <class T>
constexpr bool isInterface = std::is_base_of_v<IUnknown, T>;
template <class T>
constexpr bool isRecord = std::is_class_v<T> && !isInterface<T> && !std::is_same_v<T, VARIANT>;

// The automation type of a parameter, by value or through its pointer.
template <class P>
constexpr ParamInfo paramInfo()
{
    if constexpr (std::is_pointer_v<P>) {
        using T = std::remove_cv_t<std::remove_pointer_t<P>>;
        if constexpr (isInterface<T>)
            return {std::is_base_of_v<IDispatch, T> ? VARTYPE{VT_DISPATCH} : VARTYPE{VT_UNKNOWN}, false, 0};
        else if constexpr (std::is_same_v<T, OLECHAR>)
            return {VT_BSTR, false, 0};
        else if constexpr (std::is_same_v<T, VARIANT>)
            return {VT_VARIANT, true, sizeof(VARIANT)};
        else if constexpr (std::is_same_v<T, BSTR>)
            return {VT_BSTR, true, sizeof(BSTR)};
        else if constexpr (isScalar<T>)
            return {scalarType<T>(), true, sizeof(T)};
        else if constexpr (std::is_pointer_v<T> && isInterface<std::remove_pointer_t<T>>)
            return {VT_UNKNOWN, true, sizeof(T)};
        else if constexpr (isRecord<T>)
            return {VT_EMPTY, true, sizeof(T)};
        else
            return {VT_EMPTY, true, 0};
    } else if constexpr (std::is_same_v<P, VARIANT>) {
        return {VT_VARIANT, false, sizeof(VARIANT)};
    } else if constexpr (isScalar<P>) {
        return {scalarType<P>(), false, sizeof(P)};
    } else {
        return {VT_EMPTY, false, sizeof(P)};
    }
}

// The array inside a VT_ARRAY argument (by value or by reference), or null.
inline SAFEARRAY* arrayOf(const VARIANT& a)
{
    if (!(a.vt & VT_ARRAY))
        return nullptr;
    return (a.vt & VT_BYREF) ? (a.pparray ? *a.pparray : nullptr) : a.parray;
}

// Writes a scalar into a VARIANT of its own type.
template <class T>
void storeScalar(VARIANT& v, T value)
{
    VariantInit(&v);
    v.vt = scalarType<T>();
    if constexpr (std::is_enum_v<T>)
        v.lVal = static_cast<LONG>(value);
    else
        std::memcpy(&v.llVal, &value, sizeof value);
}

// One argument: load() takes it from the caller's VARIANT, get() hands it to the member.
template <class T, class Enable = void>
struct Arg;

template <class T>
struct Arg<T, std::enable_if_t<isScalar<T>>> {
    T value{};
    HRESULT load(VARIANT& a)
    {
        VARIANT v;
        VariantInit(&v);
        const HRESULT hr = VariantChangeType(&v, &a, 0, scalarType<T>());
        if (FAILED(hr))
            return hr;
        if constexpr (std::is_enum_v<T>)
            value = static_cast<T>(v.lVal);
        else
            std::memcpy(&value, &v.llVal, sizeof value);
        return S_OK;
    }
    T get() { return value; }
};

template <>
struct Arg<BSTR> {
    VARIANT v{};
    Arg() { VariantInit(&v); }
    ~Arg() { VariantClear(&v); }
    HRESULT load(VARIANT& a) { return VariantChangeType(&v, &a, 0, VT_BSTR); }
    BSTR get() { return v.bstrVal; }
};

template <>
struct Arg<VARIANT> {
    VARIANT v{};
    Arg() { VariantInit(&v); }
    ~Arg() { VariantClear(&v); }
    HRESULT load(VARIANT& a) { return VariantCopyInd(&v, &a); }
    VARIANT get() { return v; }  // the callee borrows it for the call
};

template <>
struct Arg<VARIANT*> {
    VARIANT* p = nullptr;
    HRESULT load(VARIANT& a)
    {
        p = (a.vt == (VT_BYREF | VT_VARIANT)) ? a.pvarVal : &a;
        return S_OK;
    }
    VARIANT* get() { return p; }
};

template <class I>
struct Arg<I*, std::enable_if_t<isInterface<I>>> {
    VARIANT v{};
    I* p = nullptr;
    Arg() { VariantInit(&v); }
    ~Arg()
    {
        if (p)
            p->Release();
        VariantClear(&v);
    }
    HRESULT load(VARIANT& a)
    {
        HRESULT hr = VariantChangeType(&v, &a, 0, VT_UNKNOWN);
        if (FAILED(hr))
            return hr;
        if (!v.punkVal)
            return S_OK;
        return SUCCEEDED(v.punkVal->QueryInterface(I::iid, reinterpret_cast<void**>(&p))) ? S_OK : DISP_E_TYPEMISMATCH;
    }
    I* get() { return p; }
};

template <class T>
struct Arg<T*, std::enable_if_t<!isInterface<T> && !std::is_same_v<T, OLECHAR> && !std::is_same_v<T, VARIANT>>> {
    T* p = nullptr;
    // The table checked the argument's form and length before the member runs (checkPointer).
    HRESULT load(VARIANT& a)
    {
        if (a.vt == VT_EMPTY) {
            p = nullptr;
        } else if (a.vt & VT_ARRAY) {
            SAFEARRAY* array = arrayOf(a);
            p = array ? static_cast<T*>(array->pvData) : nullptr;
        } else if (a.vt & VT_BYREF) {
            p = static_cast<T*>(a.byref);
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }
    T* get() { return p; }
};

// The result parameter: get() hands the member a place, store() moves it into pVarResult.
template <class T>
struct Result {
    static_assert(isScalar<T>, "unsupported result type");
    T value{};
    T* get() { return &value; }
    void store(VARIANT* out)
    {
        if (out)
            storeScalar(*out, value);
    }
};

template <>
struct Result<BSTR> {
    BSTR value = nullptr;
    ~Result() { SysFreeString(value); }
    BSTR* get() { return &value; }
    void store(VARIANT* out)
    {
        if (!out)
            return;
        VariantInit(out);
        out->vt = VT_BSTR;
        out->bstrVal = std::exchange(value, nullptr);
    }
};

template <>
struct Result<VARIANT> {
    VARIANT value{};
    Result() { VariantInit(&value); }
    ~Result() { VariantClear(&value); }
    VARIANT* get() { return &value; }
    void store(VARIANT* out)
    {
        if (!out)
            return;
        *out = value;
        VariantInit(&value);
    }
};

template <class I>
struct Result<I*> {
    static_assert(isInterface<I>);
    I* value = nullptr;
    ~Result()
    {
        if (value)
            value->Release();
    }
    I** get() { return &value; }
    void store(VARIANT* out)
    {
        if (!out)
            return;
        VariantInit(out);
        out->vt = std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
        out->punkVal = std::exchange(value, nullptr);
    }
};

template <class M>
struct MemberTraits;
template <class C, class... P>
struct MemberTraits<HRESULT (C::*)(P...)> {
    using Params = std::tuple<P...>;
    static constexpr std::size_t count = sizeof...(P);
    static constexpr ParamInfo infos[sizeof...(P) + 1] = {paramInfo<P>()..., ParamInfo{VT_EMPTY, false, 0}};
};

template <class Derived, auto Member, bool HasResult, std::size_t... I>
HRESULT call(Derived* object, DISPPARAMS& dp, VARIANT* result, UINT* argErr, std::index_sequence<I...>)
{
    using Params = typename MemberTraits<decltype(Member)>::Params;
    std::tuple<Arg<std::tuple_element_t<I, Params>>...> args;
    HRESULT hr = S_OK;
    UINT failed = 0;
    // Argument I of the member is rgvarg[cArgs - 1 - I].
    [[maybe_unused]] auto loadOne = [&](auto& arg, UINT index) {
        if (FAILED(hr))
            return;
        hr = arg.load(dp.rgvarg[index]);
        if (FAILED(hr))
            failed = index;
    };
    (loadOne(std::get<I>(args), static_cast<UINT>(dp.cArgs - 1 - I)), ...);
    if (FAILED(hr)) {
        if (argErr)
            *argErr = failed;
        return hr;
    }
    if constexpr (HasResult) {
        using R = std::remove_pointer_t<std::tuple_element_t<sizeof...(I), Params>>;
        Result<R> out;
        hr = (object->*Member)(std::get<I>(args).get()..., out.get());
        if (SUCCEEDED(hr))
            out.store(result);
        return hr;
    } else {
        return (object->*Member)(std::get<I>(args).get()...);
    }
}

template <class Derived, auto Member, bool HasResult>
HRESULT invoke(void* object, DISPPARAMS& dp, VARIANT* result, UINT* argErr)
{
    constexpr std::size_t n = MemberTraits<decltype(Member)>::count - (HasResult ? 1 : 0);
    return call<Derived, Member, HasResult>(static_cast<Derived*>(object), dp, result, argErr,
                                            std::make_index_sequence<n>());
}

}  // namespace dispatch_detail

template <class Derived>
struct DispatchBuilder {
    enum ResultKind { NoRetval, Retval };

    // A member with its buffers, parameter names and help text (for the type information).
    template <auto Member, ResultKind R = NoRetval>
    static DispatchEntry Method(const char* name, DISPID dispid, std::vector<const char*> paramNames = {},
                                std::vector<BufferRule> buffers = {}, const char* help = nullptr)
    {
        constexpr bool hasResult = R == Retval;
        return {name,
                dispid,
                static_cast<WORD>(DISPATCH_METHOD | (hasResult ? DISPATCH_PROPERTYGET : 0)),
                paramCount<Member, hasResult>(),
                &dispatch_detail::invoke<Derived, Member, hasResult>,
                dispatch_detail::MemberTraits<decltype(Member)>::infos,
                std::move(buffers),
                help,
                std::move(paramNames)};
    }
    template <auto Member>
    static DispatchEntry PropertyGet(const char* name, DISPID dispid)
    {
        return {name,
                dispid,
                static_cast<WORD>(DISPATCH_PROPERTYGET | DISPATCH_METHOD),
                paramCount<Member, true>(),
                &dispatch_detail::invoke<Derived, Member, true>,
                dispatch_detail::MemberTraits<decltype(Member)>::infos};
    }
    template <auto Member>
    static DispatchEntry PropertyPut(const char* name, DISPID dispid)
    {
        return {name,
                dispid,
                static_cast<WORD>(DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF),
                paramCount<Member, false>(),
                &dispatch_detail::invoke<Derived, Member, false>,
                dispatch_detail::MemberTraits<decltype(Member)>::infos};
    }

private:
    template <auto Member, bool HasResult>
    static constexpr UINT paramCount()
    {
        return static_cast<UINT>(dispatch_detail::MemberTraits<decltype(Member)>::count - (HasResult ? 1 : 0));
    }
};

// IDispatch for a dual interface (or IDispatch itself) answered from Derived::DispatchMap().
// Asked once the class is complete (inside the member functions).
template <class D>
constexpr bool hasTypeInfo()
{
    return requires(D & d, ITypeInfo * *pp)
    {
        d.CreateTypeInfo(pp);
    };
}

template <class Derived, class Itf>
class IDispatchImpl : public Itf {
public:
    // Type information when Derived offers it (HRESULT CreateTypeInfo(ITypeInfo**)).
    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = hasTypeInfo<Derived>() ? 1 : 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo)
            return E_POINTER;
        *ppTInfo = nullptr;
        if constexpr (hasTypeInfo<Derived>()) {
            if (iTInfo != 0)
                return DISP_E_BADINDEX;
            return static_cast<Derived*>(this)->CreateTypeInfo(ppTInfo);
        } else {
            return E_NOTIMPL;
        }
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        return Derived::DispatchMap().GetIDsOfNames(rgszNames, cNames, rgDispId);
    }
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        return Derived::DispatchMap().Invoke(static_cast<void*>(static_cast<Derived*>(this)), dispIdMember, riid,
                                             wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    }
};

// Calls IDispatch::Invoke with the arguments given first-to-last (numbers, BSTR, VARIANT).
template <class... A>
HRESULT InvokeMethod(IDispatch* target, DISPID dispid, VARIANT* result, A... args)
{
    VARIANT argv[sizeof...(A) + 1];
    std::size_t k = sizeof...(A);
    auto put = [&](auto value) {
        VARIANT& v = argv[--k];
        using V = decltype(value);
        if constexpr (std::is_same_v<V, BSTR>) {
            VariantInit(&v);
            v.vt = VT_BSTR;
            v.bstrVal = value;  // borrowed: the callee does not free its arguments
        } else if constexpr (std::is_same_v<V, VARIANT>) {
            v = value;
        } else {
            dispatch_detail::storeScalar(v, value);
        }
    };
    (put(args), ...);
    DISPPARAMS params{sizeof...(A) ? argv : nullptr, nullptr, static_cast<UINT>(sizeof...(A)), 0};
    return target->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

}  // namespace qvx::com
