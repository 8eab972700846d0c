#pragma once
// The drive as a CANopen node on a virtual CAN bus: an SDO server for its
// node id (requests on 0x600 + node, answers on 0x580 + node) with
// expedited and segmented upload and download, network management on
// identifier 0 (start, enter pre-operational, reset communication answered
// by the boot-up frame on 0x700 + node), and a record of the frames on
// 0x500 to 0x5FF.
//
// Its link settings change as a drive's do: the node id (0x100B) and the bit
// rate in kbit/s (0x2100) hold the node's own at start; what is written
// there takes effect at the next reset (node or communication), after which
// the node answers at the new node id and hears only the new bit rate. A
// node id outside 1 to 127 or a bit rate outside 1 to 1000 kbit/s is kept
// but not taken.
//
// Its dictionary: the node's own objects (CanObjectTable.h) and whatever a
// test sets with SetObject, then the block images of a DriveSimulator, found
// by CANopen object through the block catalog (BlockCatalog.h): sub-index s
// is field s of the block's layout at the node's feature level, and a block
// that travels whole (CanObjectTable.h) answers its whole image at
// sub-index 1. The identity blocks that DriveProfile lays out are served
// the same way from the simulator's images, their fields as the profile of
// the node's feature level lays them out. A download keeps its object's own
// size: missing bytes leave the rest as it was, surplus bytes are ignored.
// An expedited download that does not indicate its size carries the
// object's own size, so a command object (store, restore) receives its word
// and no padding.
//
// The objects every master reads first: the device type (0x1000, profile
// 402), the error register (0x1001: the generic error bit while the power
// state machine is in "fault" or "fault reaction active"), the identity
// (0x1018: the maker's vendor id; as product code the control board's
// hardware id; as revision the firmware's version word (major) and variant
// word (minor), both 0 below level 10; as serial number the digits of the
// control board's serial number text, their last nine). The producer
// heartbeat time (0x1017, ms) is read and written; while it is not 0 the
// node sends its state on 0x700 + node at that period. A write over the bus
// of a read-only object (CanOwnObject::readOnly, the statusword, modes of
// operation display and actual values included) aborts with kAbortReadOnly.
// The modes of operation display (0x6061) follows a write of the modes of
// operation (0x6060) that names a mode the drive has
// (DriveHasModeOfOperation); another keeps the mode in force on display.
//
// The drive's own procedures (DriveSimulator::SetAccessHook) see the node's
// reads and stored writes of the drive's blocks as they see a serial
// frame's, so the drive behaves alike on every link.
//
// Faults queued with QueueFault apply to the node's next answers, one each.
//
// The boot loader's image objects 0x2085 and 0x2089 (BootLoader.h), outside
// the catalog, take one chunk whole at sub-index 1 per write through the
// drive's command handlers and are never read. A write of the
// operational-mode object 0x2081 goes to the command handler of its block
// when the drive has one, as a serial write does. A command handler that
// answers kNoAnswer leaves the request unanswered.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "tools/drivesim/Cia402StateMachine.h"

namespace drivesim {

class DriveSimulator;
struct CatalogLayout;

enum class CanFaultKind {
    NoAnswer,      // the request is taken and not answered
    Abort,         // an abort with code `value` instead of the answer
    OtherCommand,  // the answer's command byte becomes `value`
    DataLength,    // the answer frame carries `value` bytes (1 to 8) instead of its own length
    LateAnswer,    // the answer leaves `value` ms late
};

struct CanFault {
    CanFaultKind kind;
    std::uint32_t value = 0;
};

struct CanFrameRecord {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;
};

class CanOpenNode {
public:
    // CiA 301 abort codes the node gives.
    static constexpr std::uint32_t kAbortToggle = 0x05030000;
    static constexpr std::uint32_t kAbortCommand = 0x05040001;
    static constexpr std::uint32_t kAbortReadOnly = 0x06010002;
    static constexpr std::uint32_t kAbortNoObject = 0x06020000;
    static constexpr std::uint32_t kAbortNoSubIndex = 0x06090011;
    static constexpr std::uint32_t kAbortNotStored = 0x08000020;
    static constexpr std::uint32_t kAbortNotMappable = 0x06040041;
    static constexpr std::uint32_t kAbortPdoLength = 0x06040042;
    static constexpr std::uint32_t kAbortWriteOnly = 0x06010001;

    // `drive` may be null: then only the objects set here exist.
    CanOpenNode(DriveSimulator* drive, std::uint8_t nodeId, std::uint32_t featureLevel);
    CanOpenNode(const CanOpenNode&) = delete;
    CanOpenNode& operator=(const CanOpenNode&) = delete;
    ~CanOpenNode();

    // Joins virtual bus `channel` of the process's virtual bus folder at
    // `bitRate`; false when the bus cannot be joined.
    bool Start(std::int32_t channel, std::int32_t bitRate);
    void Stop();

