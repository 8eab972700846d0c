/*
 * Plays the drive's end of a framed serial link, with each parameter block held as a byte image
 * under its serial index. Bytes from the pseudo-terminal collect in ServePty, ParseStream cuts
 * them into frames or drops noise, and Respond turns a frame into an answer through the handler of
 * its operation. AnswerFrame feeds the same Respond with a frame handed over whole. The service
 * thread and callers share the images, faults, journal and counters under one mutex; followers and
 * access hooks run while it is held, whereas operation, read and command handlers run after it is
 * released.
 */
#include "tools/drivesim/DriveSimulator.h"

#include <algorithm>

#include "platform/timing/HoldUntil.h"
#include "server/guard/GuardValues.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/PtyPort.h"
#include "tools/drivesim/SimCrc.h"
#include "tools/drivesim/SimFrame.h"

namespace drivesim {

namespace {
namespace drive_simulator {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kStart = 0xA5;
constexpr std::uint8_t kAnswerAddress = 0xFF;
// The serial link block: RS-232 address and baud code, RS-485 address and
// baud code, one word each.
constexpr std::uint16_t kSerialLinkBlock = 0x05;
constexpr std::uint8_t kSequenceBits = 0x3C;
constexpr std::size_t kHeader = 8;  // start byte, five message bytes, checksum
// Silence after which an unfinished frame is given up.
constexpr std::chrono::milliseconds kFrameGap{50};
// The operational mode block: the mode word, then the mode command word.
constexpr std::uint16_t kOperationalModeIndex = 0x81;
constexpr std::uint16_t kAmplifierEnableIndex = 0x01;

// The CRC word at the end of a checksummed image, high byte first.
void SealImage(std::vector<std::uint8_t>& image, ReplyChecksum kind)
{
    // An image too short to hold a CRC word is left as it is; without this the subtraction below
    // would wrap around.
    if (image.size() < 2)
        return;
    const std::size_t body = image.size() - 2;
    std::uint16_t word = SimCrc()(image.data(), body);
    switch (kind) {
    case ReplyChecksum::Sealed:
        break;
    case ReplyChecksum::Wrong:
        word ^= 0x5A5A;
        // The wrong CRC must not turn into one of the two special words, or this kind could not be
        // told from Zero or FactoryDefault. A true CRC of 0x5A5A would give 0x0000 here and
        // becomes 0x0101 instead.
        if (word == 0x0000 || word == 0xCDCD)
            word ^= 0x0101;
        break;
    case ReplyChecksum::Zero:
        word = 0x0000;
        break;
    case ReplyChecksum::FactoryDefault:
        word = 0xCDCD;
        break;
    }
    image[body] = static_cast<std::uint8_t>(word >> 8);
    image[body + 1] = static_cast<std::uint8_t>(word & 0xFF);
}

}  // namespace drive_simulator
}  // namespace

// What the stream reader found at the front of the received bytes.
struct DriveSimulator::Parse {
    enum Kind { NeedMore, Drop, Frame } kind = NeedMore;
    // Bytes at the front of the buffer that this result uses up. It is at least 1 for Drop and
    // Frame, which keeps the loop in ServePty moving forward.
    std::size_t count = 0;
    bool dataGood = true;
};

DriveSimulator::DriveSimulator(SimulatorOptions options)
    : echo_(options.rs485Echo),
      paceBaud_(options.paceBaud),
      serviceVariant_(options.serviceVariant)
{
    // The flag tells ParseStream whether a data part follows the header. A read's word count is
    // only the length asked for, so its frame ends after eight bytes; a write's word count
    // announces bytes that are still to come.
    handlers_[kOperationRead] = {[this](const Request& r) { return ReadBlock(r); }, false};
    handlers_[kOperationWrite] = {[this](const Request& r) { return WriteBlock(r); }, true};
}

DriveSimulator::~DriveSimulator()
{
    Stop();
}

Answer DriveSimulator::ReadBlock(const Request& request)
{
    // The handler is copied under the lock and called without it, so a slow device does not block
    // other callers and the handler may itself use the simulator. This path skips the access
    // hooks, the catalog limit and the resealing below.
    ReadHandler device;
    {
        std::lock_guard guard(lock_);
        if (auto found = readHandlers_.find(request.index); found != readHandlers_.end())
            device = found->second;
    }
    if (device)
        return device(request);
    Answer answer;
    std::optional<std::vector<std::uint8_t>> image;
    std::optional<CatalogLimit> limit;
    ReplyChecksum seal = ReplyChecksum::Sealed;
    {
        std::lock_guard guard(lock_);
        // Hooks run before the image is copied, so whatever they change, even a block they create
        // or erase, already shows in this answer.
        Hook(request.index, false);
        if (auto found = images_.find(request.index); found != images_.end())
            image = found->second;
        if (auto found = catalogLimits_.find(request.index); found != catalogLimits_.end())
            limit = found->second;
        if (auto found = replyChecksums_.find(request.index); found != replyChecksums_.end())
            seal = found->second;
    }
    if (!image) {
        answer.status = kStatusUnknownIndex;
        return answer;
    }
    // The limit is rounded up to whole words: a block of 7 bytes accepts a request of 4 words (8
    // bytes) and refuses 5.
    if (limit && 2 * static_cast<std::size_t>(request.words) > limit->size + (limit->size % 2)) {
        answer.status = kStatusRefused;
        return answer;
    }
    // A read names its length in words: fewer than the block holds read the
    // leading fields; a block of odd size is read whole by its word count
    // rounded down.
    const std::size_t asked = 2 * static_cast<std::size_t>(request.words);
    // With a 7-byte image, 2 words cut the answer to 4 bytes, while 3 words (6 bytes) are one
    // short of the size and return all 7. Only an image sent whole at its catalog size gets a
    // fresh CRC word; a cut one no longer contains its end.
    if (asked < image->size() && asked + 1 != image->size())
        image->resize(asked);
    else if (limit && limit->checksummed && image->size() == limit->size)
        drive_simulator::SealImage(*image, seal);
    answer.data = std::move(*image);
    return answer;
}

Answer DriveSimulator::WriteBlock(const Request& request)
{
    // A command handler takes precedence over everything below: no catalog limit is checked, no
    // image is stored, and no follower or hook runs. It must be asked before lock_ is taken,
    // because WriteCommand locks it too.
    if (const std::optional<std::uint8_t> status = WriteCommand(request.index, request.data)) {
        Answer answer;
        answer.status = *status;
        answer.reply = *status != kNoAnswer;
        return answer;
    }
    // Held to the end, so that the check, the store, the follower and the hooks appear to other
    // threads as one step.
    std::lock_guard guard(lock_);
    if (auto limit = catalogLimits_.find(request.index); limit != catalogLimits_.end()) {
        Answer answer;
        const std::uint16_t resets = limit->second.resetsBitsOf;
        if (!images_.contains(request.index))
            answer.status = kStatusUnknownIndex;
        else if ((!limit->second.writable && resets == 0) ||
                 request.data.size() > limit->second.size + (limit->second.size % 2))
            answer.status = kStatusRefused;
        if (answer.status != kStatusSuccess)
            return answer;
        // Such a block acts on another block's image and keeps its own unchanged. With a history
        // byte of 0x0F, writing 0x05 leaves 0x0A. Bytes beyond the end of the history are ignored.
        if (resets != 0) {
            // Reset words: each set bit clears that bit of the history.
            if (auto history = images_.find(resets); history != images_.end())
                for (std::size_t i = 0; i < request.data.size() && i < history->second.size(); ++i)
                    history->second[i] = static_cast<std::uint8_t>(history->second[i] & ~request.data[i]);
            return answer;
        }
        // Only a write that covers the whole block can be checked. The CRC runs over the data and
        // its own CRC word, which gives 0 when they agree; a padding byte after an odd size stays
        // out of it. A wrong CRC is recorded here but does not refuse the write.
        if (limit->second.checksummed && request.data.size() >= limit->second.size) {
            imageChecks_.push_back({request.index, SimCrc()(request.data.data(), limit->second.size)});
            if (imageChecks_.size() > kJournalCapacity)
                imageChecks_.pop_front();
        }
    }
    // Six bytes are needed for a 16-bit mode and a 32-bit command, both low byte first. A reboot
    // request is only counted; the write goes on and is stored like others.
    if (request.index == drive_simulator::kOperationalModeIndex && request.data.size() >= 6) {
        const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(request.data[i]); };
        const std::uint32_t mode = at(0) | at(1) << 8;
        const std::uint32_t command = at(2) | at(3) << 8 | at(4) << 16 | at(5) << 24;
        if (mode == 0 && command == qvx::guard::kRebootModeCommand)
            ++rebootRequests_;
    }
    // The words are recorded as they came in the request, before followers or hooks can alter the
    // stored image.
    if (request.index == drive_simulator::kAmplifierEnableIndex) {
        // Drive_Control, then Drive_Control_1 where the write carries it.
        const auto word = [&](std::size_t i) {
            return static_cast<std::uint16_t>(request.data[i] | request.data[i + 1] << 8);
        };
        if (request.data.size() >= 2)
            controlWords_.push_back(word(0));
        if (request.data.size() >= 4)
            secondControlWords_.push_back(word(2));
        for (std::vector<std::uint16_t>* record : {&controlWords_, &secondControlWords_})
            if (record->size() > kJournalCapacity)
                record->erase(record->begin());
    }
    // Outside the catalog this creates the block on its first write: the new image is empty, so
    // the request's data becomes the whole of it. Blocks in the catalog got here only if they
    // already had an image.
    std::vector<std::uint8_t>& image = images_[request.index];
    // A write of the leading fields keeps the rest of the block.
    if (request.data.size() >= image.size())
        image = request.data;
    else
        std::copy(request.data.begin(), request.data.end(), image.begin());
    // Followers go first, so that the hooks see the other images already in step with this write.
    Follow(request.index);
    Hook(request.index, true);
    return Answer{};
}

