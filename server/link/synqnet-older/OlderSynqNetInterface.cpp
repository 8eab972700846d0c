/*
 * Supplies the parts of the SynqNet tunnel that depend on the older library: the table of node
 * calls, the factory for the registry object and the steps that open a controller. The
 * constructors pass the first two to CSynqNetTunnel. OpenControllerLocked overrides its hook and
 * leaves controller_ and network_ set when it returns true.
 */
#include "server/link/synqnet-older/OlderSynqNetInterface.h"

#include "platform/com/ComRuntime.h"

namespace synqnet_older {

namespace {

// The older library makes its node on the controller and deletes it by its own call.
MPISqNode CreateNode(MPIControl control, MPISynqNet, std::int32_t address)
{
    // The unnamed network argument only fits the function to the table's signature; this library
    // makes a node from the controller and the address.
    return meiSqNodeCreate(control, address);
}

constexpr SynqNetNodeCalls kNodeCalls{&CreateNode, &meiSqNodeValidate, &meiSqNodeInfo, &meiSqNodeDelete};

// The registry object: created as IUnknown with every class context, started, then asked for
// its interface.
HRESULT CreateRegistry(IVirtualPortsifter** registry)
{
    *registry = nullptr;
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(PROGID_VirtualPortsifter_VersionIndependent.wide, &clsid);
    if (FAILED(hr))
        return hr;
    IUnknown* unknown = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr))
        return hr;
    if (!unknown)
        return E_POINTER;
    hr = OleRun(unknown);
    if (SUCCEEDED(hr))
        hr = unknown->QueryInterface(IID_IVirtualPortsifter, reinterpret_cast<void**>(registry));
    // QueryInterface counts a reference of its own, so the first one is dropped whether or not it
    // succeeded.
    unknown->Release();
    return hr;
}

}  // namespace

CSynqNetInterface::CSynqNetInterface() : CSynqNetInterface(&CreateRegistry) {}

CSynqNetInterface::CSynqNetInterface(RegistryFactory registryFactory)
    : CSynqNetTunnel(kNodeCalls, std::move(registryFactory))
{
}

bool CSynqNetInterface::OpenControllerLocked(ErrorLog& log)
{
    const MPIControlAddress address{controllerNumber_, nullptr, 0};
    try {
        controller_ = mpiControlCreate(0, &address);
    } catch (...) {
        controller_ = nullptr;
        log.Line("Exception in mpiControlCreate.");
        return false;
    }
    if (mpiControlValidate(controller_) != 0) {
        DeleteControllerLocked();
        log.Line("0");
        return false;
    }
    std::int32_t result = UNABLE_TO_OPEN_COMM_PORT;
    try {
        result = mpiControlInitVerify(controller_, 2, kLibraryVersion, 16);
    } catch (...) {
        result = UNABLE_TO_OPEN_COMM_PORT;
    }
    // A newer library passes like an exact match. Other results, and an exception turned into
    // UNABLE_TO_OPEN_COMM_PORT, end the open.
    if (result != 0 && result != MPI_VERSION_NEWER) {
        const std::string text = mpiMessage(result, nullptr);
        DeleteControllerLocked();
        log.Line("0 " + text);
        return false;
    }
    network_ = meiSynqNetCreate(controller_, 0);
    result = meiSynqNetInit(network_);
    if (result != 0) {
        const std::string text = mpiMessage(result, nullptr);
        DeleteControllerLocked();
        log.Line("0 " + text);
        return false;
    }
    return true;
}

}  // namespace synqnet_older
