/*
 * Turns a simulated drive's serial frames into 32-bit tunnel values and back, and counts or fails
 * controller calls on demand. TunnelWrite gathers a request per node. The next code-2 TunnelRead
 * puts it through CompleteFrame and Reseal to the drive, then queues the resealed reply, which
 * that read and later ones drain. Each public method takes lock_, which guards the nodes, the
 * planned failures and the records alike; TunnelRead lets go of it while the drive answers.
 */
#include "tools/drivesim/SynqNetController.h"

#include <algorithm>

#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimCrc.h"

namespace drivesim {

namespace {
namespace synq_net_controller {

constexpr std::uint8_t kStart = 0xA5;
// Five header bytes, the last of them (index 4) the word count, then two checksum bytes; the
// serial form with its start byte is 8.
constexpr std::size_t kHeaderFrame = 7;  // header bytes and their checksum, no start byte

}  // namespace synq_net_controller
}  // namespace

void SynqNetController::AddNode(std::int32_t address, DriveSimulator& drive, std::uint32_t nodeType)
{
    std::lock_guard guard(lock_);
    // A second call for the same address swaps the drive and type but keeps request and answer
    // bytes already queued there.
    Node& node = nodes_[address];
    node.drive = &drive;
    node.type = nodeType;
}

void SynqNetController::SetVersionResult(std::int32_t result)
{
    std::lock_guard guard(lock_);
    versionResult_ = result;
}

void SynqNetController::FailCall(ControllerCall call, std::int32_t times, std::int32_t code)
{
    std::lock_guard guard(lock_);
    // Replaces what was planned for this call; counts do not add up.
    failures_[call] = {times, code};
}

std::vector<TunnelWord> SynqNetController::Written() const
{
    std::lock_guard guard(lock_);
    return written_;
}

void SynqNetController::ClearWritten()
{
    std::lock_guard guard(lock_);
    written_.clear();
}

int SynqNetController::VersionChecks() const
{
    std::lock_guard guard(lock_);
    return versionChecks_;
}

int SynqNetController::Resets() const
{
    std::lock_guard guard(lock_);
    return resets_;
}

// Uses up one planned failure per call. With times 2 two calls fail and the third gets 0; a
// negative count is never lowered, so it fails for good. It must not lock: its callers hold lock_,
// and std::mutex cannot be taken twice by one thread.
std::int32_t SynqNetController::FailureDue(ControllerCall call)
{
    const auto found = failures_.find(call);
    if (found == failures_.end() || found->second.times == 0)
        return 0;
    if (found->second.times > 0)
        --found->second.times;
    return found->second.code;
}

qvx::motionnet::LibraryVariant SynqNetController::CreatedBy() const
{
    std::lock_guard guard(lock_);
    return createdBy_;
}

std::string SynqNetController::VersionAsked() const
{
    std::lock_guard guard(lock_);
    return versionAsked_;
}

void SynqNetController::CreatedBy(qvx::motionnet::LibraryVariant variant)
{
    std::lock_guard guard(lock_);
    createdBy_ = variant;
}

std::int32_t SynqNetController::VerifyVersion(const char* version)
{
    std::lock_guard guard(lock_);
    ++versionChecks_;
    // A null version is recorded as empty text, since a std::string cannot be built from a null
    // pointer.
    versionAsked_ = version ? version : "";
    return versionResult_;
}

std::int32_t SynqNetController::Validate()
{
    std::lock_guard guard(lock_);
    return FailureDue(ControllerCall::Validate);
}

// Only counts: nodes, queued bytes and planned failures outlast a reset.
void SynqNetController::Reset()
{
    std::lock_guard guard(lock_);
    ++resets_;
}

std::int32_t SynqNetController::StartNetwork()
{
    std::lock_guard guard(lock_);
    return FailureDue(ControllerCall::StartNetwork);
}

std::int32_t SynqNetController::ValidateNode(std::int32_t address)
{
    std::lock_guard guard(lock_);
    if (const std::int32_t code = FailureDue(ControllerCall::ValidateNode))
        return code;
    return nodes_.count(address) ? 0 : kFailureCode;
}

std::int32_t SynqNetController::NodeInfo(std::int32_t address, std::uint32_t& nodeType)
{
    std::lock_guard guard(lock_);
    if (const std::int32_t code = FailureDue(ControllerCall::NodeInfo))
        return code;
    // find rather than [], which would create a node without a drive for an unknown address. On
    // failure nodeType keeps the caller's value.
    const auto found = nodes_.find(address);
    if (found == nodes_.end())
        return kFailureCode;
    nodeType = found->second.type;
    return 0;
}

std::int32_t SynqNetController::TunnelWrite(std::int32_t address, std::int32_t code, std::uint32_t value)
{
    std::lock_guard guard(lock_);
    // Recorded before any check, so Written() also shows values that failed or went to an unknown
    // node.
    written_.push_back({address, code, value});
    if (const std::int32_t failure = FailureDue(ControllerCall::TunnelWrite))
        return failure;
    const auto found = nodes_.find(address);
    if (found == nodes_.end() || (code != 2 && code != 3))
        return kFailureCode;
    Node& node = found->second;
    if (code == 2) {
        // A new frame discards the unread rest of the previous answer, which would otherwise be
        // read as the reply to this one.
        node.request.clear();
        node.answer.clear();
        // Low byte first: 0x00332211 adds 0x11, 0x22, 0x33, and the top byte is ignored.
        for (int i = 0; i < 3; ++i)
            node.request.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    } else {
        // Longer than any frame: the host lost its way; the drive drops it.
        if (node.request.size() > 1024)
            node.request.clear();
        for (int i = 0; i < 4; ++i)
            node.request.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return 0;
}

std::vector<std::uint8_t> SynqNetController::CompleteFrame(const std::vector<std::uint8_t>& bytes) const
{
    // The last value may carry two bytes of the frame and two of padding. The header's word
    // count tells: a header-only frame is 7 bytes, one with data 9 + 2 x words.
    const std::size_t total = bytes.size();
    std::size_t length = total;
    if (total >= synq_net_controller::kHeaderFrame) {
        // Requests grow as 3 + 4n bytes. Two words make a 13-byte frame that arrives as 15, so two
        // bytes are cut; one word makes 11 and fits exactly.
        const std::size_t words = bytes[4];
        if (total == synq_net_controller::kHeaderFrame || total == 9 + 2 * words)
            length = total;
        else if (total >= 2 && total - 2 == 9 + 2 * words)
            length = total - 2;
        else {
            // Data of another size: the length whose data checksum holds.
            const SimCrc crc(false);
            // The checksum run over data followed by its own checksum gives 0, which shows that
            // the last two bytes are padding. Otherwise the full length stays.
            if (total - 2 > synq_net_controller::kHeaderFrame &&
                crc(bytes.data() + synq_net_controller::kHeaderFrame, total - 2 - synq_net_controller::kHeaderFrame) ==
                    0)
                length = total - 2;
        }
    }
    return Reseal(bytes, length, true);
}

std::vector<std::uint8_t> SynqNetController::Reseal(const std::vector<std::uint8_t>& bytes, std::size_t length,
                                                    bool addStart)
{
    // The serial frame's header checksum covers its start byte, the tunnel frame's does not:
    // the header is sealed anew for the other side, a broken seal stays broken.
    const SimCrc crc(false);
    const std::size_t skip = addStart ? 0 : 1;
    std::vector<std::uint8_t> frame;
    if (addStart)
        frame.push_back(synq_net_controller::kStart);
    frame.insert(frame.end(), bytes.begin() + static_cast<std::ptrdiff_t>(skip),
                 bytes.begin() + static_cast<std::ptrdiff_t>(length));
    const std::size_t header = addStart ? 6 : 5;  // bytes the new header checksum covers
    // Too short to hold a whole header and its checksum: passed on unsealed, as the writes below
    // would run past the end.
    if (frame.size() < header + 2 || bytes.size() < (addStart ? 7u : 8u))
        return frame;
    const bool intact = crc(bytes.data(), addStart ? 7 : 8) == 0;
    std::uint16_t seal = crc(frame.data(), header);
    // Inverting the seal guarantees a mismatch, so the receiver still sees a header error.
    if (!intact)
        seal = static_cast<std::uint16_t>(seal ^ 0xFFFF);
    frame[header] = static_cast<std::uint8_t>(seal >> 8);
    frame[header + 1] = static_cast<std::uint8_t>(seal);
    return frame;
}

std::int32_t SynqNetController::TunnelRead(std::int32_t address, std::int32_t code, std::uint32_t& value,
                                           std::chrono::milliseconds wait)
{
    std::unique_lock lock(lock_);
    value = 0;
    // A failing read still delivers its value, as the library's does.
    const std::int32_t failure = FailureDue(ControllerCall::TunnelRead);
    // The planned failure is already used up here, even if the read then ends with an unknown node
    // or an empty tunnel.
    const auto found = nodes_.find(address);
    if (found == nodes_.end() || (code != 2 && code != 3))
        return kFailureCode;
    Node& node = found->second;
    if (code == 2 && !node.request.empty()) {
        const std::vector<std::uint8_t> frame = CompleteFrame(node.request);
        // Emptied before the lock is released, so that a second code-2 read cannot hand the same
        // request to the drive again.
        node.request.clear();
        DriveSimulator* drive = node.drive;
        // The drive answers without the controller's lock (a late reply sleeps there).
        lock.unlock();
        const auto reply = drive->AnswerFrame(frame);
        lock.lock();
        Node& again = nodes_[address];
        // Without a reply the queue stays empty, and this read goes on to wait below until its
        // time runs out.
        again.answer.clear();
        if (reply && reply->size() > 1) {
            const std::vector<std::uint8_t> answer = Reseal(*reply, reply->size(), false);
            again.answer.assign(answer.begin(), answer.end());
            const std::size_t words = answer.size() > 4 ? answer[4] : 0;
            // Four words announce 17 bytes, read as 3 + 4 + 4 + 4 + 2.
            again.declared = words == 0 ? synq_net_controller::kHeaderFrame : 9 + 2 * words;
            again.taken = 0;
        }
        changed_.notify_all();
    }
    Node& current = nodes_[address];
    if (current.answer.empty()) {
        if (code == 3)
            return qvx::motionnet::kErrorTunnelEmpty;
        // Waiting releases lock_, so another thread's read can queue the answer; the predicate
        // looks again after every wake-up.
        if (!changed_.wait_for(lock, wait, [&] { return !nodes_[address].answer.empty(); }))
            return qvx::motionnet::kErrorTunnelEmpty;
    }
    Node& ready = nodes_[address];
    if (code == 3 && ready.answer.size() < 4) {
        // Fewer than four bytes make a value only where the announced frame ends.
        const std::size_t end = ready.taken + ready.answer.size();
        // With 17 announced, two bytes left after 15 end at 17 and pass. If only 9 arrived, the
        // two left after 7 end at 9 and the read fails, leaving them queued. One byte past the
        // announced length is the odd data byte.
        if (end != ready.declared && end != ready.declared + 1)
            return qvx::motionnet::kErrorTunnelEmpty;
    }
    const std::size_t take = code == 2 ? 3 : (ready.answer.size() >= 4 ? 4 : ready.answer.size());
    ready.taken += std::min(take, ready.answer.size());
    for (std::size_t i = 0; i < take && !ready.answer.empty(); ++i) {
        value |= static_cast<std::uint32_t>(ready.answer.front()) << (8 * i);
        ready.answer.pop_front();
    }
    return failure;
}

}  // namespace drivesim