// Resets each catalog block to its power-up image, so values set earlier for those blocks are
// lost; call it before SetBlockImage. Neither followers nor access hooks run for these changes.
void DriveSimulator::ApplyCatalog(std::uint32_t level, std::uint32_t familyLevel)
{
    const std::vector<CatalogBlock> catalog = BlockCatalog();
    std::lock_guard guard(lock_);
    for (const CatalogBlock& block : catalog) {
        const CatalogLayout* layout = block.LayoutAt(block.byFamilyLevel ? familyLevel : level);
        if (layout == nullptr) {
            // The limit stays: a write must not bring the block into being.
            images_.erase(block.serialIndex);
            catalogLimits_[block.serialIndex] = CatalogLimit{};
            continue;
        }
        const std::size_t size = ImageSize(*layout);
        images_[block.serialIndex] = PowerUpImage(*layout);
        catalogLimits_[block.serialIndex] = CatalogLimit{size, block.writable, layout->checksummed, block.resetsBitsOf};
    }
}

std::size_t DriveSimulator::RebootRequests() const
{
    std::lock_guard guard(lock_);
    return rebootRequests_;
}

void DriveSimulator::SetReplyChecksum(std::uint16_t index, ReplyChecksum kind)
{
    std::lock_guard guard(lock_);
    replyChecksums_[index] = kind;
}

