/*
 * Holds one COM reference in p and pairs every AddRef it makes with one Release, so callers handle
 * interface pointers as values. Raw pointers are shared on construction and assignment, while
 * Attach and Detach move ownership without touching the count. Calls that fill the pointer through
 * an out-parameter expect it to be empty. CComQIPtr reuses this storage but fills it through
 * QueryInterface with T::iid, so T must expose a static iid.
 */
#pragma once
// CComPtr: an owning interface pointer (AddRef on copy, Release on destruction), and CComQIPtr,
// which queries its interface from whatever it is given.

#include "platform/com/ComRuntime.h"
#include "platform/com/Unknown.h"

#include <cassert>
#include <type_traits>
#include <utility>

template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* lp) noexcept : p(lp)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
    // Takes over the reference of other without an AddRef; other is left empty, so its destructor
    // releases nothing.
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* lp) noexcept
    {
        // The new reference is taken before the old one is dropped: assigning an object to its own
        // only holder goes 1, 2, 1 and never touches 0.
        if (lp)
            lp->AddRef();
        T* old = std::exchange(p, lp);
        if (old)
            old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        if (this != &other) {
            // other is emptied first and p already holds its new value when the old object is
            // released, so a destructor that comes back here sees a finished assignment.
            T* old = std::exchange(p, std::exchange(other.p, nullptr));
            if (old)
                old->Release();
        }
        return *this;
    }
    CComPtr& operator=(std::nullptr_t) noexcept
    {
        Release();
        return *this;
    }

    operator T*() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    T* operator->() const noexcept
    {
        assert(p);
        return p;
    }
    // For out-parameters: the pointer must be empty, so nothing leaks.
    T** operator&() noexcept
    {
        assert(!p);
        return &p;
    }
    explicit operator bool() const noexcept { return p != nullptr; }

    void Release() noexcept
    {
        // p is cleared before the call, so code run by the object's last Release finds this
        // pointer empty and cannot release it twice.
        if (T* old = std::exchange(p, nullptr))
            old->Release();
    }
    // Adopts a reference the caller already owns, without an AddRef.
    void Attach(T* lp) noexcept
    {
        if (p)
            p->Release();
        p = lp;
    }
    // The caller receives the reference and must release it.
    T* Detach() noexcept { return std::exchange(p, nullptr); }
    HRESULT CopyTo(T** ppT) const noexcept
    {
        if (!ppT)
            return E_POINTER;
        *ppT = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) const noexcept
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        return p ? p->QueryInterface(Q::iid, reinterpret_cast<void**>(pp)) : E_POINTER;
    }
    bool IsEqualObject(IUnknown* other) const noexcept
    {
        if (!p && !other)
            return true;
        if (!p || !other)
            return false;
        // COM identity holds only for the pointer answered for IID_IUnknown; two interface
        // pointers of one object may differ in address.
        CComPtr<IUnknown> a, b;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
        return a.p == b.p;
    }
    HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept
    {
        assert(!p);
        return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, T::iid, reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR progId, IUnknown* pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept
    {
        CLSID clsid;
        const HRESULT hr = CLSIDFromProgID(progId, &clsid);
        return FAILED(hr) ? hr : CoCreateInstance(clsid, pUnkOuter, dwClsContext);
    }

    T* p = nullptr;
};

template <class T>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(T* lp) noexcept : CComPtr<T>(lp) {}
    // For T = IUnknown this would have the same signature as the T* constructor, hence the
    // constraint.
    CComQIPtr(IUnknown* lp) noexcept requires(!std::is_same_v<T, IUnknown>) { assign(lp); }
    template <class U>
    CComQIPtr(const CComPtr<U>& other) noexcept
    {
        assign(other.p);
    }
    CComQIPtr& operator=(IUnknown* lp) noexcept requires(!std::is_same_v<T, IUnknown>)
    {
        CComPtr<T>::Release();
        assign(lp);
        return *this;
    }

private:
    void assign(IUnknown* lp) noexcept
    {
        // Writes straight over p, so p must be empty on entry; a null lp leaves it empty.
        if (lp)
            lp->QueryInterface(T::iid, reinterpret_cast<void**>(&this->p));
    }
};
