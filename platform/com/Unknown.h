#pragma once
// IUnknown and IClassFactory. Every interface names its identifier as `iid` and, when it derives
// from another interface than IUnknown, that one as `BaseInterface`; uuidof<T>() answers T::iid.

#include "platform/com/Guid.h"

inline constexpr IID IID_IUnknown = GuidLiteral("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = GuidLiteral("{00000001-0000-0000-C000-000000000046}");

struct IUnknown {
    static constexpr const IID& iid = IID_IUnknown;
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(Q::iid, reinterpret_cast<void**>(pp));
    }

protected:
    ~IUnknown() = default;  // objects end through Release
};

template <class T>
constexpr const IID& uuidof()
{
    return T::iid;
}

struct IClassFactory : IUnknown {
    static constexpr const IID& iid = IID_IClassFactory;
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};
