/*
 * Plays the drive's boot loader by hooking command handlers into a DriveSimulator, so that a
 * host's writes move a small state machine. An update runs in order: the switch to mode 1, the
 * erase of an area, its image chunks, then the reboot. Each step leaves its result where a host
 * reads it, in the simulator's mode and checksum blocks. The setters arm faults that the handlers
 * look up when a request arrives, and lock_ guards the state both sides share. The handlers hold a
 * pointer to this object and the destructor unhooks them, so the simulator must outlive it.
 */
#include "tools/drivesim/BootLoader.h"

#include <algorithm>

#include "server/guard/GuardValues.h"

namespace drivesim {

namespace {
namespace boot_loader {

std::uint32_t Le(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t width)
{
    // Bytes past the end of the data read as 0, so a short request gives a smaller number instead
    // of an error. The width may be 4 at most, the size of the result.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width && at + i < data.size(); ++i)
        value |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
    return value;
}

// The checksum word an area is checked in; -1 for none.
int ChecksumWordOf(std::uint16_t area)
{
    // Areas 0x3333, 0x4444 and 0x6666 share word 2, which therefore shows whichever of them was
    // erased or written last.
    switch (area) {
    case 0x1111:
        return 0;
    case 0x2222:
        return 1;
    case 0x3333:
    case 0x4444:
    case 0x6666:
        return 2;
    default:
        return -1;
    }
}

// The chunk an area takes per image write: 136 bytes for the FPGA and
// co-processor areas, 72 for the program areas. Bytes beyond it are not
// taken (a CANopen download without a size may carry a few after the
// chunk in its last segment).
std::size_t ChunkBytesOf(std::uint16_t area)
{
    return area >= 0x4444 ? 136 : 72;
}

bool IsAreaWord(std::uint32_t word)
{
    // 0x3333 is an area word; 0x3334 leaves a remainder of 1 and so counts as a flash-data
    // request.
    return word >= 0x1111 && word <= 0x7777 && word % 0x1111 == 0;
}

std::uint16_t WordSum(const std::vector<std::uint8_t>& image)
{
    // The sum wraps at 16 bits: the bytes 01 00 FF FF give 1 + 0xFFFF = 0. An odd last byte is
    // left out until a later chunk completes its word.
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i + 1 < image.size(); i += 2)
        sum = static_cast<std::uint16_t>(sum + (image[i] | image[i + 1] << 8));
    return sum;
}

}  // namespace boot_loader
}  // namespace

BootLoader::BootLoader(DriveSimulator& sim, std::uint16_t applicationMode)
    : sim_(sim),
      applicationMode_(applicationMode)
{
    // A mode the profile already set is kept; applicationMode_ stands in only when the block is
    // missing or shorter than 2 bytes. No lock is needed yet, as the handlers are hooked in last.
    const auto image = sim_.GetBlockImage(kOperationalModeIndex);
    mode_ = image && image->size() >= 2 ? static_cast<std::uint16_t>(boot_loader::Le(*image, 0, 2)) : applicationMode_;
    SetMode(mode_);
    PublishChecksums();
    sim_.SetCommandHandler(kOperationalModeIndex, [this](const auto& data) { return OnOperationalMode(data); });
    sim_.SetCommandHandler(kProgrammingModeIndex, [this](const auto& data) { return OnProgrammingMode(data); });
    sim_.SetCommandHandler(kImageIndex, [this](const auto& data) { return OnImage(data); });
    sim_.SetCommandHandler(kFpgaImageIndex, [this](const auto& data) { return OnImage(data); });
}

BootLoader::~BootLoader()
{
    sim_.SetSilence({});
    for (std::uint16_t index : {kOperationalModeIndex, kProgrammingModeIndex, kImageIndex, kFpgaImageIndex})
        sim_.SetCommandHandler(index, {});
    std::uint16_t refused = 0;
    {
        std::lock_guard guard(lock_);
        refused = refusedAfterReboot_;
    }
    // The refusing handler is installed by a reboot, so before the first one there is none to
    // remove. Reboots() takes lock_ itself, and the mutex is not recursive, so the guard above
    // must have ended.
    if (refused != 0 && Reboots() > 0)
        sim_.SetCommandHandler(refused, {});
    bool disable = false;
    {
        std::lock_guard guard(lock_);
        disable = refuseDisable_;
    }
    if (disable)
        sim_.SetCommandHandler(kControlWordIndex, {});
}

void BootLoader::RefuseDisable(bool on)
{
    {
        std::lock_guard guard(lock_);
        refuseDisable_ = on;
    }
    if (on)
        sim_.SetCommandHandler(kControlWordIndex, [this](const auto& data) { return OnControlWord(data); });
    else
        sim_.SetCommandHandler(kControlWordIndex, {});
}

