#pragma once

// A test object that aggregates an in-process class and exposes the chosen
// interfaces of the inner object as its own. It lives on the test's stack, so
// its count only records what the inner object's interfaces hold on it.

#include "platform/com/Com.h"

#include <atomic>
#include <initializer_list>
#include <vector>

class AggregatingOuter final : public IUnknown {
public:
    AggregatingOuter(const CLSID& clsid, std::initializer_list<IID> forwarded) : m_clsid(clsid), m_forwarded(forwarded)
    {
    }
    ~AggregatingOuter()
    {
        if (m_inner)
            m_inner->Release();
    }

    HRESULT init()
    {
        return CoCreateInstance(m_clsid, this, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&m_inner));
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        for (const IID& iid : m_forwarded)
            if (riid == iid)
                return m_inner->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }

    std::atomic<ULONG> m_refs{1};
    IUnknown* m_inner = nullptr;

private:
    CLSID m_clsid;
    std::vector<IID> m_forwarded;
};
