/*
 * Connects the shared serial tunnel to a motion controller, local or remote, named by the port
 * text. SetComPort only parses and stores the choice; the controller handle is made from it when
 * InitializeComPort of the base class next calls OpenControllerLocked. The node calls in
 * kNodeCalls and the registry factory are handed to the base at construction, and the base runs
 * the rest of the open. The stored choice, the handles and the key are shared with the base under
 * its lock_.
 */
#include "server/link/SynqNetInterface.h"

#include <charconv>
#include <string_view>

#include "platform/com/ComRuntime.h"

namespace {

// The newer library makes its node on the network, by out-parameter.
MPISqNode CreateNode(MPIControl, MPISynqNet network, std::int32_t address)
{
    MPISqNode node = nullptr;
    mpiSqNodeCreate(&node, network, address);
    return node;
}

constexpr SynqNetNodeCalls kNodeCalls{&CreateNode, &mpiSqNodeValidate, &mpiSqNodeInfo, &mpiSqNodeDelete};

// Reads the number that starts at `at` and runs to the next blank or the end of the text.
// from_chars does not throw and leaves the value untouched when it finds no digits, so such text
// gives 0; "12x" gives 12.
std::int32_t DecimalAt(const std::string& text, std::size_t at)
{
    const std::size_t end = text.find(' ', at);
    const std::string_view number(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
    std::int32_t value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

HRESULT CreateRegistry(IVirtualPortsifter** registry)
{
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(PROGID_VirtualPortsifter_VersionIndependent.wide, &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IVirtualPortsifter, reinterpret_cast<void**>(registry));
}

}  // namespace

CSynqNetInterface::CSynqNetInterface() : CSynqNetInterface(&CreateRegistry) {}

CSynqNetInterface::CSynqNetInterface(RegistryFactory registryFactory)
    : CSynqNetTunnel(kNodeCalls, std::move(registryFactory))
{
}

std::int32_t CSynqNetInterface::RegistryKey() const
{
    // The key combines the controller number and the drive address, so both are read under one
    // lock.
    std::lock_guard guard(lock_);
    return KeyLocked();
}

std::int32_t CSynqNetInterface::SetComPort(const std::string& ComPort)
{
    std::lock_guard guard(lock_);
    SelectCrcTableVariant(ComPort.find(" /K") != std::string::npos);
    serverName_.clear();
    if (const std::size_t s = ComPort.find("-S "); s != std::string::npos) {
        const std::size_t from = s + 3;
        const std::size_t blank = ComPort.find(' ', from);
        // The name counts only when a blank ends it: "-S host -P 5 " gives "host", while a text
        // that stops right after the name gives an empty one.
        serverName_ = blank == std::string::npos ? std::string() : ComPort.substr(from, blank - from);
        serverNamed_ = true;
        if (const std::size_t p = ComPort.find("-P "); p != std::string::npos)
            serverPort_ = DecimalAt(ComPort, p + 3);
    }
    const std::size_t n = ComPort.find("-N ");
    // Without "-N " the number goes back to 0, unlike the server choice, which a text without "-S
    // " leaves as it was.
    controllerNumber_ = n == std::string::npos ? 0 : DecimalAt(ComPort, n + 3);
    return INTERFACE_OK;
}

std::int32_t CSynqNetInterface::GetComPort(std::string* ComPort)
{
    if (!ComPort)
        return UNINITIALIZED_POINTER;
    std::lock_guard guard(lock_);
    std::string text;
    if (serverNamed_)
        text += "-S " + serverName_ + " -P " + std::to_string(serverPort_) + " ";
    // The blank after each value lets SetComPort read this text back, since it needs one to end
    // the server name.
    text += "-N " + std::to_string(controllerNumber_) + " ";
    *ComPort = std::move(text);
    return INTERFACE_OK;
}

bool CSynqNetInterface::OpenControllerLocked(ErrorLog& log)
{
    // The address borrows the characters of serverName_; lock_, held by the caller, keeps
    // SetComPort from changing them during the call.
    const MPIControlAddress address{controllerNumber_, serverNamed_ ? serverName_.c_str() : nullptr, serverPort_};
    std::int32_t result = 0;
    try {
        result = mpiControlCreateVerify(&controller_, serverNamed_ ? 4 : 0, &address, 1, 0, "04.00", 16);
    } catch (...) {
        // No handle can be relied on after an exception, so it is cleared and later deletes skip
        // it.
        controller_ = nullptr;
        log.Line("Exception in mpiControlCreate.");
        return false;
    }
    // A library that reports itself as newer than the version asked for is accepted; another
    // nonzero result ends the open.
    if (result != 0 && result != MPI_VERSION_NEWER) {
        log.Line(std::string("0 ") + mpiMessage(result, nullptr));
        DeleteControllerLocked();
        return false;
    }
    if (mpiControlValidate(controller_) != 0) {
        DeleteControllerLocked();
        log.Line("0");
        return false;
    }
    mpiSynqNetCreate(&network_, controller_, 0);
    result = mpiSynqNetInit(network_);
    if (result != 0) {
        log.Line(std::string("0 ") + mpiMessage(result, nullptr));
        // Deleting the controller also clears network_, so a failed start leaves neither handle
        // behind.
        DeleteControllerLocked();
        return false;
    }
    return true;
}
