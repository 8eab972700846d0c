#pragma once
// The calls of the older motion-network library (release 03.04) under its names, on the same
// virtual controllers as the newer calls of Mpi.h. The older library creates the controller
// and checks its version in two calls, and makes its network and node objects by return value;
// the node hangs on the controller. mpiControlValidate, mpiControlReset, mpiControlDelete,
// mpiMessage and the tunnel calls korrelSerialWrite and korrelSerialRead are shared with the
// newer variant (Mpi.h).
//
// Results are 0 on success, else a failure code that mpiMessage turns into a text.

#include "platform/motionnet/Mpi.h"

// The controller of `address` (type is 0 for a local controller); null when it cannot be made.
// A controller number with no virtual controller behaves like a library that cannot be loaded:
// MpiStructuredException, which the caller catches.
MPIControl mpiControlCreate(std::int32_t type, const MPIControlAddress* address);
// The version check: 0, MPI_VERSION_NEWER or another code.
std::int32_t mpiControlInitVerify(MPIControl control, std::int32_t flags, const char* version,
                                  std::int32_t versionLength);
// The controller's network `number`; null for no controller. It belongs to the controller.
MPISynqNet meiSynqNetCreate(MPIControl control, std::int32_t number);
std::int32_t meiSynqNetInit(MPISynqNet network);
// The node of `address` on the controller's network; null for no controller.
MPISqNode meiSqNodeCreate(MPIControl control, std::int32_t address);
std::int32_t meiSqNodeValidate(MPISqNode node);
std::int32_t meiSqNodeInfo(MPISqNode node, MPISqNodeInfo* info);
std::int32_t meiSqNodeDelete(MPISqNode node);