    // The node id it answers at, and the bit rate (bit/s) it is on.
    std::uint8_t NodeId() const { return nodeId_; }
    std::int32_t BitRate() const { return bitRate_; }

    void SetObject(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t> value);
    std::optional<std::vector<std::uint8_t>> GetObject(std::uint16_t index, std::uint8_t subIndex) const;

    // Every write to the object aborts with `code` from now on; 0 ends it.
    void AbortWrites(std::uint16_t index, std::uint32_t code);

    // A device behind one object (a generator's buffer, a live count): its
    // reads go to `reader` (0 and the bytes, or an abort code) and its
    // writes to `writer` (0 or an abort code) ahead of the dictionary; an
    // empty function leaves that direction to the dictionary. Both run on
    // the node's thread without the node's lock. Empty functions remove the
    // device.
    using ObjectReader = std::function<std::uint32_t(std::vector<std::uint8_t>* value)>;
    using ObjectWriter = std::function<std::uint32_t(const std::vector<std::uint8_t>& value)>;
    void SetObjectDevice(std::uint16_t index, std::uint8_t subIndex, ObjectReader reader, ObjectWriter writer);
    // What a device writer answers for a write a command handler of the
    // drive took with `status`: 0, an abort code, or no answer at all.
    static std::uint32_t CommandResult(std::uint8_t status);
    // Every frame heard that is neither an SDO request to the node nor
    // network management (PDOs, raw frames) goes to `handler` once it is
    // recorded, on the node's thread without the node's lock. An empty
    // handler removes it.
    using FrameHandler = std::function<void(std::uint32_t id, const std::vector<std::uint8_t>& data)>;
    void SetFrameHandler(FrameHandler handler);
    // Told of every write over the bus that the node stored in one of its
    // own objects (controlword, modes of operation, targets), after it took
    // effect there, on the node's thread without the node's lock: the drive
    // behind the CiA 402 objects follows them this way (Cia402Drive.h). An
    // empty observer removes it.
    using WriteObserver =
        std::function<void(std::uint16_t index, std::uint8_t subIndex, const std::vector<std::uint8_t>& value)>;
    void SetWriteObserver(WriteObserver observer);

    void QueueFault(CanFault fault);
    void ClearFaults();

    // Frames heard on 0x500 to 0x5FF, oldest first.
    std::vector<CanFrameRecord> RecordedFrames() const;
    // Every frame the node heard (SDO requests, network management, raw
    // frames), oldest first; the newest 4096 are kept.
    std::vector<CanFrameRecord> HeardFrames() const;
    void ClearHeard();
    // Waits until the node has heard `count` frames in all.
    bool WaitForHeard(std::size_t count, std::chrono::milliseconds timeout) const;
    // The network-management state: 0x7F pre-operational, 0x05 operational.
    std::uint8_t State() const { return state_; }
    // Sends one frame of the node's own (for tests of raw reception).
    bool SendFrame(std::uint32_t id, const std::vector<std::uint8_t>& data);
    // The CiA 402 power state machine behind the controlword (0x6040) and
    // the statusword (0x6041).
    Cia402StateMachine& PowerStateMachine() { return power_; }
    // Frames the node has sent (answers, aborts, boot-up frames), and the
    // SDO requests it chose to leave unanswered (a NoAnswer fault, a command
    // handler's kNoAnswer): what a clock that waits for answers counts. A
    // frame is counted before it is put on the bus, so a receiver that has
    // it always finds it counted. Heartbeats are not counted: they answer
    // nothing.
    std::uint64_t SentCount() const { return sent_; }
    std::uint64_t UnansweredCount() const { return unanswered_; }

private:
    struct Transfer {
        bool active = false;
        bool upload = false;
        std::uint16_t index = 0;
        std::uint8_t subIndex = 0;
        std::uint8_t toggle = 0;
        std::vector<std::uint8_t> data;  // upload: what is left to send; download: what came
        std::size_t sent = 0;
    };

