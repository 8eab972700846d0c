#pragma once
// The class factory a module hands out for each of its classes. It counts as a lock of its
// module while it lives, so a library is never unloaded under a client's factory pointer.

#include "platform/com/ComObject.h"

namespace qvx::com {

using CreateInstanceFn = HRESULT (*)(ComModule* module, IUnknown* outer, REFIID riid, void** ppv);

class ClassFactory : public ComClass<ClassFactory, IClassFactory> {
public:
    static constexpr bool kAggregatable = false;
    explicit ClassFactory(CreateInstanceFn create) : m_create(create) {}

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;

private:
    CreateInstanceFn m_create;
};

}  // namespace qvx::com