// Only while a refused disable is asked for: the control word's inhibit
// bits (0x63) refuse the write, any other word is stored as the drive
// would.
std::uint8_t BootLoader::OnControlWord(const std::vector<std::uint8_t>& data)
{
    // The mask covers bits 0, 1, 5 and 6: word 0x02 is refused, word 0x10 is stored.
    if ((boot_loader::Le(data, 0, 2) & 0x63) != 0)
        return kStatusRefused;
    auto image = sim_.GetBlockImage(kControlWordIndex).value_or(std::vector<std::uint8_t>{});
    // The image grows to fit the write but never shrinks: 2 bytes written to a 6-byte image leave
    // the last 4 as they were.
    if (image.size() < data.size())
        image.resize(data.size());
    std::copy(data.begin(), data.end(), image.begin());
    sim_.SetBlockImage(kControlWordIndex, std::move(image));
    return kStatusSuccess;
}

void BootLoader::CaptureFactoryImages()
{
    auto images = sim_.BlockImages();
    // The reboot puts the factory images back after it has set the new mode, so a captured mode
    // block would overwrite that mode, and a captured checksum block the current sums.
    for (std::uint16_t index : {kOperationalModeIndex, kChecksumIndex})
        images.erase(index);
    std::lock_guard guard(lock_);
    factory_ = std::move(images);
}

void BootLoader::SetOperationalMode(std::uint16_t mode)
{
    std::lock_guard guard(lock_);
    SetMode(mode);
}

void BootLoader::SetEraseValues(std::uint16_t word0, std::uint16_t word1, std::uint16_t word2)
{
    std::lock_guard guard(lock_);
    eraseValues_[0] = word0;
    eraseValues_[1] = word1;
    eraseValues_[2] = word2;
}

void BootLoader::SetImagesAfterReboot(std::map<std::uint16_t, std::vector<std::uint8_t>> images)
{
    std::lock_guard guard(lock_);
    afterReboot_ = std::move(images);
}

void BootLoader::SetRebootSilence(std::chrono::milliseconds duration, Now now)
{
    std::lock_guard guard(lock_);
    silence_ = duration;
    now_ = std::move(now);
}

void BootLoader::RefuseWriteAfterReboot(std::uint16_t index)
{
    std::lock_guard guard(lock_);
    refusedAfterReboot_ = index;
}

std::vector<BootLoader::RecordedWrite> BootLoader::WriteRecord() const
{
    constexpr std::uint16_t kRecorded[] = {0x0A, kControlWordIndex, 0x08, 0x0B, 0x34, 0x07};
    std::vector<RecordedWrite> record;
    for (const JournalEntry& entry : sim_.Journal()) {
        // The mask drops bits 2 to 5 of the operation byte before the comparison, so their value
        // does not matter.
        const bool write = (entry.request.operation & 0xC3) == kOperationWrite;
        if (write && std::find(std::begin(kRecorded), std::end(kRecorded), entry.request.index) != std::end(kRecorded))
            record.push_back({entry.request.index, entry.request.data});
    }
    return record;
}

std::uint16_t BootLoader::Mode() const
{
    std::lock_guard guard(lock_);
    return mode_;
}

std::vector<std::uint8_t> BootLoader::Area(std::uint16_t word) const
{
    std::lock_guard guard(lock_);
    const auto it = areas_.find(word);
    // An empty result means either an area never erased or one erased with no chunk taken since.
    return it == areas_.end() ? std::vector<std::uint8_t>{} : it->second;
}

std::vector<std::uint16_t> BootLoader::ErasedAreas() const
{
    std::lock_guard guard(lock_);
    return erased_;
}

std::vector<std::uint16_t> BootLoader::FlashDataRequests() const
{
    std::lock_guard guard(lock_);
    return flashRequests_;
}

int BootLoader::Reboots() const
{
    std::lock_guard guard(lock_);
    return reboots_;
}

// Caller holds no lock of the simulator.
void BootLoader::SetMode(std::uint16_t mode)
{
    // Outside the constructor the caller holds lock_. The block is the mode, low byte first, and a
    // cleared 4-byte command word: mode 5 shows as 05 00 00 00 00 00.
    mode_ = mode;
    sim_.SetBlockImage(kOperationalModeIndex,
                       {static_cast<std::uint8_t>(mode & 0xFF), static_cast<std::uint8_t>(mode >> 8), 0, 0, 0, 0});
}