std::vector<ImageCheck> DriveSimulator::ImageChecks() const
{
    std::lock_guard guard(lock_);
    return {imageChecks_.begin(), imageChecks_.end()};
}

// Stores the image without regard to the catalog's size or write rules, which is how read-only
// blocks get live values. The follower runs, the access hooks do not.
void DriveSimulator::SetBlockImage(std::uint16_t index, std::vector<std::uint8_t> image)
{
    std::lock_guard guard(lock_);
    images_[index] = std::move(image);
    Follow(index);
}

void DriveSimulator::SetImageFollower(std::uint16_t index, ImageFollower follower)
{
    std::lock_guard guard(lock_);
    if (follower)
        followers_[index] = std::move(follower);
    else
        followers_.erase(index);
}

void DriveSimulator::SetAccessHook(AccessHook hook)
{
    std::lock_guard guard(lock_);
    accessHook_ = std::move(hook);
}

// Ids count upwards and are not reused, so removing an id a second time cannot hit a later hook.
int DriveSimulator::AddAccessHook(AccessHook hook)
{
    std::lock_guard guard(lock_);
    const int id = nextHookId_++;
    moreHooks_.emplace_back(id, std::move(hook));
    return id;
}

void DriveSimulator::RemoveAccessHook(int id)
{
    std::lock_guard guard(lock_);
    std::erase_if(moreHooks_, [id](const auto& entry) { return entry.first == id; });
}

// Needs lock_ held by the caller. The mutex is not recursive, so a hook that calls back into the
// simulator would block on it; hooks work through the images they are given.
void DriveSimulator::Hook(std::uint16_t index, bool write)
{
    if (accessHook_)
        accessHook_(index, write, images_);
    for (auto& [id, hook] : moreHooks_)
        if (hook)
            hook(index, write, images_);
}

void DriveSimulator::NoteAccess(std::uint16_t index, bool write)
{
    std::lock_guard guard(lock_);
    Hook(index, write);
}

void DriveSimulator::Follow(std::uint16_t index)
{
    if (const auto follower = followers_.find(index); follower != followers_.end())
        follower->second(images_);
}

