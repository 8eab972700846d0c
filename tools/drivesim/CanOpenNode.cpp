/*
 * Answers on a CAN channel as the CANopen node of a simulated drive. Start opens the bus and runs
 * Serve on a thread, which sends heartbeats, records what it hears and passes each frame on by
 * identifier: to network commands, SDO requests or a frame handler. An SDO upload ends in
 * ReadObject and a download in WriteObject, which look through registered devices, the node's
 * dictionary and the drive's block images and return 0 or a code that HandleSdo turns into an
 * abort or silence. lock_ guards what other threads share with the serving thread and is released
 * before a callback, a drive call or a bus write, so a callback may use the node's methods.
 */
#include "tools/drivesim/CanOpenNode.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/can/CanLib.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanObjectTable.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/ImageBytes.h"
#include "tools/drivesim/SimCrc.h"
#include "tools/drivesim/SimTypes.h"

namespace drivesim {

namespace {
namespace can_open_node {

// The CANopen default identifiers. Network commands come to all nodes at 0; the others are bases
// to which the node id is added, so node 5 takes requests at 0x605 and answers at 0x585.
constexpr std::uint32_t kNmt = 0x000;
constexpr std::uint32_t kSdoRequest = 0x600;
constexpr std::uint32_t kSdoAnswer = 0x580;
constexpr std::uint32_t kBootUp = 0x700;
constexpr std::size_t kHeardCapacity = 4096;
// Milliseconds a write may wait for the frame to go out.
constexpr std::uint32_t kTxWait = 100;
constexpr std::uint16_t kControlWord = 0x6040;
constexpr std::uint16_t kStatusWord = 0x6041;
constexpr std::uint16_t kNodeIdObject = 0x100B;
constexpr std::uint16_t kDeviceType = 0x1000;
constexpr std::uint16_t kErrorRegister = 0x1001;
constexpr std::uint16_t kHeartbeatTime = 0x1017;
constexpr std::uint16_t kIdentity = 0x1018;
constexpr std::uint16_t kModesOfOperation = 0x6060;
constexpr std::uint16_t kModesOfOperationDisplay = 0x6061;
// Shares its identifier with the boot-up message; the single data byte tells them apart, 0 for
// boot-up and the node's state for a heartbeat.
constexpr std::uint32_t kHeartbeat = 0x700;
// The error register's generic error bit.
constexpr std::uint8_t kGenericError = 0x01;
// The identity blocks' fields behind the identity object (sub-index of the
// field in the block as DriveProfile lays it out, from 1): the control
// board's hardware id and serial number text, the firmware's version and
// variant words (from level 10).
constexpr std::size_t kHardwareIdField = 1;
constexpr std::size_t kSerialNumberField = 4;
constexpr std::size_t kVersionWordField = 9;
constexpr std::size_t kVariantWordField = 10;
// Serial numbers keep their last nine digits, so that any fits 32 bits.
constexpr std::uint64_t kSerialDigits = 1000000000;
// Holds the rate in kbit/s as two bytes, low byte first.
constexpr std::uint16_t kBitRateObject = 0x2100;
// What WriteObject gives back for a write the drive leaves unanswered.
constexpr std::uint32_t kLeaveUnanswered = 0xFFFFFFFF;

// The boot loader's image objects, outside the block catalog: one chunk
// whole at sub-index 1 per write, never read; the serial index of the block
// whose command handler takes it.
std::optional<std::uint16_t> ImageBlockOf(std::uint16_t object)
{
    switch (object) {
    case 0x2085:
        return 0x85;
    case 0x2089:
        return 0x89;
    default:
        return std::nullopt;
    }
}

using image_bytes::LittleEndian;

// Field `field` (from 1) of an identity block's image as `level` lays the
// block out; empty when the image or the level has no such field.
std::vector<std::uint8_t> ProfileFieldOf(const std::optional<std::vector<std::uint8_t>>& image,
                                         std::uint16_t serialIndex, std::size_t field, std::uint32_t level)
{
    // Only the feature level matters here, since the widths depend on it; the rest of the profile
    // stays at its defaults.
    DriveProfile profile;
    profile.featureLevel = level;
    const std::vector<std::uint8_t> widths = ProfileFieldWidths(profile, serialIndex);
    if (!image || field == 0 || field > widths.size())
        return {};
    // A field starts where the widths before it end: with widths 4, 2 and 8, field 3 starts at
    // byte 6.
    std::size_t offset = 0;
    for (std::size_t i = 1; i < field; ++i)
        offset += widths[i - 1];
    const std::size_t bytes = widths[field - 1];
    // An image may be shorter than the layout; a field that doesn't fit whole counts as absent
    // rather than being cut.
    if (offset + bytes > image->size())
        return {};
    return {image->begin() + static_cast<std::ptrdiff_t>(offset),
            image->begin() + static_cast<std::ptrdiff_t>(offset + bytes)};
}

// Reads up to four bytes, low byte first. Fewer bytes leave the upper part zero, so E8 03 gives
// 1000 and an empty vector gives 0, which callers use as the value of a missing field.
std::uint32_t WordOf(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 4); ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
}

}  // namespace can_open_node
}  // namespace

CanOpenNode::CanOpenNode(DriveSimulator* drive, std::uint8_t nodeId, std::uint32_t featureLevel)
    : drive_(drive),
      nodeId_(nodeId),
      featureLevel_(featureLevel)
{
    // Each object gets its full size here because later bus writes keep the size they find.
    for (const CanOwnObject& object : CanOwnObjects()) {
        objects_[{object.index, object.subIndex}] = std::vector<std::uint8_t>(object.bytes, 0);
        if (object.readOnly)
            readOnly_.insert({object.index, object.subIndex});
    }
    // These come after the loop, which would otherwise overwrite them with zeros.
    objects_[{can_open_node::kNodeIdObject, 0}].assign(1, nodeId);
    objects_[{can_open_node::kDeviceType, 0}] = can_open_node::LittleEndian(kCanDeviceType, 4);
    objects_[{can_open_node::kIdentity, 0}] = {4};
}