void BootLoader::PublishChecksums()
{
    std::vector<std::uint8_t> image;
    // Three words, low byte first, make 6 bytes: 60268 (0xEB6C) goes out as 6C EB.
    for (std::uint16_t word : checksums_) {
        image.push_back(static_cast<std::uint8_t>(word & 0xFF));
        image.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    sim_.SetBlockImage(kChecksumIndex, image);
}

std::uint8_t BootLoader::OnOperationalMode(const std::vector<std::uint8_t>& data)
{
    // A request is a 2-byte mode followed by a 4-byte command word.
    if (data.size() < 6)
        return kStatusRefused;
    const auto mode = static_cast<std::uint16_t>(boot_loader::Le(data, 0, 2));
    const std::uint32_t word = boot_loader::Le(data, 2, 4);
    std::map<std::uint16_t, std::vector<std::uint8_t>> restore;
    Return how;
    std::uint16_t refuse = 0;
    {
        std::lock_guard guard(lock_);
        if (mode == 1 && word == qvx::guard::kBootloaderModeCommand && !refuseModeChange_) {
            SetMode(1);
            return kStatusSuccess;
        }
        // A mode 1 request held back by refuseModeChange_ also ends here, since its mode is not 0.
        if (mode != 0 || word != qvx::guard::kRebootModeCommand)
            return kStatusRefused;
        // Tested before the count, so an ignored request does not show in Reboots() and keeps the
        // MAIN burn pending.
        if (ignoreReboot_)
            return kNoAnswer;
        ++reboots_;
        how = return_;
        // A copy is taken, so the factory images remain for later reboots. The after-reboot images
        // are laid over them and win where both have a block.
        if (mainBurned_)
            restore = factory_;
        mainBurned_ = false;
        for (const auto& [index, image] : afterReboot_)
            restore[index] = image;
        refuse = refusedAfterReboot_;
        if (how == Return::Application)
            SetMode(applicationMode_);
        else if (how == Return::BootMode)
            SetMode(1);
    }
    // The request still succeeds, but the mode block stays unchanged and the collected images are
    // not applied.
    if (how == Return::NotAtAll) {
        sim_.SetSilent(true);
        return kStatusSuccess;
    }
    for (auto& [index, image] : restore)
        sim_.SetBlockImage(index, std::move(image));
    if (refuse != 0)
        sim_.SetCommandHandler(refuse, [](const auto&) { return kStatusRefused; });
    // The clock is read with no lock of this drive held: its waiters may
    // ask this drive under the clock's lock.
    Now now;
    std::chrono::milliseconds silence{0};
    {
        std::lock_guard guard(lock_);
        now = now_;
        silence = silence_;
    }
    if (now && silence.count() > 0) {
        // The end is fixed once, here: at clock time 10 s with a silence of 500 ms the drive is
        // mute until 10.5 s. The function holds copies only, so it needs neither this object nor
        // its lock.
        const auto until = now() + silence;
        sim_.SetSilence([now, until] { return now() < until; });
    }
    return kStatusSuccess;
}

std::uint8_t BootLoader::OnProgrammingMode(const std::vector<std::uint8_t>& data)
{
    const std::uint32_t word = boot_loader::Le(data, 0, 2);
    std::lock_guard guard(lock_);
    if (mode_ > 3)
        return kStatusRefused;
    if (boot_loader::IsAreaWord(word)) {
        if (refuseErase_)
            return kStatusRefused;
        // The erase makes this the area that later chunks go to, and clearing chunkSeen_ arms the
        // first-chunk faults again. An area without a checksum word leaves all three words
        // unchanged.
        currentArea_ = static_cast<std::uint16_t>(word);
        areas_[currentArea_].clear();
        erased_.push_back(currentArea_);
        chunkSeen_ = false;
        if (const int slot = boot_loader::ChecksumWordOf(currentArea_); slot >= 0)
            checksums_[slot] = eraseValues_[slot];
        PublishChecksums();
        return kStatusSuccess;
    }
    if (refuseFlashData_)
        return kStatusRefused;
    // The current area stays selected, so a flash-data request does not redirect the chunks that
    // follow.
    flashRequests_.push_back(static_cast<std::uint16_t>(word));
    return kStatusSuccess;
}

std::uint8_t BootLoader::OnImage(const std::vector<std::uint8_t>& data)
{
    std::lock_guard guard(lock_);
    // Area 0 means that nothing has been erased yet, so a chunk has nowhere to go.
    if (mode_ > 3 || currentArea_ == 0)
        return kStatusRefused;
    // Both faults return before chunkSeen_ is set, so a resent chunk still counts as the first and
    // meets the same fault. With both armed, the refusal wins.
    if (!chunkSeen_ && refuseFirstChunk_)
        return kStatusRefused;
    if (!chunkSeen_ && ignoreFirstChunk_)
        return kNoAnswer;
    chunkSeen_ = true;
    std::vector<std::uint8_t>& area = areas_[currentArea_];
    // An 80-byte write to area 0x2222 adds 72 bytes; the last 8 are dropped.
    const std::size_t taken = std::min(data.size(), boot_loader::ChunkBytesOf(currentArea_));
    area.insert(area.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(taken));
    // One accepted chunk is enough for the next reboot to restore the factory images.
    if (currentArea_ == 0x2222)
        mainBurned_ = true;
    if (const int slot = boot_loader::ChecksumWordOf(currentArea_); slot >= 0) {
        // The sum is taken anew over the whole area, so it reaches 0 only once a well-formed image
        // is complete. An offset of 1 makes that same image read back as 1.
        checksums_[slot] = static_cast<std::uint16_t>(boot_loader::WordSum(area) + checksumOffset_);
        PublishChecksums();
    }
    return kStatusSuccess;
}

}  // namespace drivesim