std::vector<std::uint16_t> DriveSimulator::ReceivedControlWords() const
{
    std::lock_guard guard(lock_);
    return controlWords_;
}

std::vector<std::uint16_t> DriveSimulator::ReceivedSecondControlWords() const
{
    std::lock_guard guard(lock_);
    return secondControlWords_;
}

std::map<std::uint16_t, std::vector<std::uint8_t>> DriveSimulator::BlockImages() const
{
    std::lock_guard guard(lock_);
    return images_;
}

// Replaces the whole map without running followers or access hooks, so the caller's images must
// already agree with each other. Catalog limits stay as they were.
void DriveSimulator::SetBlockImages(std::map<std::uint16_t, std::vector<std::uint8_t>> images)
{
    std::lock_guard guard(lock_);
    images_ = std::move(images);
}

void DriveSimulator::SetSilent(bool silent)
{
    silent_ = silent;
}

void DriveSimulator::SetSilence(std::function<bool()> silence)
{
    std::lock_guard guard(lock_);
    silence_ = std::move(silence);
}

std::optional<std::vector<std::uint8_t>> DriveSimulator::GetBlockImage(std::uint16_t index) const
{
    std::lock_guard guard(lock_);
    const auto it = images_.find(index);
    if (it == images_.end())
        return std::nullopt;
    return it->second;
}

void DriveSimulator::QueueFault(Fault fault)
{
    std::lock_guard guard(lock_);
    faults_.push_back(fault);
}

void DriveSimulator::ClearFaults()
{
    std::lock_guard guard(lock_);
    faults_.clear();
}

std::size_t DriveSimulator::PendingFaults() const
{
    std::lock_guard guard(lock_);
    return faults_.size();
}

void DriveSimulator::SetRs485Echo(bool on)
{
    echo_ = on;
}

void DriveSimulator::SetPaceBaud(std::int32_t baud)
{
    paceBaud_ = baud;
}

void DriveSimulator::SetServiceVariant(bool on)
{
    serviceVariant_ = on;
}

// Replaces the built-in read or write too. Respond looks handlers up with the sequence bits masked
// out, so a code that has any of bits 2-5 set would not be found. An empty handler makes the drive
// answer kStatusUnknownOperation.
void DriveSimulator::SetOperationHandler(std::uint8_t operation, OperationHandler handler, bool requestCarriesData)
{
    std::lock_guard guard(lock_);
    handlers_[operation] = {std::move(handler), requestCarriesData};
}

void DriveSimulator::SetCommandHandler(std::uint16_t index, CommandHandler handler)
{
    std::lock_guard guard(lock_);
    if (handler)
        commandHandlers_[index] = std::move(handler);
    else
        commandHandlers_.erase(index);
}

void DriveSimulator::SetReadHandler(std::uint16_t index, ReadHandler handler)
{
    std::lock_guard guard(lock_);
    if (handler)
        readHandlers_[index] = std::move(handler);
    else
        readHandlers_.erase(index);
}

// Copies the handler and calls it with the lock released, so a command may read or set images
// through the public methods. Callers must not hold lock_.
std::optional<std::uint8_t> DriveSimulator::WriteCommand(std::uint16_t index, const std::vector<std::uint8_t>& data)
{
    CommandHandler handler;
    {
        std::lock_guard guard(lock_);
        const auto it = commandHandlers_.find(index);
        if (it == commandHandlers_.end())
            return std::nullopt;
        handler = it->second;
    }
    return handler(data);
}

void DriveSimulator::CountUnanswered()
{
    std::lock_guard guard(lock_);
    ++stats_.unanswered;
}

SimulatorStats DriveSimulator::Stats() const
{
    std::lock_guard guard(lock_);
    return stats_;
}

void DriveSimulator::SetReplyDelay(std::chrono::milliseconds delay)
{
    replyDelayMs_ = delay.count();
}

std::vector<JournalEntry> DriveSimulator::Journal() const
{
    std::lock_guard guard(lock_);
    return {journal_.begin(), journal_.end()};
}

void DriveSimulator::ClearJournal()
{
    std::lock_guard guard(lock_);
    journal_.clear();
}

// Requests are journaled before they are handled, so a true result does not mean that the answer
// has been sent or the write stored. A count above kJournalCapacity can only time out, since the
// journal does not grow beyond that.
bool DriveSimulator::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return journal_.size() >= count; });
}

