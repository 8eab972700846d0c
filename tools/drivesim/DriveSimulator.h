#pragma once
// The drive's side of the serial frame, for tests and measurements.
//
// It keeps each parameter block as a raw byte image by serial index,
// answers read (1) and write (2) messages from those images (a message of
// fewer words than the block reads or writes its leading fields; a block's
// identity images come from DriveProfile), checks both
// frame checksums of every request, echoes the request's sequence bits and
// answers with five header bytes (0xFF, operation, status, index, data
// words) followed by the data. Faults queued with QueueFault apply to the
// following requests, one each; a fault that names a serial index (and an
// operation) waits for a request of that index (and operation).
//
// Two ways in: StartPty serves a pseudo-terminal whose slave path the
// server opens as its serial port; AnswerFrame answers one request frame
// handed over by a comm gateway program (see GatewayPump). Both may run at
// once. Every member function may be called from any thread.
//
// Later behaviour (store/restore, ...) plugs in through SetOperationHandler.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/drivesim/SimTypes.h"

namespace drivesim {

class PtyPort;

// How the drive seals the CRC word of a checksummed block it sends
// (BlockCatalog.h): with the CRC of the bytes before it, or, for tests, with
// a wrong CRC, with 0x0000 (an erased image) or with 0xCDCD (factory image).
enum class ReplyChecksum { Sealed, Wrong, Zero, FactoryDefault };

// One checksummed image the drive received whole, and the CRC-16 residue of
// it (0 when its CRC word was right).
struct ImageCheck {
    std::uint16_t index = 0;
    std::uint16_t residue = 0;
};

class DriveSimulator {
public:
    using OperationHandler = std::function<Answer(const Request&)>;

    explicit DriveSimulator(SimulatorOptions options = {});
    DriveSimulator(const DriveSimulator&) = delete;
    DriveSimulator& operator=(const DriveSimulator&) = delete;
    ~DriveSimulator();

    // Serves the serial frame on a new pseudo-terminal and returns the path
    // of its slave. Throws std::runtime_error when no pty can be made.
    std::string StartPty();
    // Ends the pty service (if any); blocks until its thread has ended.
    void Stop();
    // Hangs up the drive's side of the pty now, as a pulled-out adapter
    // does (see PtyPort::HangUp); blocks until the pty service has ended.
    // A Disconnect fault does the same on its request. StartPty serves a
    // new pty (under a new path) afterwards.
    void HangUp();
    // Whether the pty has been hung up (until the next StartPty).
    bool IsHungUp() const { return hungUp_; }

    // Answers one whole request frame (start byte to data checksum). No
    // value when the drive stays silent. A late-reply fault sleeps here.
    std::optional<std::vector<std::uint8_t>> AnswerFrame(const std::vector<std::uint8_t>& frame);

    void SetBlockImage(std::uint16_t index, std::vector<std::uint8_t> image);
    std::optional<std::vector<std::uint8_t>> GetBlockImage(std::uint16_t index) const;
    // Every block image at once (a whole project's worth), by serial index;
    // the setter replaces them all.
    std::map<std::uint16_t, std::vector<std::uint8_t>> BlockImages() const;
    void SetBlockImages(std::map<std::uint16_t, std::vector<std::uint8_t>> images);

    // Makes the drive the firmware of feature level `level` for every block
    // of the block catalog (BlockCatalog.h): a block the level has gets its
    // power-up image at that level (zeros but for the catalog's power-up
    // fields), one it lacks loses its image
    // (a request answers kStatusUnknownIndex). From then on a read or write
    // of such a block covers at most its size, and a write of a read-only
    // block is refused (kStatusRefused); the test sets live values with
    // SetBlockImage. Blocks outside the catalog keep their images and rules.
    // Blocks that follow the firmware's family (CatalogBlock::byFamilyLevel)
    // take their layout at `familyLevel` instead; 0, a firmware of no family
    // level, has none of them.
    void ApplyCatalog(std::uint32_t level, std::uint32_t familyLevel = 0);

    // The CRC word the drive puts into its replies of a checksummed block
    // (Sealed unless told otherwise).
    void SetReplyChecksum(std::uint16_t index, ReplyChecksum kind);
    // The checks of every checksummed image written whole so far, oldest
    // first (the newest kJournalCapacity).
    std::vector<ImageCheck> ImageChecks() const;

