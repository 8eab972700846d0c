#pragma once
// The motion-network library calls the SynqNet transport makes, under the library's names, in
// the newer library's variant. No motion-network library exists on Linux: these calls reach
// only the virtual controllers of VirtualController.h. A controller number with no virtual
// controller behaves like a library that cannot be loaded: mpiControlCreateVerify throws
// MpiStructuredException, which the caller catches.
//
// Results are 0 on success, else a failure code that mpiMessage turns into a text.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

struct MpiControlObject;
struct MpiSynqNetObject;
struct MpiSqNodeObject;
using MPIControl = MpiControlObject*;
using MPISynqNet = MpiSynqNetObject*;
using MPISqNode = MpiSqNodeObject*;

// The controller address record handed to mpiControlCreateVerify.
struct MPIControlAddress {
    std::int32_t number = 0;       // controller number
    const char* server = nullptr;  // server name; null for the local controller
    std::int32_t port = 0;         // server port
};

// The node information record; the word at byte offset 16 tells the kind of node (upper 16
// bits 1 for a drive).
struct MPISqNodeInfo {
    std::uint32_t identity[4] = {};
    std::uint32_t nodeType = 0;
    std::uint32_t reserved[3] = {};
};
static_assert(offsetof(MPISqNodeInfo, nodeType) == 16);

// What a library that cannot be loaded raises inside mpiControlCreateVerify.
class MpiStructuredException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The version check's result that still allows the controller's use.
inline constexpr std::int32_t MPI_VERSION_NEWER = 0x601;

std::int32_t mpiControlCreateVerify(MPIControl* control, std::int32_t type, const MPIControlAddress* address,
                                    std::int32_t flags, std::int32_t options, const char* version,
                                    std::int32_t versionLength);
std::int32_t mpiControlValidate(MPIControl control);
std::int32_t mpiControlReset(MPIControl control);
std::int32_t mpiControlDelete(MPIControl control);
std::int32_t mpiSynqNetCreate(MPISynqNet* network, MPIControl control, std::int32_t number);
std::int32_t mpiSynqNetInit(MPISynqNet network);
std::int32_t mpiSqNodeCreate(MPISqNode* node, MPISynqNet network, std::int32_t address);
std::int32_t mpiSqNodeValidate(MPISqNode node);
std::int32_t mpiSqNodeInfo(MPISqNode node, MPISqNodeInfo* info);
std::int32_t mpiSqNodeDelete(MPISqNode node);
// The text of a failure code; valid until the thread's next call.
const char* mpiMessage(std::int32_t code, void* reserved);
// The node's serial tunnel, one 32-bit value at a time (code 2 starts a frame, 3 goes on).
std::int32_t korrelSerialWrite(MPISqNode node, std::int32_t code, std::uint32_t value);
std::int32_t korrelSerialRead(MPISqNode node, std::int32_t code, std::uint32_t* value);