    void Serve();
    void Handle(std::uint32_t id, const std::uint8_t* data, std::uint32_t dlc);
    void HandleSdo(const std::uint8_t* request, std::uint32_t dlc);
    void HandleNmt(const std::uint8_t* data, std::uint32_t dlc);
    // At a reset: moves to the node id and bit rate written before.
    void TakeLinkSettings();
    void Answer(std::vector<std::uint8_t> frame, std::uint32_t id);
    void Abort(std::uint16_t index, std::uint8_t subIndex, std::uint32_t code);
    // Reads or writes an object; 0 or an abort code. A read is a master's
    // upload (or the node's own look at an object it maps), or the check a
    // download makes of the object it writes (that it is there, its size),
    // which leaves a device behind the object unread when the dictionary or
    // the drive's image has the object.
    enum class ReadPurpose { Upload, DownloadCheck };
    std::uint32_t ReadObject(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t>* value,
                             ReadPurpose purpose = ReadPurpose::Upload) const;
    // The object as the dictionary and the drive's images hold it, past
    // any device.
    std::uint32_t ReadDictionary(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t>* value) const;
    std::uint32_t ResetBits(std::uint16_t index, std::uint8_t subIndex, const CatalogLayout& layout,
                            std::uint16_t history, const std::vector<std::uint8_t>& value);
    std::uint32_t WriteObject(std::uint16_t index, std::uint8_t subIndex, const std::vector<std::uint8_t>& value);
    // 0, or the abort a write meets before it is stored: a write the test
    // refuses (AbortWrites), or a PDO mapping count whose entries CiA 301
    // does not allow (an entry naming an object or sub-index the node does
    // not have or with another length: kAbortNotMappable; more than 64
    // bits in all: kAbortPdoLength).
    std::uint32_t CheckWrite(std::uint16_t index, std::uint8_t subIndex, const std::vector<std::uint8_t>& value) const;
    // Where an object of the drive's identity blocks (ProfileBlockOf) sits
    // in the simulator's image: the whole image at sub-index 1 for a block
    // that travels whole, else field s at sub-index s. 0 or an abort code.
    struct ProfileField {
        std::uint16_t serialIndex = 0;
        std::size_t offset = 0;
        std::size_t bytes = 0;
        std::vector<std::uint8_t> image;
    };
    std::uint32_t FindProfileField(std::uint16_t index, std::uint8_t subIndex, ProfileField* field) const;
    // A read of a drive block's object is about to be answered: the drive's
    // own procedures see it as they see a serial read (and a stored write
    // likewise, in WriteObject).
    void NoteRead(std::uint16_t index);
    // The boot loader's image objects: an abort code, or for a write 0 or
    // kLeaveUnanswered (a write the drive does not answer); nullopt for
    // other objects.
    std::optional<std::uint32_t> ReadImageObject(std::uint16_t index, std::uint8_t subIndex) const;
    std::optional<std::uint32_t> WriteImageObject(std::uint16_t index, std::uint8_t subIndex,
                                                  const std::vector<std::uint8_t>& value);
    // The identity object's value at sub-index 1 to 4, from the drive's
    // identity blocks as it holds them now.
    std::uint32_t IdentityValue(std::uint8_t subIndex) const;
    // Sends the heartbeat when one is due (object 0x1017 non-zero); the
    // milliseconds the serving thread may wait for a frame before the next.
    std::uint32_t Beat();

    DriveSimulator* drive_;
    std::atomic<std::uint8_t> nodeId_;
    std::atomic<std::int32_t> bitRate_{0};
    const std::uint32_t featureLevel_;
    std::atomic<std::uint8_t> state_{0x7F};
    std::int32_t handle_ = -1;

    mutable std::mutex lock_;  // guards the members below
    std::map<std::pair<std::uint16_t, std::uint8_t>, std::vector<std::uint8_t>> objects_;
    std::deque<CanFault> faults_;
    std::map<std::uint16_t, std::uint32_t> abortedWrites_;
    std::set<std::pair<std::uint16_t, std::uint8_t>> readOnly_;
    std::map<std::pair<std::uint16_t, std::uint8_t>, std::pair<ObjectReader, ObjectWriter>> devices_;
    FrameHandler frameHandler_;
    WriteObserver writeObserver_;
    std::vector<CanFrameRecord> recorded_;
    std::deque<CanFrameRecord> heard_;
    mutable std::condition_variable heardChanged_;
    Transfer transfer_;  // only the serving thread touches it
    // The heartbeat's period and when it is due next; the serving thread's.
    std::uint32_t beatPeriod_ = 0;
    std::optional<std::chrono::steady_clock::time_point> nextBeat_;
    Cia402StateMachine power_;

    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> unanswered_{0};

    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The objects one part of the drive serves on a node through devices
// (SetObjectDevice), each handed back to the node's dictionary when this
// goes. Not for use from several threads at once.
class CanObjectDevices {
public:
    CanObjectDevices() = default;
    CanObjectDevices(const CanObjectDevices&) = delete;
    CanObjectDevices& operator=(const CanObjectDevices&) = delete;
    ~CanObjectDevices();

    // Puts a device behind object `index`, sub-index `subIndex` of `node`,
    // which must outlive this object (every call names the same node).
    void Serve(CanOpenNode& node, std::uint16_t index, std::uint8_t subIndex, CanOpenNode::ObjectReader reader,
               CanOpenNode::ObjectWriter writer);
    // The node served, or none yet.
    CanOpenNode* Node() const { return node_; }

private:
    CanOpenNode* node_ = nullptr;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> served_;
};

}  // namespace drivesim
