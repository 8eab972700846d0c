// The drive-access server as the program's start-up tests see it: a module
// registered under the server's class and versioned ProgID whose objects are
// the recording fake of IPellix. It lets the tests reach the fake it made and
// count the fakes alive, and refuses connections to its event source while
// QVX_TEST_PELLIX_REFUSE_ADVISE is set when the object is made.

#include <atomic>
#include <cstdlib>

#include "FakePellix.h"
#include "interfaces/Identifiers.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComModule.h"
#include "platform/com/Registration.h"

namespace {

using namespace qvx::com;

std::atomic<int> g_alive{0};
std::atomic<FakePellix*> g_newest{nullptr};

// A connection point that takes no sink.
class RefusingPoint : public ComClass<RefusingPoint, IConnectionPoint> {
public:
    HRESULT GetConnectionInterface(IID* pIID) override
    {
        if (!pIID)
            return E_POINTER;
        *pIID = DIID__IPellixErrorEvents;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override
    {
        if (ppCPC)
            *ppCPC = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Advise(IUnknown*, DWORD* pdwCookie) override
    {
        if (pdwCookie)
            *pdwCookie = 0;
        return CONNECT_E_CANNOTCONNECT;
    }
    HRESULT Unadvise(DWORD) override { return CONNECT_E_NOCONNECTION; }
    HRESULT EnumConnections(IEnumConnections** ppEnum) override
    {
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }
};

class TestPellix : public FakePellix {
public:
    TestPellix() : m_refuseAdvise(std::getenv("QVX_TEST_PELLIX_REFUSE_ADVISE") != nullptr)
    {
        ++g_alive;
        g_newest = this;
    }
    ~TestPellix() override
    {
        FakePellix* self = this;
        g_newest.compare_exchange_strong(self, nullptr);
        --g_alive;
    }

    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!m_refuseAdvise || riid != DIID__IPellixErrorEvents)
            return FakePellix::FindConnectionPoint(riid, ppCP);
        return CreateComObject<RefusingPoint>(ppCP);
    }

private:
    const bool m_refuseAdvise;
};

const ServerRecord kRecord{
    .clsid = CLSID_Pellix300,
    .description = "Pellix Class (test)",
    .progId = "QVX_Pellix300.Pellix.7_3_2",
    .versionIndependentProgId = nullptr,  // start-up asks for the versioned ProgID
    .threadingModel = "Both",
};

ComModule g_module{{&kRecord, &CreateComObject<TestPellix>}};

}  // namespace

QVX_COM_EXPORT_SERVER(g_module)

// The newest fake alive, or null.
extern "C" __attribute__((visibility("default"))) FakePellix* QvxTestPellixNewest()
{
    return g_newest.load();
}
// The fakes alive in this module.
extern "C" __attribute__((visibility("default"))) int QvxTestPellixAlive()
{
    return g_alive.load();
}
