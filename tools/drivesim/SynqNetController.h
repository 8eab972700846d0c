#pragma once
// The far end of the motion-network layer's virtual controller: the nodes of the network, each
// a simulated drive reached through the node's serial tunnel, and on request the failures of
// the controller calls.
//
// The tunnel carries the serial frame without its start byte in 32-bit values: a value written
// with code 2 starts a frame (bytes 0-2 in its low 24 bits), each one written with code 3 adds
// four bytes (the last one two). The first read with code 2 hands the frame to the drive
// (DriveSimulator::AnswerFrame, with its faults) and answers the reply's bytes 0-2; each read
// with code 3 the next four, the last one the two (or one, for data of odd length) that end the
// frame its header announces. A read with nothing to answer fails, after the caller's bounded
// wait for a code-2 read and at once for a code-3 read; so do the last bytes of an answer cut
// short, which never make a whole value.
//
// Install it with qvx::motionnet::InstallVirtualController(number, controller).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/motionnet/VirtualController.h"

namespace drivesim {

class DriveSimulator;

enum class ControllerCall { Validate, StartNetwork, ValidateNode, NodeInfo, TunnelWrite, TunnelRead };

// One value written into a node's tunnel.
struct TunnelWord {
    std::int32_t address;
    std::int32_t code;
    std::uint32_t value;
};

class SynqNetController : public qvx::motionnet::IVirtualController {
public:
    static constexpr std::uint32_t kDriveNodeType = 0x00010000;
    static constexpr std::int32_t kFailureCode = 0x2001;

    // Node `address` answers with `drive`'s serial frame; the drive outlives the controller.
    void AddNode(std::int32_t address, DriveSimulator& drive, std::uint32_t nodeType = kDriveNodeType);
    // The version check's result (0 unless told).
    void SetVersionResult(std::int32_t result);
    // The next `times` calls of `call` fail with `code` (times < 0: every one from now on). A
    // failing tunnel read still hands over its value.
    void FailCall(ControllerCall call, std::int32_t times = 1, std::int32_t code = kFailureCode);

    std::vector<TunnelWord> Written() const;
    void ClearWritten();
    int VersionChecks() const;
    // The library variant that created the last controller object, and the version text the
    // last version check asked for ("" before either).
    qvx::motionnet::LibraryVariant CreatedBy() const;
    std::string VersionAsked() const;
    int Resets() const;

    void CreatedBy(qvx::motionnet::LibraryVariant variant) override;
    std::int32_t VerifyVersion(const char* version) override;
    std::int32_t Validate() override;
    void Reset() override;
    std::int32_t StartNetwork() override;
    std::int32_t ValidateNode(std::int32_t address) override;
    std::int32_t NodeInfo(std::int32_t address, std::uint32_t& nodeType) override;
    std::int32_t TunnelWrite(std::int32_t address, std::int32_t code, std::uint32_t value) override;
    std::int32_t TunnelRead(std::int32_t address, std::int32_t code, std::uint32_t& value,
                            std::chrono::milliseconds wait) override;

private:
    struct Node {
        DriveSimulator* drive = nullptr;
        std::uint32_t type = kDriveNodeType;
        std::vector<std::uint8_t> request;
        std::deque<std::uint8_t> answer;
        std::size_t declared = 0;  // the answer frame's length as its header tells it
        std::size_t taken = 0;     // bytes of it read so far
    };
    struct Failure {
        std::int32_t times = 0;
        std::int32_t code = kFailureCode;
    };

    // The failure code of the call when one is due (lock held), else 0.
    std::int32_t FailureDue(ControllerCall call);
    std::vector<std::uint8_t> CompleteFrame(const std::vector<std::uint8_t>& bytes) const;
    // The first `length` bytes of a tunnel frame as a serial frame (addStart) or of a serial
    // frame as a tunnel frame, with the header checksum of the new form.
    static std::vector<std::uint8_t> Reseal(const std::vector<std::uint8_t>& bytes, std::size_t length, bool addStart);

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::int32_t, Node> nodes_;
    std::map<ControllerCall, Failure> failures_;
    std::int32_t versionResult_ = 0;
    int versionChecks_ = 0;
    qvx::motionnet::LibraryVariant createdBy_ = qvx::motionnet::LibraryVariant::None;
    std::string versionAsked_;
    int resets_ = 0;
    std::vector<TunnelWord> written_;
};

}  // namespace drivesim