// An operation without a handler counts as carrying no data, so its frame is taken to end after
// the header.
bool DriveSimulator::CarriesData(std::uint8_t operation) const
{
    std::lock_guard guard(lock_);
    const auto it = handlers_.find(operation);
    return it != handlers_.end() && it->second.carriesData;
}

// Time of one byte on the wire, counted as ten bit times: at 9600 baud, 10,000,000,000 / 9600 =
// 1,041,666 ns. Zero means unpaced.
std::chrono::nanoseconds DriveSimulator::ByteTime() const
{
    const std::int32_t baud = paceBaud_;
    if (baud <= 0)
        return std::chrono::nanoseconds::zero();
    return std::chrono::nanoseconds(10'000'000'000LL / baud);
}

// Handles one request whose header checksum the caller has verified; the frame must have at least
// eight bytes. It journals the request, picks at most one fault, runs the handler and builds the
// reply, but leaves the waiting and sending to the caller. Must be called without lock_.
DriveSimulator::Outgoing DriveSimulator::Respond(const std::uint8_t* frame, std::size_t length, bool dataChecksumGood,
                                                 drive_simulator::Clock::time_point firstByte)
{
    Request request;
    request.address = frame[1];
    // Operation and sequence share one byte: 0x0A splits into operation 0x02 and sequence bits
    // 0x08. The sequence goes back in the answer so that the sender can match the two.
    request.operation = static_cast<std::uint8_t>(frame[2] & ~drive_simulator::kSequenceBits);
    request.index = static_cast<std::uint16_t>(frame[3] | (frame[4] << 8));
    request.words = frame[5];
    // Strips the header and the two checksum bytes: a write of 3 words has 16 bytes in all, of
    // which 6 are data.
    if (length > drive_simulator::kHeader + 2)
        request.data.assign(frame + drive_simulator::kHeader, frame + length - 2);
    const std::uint8_t sequence = frame[2] & drive_simulator::kSequenceBits;

    // A frame for another address belongs to another drive on the line.
    const int own = address_.load();
    if (own >= 0 && request.address != own) {
        // The list is copied so that lock_ is free while another drive, which has its own lock and
        // may sleep, handles the frame. The first drive that replies wins.
        std::vector<DriveSimulator*> others;
        {
            std::lock_guard guard(lock_);
            others = lineDrives_;
        }
        const std::vector<std::uint8_t> whole(frame, frame + length);
        for (DriveSimulator* other : others) {
            if (std::optional<std::vector<std::uint8_t>> reply = other->AnswerFrame(whole)) {
                // The delay stays zero, because the other drive's AnswerFrame has already waited
                // out its own.
                Outgoing out;
                out.frame = std::move(*reply);
                out.send = true;
                return out;
            }
        }
        CountUnanswered();
        return Outgoing{};
    }

    Handler handler;
    std::optional<Fault> fault;
    std::function<bool()> silence;
    {
        std::lock_guard guard(lock_);
        silence = silence_;
        ++stats_.requests;
        if (!dataChecksumGood)
            ++stats_.dataCrcErrors;
        const auto it = handlers_.find(request.operation);
        if (it != handlers_.end())
            handler = it->second;
        // Takes the first queued fault that fits this request and removes it; faults meant for
        // other requests keep their place. It is used up even if the drive then stays silent.
        for (auto it = faults_.begin(); it != faults_.end(); ++it) {
            if (it->AppliesTo(request.index, request.operation)) {
                fault = *it;
                faults_.erase(it);
                break;
            }
        }
        if (journal_.size() == kJournalCapacity)
            journal_.pop_front();
        journal_.push_back({request, firstByte});
    }
    // Wakes WaitForRequests. From here on lock_ is free, which the silence callback and the
    // handlers rely on.
    changed_.notify_all();
    const bool quiet = silence && silence();

    Answer answer;
    // The order decides what takes effect. A request met by the silence callback or with a bad
    // data checksum does not reach its handler, so nothing is stored. IgnoreWrite reports success
    // without storing.
    if (quiet)
        answer.reply = false;
    else if (!dataChecksumGood)
        answer.status = kStatusDataChecksum;
    else if (fault && fault->kind == FaultKind::IgnoreWrite && request.operation == kOperationWrite)
        answer = Answer{};
    else if (handler.answer)
        answer = handler.answer(request);
    else
        answer.status = kStatusUnknownOperation;

    // The drive answers at the address its link block now holds.
    const int link = linkKind_.load();
    // Only the low byte of the address word counts: byte 0 of the block for RS-232, byte 4 for
    // RS-485. The address is read from the image, so changes made by followers or hooks are
    // included. This request is still answered; the new address applies from the next frame.
    if (link != 0 && request.operation == kOperationWrite && request.index == drive_simulator::kSerialLinkBlock &&
        answer.status == kStatusSuccess) {
        std::lock_guard guard(lock_);
        const auto image = images_.find(drive_simulator::kSerialLinkBlock);
        const std::size_t at = link == static_cast<int>(LinkKind::Rs232) ? 0 : 4;
        if (image != images_.end() && image->second.size() >= at + 2)
            address_ = image->second[at];
    }

    Outgoing out;
    if (fault && fault->kind == FaultKind::Disconnect) {
        // The request was taken; the line drops before any answer (a hang-up
        // discards what waits on the line anyway).
        out.hangUp = true;
        CountUnanswered();
        return out;
    }
    // Here the handler has already run, so under SetSilent or a NoReply fault a write still takes
    // effect and only its answer is missing.
    if (!answer.reply || silent_ || (fault && fault->kind == FaultKind::NoReply)) {
        CountUnanswered();
        return out;
    }

    std::uint8_t answerSequence = sequence;
    // These faults change the answer before it is framed, so the frame has valid checksums around
    // the wrong content.
    if (fault) {
        switch (fault->kind) {
        case FaultKind::Status:
            answer.status = static_cast<std::uint8_t>(fault->value);
            break;
        // A positive value appends that many filler bytes, a negative one cuts from the end and
        // stops at empty: 6 bytes with -4 leave 2, with -10 leave none. The word count in the
        // header follows the changed size.
        case FaultKind::WrongSize:
            if (fault->value >= 0)
                answer.data.insert(answer.data.end(), static_cast<std::size_t>(fault->value), 0xEE);
            else
                answer.data.resize(answer.data.size() -
                                   std::min(answer.data.size(), static_cast<std::size_t>(-fault->value)));
            break;
        case FaultKind::StaleSequence:
            // Adding 60 and masking steps the sequence back by one, since its lowest bit is worth
            // 4: 0x08 becomes 0x04, and 0x00 wraps to 0x3C.
            answerSequence = static_cast<std::uint8_t>((sequence + 60) & drive_simulator::kSequenceBits);
            break;
        case FaultKind::LateReply:
            out.delay = std::chrono::milliseconds(fault->value);
            break;
        default:
            break;
        }
    }
    out.delay += std::chrono::milliseconds(replyDelayMs_.load());

    // The status has only four bits, and the index is sent as its low byte. The word count rounds
    // down, so 7 data bytes are announced as 3 words.
    const std::array<std::uint8_t, 5> header = {
        drive_simulator::kAnswerAddress,
        static_cast<std::uint8_t>((request.operation & ~drive_simulator::kSequenceBits) | answerSequence),
        static_cast<std::uint8_t>(answer.status & 0x0F), static_cast<std::uint8_t>(request.index & 0xFF),
        static_cast<std::uint8_t>(answer.data.size() / 2)};
    out.frame = FrameMessage(header, answer.data, serviceVariant_);
    std::vector<std::uint8_t>& f = out.frame;

    // These faults work on the finished frame, so that the damage is not covered by a checksum
    // computed afterwards.
    if (fault) {
        switch (fault->kind) {
        case FaultKind::BadHeaderCrc:
            f[7] ^= 0x5A;
            break;
        case FaultKind::BadDataCrc:
            f.back() ^= 0x5A;
            break;
        case FaultKind::ShortReply:
            // Cuts at least one byte, also for a value of 0 or less, and no more than the frame
            // has.
            f.resize(f.size() - std::min<std::size_t>(f.size(), static_cast<std::size_t>(std::max(fault->value, 1))));
            break;
        // Puts `value` well-formed answers with the previous sequence in front of the real one,
        // all in a single write: a value of 2 sends stale, stale, real.
        case FaultKind::StaleFirst: {
            std::array<std::uint8_t, 5> stale = header;
            stale[1] = static_cast<std::uint8_t>((request.operation & ~drive_simulator::kSequenceBits) |
                                                 ((sequence + 60) & drive_simulator::kSequenceBits));
            const std::vector<std::uint8_t> staleFrame = FrameMessage(stale, answer.data, serviceVariant_);
            std::vector<std::uint8_t> all;
            for (std::int32_t i = 0; i < fault->value; ++i)
                all.insert(all.end(), staleFrame.begin(), staleFrame.end());
            all.insert(all.end(), f.begin(), f.end());
            f = std::move(all);
            break;
        }
        default:
            break;
        }
    }
    out.send = true;
    return out;
}

// Stored as an int so that -1 can stand for no address, outside the range of a byte.
void DriveSimulator::SetDriveAddress(std::optional<std::uint8_t> address)
{
    address_ = address ? static_cast<int>(*address) : -1;
}

std::optional<std::uint8_t> DriveSimulator::GetDriveAddress() const
{
    const int address = address_.load();
    return address < 0 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(address));
}

