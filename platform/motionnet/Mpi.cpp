/*
 * Answers the motion-network library's calls by passing them to virtual controllers kept in a
 * process-wide table by number. A create call looks the controller up once; the control, network
 * and node objects made from it each hold a shared reference, so later calls no longer touch the
 * table. The newer calls go from control to network to node, the older ones make the node straight
 * from the control, and most older calls end in the newer ones. Null handles are answered with
 * kErrorInvalidHandle or a null result, except by the delete calls, which accept them.
 */
#include "platform/motionnet/Mpi.h"

#include "platform/motionnet/Mpi03.h"
#include "platform/motionnet/VirtualController.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <vector>

struct MpiSynqNetObject {
    std::shared_ptr<qvx::motionnet::IVirtualController> far;
};
// A controller owns its network objects (the library has no call that deletes one).
struct MpiControlObject {
    std::shared_ptr<qvx::motionnet::IVirtualController> far;
    std::vector<std::unique_ptr<MpiSynqNetObject>> networks;
};
// A node shares the controller itself and points to neither control nor network, so it stays
// usable after mpiControlDelete. The caller frees it with mpiSqNodeDelete.
struct MpiSqNodeObject {
    std::shared_ptr<qvx::motionnet::IVirtualController> far;
    std::int32_t address;
};

namespace {

// Guards g_controllers alone. It is released before any method of a controller is called, so a
// tunnel read that waits does not hold up other lookups.
std::mutex g_lock;
std::map<std::int32_t, std::shared_ptr<qvx::motionnet::IVirtualController>> g_controllers;

// Returns a shared reference taken under the lock, so the controller lives on even if another
// thread removes it from the table right after.
std::shared_ptr<qvx::motionnet::IVirtualController> Installed(std::int32_t number)
{
    std::lock_guard guard(g_lock);
    const auto found = g_controllers.find(number);
    return found == g_controllers.end() ? nullptr : found->second;
}

}  // namespace

namespace qvx::motionnet {

void InstallVirtualController(std::int32_t number, std::shared_ptr<IVirtualController> controller)
{
    std::lock_guard guard(g_lock);
    if (controller)
        g_controllers[number] = std::move(controller);
    else
        g_controllers.erase(number);
}

}  // namespace qvx::motionnet

// Makes the control object whatever the version check answers: a result such as MPI_VERSION_NEWER
// comes with a usable handle, which the caller must delete. *control is null when the call throws
// or memory runs out. Only the address's number chooses the controller; server and port are not
// looked at.
std::int32_t mpiControlCreateVerify(MPIControl* control, std::int32_t, const MPIControlAddress* address, std::int32_t,
                                    std::int32_t, const char* version, std::int32_t)
{
    if (!control || !address)
        return qvx::motionnet::kErrorInvalidHandle;
    *control = nullptr;
    auto far = Installed(address->number);
    if (!far)
        throw MpiStructuredException("the motion-network library cannot be loaded");
    far->CreatedBy(qvx::motionnet::LibraryVariant::Newer);
    // Asked before the object is made, because far is moved into it on the next line.
    const std::int32_t result = far->VerifyVersion(version);
    *control = new (std::nothrow) MpiControlObject{std::move(far), {}};
    return *control ? result : qvx::motionnet::kErrorInvalidHandle;
}

std::int32_t mpiControlValidate(MPIControl control)
{
    return control ? control->far->Validate() : qvx::motionnet::kErrorInvalidHandle;
}

std::int32_t mpiControlReset(MPIControl control)
{
    if (!control)
        return qvx::motionnet::kErrorInvalidHandle;
    control->far->Reset();
    return 0;
}

// Frees the control's networks with it, so no MPISynqNet made from it may be used afterwards. Null
// is accepted.
std::int32_t mpiControlDelete(MPIControl control)
{
    delete control;
    return 0;
}

std::int32_t mpiSynqNetCreate(MPISynqNet* network, MPIControl control, std::int32_t)
{
    if (!network)
        return qvx::motionnet::kErrorInvalidHandle;
    *network = nullptr;
    if (!control)
        return qvx::motionnet::kErrorInvalidHandle;
    // Growing the list can throw; the exception is turned into a failure code here. The handle is
    // the address of the object, not of its slot, so it stays valid when the vector moves its
    // elements.
    try {
        control->networks.push_back(std::make_unique<MpiSynqNetObject>(MpiSynqNetObject{control->far}));
    } catch (...) {
        return qvx::motionnet::kErrorInvalidHandle;
    }
    *network = control->networks.back().get();
    return 0;
}

