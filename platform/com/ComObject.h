#pragma once
// The reusable base of COM classes: a thread-safe reference count, the interface map and
// aggregation. A class lists its interfaces once:
//
//   class CWidget : public qvx::com::ComClass<CWidget, IWidget, IConnectionPointContainer> {...};
//   CreateComObject<CWidget>(module, outer, riid, ppv);
//
// Created stand-alone, the object's IUnknown methods work on its own count. Created with an
// outer unknown (aggregated), the interfaces' IUnknown methods delegate to the outer object and
// the creator receives the inner (non-delegating) unknown, which owns the object's life.

#include "platform/com/Unknown.h"

#include <atomic>
#include <mutex>
#include <new>
#include <utility>

namespace qvx::com {

class ComModule;

// True when riid names I or an interface I derives from (through I::BaseInterface).
template <class I>
constexpr bool interfaceMatches(REFIID riid)
{
    if (riid == I::iid)
        return true;
    if constexpr (requires { typename I::BaseInterface; })
        return interfaceMatches<typename I::BaseInterface>(riid);
    else
        return false;
}

class ComObjectRoot {
public:
    // Classes that must not be aggregated shadow this with false.
    static constexpr bool kAggregatable = true;

    virtual ~ComObjectRoot();
    ComObjectRoot(const ComObjectRoot&) = delete;
    ComObjectRoot& operator=(const ComObjectRoot&) = delete;

    // The object's own (non-delegating) IUnknown.
    ULONG InternalAddRef();
    ULONG InternalRelease();
    HRESULT InternalQueryInterface(REFIID riid, void** ppv);

    // What the interfaces' IUnknown methods do: go to the outer object when aggregated.
    ULONG OuterAddRef() { return m_outer ? m_outer->AddRef() : InternalAddRef(); }
    ULONG OuterRelease() { return m_outer ? m_outer->Release() : InternalRelease(); }
    HRESULT OuterQueryInterface(REFIID riid, void** ppv)
    {
        return m_outer ? m_outer->QueryInterface(riid, ppv) : InternalQueryInterface(riid, ppv);
    }

    IUnknown* GetControllingUnknown() { return m_outer ? m_outer : &m_inner; }
    IUnknown* GetInnerUnknown() { return &m_inner; }
    bool IsAggregated() const { return m_outer != nullptr; }
    // The object lock of the derived class's own state.
    std::recursive_mutex& ObjectLock() { return m_objectLock; }

    // Called by the creator, in this order, before the object is handed out. A module counts
    // the object until it is destroyed.
    void SetModule(ComModule* module);
    void SetOuter(IUnknown* outer) { m_outer = outer; }
    virtual HRESULT FinalConstruct() { return S_OK; }
    virtual void FinalRelease() {}

protected:
    ComObjectRoot();
    ComModule* GetModule() const { return m_module; }
    // The pointer to the interface riid (never asked for IUnknown), or null.
    virtual IUnknown* GetInterface(REFIID riid) = 0;

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(ComObjectRoot& owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_owner.InternalQueryInterface(riid, ppv); }
        ULONG AddRef() override { return m_owner.InternalAddRef(); }
        ULONG Release() override { return m_owner.InternalRelease(); }

    private:
        ComObjectRoot& m_owner;
    };

    InnerUnknown m_inner{*this};
    std::atomic<ULONG> m_refs{0};
    IUnknown* m_outer = nullptr;
    ComModule* m_module = nullptr;
    std::recursive_mutex m_objectLock;
};

template <class Derived, class... Interfaces>
class ComClass : public ComObjectRoot, public Interfaces... {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return OuterQueryInterface(riid, ppv); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

protected:
    // Derived classes that answer more interfaces override this and fall back on it.
    IUnknown* GetInterface(REFIID riid) override
    {
        IUnknown* found = nullptr;
        ((found = found ? found : match<Interfaces>(riid)), ...);
        return found;
    }

private:
    template <class I>
    IUnknown* match(REFIID riid)
    {
        return interfaceMatches<I>(riid) ? static_cast<IUnknown*>(static_cast<I*>(this)) : nullptr;
    }
};

// Creates a T (constructed from args), stand-alone or aggregated into outer, and answers its
// interface riid. Aggregation needs riid == IID_IUnknown and a T that allows it, else
// CLASS_E_NOAGGREGATION. A failing FinalConstruct destroys the object and is answered; a
// constructor that throws answers E_OUTOFMEMORY (out of memory) or E_FAIL.
template <class T, class... Args>
HRESULT CreateComObject(ComModule* module, IUnknown* outer, REFIID riid, void** ppv, Args&&... args)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer && (!T::kAggregatable || riid != IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    // No exception leaves a creation: a constructor that throws (a session that cannot start its
    // thread, memory that runs out) fails the creation.
    T* object = nullptr;
    try {
        object = new T(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
    object->SetModule(module);
    object->SetOuter(outer);
    object->InternalAddRef();  // keeps the object alive through FinalConstruct
    HRESULT hr = object->FinalConstruct();
    if (SUCCEEDED(hr))
        hr = object->InternalQueryInterface(riid, ppv);
    object->InternalRelease();
    return hr;
}

// The same for objects that live inside this process only: answers the interface I.
template <class T, class I, class... Args>
HRESULT CreateComObject(I** pp, Args&&... args)
{
    return CreateComObject<T>(nullptr, nullptr, I::iid, reinterpret_cast<void**>(pp), std::forward<Args>(args)...);
}

}  // namespace qvx::com