CanOpenNode::~CanOpenNode()
{
    // The serving thread uses this object, so it must have ended before the members go away.
    Stop();
}

// Restarts the node when it is already running. On failure it returns false with the channel
// closed and handle_ still negative, so SendFrame refuses and Stop has nothing to close.
bool CanOpenNode::Start(std::int32_t channel, std::int32_t bitRate)
{
    Stop();
    canInitializeLibrary();
    const canHandle handle = canOpenChannel(channel, 0);
    if (handle < 0)
        return false;
    if (canSetBusParams(handle, bitRate, 0, 0, 0, 0, 0) != canOK || canBusOn(handle) != canOK) {
        canClose(handle);
        return false;
    }
    handle_ = handle;
    // Kept in bits per second, because TakeLinkSettings compares it with a kbit/s value times
    // 1000.
    bitRate_ = CanBitRateOf(bitRate);
    {
        std::lock_guard guard(lock_);
        // The bit rate object shows the rate in force: 500000 becomes 500, stored as F4 01.
        const std::int32_t kbit = bitRate_ / 1000;
        objects_[{can_open_node::kBitRateObject, 0}] = {static_cast<std::uint8_t>(kbit),
                                                        static_cast<std::uint8_t>(kbit >> 8)};
    }
    // Stop has just set this flag; it must be cleared before the thread starts, or Serve would
    // return at once.
    stopping_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// May be called more than once and before Start. The thread is joined before the channel is closed
// because it reads and writes through handle_. Serve looks at the flag between frames, and its
// read waits 50 ms at most.
void CanOpenNode::Stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (handle_ >= 0) {
        canBusOff(handle_);
        canClose(handle_);
        handle_ = -1;
    }
}

// Sets an object from the node's side: no read-only check, no write observer, and the object takes
// the size of the new value, which later bus writes then keep. An object that doesn't exist yet is
// created.
void CanOpenNode::SetObject(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t> value)
{
    std::lock_guard guard(lock_);
    objects_[{index, subIndex}] = std::move(value);
}

// Reads as an SDO upload would, so a device's reader is called and may act. Any abort code becomes
// an empty result; unlike an upload, the read isn't noted with the drive.
std::optional<std::vector<std::uint8_t>> CanOpenNode::GetObject(std::uint16_t index, std::uint8_t subIndex) const
{
    std::vector<std::uint8_t> value;
    if (ReadObject(index, subIndex, &value) != 0)
        return std::nullopt;
    return value;
}

// Faults are used up in order, one for each frame that passes through Answer.
void CanOpenNode::QueueFault(CanFault fault)
{
    std::lock_guard guard(lock_);
    faults_.push_back(fault);
}

void CanOpenNode::ClearFaults()
{
    std::lock_guard guard(lock_);
    faults_.clear();
}

// The frames with identifiers 0x500 to 0x5FF, kept apart from the heard ones so that heavy traffic
// doesn't push them out. They stay until ClearHeard.
std::vector<CanFrameRecord> CanOpenNode::RecordedFrames() const
{
    std::lock_guard guard(lock_);
    return recorded_;
}

// Oldest first, and no more than the last kHeardCapacity frames.
std::vector<CanFrameRecord> CanOpenNode::HeardFrames() const
{
    std::lock_guard guard(lock_);
    return {heard_.begin(), heard_.end()};
}

void CanOpenNode::ClearHeard()
{
    std::lock_guard guard(lock_);
    heard_.clear();
    recorded_.clear();
}

// Counts the frames held now, not those since the call: frames heard earlier satisfy it at once
// unless ClearHeard came first. A count above kHeardCapacity can only time out.
bool CanOpenNode::WaitForHeard(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(lock_);
    return heardChanged_.wait_for(guard, timeout, [&] { return heard_.size() >= count; });
}

// Sends straight to the bus, past the queued faults and without adding to sent_. Returns false
// before Start, after Stop and for more than eight bytes.
bool CanOpenNode::SendFrame(std::uint32_t id, const std::vector<std::uint8_t>& data)
{
    if (handle_ < 0 || data.size() > 8)
        return false;
    return canWriteWait(handle_, static_cast<std::int32_t>(id), data.data(), static_cast<std::uint32_t>(data.size()), 0,
                        can_open_node::kTxWait) == canOK;
}

// Sends the heartbeat when it is due and returns how many milliseconds Serve may wait for the next
// frame.
std::uint32_t CanOpenNode::Beat()
{
    std::uint32_t period = 0;
    {
        std::lock_guard guard(lock_);
        // Read afresh on every turn, so a write to the heartbeat time takes effect without a
        // restart.
        period = can_open_node::WordOf(objects_[{can_open_node::kHeartbeatTime, 0}]);
    }
    const auto now = std::chrono::steady_clock::now();
    // A period of 0 turns the heartbeat off. Forgetting the due time makes a later period start
    // from fresh, even when it equals the old one.
    if (period == 0) {
        nextBeat_.reset();
        return 50;
    }
    // A new period counts from when it was seen.
    if (!nextBeat_ || beatPeriod_ != period) {
        beatPeriod_ = period;
        nextBeat_ = now + std::chrono::milliseconds(period);
    }
    if (now >= *nextBeat_) {
        const std::uint8_t state = state_;
        canWriteWait(handle_, static_cast<std::int32_t>(can_open_node::kHeartbeat + nodeId_), &state, 1, 0,
                     can_open_node::kTxWait);
        // Counted from the due time, not from now, so that small delays don't add up: with a
        // period of 100 ms, a beat due at 1000 and sent at 1003 is followed by one at 1100. A node
        // more than a period behind starts again from now instead of sending a burst.
        nextBeat_ = *nextBeat_ + std::chrono::milliseconds(period);
        if (*nextBeat_ < now)
            nextBeat_ = now + std::chrono::milliseconds(period);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*nextBeat_ - now).count();
    // At least 1, since a remainder under a millisecond rounds down to 0 and would make Serve
    // spin; at most 50, so that Stop and a changed period are noticed soon.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(left, 1, 50));
}