void DriveSimulator::FollowLinkBlock(LinkKind kind)
{
    linkKind_ = static_cast<int>(kind);
}

// A null pointer is ignored, and so is the drive itself, which would otherwise hand foreign frames
// to itself without end.
void DriveSimulator::AddDriveOnLine(DriveSimulator* other)
{
    if (other == nullptr || other == this)
        return;
    std::lock_guard guard(lock_);
    lineDrives_.push_back(other);
}

// Runs on the caller's thread and sleeps there for the reply delay, without holding lock_. A bad
// header is counted and gets no answer; a bad data checksum is passed on to Respond, which answers
// it with a status.
std::optional<std::vector<std::uint8_t>> DriveSimulator::AnswerFrame(const std::vector<std::uint8_t>& frame)
{
    const SimCrc crc(serviceVariant_);
    if (frame.size() < drive_simulator::kHeader || frame[0] != drive_simulator::kStart ||
        crc(frame.data(), drive_simulator::kHeader) != 0) {
        std::lock_guard guard(lock_);
        ++stats_.headerCrcErrors;
        return std::nullopt;
    }
    const bool dataGood = frame.size() == drive_simulator::kHeader ||
                          crc(frame.data() + drive_simulator::kHeader, frame.size() - drive_simulator::kHeader) == 0;
    Outgoing out = Respond(frame.data(), frame.size(), dataGood, drive_simulator::Clock::now());
    // A gateway has no line of the drive's to hang up: a disconnect leaves
    // the request unanswered.
    if (!out.send || out.hangUp)
        return std::nullopt;
    std::this_thread::sleep_for(out.delay);
    std::lock_guard guard(lock_);
    ++stats_.answers;
    return std::move(out.frame);
}