    // How many reboot requests the drive took: writes of the operational
    // mode block (serial index 0x81) carrying mode 0 and the reboot command
    // word.
    std::size_t RebootRequests() const;

    // A silent drive takes (and journals) every request and answers none,
    // until it is told to speak again.
    void SetSilent(bool silent);
    // A drive silent while `silence` holds (asked before each request is
    // handled, with no lock of the simulator held); none: never.
    void SetSilence(std::function<bool()> silence);

    void QueueFault(Fault fault);
    void ClearFaults();
    std::size_t PendingFaults() const;

    void SetRs485Echo(bool on);
    void SetPaceBaud(std::int32_t baud);
    void SetServiceVariant(bool on);

    // Replaces the answer to one operation code (message byte 1 without the
    // sequence bits 2-5, so bits 0-1 and 6-7). `requestCarriesData` tells
    // the frame reader whether requests of that operation have a data part
    // (of 2 x words bytes, or one more when its checksum says so).
    void SetOperationHandler(std::uint8_t operation, OperationHandler handler, bool requestCarriesData);

    // A block the drive takes as a command rather than as an image (see
    // NonVolatileMemory.h): a write of it, in a serial frame or on a CANopen
    // node of this drive, goes to `handler`, which answers the status
    // (kNoAnswer: the drive sends nothing back), and the block's image
    // stays as it was. An empty handler removes it.
    using CommandHandler = std::function<std::uint8_t(const std::vector<std::uint8_t>& data)>;
    void SetCommandHandler(std::uint16_t index, CommandHandler handler);
    // Hands a write of `index` to its command handler: the status, or none
    // when the block has no handler.
    std::optional<std::uint8_t> WriteCommand(std::uint16_t index, const std::vector<std::uint8_t>& data);

    // A block whose reads the drive answers from a device behind it (a
    // memory window, a pointer, an encoder's answer) rather than from its
    // image: a read of it in a serial frame goes to `handler`. An empty
    // handler removes it.
    using ReadHandler = std::function<Answer(const Request& request)>;
    void SetReadHandler(std::uint16_t index, ReadHandler handler);

    // Behaviour that keeps other images in step with a block: after every
    // write of block `index` (in a serial frame, on a CANopen node of this
    // drive, or through SetBlockImage) `follower` runs under the
    // simulator's lock with all images by serial index; it may change any
    // of them and must not call the simulator. An empty follower removes it.
    using ImageFollower = std::function<void(std::map<std::uint16_t, std::vector<std::uint8_t>>& images)>;
    void SetImageFollower(std::uint16_t index, ImageFollower follower);

    // The drive's own procedures (DriveProcedures.h): `hook` runs under the
    // simulator's lock with all images by serial index, before each read of
    // a block in a serial frame is answered from its image (write false) and
    // after each write of a block's image in a serial frame has been stored
    // and followed (write true), and where another face of the drive tells
    // of its own access (NoteAccess). It may change any image and must not
    // call the simulator. An empty hook removes it.
    using AccessHook = std::function<void(std::uint16_t index, bool write,
                                          std::map<std::uint16_t, std::vector<std::uint8_t>>& images)>;
    void SetAccessHook(AccessHook hook);
    // Further hooks of the same kind, run after that one in the order they
    // were added (the moving motor beside the procedures); the id removes it.
    int AddAccessHook(AccessHook hook);
    void RemoveAccessHook(int id);
    // An access of block `index` that did not come in a serial frame (a
    // CANopen node's read, before it takes the image; its write, after it
    // stored it; a procedure's own change): runs the access hooks as a
    // serial access does, so the drive behaves the same on every link.
    void NoteAccess(std::uint16_t index, bool write);

    // The drive control words the amplifier enable block's writes carried,
    // oldest first: Drive_Control (the first word of every write) and
    // Drive_Control_1 (the second word, where a write carries it).
    std::vector<std::uint16_t> ReceivedControlWords() const;
    std::vector<std::uint16_t> ReceivedSecondControlWords() const;