void CanOpenNode::Serve()
{
    while (!stopping_) {
        std::int32_t id = 0;
        std::uint8_t data[8] = {};
        std::uint32_t dlc = 0;
        const std::uint32_t wait = Beat();
        // A timeout and a read error are treated alike: the next turn checks the stop flag and the
        // heartbeat again.
        if (canReadWait(handle_, &id, data, &dlc, nullptr, nullptr, wait) != canOK)
            continue;
        {
            std::lock_guard guard(lock_);
            // The length is capped because the buffer holds eight bytes.
            CanFrameRecord record{static_cast<std::uint32_t>(id), {data, data + std::min<std::uint32_t>(dlc, 8)}};
            if (id >= 0x500 && id <= 0x5FF)
                recorded_.push_back(record);
            if (heard_.size() >= can_open_node::kHeardCapacity)
                heard_.pop_front();
            heard_.push_back(std::move(record));
        }
        // Waiters wake before the frame is handled, so a frame that has been heard may not have
        // been answered yet.
        heardChanged_.notify_all();
        Handle(static_cast<std::uint32_t>(id), data, dlc);
    }
}

// Runs on the serving thread, so the next frame is read only once this one has been dealt with.
void CanOpenNode::Handle(std::uint32_t id, const std::uint8_t* data, std::uint32_t dlc)
{
    if (id == can_open_node::kNmt) {
        HandleNmt(data, dlc);
    } else if (id == can_open_node::kSdoRequest + nodeId_) {
        HandleSdo(data, dlc);
    } else {
        // Copied under the lock and called without it: the handler may then call SetObject or
        // SetFrameHandler without a deadlock.
        FrameHandler handler;
        {
            std::lock_guard guard(lock_);
            handler = frameHandler_;
        }
        if (handler)
            handler(id, {data, data + std::min<std::uint32_t>(dlc, 8)});
    }
}

// Puts callbacks in front of one object. With only a reader or only a writer, the other direction
// still goes to the dictionary or the drive; with neither, the device is removed.
void CanOpenNode::SetObjectDevice(std::uint16_t index, std::uint8_t subIndex, ObjectReader reader, ObjectWriter writer)
{
    std::lock_guard guard(lock_);
    if (!reader && !writer)
        devices_.erase({index, subIndex});
    else
        devices_[{index, subIndex}] = {std::move(reader), std::move(writer)};
}

void CanOpenNode::SetFrameHandler(FrameHandler handler)
{
    std::lock_guard guard(lock_);
    frameHandler_ = std::move(handler);
}

// The observer hears of bus writes stored in the node's own dictionary, not of those taken by a
// device or by one of the drive's blocks.
void CanOpenNode::SetWriteObserver(WriteObserver observer)
{
    std::lock_guard guard(lock_);
    writeObserver_ = std::move(observer);
}

// Node id 0 in the second byte addresses all nodes. Network commands get no answer; only a reset
// shows on the bus, through its boot-up message.
void CanOpenNode::HandleNmt(const std::uint8_t* data, std::uint32_t dlc)
{
    if (dlc < 2 || (data[1] != 0 && data[1] != nodeId_))
        return;
    // Start leads to operational (0x05), stop to stopped (0x04) and 0x80 to pre-operational
    // (0x7F), the state values a heartbeat carries. 0x81 and 0x82, the two resets, are handled
    // alike, and neither clears the dictionary.
    switch (data[0]) {
    case 0x01:
        state_ = 0x05;
        break;
    case 0x02:
        state_ = 0x04;
        break;
    case 0x80:
        state_ = 0x7F;
        break;
    case 0x81:
    case 0x82:
        transfer_ = Transfer{};
        state_ = 0x7F;
        // Taken before the boot-up message, so that it already goes out under the new node id and
        // at the new bit rate.
        TakeLinkSettings();
        // Goes through Answer, so a queued fault can strike the boot-up message too.
        Answer({0x00}, can_open_node::kBootUp + nodeId_);
        break;
    default:
        break;
    }
}

// A written node id or bit rate waits in the dictionary until a reset brings it here. A value out
// of range leaves the current setting in force.
void CanOpenNode::TakeLinkSettings()
{
    std::vector<std::uint8_t> node;
    std::vector<std::uint8_t> rate;
    {
        std::lock_guard guard(lock_);
        node = objects_[{can_open_node::kNodeIdObject, 0}];
        rate = objects_[{can_open_node::kBitRateObject, 0}];
    }
    // CANopen node ids run from 1 to 127. After 12 was written, requests are taken at 0x60C.
    if (!node.empty() && node[0] >= 1 && node[0] <= 127)
        nodeId_ = node[0];
    if (rate.size() < 2)
        return;
    // Low byte first: F4 01 gives 500 kbit/s.
    const std::int32_t kbit = rate[0] | rate[1] << 8;
    // An unchanged rate returns early, so an ordinary reset doesn't disturb the bus.
    if (kbit < 1 || kbit > 1000 || kbit * 1000 == bitRate_)
        return;
    // The node leaves the bus at its old rate and comes back at the new one.
    if (canSetBusParams(handle_, kbit * 1000, 0, 0, 0, 0, 0) == canOK)
        bitRate_ = kbit * 1000;
}