// Decides what to do with the front of rx without changing it; the caller removes `count` bytes.
// `idle` says that the line has been quiet for kFrameGap, so waiting for the rest of a frame is
// pointless.
DriveSimulator::Parse DriveSimulator::ParseStream(const std::vector<std::uint8_t>& rx, bool idle)
{
    Parse p;
    if (rx.empty())
        return p;
    if (rx[0] != drive_simulator::kStart) {
        // Skips to the next possible start byte. If there is none, `next` is the end and the whole
        // buffer goes.
        const auto next = std::find(rx.begin() + 1, rx.end(), drive_simulator::kStart);
        return {Parse::Drop, static_cast<std::size_t>(next - rx.begin()), true};
    }
    if (rx.size() < drive_simulator::kHeader)
        return idle ? Parse{Parse::Drop, 1, true} : p;
    const SimCrc crc(serviceVariant_);
    // The CRC over a header including its checksum is 0 when it is intact. Otherwise only the
    // start byte is dropped, because a real frame may begin among the bytes after it.
    if (crc(rx.data(), drive_simulator::kHeader) != 0) {
        std::lock_guard guard(lock_);
        ++stats_.headerCrcErrors;
        return {Parse::Drop, 1, true};
    }
    const std::uint8_t operation = static_cast<std::uint8_t>(rx[2] & ~drive_simulator::kSequenceBits);
    const std::size_t words = rx[5];
    if (words == 0 || !CarriesData(operation))
        return {Parse::Frame, drive_simulator::kHeader, true};

    // The data part is 2 x words bytes, or one more for a block of odd size:
    // the block's own image size decides, else the checksum does.
    std::size_t dataLength = 2 * words;
    bool mayBeOdd = true;
    // The header can only count whole words. For a stored image of 7 bytes, a count of 3 (6 bytes)
    // is therefore read as 7 data bytes, and the frame is 8 + 7 + 2 = 17 bytes long.
    if (const auto image = GetBlockImage(static_cast<std::uint16_t>(rx[3] | (rx[4] << 8)))) {
        if (image->size() == dataLength + 1) {
            dataLength = image->size();
            mayBeOdd = false;
        }
    }
    const std::size_t whole = drive_simulator::kHeader + dataLength + 2;
    if (rx.size() < whole)
        return idle ? Parse{Parse::Drop, 1, true} : p;
    if (crc(rx.data() + drive_simulator::kHeader, dataLength + 2) == 0)
        return {Parse::Frame, whole, true};
    if (mayBeOdd) {
        // The checksum failed at the even length, so one more data byte is tried. If that byte has
        // not arrived yet, the decision waits for it or for the line to go idle.
        if (rx.size() > whole) {
            if (crc(rx.data() + drive_simulator::kHeader, dataLength + 3) == 0)
                return {Parse::Frame, whole + 1, true};
        } else if (!idle) {
            return p;
        }
    }
    // A frame with bad data is still taken as a frame, so that Respond can count it and report the
    // checksum error to the sender.
    return {Parse::Frame, whole, false};
}