    // The drive's serial address. Set: the drive answers only the frames
    // that carry it and hands the others to the drives that share its byte
    // stream (AddDriveOnLine), staying silent when none owns them. None (the
    // start): every frame is the drive's.
    void SetDriveAddress(std::optional<std::uint8_t> address);
    std::optional<std::uint8_t> GetDriveAddress() const;
    // Which address of its serial link block (serial index 0x05: RS-232
    // address, RS-232 baud code, RS-485 address, RS-485 baud code) the drive
    // answers at: after each write of that block it answered, it takes the
    // new address from the image. None: the address stays as it is set.
    enum class LinkKind { None, Rs232, Rs485 };
    void FollowLinkBlock(LinkKind kind);
    // Another drive on this drive's byte stream (an RS-485 line, or several
    // drives behind one USB adapter). Not owned; it must outlive this
    // drive's service.
    void AddDriveOnLine(DriveSimulator* other);

    SimulatorStats Stats() const;

    // Every answer leaves `delay` late, on top of a late-reply fault.
    void SetReplyDelay(std::chrono::milliseconds delay);

    // The requests taken so far (good header checksum), oldest first; only
    // the newest kJournalCapacity are kept.
    static constexpr std::size_t kJournalCapacity = 65536;
    std::vector<JournalEntry> Journal() const;
    void ClearJournal();
    // Waits until the journal holds `count` entries; false when `timeout`
    // passed first.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Outgoing {
        bool send = false;
        std::vector<std::uint8_t> frame;
        std::chrono::milliseconds delay{0};
        // Hang up instead of answering.
        bool hangUp = false;
    };
    struct Handler {
        OperationHandler answer;
        bool carriesData = false;
    };
    struct Parse;

    Outgoing Respond(const std::uint8_t* frame, std::size_t length, bool dataChecksumGood,
                     std::chrono::steady_clock::time_point firstByte);
    Parse ParseStream(const std::vector<std::uint8_t>& rx, bool idle);
    bool CarriesData(std::uint8_t operation) const;
    std::chrono::nanoseconds ByteTime() const;
    void ServePty();

    Answer ReadBlock(const Request& request);
    Answer WriteBlock(const Request& request);
    // Runs the follower of `index`, if any (lock_ held).
    void Follow(std::uint16_t index);
    // Runs every access hook (lock_ held).
    void Hook(std::uint16_t index, bool write);
    // A request taken and left without an answer (lock_ not held).
    void CountUnanswered();

    mutable std::mutex lock_;  // guards the members up to stats_
    std::map<std::uint16_t, std::vector<std::uint8_t>> images_;
    struct CatalogLimit {
        std::size_t size = 0;
        bool writable = true;
        bool checksummed = false;
        std::uint16_t resetsBitsOf = 0;  // see CatalogBlock::resetsBitsOf
    };
    std::map<std::uint16_t, ReplyChecksum> replyChecksums_;
    std::deque<ImageCheck> imageChecks_;
    std::size_t rebootRequests_ = 0;
    std::map<std::uint16_t, CatalogLimit> catalogLimits_;  // by serial index
    std::deque<Fault> faults_;
    std::map<std::uint8_t, Handler> handlers_;
    std::map<std::uint16_t, CommandHandler> commandHandlers_;
    std::map<std::uint16_t, ReadHandler> readHandlers_;
    std::map<std::uint16_t, ImageFollower> followers_;
    AccessHook accessHook_;
    std::vector<std::pair<int, AccessHook>> moreHooks_;
    int nextHookId_ = 1;
    SimulatorStats stats_;
    std::vector<std::uint16_t> controlWords_;
    std::vector<std::uint16_t> secondControlWords_;
    std::deque<JournalEntry> journal_;
    mutable std::condition_variable changed_;  // the journal grew

    std::atomic<bool> echo_;
    std::atomic<std::int32_t> paceBaud_;
    std::atomic<bool> serviceVariant_;
    std::atomic<bool> silent_{false};
    std::function<bool()> silence_;  // guarded by lock_
    std::atomic<std::int64_t> replyDelayMs_{0};
    std::atomic<int> address_{-1};
    std::atomic<int> linkKind_{0};
    std::vector<DriveSimulator*> lineDrives_;  // guarded by lock_

    std::unique_ptr<PtyPort> pty_;
    std::thread ptyThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> hangUpRequested_{false};
    std::atomic<bool> hungUp_{false};
};

}  // namespace drivesim