// The way out for SDO answers, aborts and boot-up messages. It applies at most one queued fault,
// and that fault alters only the frame: what the request did to an object or to transfer_ stays
// done.
void CanOpenNode::Answer(std::vector<std::uint8_t> frame, std::uint32_t id)
{
    std::optional<CanFault> fault;
    {
        std::lock_guard guard(lock_);
        if (!faults_.empty()) {
            fault = faults_.front();
            faults_.pop_front();
        }
    }
    if (fault) {
        switch (fault->kind) {
        case CanFaultKind::NoAnswer:
            // Counted as unanswered instead of sent, so the two counters together cover each call.
            ++unanswered_;
            return;
        case CanFaultKind::Abort:
            // Bytes 1 to 3 stay as they were, which in the answer to an initiate request are the
            // index and sub-index. The abort code follows in bytes 4 to 7, low byte first.
            frame.resize(8, 0);
            frame[0] = 0x80;
            for (int i = 0; i < 4; ++i)
                frame[4 + i] = static_cast<std::uint8_t>(fault->value >> (8 * i));
            break;
        case CanFaultKind::OtherCommand:
            if (!frame.empty())
                frame[0] = static_cast<std::uint8_t>(fault->value);
            break;
        case CanFaultKind::DataLength:
            // Keeps the length between 1 and 8: 0 gives one byte, 12 gives eight. A longer frame
            // is filled with zeros.
            frame.resize(std::clamp<std::uint32_t>(fault->value, 1, 8), 0);
            break;
        case CanFaultKind::LateAnswer:
            // Sleeps on the serving thread without the lock: other threads can still use the node,
            // but heartbeats and further requests wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->value));
            break;
        }
    }
    // Counted before it goes on the bus: whoever has received the answer
    // must find it counted. Counted after, a clock that asks once the
    // transfer has ended could take the answer for silence and let its
    // time run while this thread waits for the CPU.
    ++sent_;
    canWriteWait(handle_, static_cast<std::int32_t>(id), frame.data(), static_cast<std::uint32_t>(frame.size()), 0,
                 can_open_node::kTxWait);
}

// Ends the transfer and sends the abort: for object 0x6040, sub-index 0, the frame starts 80 40 60
// 00 and the code follows, low byte first. The index and sub-index come in by value, so callers
// may pass those of transfer_ although it is cleared first.
void CanOpenNode::Abort(std::uint16_t index, std::uint8_t subIndex, std::uint32_t code)
{
    transfer_ = Transfer{};
    std::vector<std::uint8_t> frame = {0x80, static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8),
                                       subIndex};
    for (int i = 0; i < 4; ++i)
        frame.push_back(static_cast<std::uint8_t>(code >> (8 * i)));
    Answer(std::move(frame), can_open_node::kSdoAnswer + nodeId_);
}