std::int32_t mpiSynqNetInit(MPISynqNet network)
{
    return network ? network->far->StartNetwork() : qvx::motionnet::kErrorInvalidHandle;
}

// The address is only stored; whether a node answers there shows in mpiSqNodeValidate.
std::int32_t mpiSqNodeCreate(MPISqNode* node, MPISynqNet network, std::int32_t address)
{
    if (!node)
        return qvx::motionnet::kErrorInvalidHandle;
    *node = network ? new (std::nothrow) MpiSqNodeObject{network->far, address} : nullptr;
    return *node ? 0 : qvx::motionnet::kErrorInvalidHandle;
}

std::int32_t mpiSqNodeValidate(MPISqNode node)
{
    return node ? node->far->ValidateNode(node->address) : qvx::motionnet::kErrorInvalidHandle;
}

// Clears the whole record first and then has only nodeType filled in, so the other fields read as
// zero.
std::int32_t mpiSqNodeInfo(MPISqNode node, MPISqNodeInfo* info)
{
    if (!node || !info)
        return qvx::motionnet::kErrorInvalidHandle;
    *info = MPISqNodeInfo{};
    return node->far->NodeInfo(node->address, info->nodeType);
}

std::int32_t mpiSqNodeDelete(MPISqNode node)
{
    delete node;
    return 0;
}

const char* mpiMessage(std::int32_t code, void*)
{
    // One buffer per thread, overwritten by that thread's next call. Code 0x101 gives "virtual
    // motion network: error 0x101"; a negative code prints as its unsigned 32-bit pattern.
    thread_local char text[64];
    std::snprintf(text, sizeof text, "virtual motion network: error 0x%X", static_cast<unsigned>(code));
    return text;
}

std::int32_t korrelSerialWrite(MPISqNode node, std::int32_t code, std::uint32_t value)
{
    return node ? node->far->TunnelWrite(node->address, code, value) : qvx::motionnet::kErrorInvalidHandle;
}

std::int32_t korrelSerialRead(MPISqNode node, std::int32_t code, std::uint32_t* value)
{
    if (!node || !value)
        return qvx::motionnet::kErrorInvalidHandle;
    // Waits up to kTunnelReadWait, 250 ms, so the calling thread can block that long.
    return node->far->TunnelRead(node->address, code, *value, qvx::motionnet::kTunnelReadWait);
}

// The older variant's calls.

MPIControl mpiControlCreate(std::int32_t, const MPIControlAddress* address)
{
    // A null address stands for controller number 0. The version is not checked here; that is left
    // to mpiControlInitVerify.
    auto far = Installed(address ? address->number : 0);
    if (!far)
        throw MpiStructuredException("the motion-network library cannot be loaded");
    far->CreatedBy(qvx::motionnet::LibraryVariant::Older);
    return new (std::nothrow) MpiControlObject{std::move(far), {}};
}

std::int32_t mpiControlInitVerify(MPIControl control, std::int32_t, const char* version, std::int32_t)
{
    return control ? control->far->VerifyVersion(version) : qvx::motionnet::kErrorInvalidHandle;
}

MPISynqNet meiSynqNetCreate(MPIControl control, std::int32_t number)
{
    MPISynqNet network = nullptr;
    // The result code can be dropped: mpiSynqNetCreate sets network to null before anything can
    // fail, and null is this call's failure sign.
    mpiSynqNetCreate(&network, control, number);
    return network;
}

std::int32_t meiSynqNetInit(MPISynqNet network)
{
    return mpiSynqNetInit(network);
}

// Needs no network object, as the node takes the controller straight from the control.
MPISqNode meiSqNodeCreate(MPIControl control, std::int32_t address)
{
    return control ? new (std::nothrow) MpiSqNodeObject{control->far, address} : nullptr;
}

std::int32_t meiSqNodeValidate(MPISqNode node)
{
    return mpiSqNodeValidate(node);
}

std::int32_t meiSqNodeInfo(MPISqNode node, MPISqNodeInfo* info)
{
    return mpiSqNodeInfo(node, info);
}

std::int32_t meiSqNodeDelete(MPISqNode node)
{
    return mpiSqNodeDelete(node);
}
