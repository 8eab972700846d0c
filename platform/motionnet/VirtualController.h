#pragma once
// The far end of the motion-network calls (Mpi.h): a virtual controller, installed in the
// process under its controller number by whoever plays the network (the drive simulator's
// SynqNetController in tests). A process finds a controller only here; a number with none
// installed is a library that cannot be loaded.
//
// Each method answers 0 or a failure code, as the library call it serves.

#include <chrono>
#include <cstdint>
#include <memory>

namespace qvx::motionnet {

// How long korrelSerialRead waits for a value before it fails.
inline constexpr std::chrono::milliseconds kTunnelReadWait{250};
// Failure codes of the virtual layer itself.
inline constexpr std::int32_t kErrorInvalidHandle = 0x101;
inline constexpr std::int32_t kErrorTunnelEmpty = 0x3002;

// Which variant of the library created a controller: the newer one (mpiControlCreateVerify)
// or the older one (mpiControlCreate, Mpi03.h).
enum class LibraryVariant { None, Newer, Older };

class IVirtualController {
public:
    virtual ~IVirtualController() = default;
    // A controller object was created on this controller by `variant`'s create call.
    virtual void CreatedBy(LibraryVariant) {}
    // mpiControlCreateVerify and the older mpiControlInitVerify: 0, MPI_VERSION_NEWER or
    // another code.
    virtual std::int32_t VerifyVersion(const char* version) = 0;
    virtual std::int32_t Validate() = 0;
    virtual void Reset() = 0;
    // mpiSynqNetInit.
    virtual std::int32_t StartNetwork() = 0;
    virtual std::int32_t ValidateNode(std::int32_t address) = 0;
    // The node information word at byte offset 16.
    virtual std::int32_t NodeInfo(std::int32_t address, std::uint32_t& nodeType) = 0;
    virtual std::int32_t TunnelWrite(std::int32_t address, std::int32_t code, std::uint32_t value) = 0;
    // Waits up to `wait` for the next value.
    virtual std::int32_t TunnelRead(std::int32_t address, std::int32_t code, std::uint32_t& value,
                                    std::chrono::milliseconds wait) = 0;
};

// Installs (or, with null, removes) the controller of `number`. Controllers already created
// keep the one they were created with.
void InstallVirtualController(std::int32_t number, std::shared_ptr<IVirtualController> controller);

}  // namespace qvx::motionnet