std::string DriveSimulator::StartPty()
{
    // Ends an earlier service first; assigning to a thread object that is still joinable would
    // terminate the program. The flags are reset before the new thread starts to read them.
    Stop();
    pty_ = std::make_unique<PtyPort>();
    stopping_ = false;
    hangUpRequested_ = false;
    hungUp_ = false;
    ptyThread_ = std::thread([this] { ServePty(); });
    return pty_->SlavePath();
}

void DriveSimulator::Stop()
{
    if (ptyThread_.joinable()) {
        // The flag is set before Interrupt so that the woken thread finds it. The port may go only
        // after the join, since the thread uses it until then.
        stopping_ = true;
        pty_->Interrupt();
        ptyThread_.join();
    }
    pty_.reset();
}

void DriveSimulator::HangUp()
{
    if (!ptyThread_.joinable())
        return;
    // The pty's own thread hangs up, so that no Read or Write is in
    // progress on the descriptors it closes.
    hangUpRequested_ = true;
    pty_->Interrupt();
    ptyThread_.join();
}

void DriveSimulator::ServePty()
{
    std::vector<std::uint8_t> rx;
    std::uint8_t chunk[1024];
    drive_simulator::Clock::time_point lastByte = drive_simulator::Clock::now();
    drive_simulator::Clock::time_point frameStart = lastByte;
    while (!stopping_) {
        if (hangUpRequested_) {
            // Marked first, so that whoever sees the line drop sees the mark.
            hungUp_ = true;
            pty_->HangUp();
            return;
        }
        // An empty buffer has no deadline to keep, so the wait can be long; once bytes are pending
        // it shrinks to the frame gap, so that an unfinished frame is noticed in time.
        const auto wait = rx.empty() ? std::chrono::milliseconds(1000) : drive_simulator::kFrameGap;
        const std::ptrdiff_t n = pty_->Read(chunk, sizeof chunk, wait);
        const drive_simulator::Clock::time_point now = drive_simulator::Clock::now();
        if (n < 0)
            break;
        if (n > 0) {
            // A two-wire line: the sender hears its own bytes as they go out.
            if (echo_)
                pty_->Write(chunk, static_cast<std::size_t>(n));
            if (rx.empty())
                frameStart = now;
            rx.insert(rx.end(), chunk, chunk + n);
            lastByte = now;
        }
        const bool idle = n == 0 && now - lastByte >= drive_simulator::kFrameGap;
        // One read may bring several frames, or noise followed by a frame, so parsing goes on
        // until more bytes are needed. An empty buffer also ends it.
        for (;;) {
            const Parse p = ParseStream(rx, idle);
            if (p.kind == Parse::NeedMore)
                break;
            if (p.kind == Parse::Frame) {
                const std::chrono::nanoseconds byteTime = ByteTime();
                // At a paced rate the request is only complete once its last
                // byte would have crossed the wire.
                if (byteTime.count() > 0)
                    qvx::timing::HoldUntil(frameStart + byteTime * static_cast<std::int64_t>(p.count));
                Outgoing out = Respond(rx.data(), p.count, p.dataGood, frameStart);
                if (out.hangUp) {
                    hungUp_ = true;
                    pty_->HangUp();
                    return;
                }
                if (out.send) {
                    // Waits and writes before lock_ is taken, so other threads can use the
                    // simulator while an answer is on its way.
                    std::this_thread::sleep_for(out.delay);
                    pty_->Write(out.frame.data(), out.frame.size(), byteTime);
                    std::lock_guard guard(lock_);
                    ++stats_.answers;
                }
                // Bytes already buffered behind this frame are paced as if they began now, not
                // from the start of the request just handled.
                frameStart = drive_simulator::Clock::now();
            }
            rx.erase(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(p.count));
        }
    }
}

}  // namespace drivesim