// Answers one SDO request. Only one transfer is kept at a time, so a new initiate request replaces
// an unfinished one.
void CanOpenNode::HandleSdo(const std::uint8_t* request, std::uint32_t dlc)
{
    if (dlc < 8) {
        // A request is always a whole frame.
        Abort(transfer_.index, transfer_.subIndex, kAbortCommand);
        return;
    }
    const std::uint8_t command = request[0];
    // The top three bits choose the service: 0x2B gives 1, 0x40 gives 2, 0x60 gives 3 and 0x80
    // gives 4.
    const std::uint8_t specifier = command >> 5;
    const std::uint16_t index = static_cast<std::uint16_t>(request[1] | request[2] << 8);
    const std::uint8_t subIndex = request[3];
    const std::uint32_t answerId = can_open_node::kSdoAnswer + nodeId_;
    // A refused write aborts; one the drive does not answer ends silently.
    const auto refuse = [this](std::uint16_t object, std::uint8_t sub, std::uint32_t code) {
        if (code != can_open_node::kLeaveUnanswered) {
            Abort(object, sub, code);
            return;
        }
        transfer_ = Transfer{};
        ++unanswered_;
    };

    switch (specifier) {
    case 1: {  // download initiate
        std::vector<std::uint8_t> current;
        // Looks the object up before any data is taken, so a missing one aborts here and not after
        // the last segment. A write-only object is let through, as it can be written though it has
        // no value to show.
        const std::uint32_t found = ReadObject(index, subIndex, &current, ReadPurpose::DownloadCheck);
        if (found != 0 && found != kAbortWriteOnly) {
            Abort(index, subIndex, found);
            return;
        }
        if ((command & 0x02) != 0) {
            // Expedited: the size from the command when it gives one, else
            // the object's own size (up to the four bytes a frame carries):
            // a command object acts on exactly what it takes.
            std::size_t n = 4;
            // Bits 2 and 3 count the unused bytes: 0x2B has 2 there, so two of the four bytes are
            // data.
            if ((command & 0x01) != 0)
                n = 4 - ((command >> 2) & 0x03);
            else if (found == 0 && !current.empty())
                n = std::min<std::size_t>(current.size(), 4);
            const std::uint32_t written = WriteObject(index, subIndex, {request + 4, request + 4 + n});
            if (written != 0) {
                refuse(index, subIndex, written);
                return;
            }
            Answer({0x60, request[1], request[2], subIndex, 0, 0, 0, 0}, answerId);
            return;
        }
        // The data is only gathered from here on; the object is written once the last segment has
        // come. A size announced in the request isn't used.
        transfer_ = Transfer{};
        transfer_.active = true;
        transfer_.upload = false;
        transfer_.index = index;
        transfer_.subIndex = subIndex;
        Answer({0x60, request[1], request[2], subIndex, 0, 0, 0, 0}, answerId);
        return;
    }
    case 0: {  // download segment
        if (!transfer_.active || transfer_.upload) {
            Abort(index, subIndex, kAbortCommand);
            return;
        }
        const std::uint8_t toggle = (command >> 4) & 1;
        // The toggle bit alternates from segment to segment. Without this check a repeated segment
        // would be appended twice.
        if (toggle != transfer_.toggle) {
            Abort(transfer_.index, transfer_.subIndex, kAbortToggle);
            return;
        }
        // 0x0B marks a last segment with five unused bytes, so only the two bytes after the
        // command are taken.
        const std::size_t unused = (command >> 1) & 0x07;
        transfer_.data.insert(transfer_.data.end(), request + 1, request + 8 - unused);
        transfer_.toggle ^= 1;
        // Echoes the toggle bit of the request, 0x20 or 0x30, not the flipped one the next segment
        // must carry.
        const std::uint8_t answer = static_cast<std::uint8_t>(0x20 | (toggle << 4));
        if ((command & 0x01) != 0) {
            const std::uint32_t written = WriteObject(transfer_.index, transfer_.subIndex, transfer_.data);
            if (written != 0) {
                refuse(transfer_.index, transfer_.subIndex, written);
                return;
            }
            transfer_ = Transfer{};
        }
        Answer({answer, 0, 0, 0, 0, 0, 0, 0}, answerId);
        return;
    }
    case 2: {  // upload initiate
        // Noted before the read, so an upload that aborts counts as an access as well. The check
        // ahead of a download doesn't count.
        NoteRead(index);
        std::vector<std::uint8_t> value;
        const std::uint32_t found = ReadObject(index, subIndex, &value);
        if (found != 0) {
            Abort(index, subIndex, found);
            return;
        }
        std::vector<std::uint8_t> frame = {0, request[1], request[2], subIndex, 0, 0, 0, 0};
        // Up to four bytes fit into the answer itself. The command byte tells the unused ones:
        // 0x43 for four bytes of data, 0x4B for two, 0x4F for one.
        if (value.size() <= 4 && !value.empty()) {
            frame[0] = static_cast<std::uint8_t>(0x43 | ((4 - value.size()) << 2));
            std::copy(value.begin(), value.end(), frame.begin() + 4);
            transfer_ = Transfer{};
        } else {
            // Longer values are announced with their size and fetched in segments. An empty value
            // comes this way too: size 0, then a single segment with no data.
            frame[0] = 0x41;
            const auto size = static_cast<std::uint32_t>(value.size());
            for (int i = 0; i < 4; ++i)
                frame[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
            transfer_ = Transfer{};
            transfer_.active = true;
            transfer_.upload = true;
            transfer_.index = index;
            transfer_.subIndex = subIndex;
            // The segments are served from this copy, so a change to the object midway doesn't mix
            // old and new bytes.
            transfer_.data = std::move(value);
        }
        Answer(std::move(frame), answerId);
        return;
    }
    case 3: {  // upload segment
        if (!transfer_.active || !transfer_.upload) {
            Abort(index, subIndex, kAbortCommand);
            return;
        }
        const std::uint8_t toggle = (command >> 4) & 1;
        if (toggle != transfer_.toggle) {
            Abort(transfer_.index, transfer_.subIndex, kAbortToggle);
            return;
        }
        transfer_.toggle ^= 1;
        // Ten bytes go out as seven and three: the first segment starts with 0x00, the second with
        // 0x19, which is toggle 1, four unused bytes and the last-segment bit.
        const std::size_t left = transfer_.data.size() - transfer_.sent;
        const std::size_t n = std::min<std::size_t>(7, left);
        const bool last = n == left;
        std::vector<std::uint8_t> frame(8, 0);
        frame[0] = static_cast<std::uint8_t>((toggle << 4) | ((7 - n) << 1) | (last ? 1 : 0));
        std::copy_n(transfer_.data.begin() + static_cast<std::ptrdiff_t>(transfer_.sent), n, frame.begin() + 1);
        transfer_.sent += n;
        // Cleared only after the copy above, since this discards the data.
        if (last)
            transfer_ = Transfer{};
        Answer(std::move(frame), answerId);
        return;
    }
    // An abort is never answered.
    case 4:  // abort from the client
        transfer_ = Transfer{};
        return;
    // Services the node doesn't offer, block transfers among them, are refused with an abort.
    default:
        Abort(index, subIndex, kAbortCommand);
        return;
    }
}

// A device's reader comes before anything else; without one the read goes to ReadDictionary.
// Returns 0 with the value filled in, or an abort code.
std::uint32_t CanOpenNode::ReadObject(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t>* value,
                                      ReadPurpose purpose) const
{
    ObjectReader device;
    {
        std::lock_guard guard(lock_);
        if (const auto found = devices_.find({index, subIndex}); found != devices_.end())
            device = found->second.first;
    }
    if (device) {
        // A device's read may act (the user memory's window moves its read
        // pointer on), and a download is no read: its check of the object
        // takes the dictionary or the drive's image behind the device, and
        // asks the device only when there is nothing behind it.
        if (purpose == ReadPurpose::DownloadCheck) {
            const std::uint32_t behind = ReadDictionary(index, subIndex, value);
            if (behind != kAbortNoObject)
                return behind;
        }
        return device(value);
    }
    return ReadDictionary(index, subIndex, value);
}

// Tries the sources in a fixed order, and the first that knows the object answers: values computed
// on the spot, the node's dictionary, the boot loader's image objects, the catalog blocks, then
// the identity blocks.
std::uint32_t CanOpenNode::ReadDictionary(std::uint16_t index, std::uint8_t subIndex,
                                          std::vector<std::uint8_t>* value) const
{
    // Computed from the state machine on each read, as the error register is below, so a value
    // stored there with SetObject doesn't show.
    if (index == can_open_node::kStatusWord && subIndex == 0) {
        const std::uint16_t word = power_.StatusWord();
        *value = {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
        return 0;
    }
    if (index == can_open_node::kErrorRegister && subIndex == 0) {
        const Cia402StateMachine::State state = power_.GetState();
        const bool fault =
            state == Cia402StateMachine::State::Fault || state == Cia402StateMachine::State::FaultReactionActive;
        *value = {fault ? can_open_node::kGenericError : std::uint8_t{0}};
        return 0;
    }
    // Without a drive these sub-indexes fall through to the dictionary.
    if (index == can_open_node::kIdentity && subIndex >= 1 && subIndex <= 4 && drive_ != nullptr) {
        *value = can_open_node::LittleEndian(IdentityValue(subIndex), 4);
        return 0;
    }
    {
        std::lock_guard guard(lock_);
        const auto own = objects_.find({index, subIndex});
        if (own != objects_.end()) {
            *value = own->second;
            return 0;
        }
        // One dictionary entry claims the whole index: a sub-index missing there is reported as
        // such, and the drive's blocks aren't searched for it.
        const auto sameObject = objects_.lower_bound({index, 0});
        if (sameObject != objects_.end() && sameObject->first.first == index)
            return kAbortNoSubIndex;
    }
    if (const std::optional<std::uint32_t> image = ReadImageObject(index, subIndex))
        return *image;
    const std::optional<CatalogBlock> block = drive_ != nullptr ? FindCatalogObject(index) : std::nullopt;
    // A block the catalog doesn't lay out at this feature level is treated like an unknown one,
    // which leaves the identity blocks as the last place to look.
    const CatalogLayout* layout = block ? block->LayoutAt(featureLevel_) : nullptr;
    if (layout == nullptr) {
        ProfileField field;
        const std::uint32_t found = FindProfileField(index, subIndex, &field);
        if (found == 0)
            value->assign(field.image.begin() + static_cast<std::ptrdiff_t>(field.offset),
                          field.image.begin() + static_cast<std::ptrdiff_t>(field.offset + field.bytes));
        return found;
    }
    std::optional<std::vector<std::uint8_t>> image = drive_->GetBlockImage(block->serialIndex);
    if (!image)
        return kAbortNoObject;
    // The drive seals what it sends of a checksummed block: its last word is
    // the CRC-16 of the bytes before it, high byte first.
    if (layout->checksummed && image->size() == ImageSize(*layout) && image->size() >= 2) {
        // Only this local image is sealed, not the one the drive holds. In a 12-byte image the CRC
        // covers bytes 0 to 9 and goes into bytes 10 and 11.
        const std::size_t body = image->size() - 2;
        const std::uint16_t word = SimCrc()(image->data(), body);
        (*image)[body] = static_cast<std::uint8_t>(word >> 8);
        (*image)[body + 1] = static_cast<std::uint8_t>(word & 0xFF);
    }
    if (TravelsWhole(index)) {
        if (subIndex != 1)
            return kAbortNoSubIndex;
        *value = *image;
        return 0;
    }
    const std::optional<CatalogField> field = FieldAt(*layout, subIndex);
    // The image can be shorter than the layout, so the field's end is checked before the copy.
    if (!field || field->offset + field->bytes > image->size())
        return kAbortNoSubIndex;
    value->assign(image->begin() + static_cast<std::ptrdiff_t>(field->offset),
                  image->begin() + static_cast<std::ptrdiff_t>(field->offset + field->bytes));
    return 0;
}

// Tells the drive which block an upload was aimed at; false marks a read, true in WriteObject a
// write. Objects outside the drive's blocks are passed over.
void CanOpenNode::NoteRead(std::uint16_t index)
{
    if (drive_ == nullptr)
        return;
    if (const std::optional<CatalogBlock> block = FindCatalogObject(index))
        drive_->NoteAccess(block->serialIndex, false);
    else if (const std::optional<std::uint16_t> serialIndex = ProfileBlockOf(index))
        drive_->NoteAccess(*serialIndex, false);
}

// Finds the place of a sub-index in an identity block and returns it with the whole image, so that
// WriteObject can change a few bytes and hand the entire block back. After a non-zero result the
// field may be half filled and must not be used.
std::uint32_t CanOpenNode::FindProfileField(std::uint16_t index, std::uint8_t subIndex, ProfileField* field) const
{
    const std::optional<std::uint16_t> serialIndex = drive_ != nullptr ? ProfileBlockOf(index) : std::nullopt;
    if (!serialIndex)
        return kAbortNoObject;
    std::optional<std::vector<std::uint8_t>> image = drive_->GetBlockImage(*serialIndex);
    if (!image || image->empty())
        return kAbortNoObject;
    field->serialIndex = *serialIndex;
    field->offset = 0;
    field->bytes = image->size();
    if (TravelsWhole(index)) {
        if (subIndex != 1)
            return kAbortNoSubIndex;
    } else {
        DriveProfile profile;
        profile.featureLevel = featureLevel_;
        const std::vector<std::uint8_t> widths = ProfileFieldWidths(profile, *serialIndex);
        if (subIndex == 0 || subIndex > widths.size())
            return kAbortNoSubIndex;
        for (std::size_t i = 1; i < subIndex; ++i)
            field->offset += widths[i - 1];
        field->bytes = widths[subIndex - 1];
        if (field->offset + field->bytes > image->size())
            return kAbortNoSubIndex;
    }
    // Moved last, because the size checks above still need the image.
    field->image = std::move(*image);
    return 0;
}

// Makes writes to every sub-index of an object fail with this code, ahead of devices and read-only
// checks. Code 0 lifts it.
void CanOpenNode::AbortWrites(std::uint16_t index, std::uint32_t code)
{
    std::lock_guard guard(lock_);
    if (code == 0)
        abortedWrites_.erase(index);
    else
        abortedWrites_[index] = code;
}

// Runs before anything is changed; 0 lets the write go on. Only bus writes come through here,
// which is why SetObject can set a read-only object.
std::uint32_t CanOpenNode::CheckWrite(std::uint16_t index, std::uint8_t subIndex,
                                      const std::vector<std::uint8_t>& value) const
{
    {
        std::lock_guard guard(lock_);
        const auto refused = abortedWrites_.find(index);
        if (refused != abortedWrites_.end())
            return refused->second;
        if (readOnly_.count({index, subIndex}) != 0)
            return kAbortReadOnly;
    }
    // The mapping objects of received and sent PDOs. They are checked only when a non-zero count
    // is written to sub-index 0; a count of 0, which switches the mapping off, passes, and so do
    // the entries while they are being set up.
    const bool mapping = (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
    if (!mapping || subIndex != 0 || value.empty() || value[0] == 0)
        return 0;
    // The entries a non-zero count enables must each name an object the
    // node has, with the length it has, and fit one frame together.
    std::uint32_t bits = 0;
    for (std::uint8_t s = 1; s <= value[0]; ++s) {
        std::vector<std::uint8_t> entry;
        if (ReadObject(index, s, &entry) != 0 || entry.size() < 4)
            return kAbortNotMappable;
        // An entry holds the index, sub-index and length in bits: bytes 10 00 41 60 give
        // 0x60410010, the status word with 16 bits, which matches its two bytes.
        const std::uint32_t word =
            entry[0] | entry[1] << 8 | entry[2] << 16 | static_cast<std::uint32_t>(entry[3]) << 24;
        std::vector<std::uint8_t> mapped;
        if (ReadObject(static_cast<std::uint16_t>(word >> 16), static_cast<std::uint8_t>(word >> 8), &mapped) != 0 ||
            mapped.size() * 8 != (word & 0xFF))
            return kAbortNotMappable;
        bits += word & 0xFF;
    }
    // A CAN frame carries 64 bits: two entries of 32 fit, a third makes 96 and is refused.
    return bits > 64 ? kAbortPdoLength : 0;
}

// Called only once a catalog block was found, so drive_ isn't null here. The layout is that of the
// reset object, but its offsets are applied to the history's image.
std::uint32_t CanOpenNode::ResetBits(std::uint16_t index, std::uint8_t subIndex, const CatalogLayout& layout,
                                     std::uint16_t history, const std::vector<std::uint8_t>& value)
{
    // Reset words keep no image: each bit set clears that bit of the
    // history at the same place.
    std::size_t offset = 0;
    std::size_t bytes = ImageSize(layout);
    if (!TravelsWhole(index)) {
        const std::optional<CatalogField> field = FieldAt(layout, subIndex);
        if (!field)
            return kAbortNoSubIndex;
        offset = field->offset;
        bytes = field->bytes;
    } else if (subIndex != 1) {
        return kAbortNoSubIndex;
    }
    std::optional<std::vector<std::uint8_t>> image = drive_->GetBlockImage(history);
    if (!image)
        return kAbortNotStored;
    // History 0x0F with 0x05 written leaves 0x0A; zero bits change nothing. The loop ends with the
    // field, the value or the image, whichever comes first, so a short write touches only the
    // bytes it brings.
    for (std::size_t i = 0; i < std::min(bytes, value.size()) && offset + i < image->size(); ++i)
        (*image)[offset + i] = static_cast<std::uint8_t>((*image)[offset + i] & ~value[i]);
    drive_->SetBlockImage(history, std::move(*image));
    return 0;
}

// Offers the write to each possible target in turn, and the first that has the object takes it.
// Returns 0, an abort code, or kLeaveUnanswered, which HandleSdo turns into silence.
std::uint32_t CanOpenNode::WriteObject(std::uint16_t index, std::uint8_t subIndex,
                                       const std::vector<std::uint8_t>& value)
{
    if (const std::uint32_t refused = CheckWrite(index, subIndex, value); refused != 0)
        return refused;
    ObjectWriter device;
    {
        std::lock_guard guard(lock_);
        if (const auto found = devices_.find({index, subIndex}); found != devices_.end())
            device = found->second.second;
    }
    // The device takes the write alone: the dictionary behind it keeps its old value, the observer
    // isn't called, and a device on the control word keeps the state machine from seeing it.
    if (device)
        return device(value);
    // Moves the state machine and then goes on, so that the word is also stored when the
    // dictionary has the object. A single byte counts as the low half, with the high half zero.
    if (index == can_open_node::kControlWord && subIndex == 0 && !value.empty())
        power_.Control(static_cast<std::uint16_t>(value[0] | (value.size() > 1 ? value[1] << 8 : 0)));
    {
        std::unique_lock guard(lock_);
        const auto own = objects_.find({index, subIndex});
        if (own != objects_.end()) {
            // The object keeps its size.
            const std::size_t n = std::min(value.size(), own->second.size());
            // Extra bytes are dropped and missing ones keep their old value: AA BB written over 11
            // 22 33 44 leaves AA BB 33 44.
            std::copy_n(value.begin(), n, own->second.begin());
            // The drive runs a mode it has as soon as it is asked; one it
            // lacks leaves the mode in force on display.
            if (index == can_open_node::kModesOfOperation && subIndex == 0 && !own->second.empty() &&
                DriveHasModeOfOperation(static_cast<std::int8_t>(own->second[0])))
                objects_[{can_open_node::kModesOfOperationDisplay, 0}] = {own->second[0]};
            // The value and the observer are copied while the lock is held, then it is released,
            // so the observer may read or set objects itself. It gets the value as stored, not as
            // sent.
            const std::vector<std::uint8_t> stored = own->second;
            const WriteObserver observer = writeObserver_;
            guard.unlock();
            if (observer)
                observer(index, subIndex, stored);
            return 0;
        }
    }
    if (const std::optional<std::uint32_t> image = WriteImageObject(index, subIndex, value))
        return *image;
    const std::optional<CatalogBlock> block = drive_ != nullptr ? FindCatalogObject(index) : std::nullopt;
    const CatalogLayout* layout = block ? block->LayoutAt(featureLevel_) : nullptr;
    if (layout == nullptr) {
        ProfileField field;
        const std::uint32_t found = FindProfileField(index, subIndex, &field);
        if (found != 0)
            return found;
        // Changes only the addressed field; the other fields keep the bytes the drive had.
        std::copy_n(value.begin(), std::min(field.bytes, value.size()),
                    field.image.begin() + static_cast<std::ptrdiff_t>(field.offset));
        // A block with a command handler (the operational mode under a boot
        // loader) acts on the image written, as on a serial link.
        if (const std::optional<std::uint8_t> status = drive_->WriteCommand(field.serialIndex, field.image))
            return CommandResult(*status);
        // Reached only when no command handler took the image; the block is then plain storage.
        drive_->SetBlockImage(field.serialIndex, std::move(field.image));
        drive_->NoteAccess(field.serialIndex, true);
        return 0;
    }
    // Comes before the writable check, so a reset object needs no such mark in the catalog.
    if (block->resetsBitsOf != 0)
        return ResetBits(index, subIndex, *layout, block->resetsBitsOf, value);
    if (!block->writable)
        return kAbortReadOnly;
    // A command object acts on what it receives and keeps no image of it.
    // A block that travels whole takes its own size: the bytes a segmented
    // download carries past its end (the last segment whole when it names
    // no unused bytes) are no part of it, as a serial frame holds none.
    const std::size_t taken = TravelsWhole(index) ? std::min(value.size(), ImageSize(*layout)) : value.size();
    // No status means that the block has no command handler and the write goes into its image
    // below.
    if (const std::optional<std::uint8_t> status = drive_->WriteCommand(
            block->serialIndex,
            std::vector<std::uint8_t>(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(taken))))
        return CommandResult(*status);
    std::optional<std::vector<std::uint8_t>> image = drive_->GetBlockImage(block->serialIndex);
    if (!image)
        return kAbortNoObject;
    std::size_t offset = 0;
    std::size_t bytes = image->size();
    if (TravelsWhole(index)) {
        if (subIndex != 1)
            return kAbortNoSubIndex;
    } else {
        const std::optional<CatalogField> field = FieldAt(*layout, subIndex);
        if (!field || field->offset + field->bytes > image->size())
            return kAbortNoSubIndex;
        offset = field->offset;
        bytes = field->bytes;
    }
    // Longer values are cut at the end of the field or block; shorter ones leave the remaining
    // bytes as they were.
    std::copy_n(value.begin(), std::min(bytes, value.size()), image->begin() + static_cast<std::ptrdiff_t>(offset));
    drive_->SetBlockImage(block->serialIndex, std::move(*image));
    drive_->NoteAccess(block->serialIndex, true);
    return 0;
}

// Puts the identity together from the drive's identity blocks on each read, so it follows changes
// to them. A block or field that is missing at this feature level counts as 0. The caller makes
// sure that there is a drive.
std::uint32_t CanOpenNode::IdentityValue(std::uint8_t subIndex) const
{
    using namespace can_open_node;
    switch (subIndex) {
    case 1:
        return kCanVendorId;
    case 2:
        return WordOf(ProfileFieldOf(drive_->GetBlockImage(DriveProfile::kControlBoardIndex),
                                     DriveProfile::kControlBoardIndex, kHardwareIdField, featureLevel_));
    case 3: {
        // The firmware's version as major revision, its variant as minor.
        const std::optional<std::vector<std::uint8_t>> firmware = drive_->GetBlockImage(DriveProfile::kFirmwareIndex);
        const std::uint32_t version =
            WordOf(ProfileFieldOf(firmware, DriveProfile::kFirmwareIndex, kVersionWordField, featureLevel_));
        const std::uint32_t variant =
            WordOf(ProfileFieldOf(firmware, DriveProfile::kFirmwareIndex, kVariantWordField, featureLevel_));
        // Version 0x0102 with variant 3 gives 0x01020003.
        return (version & 0xFFFF) << 16 | (variant & 0xFFFF);
    }
    case 4: {
        // The digits of the control board's serial number text as one
        // decimal number.
        const std::vector<std::uint8_t> text =
            ProfileFieldOf(drive_->GetBlockImage(DriveProfile::kControlBoardIndex), DriveProfile::kControlBoardIndex,
                           kSerialNumberField, featureLevel_);
        std::uint64_t serial = 0;
        // Other characters are skipped and a zero byte ends the text. Taking the remainder at
        // every step keeps the last nine digits: 1234567890 becomes 234567890.
        for (const std::uint8_t c : text) {
            if (c == 0)
                break;
            if (c >= '0' && c <= '9')
                serial = (serial * 10 + (c - '0')) % kSerialDigits;
        }
        return static_cast<std::uint32_t>(serial);
    }
    default:
        return 0;
    }
}

// Translates a command handler's status for WriteObject. No answer is sorted out first, because
// any status but success would otherwise become an abort.
std::uint32_t CanOpenNode::CommandResult(std::uint8_t status)
{
    if (status == kNoAnswer)
        return can_open_node::kLeaveUnanswered;
    return status == kStatusSuccess ? 0 : kAbortNotStored;
}

// An empty result means that this isn't an image object and the search goes on. The write-only
// code refuses an upload but lets HandleSdo's check before a download pass.
std::optional<std::uint32_t> CanOpenNode::ReadImageObject(std::uint16_t index, std::uint8_t subIndex) const
{
    if (drive_ == nullptr || !can_open_node::ImageBlockOf(index))
        return std::nullopt;
    return subIndex == 1 ? kAbortWriteOnly : kAbortNoSubIndex;
}

// An empty result again leaves the object to the next target. The chunk goes to the command
// handler as it came, with no size check here.
std::optional<std::uint32_t> CanOpenNode::WriteImageObject(std::uint16_t index, std::uint8_t subIndex,
                                                           const std::vector<std::uint8_t>& value)
{
    const std::optional<std::uint16_t> block = drive_ != nullptr ? can_open_node::ImageBlockOf(index) : std::nullopt;
    if (!block)
        return std::nullopt;
    if (subIndex != 1)
        return kAbortNoSubIndex;
    // Only a boot loader takes image chunks.
    const std::optional<std::uint8_t> status = drive_->WriteCommand(*block, value);
    // Without a status no handler took the chunk, so the write is refused rather than stored as an
    // image.
    return status ? CommandResult(*status) : kAbortNotStored;
}

// Takes the callbacks off the node, so that it no longer calls into whatever they captured. The
// node must therefore outlive this object; one that never served anything has no node and does
// nothing.
CanObjectDevices::~CanObjectDevices()
{
    if (node_ != nullptr)
        for (const auto& [index, subIndex] : served_)
            node_->SetObjectDevice(index, subIndex, {}, {});
}

void CanObjectDevices::Serve(CanOpenNode& node, std::uint16_t index, std::uint8_t subIndex,
                             CanOpenNode::ObjectReader reader, CanOpenNode::ObjectWriter writer)
{
    // Only the last node is remembered, and the destructor takes all served objects off that one,
    // so an instance belongs to a single node.
    node_ = &node;
    node.SetObjectDevice(index, subIndex, std::move(reader), std::move(writer));
    served_.emplace_back(index, subIndex);
}

}  // namespace drivesim
