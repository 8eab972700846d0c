// The drive's storage areas: the user memory (its file storage area) moved
// through a 64-byte window and two pointers, the motion-engine storage
// moved through a 256-byte window at an address, the dynamic program
// block, and the storage operations that move whole areas between a
// caller and the drive.
//
// Everything here runs under the session's storage lock: the window
// blocks, the caches and their read marks are shared, and two transfers
// whose pointer writes interleaved would send a window to the wrong place.
// A read mark is true only while its cache holds the drive's whole area.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "server/link/TicketStatus.h"
#include "server/session/DriveSession.h"
#include "server/session/StorageAreaSizes.h"
#include "server/store/DriveParameterStore.h"

namespace {

using namespace std::chrono_literals;
using Manager = CCommunicationManager;

constexpr uint32_t kReadPointerId = CUserMemoryStorageAddress::kReadPointerId;
constexpr uint32_t kWritePointerId = CUserMemoryStorageAddress::kWritePointerId;
constexpr uint32_t kWindowId = CUserMemoryStorage::kDataId;
constexpr uint32_t kWindowBytes = CUserMemoryStorage::kWindowBytes;
constexpr uint32_t kWindowWords = kWindowBytes / 2;

constexpr uint32_t kSequenceAddressId = CSequenceDownloadAddress::kAddressId;
constexpr uint32_t kSequenceDataId = CSequenceDownloadData::kDataId;
constexpr uint32_t kSequenceWindowBytes = CSequenceDownloadData::kWindowBytes;

constexpr uint32_t kDynamicProgramBlock = CMotionEngineDynamicProgram::kBlockId;
constexpr uint32_t kDynamicProgramWords = CMotionEngineDynamicProgram::kProgramWords;

constexpr auto kAreaSizeWait = 1000ms;
// The user storage image starts with its data length in words.
constexpr uint32_t kHeaderBytes = 4;
// The size a drive that names none has.
constexpr uint32_t kDefaultUserAreaBytes = 8192;

// Puts the length together low byte first, the order PutStorage writes it in: the bytes 10 01 00
// 00 (hex) are 0x110, or 272 words. An image too short to have a header counts as empty.
uint32_t HeaderOf(const std::vector<uint8_t>& image)
{
    if (image.size() < kHeaderBytes)
        return 0;
    return static_cast<uint32_t>(image[0]) | static_cast<uint32_t>(image[1]) << 8 |
           static_cast<uint32_t>(image[2]) << 16 | static_cast<uint32_t>(image[3]) << 24;
}

// The windows a range of user memory words moves through: `pieces` windows
// from word `first`, the range starting `skip` words into the first. A
// range whose windows would pass the area's end is moved back so that the
// last window ends there.
struct WindowSeries {
    uint32_t first = 0;
    uint32_t pieces = 0;
    uint32_t skip = 0;
};

// The caller has checked that the range lies in the area. In an area of 4096 words, 6 words from
// word 4090 need one window of 32; from 4090 it would pass the end, so it starts at 4064 and skip
// is 26. The sum is made in 64 bits so that it cannot wrap.
WindowSeries SeriesFor(uint32_t startWord, uint32_t words, uint32_t areaWords)
{
    WindowSeries s;
    s.pieces = words / kWindowWords + (words % kWindowWords != 0 ? 1 : 0);
    const uint64_t span = static_cast<uint64_t>(s.pieces) * kWindowWords;
    s.first = startWord;
    // When the windows together are larger than the area they start at word 0.
    if (startWord + span > areaWords)
        s.first = span <= areaWords ? static_cast<uint32_t>(areaWords - span) : 0;
    s.skip = startWord - s.first;
    return s;
}

}  // namespace

// Writes and waits; true means the drive confirmed it. A request that could not be queued, a wait
// that failed and a refusal all look the same to the caller. Store fields must be filled in before
// the call.
bool CDriveSession::WriteConfirmed(uint32_t code)
{
    uint32_t ticket = 0;
    int32_t status = 0;
    return QueueVerifiedWrite(code, &ticket) && WaitForTicket(ticket, &status) && status == ticket_status::kSuccess;
}

// The reading counterpart of WriteConfirmed: after true the store holds the drive's answer, to be
// copied out under the store lock.
bool CDriveSession::ReadConfirmed(uint32_t code)
{
    uint32_t ticket = 0;
    int32_t status = 0;
    return QueueVerifiedRead(code, &ticket) && WaitForTicket(ticket, &status) && status == ticket_status::kSuccess;
}

// Tells whether the drive has the area whose size `sizeCode` names. When connected the size is
// read again at each call, so the stored size a caller takes afterwards is current; offline the
// stored value decides.
bool CDriveSession::HasStorageArea(uint32_t sizeCode)
{
    if (!IsAvailable(sizeCode))
        return false;
    if (manager_->IsConnected()) {
        uint32_t ticket = 0;
        int32_t status = 0;
        if (!QueueVerifiedRead(sizeCode, &ticket) || !WaitTicket(ticket, kAreaSizeWait, &status) || status != 1)
            return false;
    }
    return IsStorageAreaSize(GetStoreInt(sizeCode));
}

// Copies no more than the vector holds; the result is the number copied, which may be less than
// `count`.
uint32_t CDriveSession::CopyBytesOut(uint32_t count, const std::vector<uint8_t>& bytes, uint8_t* out)
{
    const auto n = static_cast<uint32_t>(std::min<std::size_t>(count, bytes.size()));
    std::copy_n(bytes.begin(), n, out);
    return n;
}

// Gives the size of the user area, asking a connected drive until one read has succeeded and using
// the stored value after that. *size is untouched on false.
bool CDriveSession::UserMemorySize(uint32_t* size)
{
    if (!IsAvailable(kFileStorageSizeId))
        return false;
    if (sizeNotRead_ && manager_->IsConnected()) {
        if (!ReadConfirmed(kFileStorageSizeId))
            return false;
        // Cleared after a success alone, so a failed read is tried again at the next call.
        sizeNotRead_ = false;
    }
    const int32_t value = GetStoreInt(kFileStorageSizeId);
    if (!IsStorageAreaSize(value))
        return false;
    *size = static_cast<uint32_t>(value);
    return true;
}

// The area size PutStorage and GetStorage work with, or 0 when there is none to use.
uint32_t CDriveSession::UserAreaBytes()
{
    // A connected drive's own size counts: read it first when it has not
    // been read yet.
    if (manager_->IsConnected()) {
        uint32_t size = 0;
        if (!UserMemorySize(&size))
            return 0;
    }
    const int32_t value = GetStoreInt(kFileStorageSizeId);
    if (value == 0 || value == -1)
        return kDefaultUserAreaBytes;
    // A result other than 0 is at least the header's 4 bytes, so callers can subtract kHeaderBytes
    // without wrapping below zero.
    return IsStorageAreaSize(value) && static_cast<uint32_t>(value) >= kHeaderBytes ? static_cast<uint32_t>(value) : 0;
}

// Sets both signatures in the store; nothing is sent to the drive here.
void CDriveSession::MarkSignaturesChanged()
{
    SetStoreInt(CDriveSignatureParameters::kNonAxisSignatureId, 1);
    SetStoreInt(CDriveSignatureParameters::kAxisSignatureId, 1);
}

// Fills `buffer`, which needs room for 2 * words bytes, from the cache when that holds the whole
// area and from the drive otherwise. Returns 1 or 0; after a 0 the first part of the buffer may
// already be overwritten.
uint32_t CDriveSession::ReadUserMemoryStorage(uint32_t startWord, uint32_t words, uint8_t* buffer)
{
    // GetStorage and GetStorageLength call this with the lock already held, and PutStorage does
    // the same with the write, so storageLock_ has to be one that its owner can take again.
    std::lock_guard storage(storageLock_);
    // Computed in 64 bits: two large 32-bit arguments could otherwise wrap round and pass the
    // range check.
    const uint64_t endByte = 2 * (static_cast<uint64_t>(startWord) + words);
    if (userMemoryRead_) {
        // The cache holds the drive's whole area.
        if (endByte > userStorage_.size())
            return 0;
        std::copy_n(userStorage_.begin() + 2 * static_cast<std::ptrdiff_t>(startWord), 2 * std::size_t{words}, buffer);
        return 1;
    }
    uint32_t size = 0;
    if (!UserMemorySize(&size) || endByte > size)
        return 0;
    const WindowSeries series = SeriesFor(startWord, words, size / 2);

    {
        std::lock_guard guard(store_->StoreLock());
        // Ranges are counted in words, the drive's pointers in bytes.
        store_->userMemoryStorageAddress.readPointer = 2 * series.first;
    }
    if (!WriteConfirmed(kReadPointerId))
        return 0;
    const uint64_t rangeEnd = static_cast<uint64_t>(startWord) + words;
    // The pointer is written once, before the loop: the drive is counted on to move it by one
    // window with each read. A failed read therefore ends the transfer, as the later windows could
    // no longer be placed.
    for (uint32_t p = 0; p < series.pieces; ++p) {
        if (!ReadConfirmed(kWindowId))
            return 0;
        ByteList window;
        {
            std::lock_guard guard(store_->StoreLock());
            window = store_->userMemoryStorage.GetBytes();
        }
        if (window.size() < kWindowBytes)
            return 0;
        // Exactly the requested words of this window.
        const uint64_t pieceStart = static_cast<uint64_t>(series.first) + uint64_t{p} * kWindowWords;
        // For 6 words from word 4090 with the window at 4064, `from` is 4090 and `to` 4096: 12
        // bytes are copied from byte 52 of the window.
        const uint64_t from = std::max<uint64_t>(pieceStart, startWord);
        const uint64_t to = std::min<uint64_t>(pieceStart + kWindowWords, rangeEnd);
        if (from < to)
            std::memcpy(buffer + 2 * (from - startWord), window.data() + 2 * (from - pieceStart), 2 * (to - from));
    }
    return 1;
}

// Writes whole windows. Those the range fills go straight out; one it covers in part is read first
// and merged. The cache is brought up to date at the end if it holds the whole area, and loses its
// read mark on any failure.
uint32_t CDriveSession::WriteUserMemoryStorage(uint32_t startWord, uint32_t words, const uint8_t* buffer)
{
    std::lock_guard storage(storageLock_);
    uint32_t size = 0;
    const uint64_t endByte = 2 * (static_cast<uint64_t>(startWord) + words);
    if (!UserMemorySize(&size) || endByte > size) {
        userMemoryRead_ = false;
        return 0;
    }
    const WindowSeries series = SeriesFor(startWord, words, size / 2);
    const uint64_t rangeEnd = static_cast<uint64_t>(startWord) + words;

    // Stores one pointer and sends it. The store lock is released before WriteConfirmed waits.
    auto setPointer = [&](uint32_t id, uint32_t byteAddress) {
        {
            std::lock_guard guard(store_->StoreLock());
            if (id == kReadPointerId)
                store_->userMemoryStorageAddress.readPointer = byteAddress;
            else
                store_->userMemoryStorageAddress.writePointer = byteAddress;
        }
        return WriteConfirmed(id);
    };
    auto transfer = [&]() {
        // Full windows rely on the write pointer moving on by itself, as the read does with its
        // own pointer.
        if (!setPointer(kWritePointerId, 2 * series.first))
            return false;
        for (uint32_t p = 0; p < series.pieces; ++p) {
            const uint64_t pieceStart = static_cast<uint64_t>(series.first) + uint64_t{p} * kWindowWords;
            const uint64_t from = std::max<uint64_t>(pieceStart, startWord);
            const uint64_t to = std::min<uint64_t>(pieceStart + kWindowWords, rangeEnd);
            ByteList window(kWindowBytes, 0);
            // A full window needs nothing from the drive, which saves the read and two pointer
            // writes.
            if (from == pieceStart && to == pieceStart + kWindowWords) {
                std::memcpy(window.data(), buffer + 2 * (from - startWord), kWindowBytes);
            } else {
                // A window the range covers in part: the drive's words
                // around the range go back as they were.
                const auto byteStart = static_cast<uint32_t>(2 * pieceStart);
                // The read pointer is separate from the write pointer and has to be put on this
                // window first, or the words merged would come from another place.
                if (!setPointer(kReadPointerId, byteStart) || !ReadConfirmed(kWindowId))
                    return false;
                {
                    std::lock_guard guard(store_->StoreLock());
                    window = store_->userMemoryStorage.GetBytes();
                }
                if (window.size() < kWindowBytes)
                    return false;
                window.resize(kWindowBytes);
                // The write pointer is set on this window again after the read. The first window
                // of a series that was moved back goes without: the pointer set at the start of
                // the transfer is the same address.
                if (!(p == 0 && series.skip != 0) && !setPointer(kWritePointerId, byteStart))
                    return false;
                if (from < to)
                    std::memcpy(window.data() + 2 * (from - pieceStart), buffer + 2 * (from - startWord),
                                2 * (to - from));
            }
            {
                std::lock_guard guard(store_->StoreLock());
                store_->userMemoryStorage.SetBytes(std::move(window));
            }
            if (!WriteConfirmed(kWindowId | Manager::kNoReadBack))
                return false;
        }
        return true;
    };
    if (!transfer()) {
        // Part of the range may have reached the drive: the cache no longer
        // matches it.
        userMemoryRead_ = false;
        return 0;
    }
    // Without the read mark the cache is not the drive's image, so it is left alone.
    if (userMemoryRead_ && endByte <= userStorage_.size())
        std::copy_n(buffer, 2 * std::size_t{words}, userStorage_.begin() + 2 * static_cast<std::ptrdiff_t>(startWord));
    return 1;
}

// Sends the bytes in windows of 256, each with its own address, the last one filled up with zeros:
// 300 bytes go as a window at 0 and one at 256 with 44 bytes and 212 zeros. An empty vector sends
// nothing and gives true.
bool CDriveSession::WriteSequenceData(std::vector<uint8_t> bytes)
{
    std::lock_guard storage(storageLock_);
    for (std::size_t offset = 0; offset < bytes.size(); offset += kSequenceWindowBytes) {
        ByteList window(kSequenceWindowBytes, 0);
        const std::size_t n = std::min<std::size_t>(kSequenceWindowBytes, bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, window.begin());
        {
            std::lock_guard guard(store_->StoreLock());
            store_->sequenceDownloadAddress.address = static_cast<uint32_t>(offset);
        }
        if (!WriteConfirmed(kSequenceAddressId)) {
            // Earlier windows may have changed the drive already, so the cache can no longer stand
            // for its whole area.
            motionEngineRead_ = false;
            return false;
        }
        {
            std::lock_guard guard(store_->StoreLock());
            store_->sequenceDownloadData.SetMessageBytes(std::move(window));
        }
        if (!WriteConfirmed(kSequenceDataId)) {
            motionEngineRead_ = false;
            return false;
        }
    }
    return true;
}

// Fills the motion-engine cache from the drive, once: with the read mark set it returns at once.
// The size comes from the store, which GetStorage has just refreshed through HasStorageArea.
bool CDriveSession::ReadSequenceData()
{
    std::lock_guard storage(storageLock_);
    if (motionEngineRead_)
        return true;
    const int32_t value = GetStoreInt(kMotionEngineStorageSizeId);
    if (!IsStorageAreaSize(value))
        return false;
    const auto size = static_cast<uint32_t>(value);
    std::vector<uint8_t> image;
    image.reserve(size);
    for (uint32_t offset = 0; offset < size; offset += kSequenceWindowBytes) {
        {
            std::lock_guard guard(store_->StoreLock());
            store_->sequenceDownloadAddress.address = offset;
        }
        // A window is read only from an address the drive took: after a
        // refused address it would answer the window it still points at.
        if (!WriteConfirmed(kSequenceAddressId) || !ReadConfirmed(kSequenceDataId))
            return false;
        ByteList window;
        {
            std::lock_guard guard(store_->StoreLock());
            window = store_->sequenceDownloadData.GetMessageBytes();
        }
        // Cuts the last window to the area: with 300 bytes the second window gives 44.
        const std::size_t n = std::min<std::size_t>({window.size(), kSequenceWindowBytes, size - offset});
        image.insert(image.end(), window.begin(), window.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // A failed read leaves the cache as it was.
    motionEngineStorage_ = std::move(image);
    motionEngineRead_ = true;
    return true;
}

// Stores `words` words from `bytes` as the new content of an area, in the cache and, when
// connected, in the drive. 1 means done. The caller's data is 2 * words bytes long and, for the
// user area, comes without the header, which is added here.
uint32_t CDriveSession::PutStorage(StorageTypes type, uint32_t words, const uint8_t* bytes)
{
    std::lock_guard storage(storageLock_);
    const uint64_t count = 2 * uint64_t{words};
    switch (type) {
    case UserStorage: {
        const uint32_t area = UserAreaBytes();
        if (area == 0 || count + kHeaderBytes > area)
            return 0;
        // Gives the cache the area's full size. Bytes behind the new data keep their old values;
        // the header tells where the data ends.
        userStorage_.resize(area, 0);
        for (uint32_t i = 0; i < kHeaderBytes; ++i)
            userStorage_[i] = static_cast<uint8_t>(words >> (8 * i));
        std::copy_n(bytes, count, userStorage_.begin() + kHeaderBytes);
        uint32_t result = 1;
        if (manager_->IsConnected()) {
            // A copy is passed because the write ends by copying its buffer into userStorage_, and
            // source and target must not be the same bytes.
            const std::vector<uint8_t> image = userStorage_;
            result = WriteUserMemoryStorage(0, area / 2, image.data());
        } else {
            // Changed without a drive, the cache is no longer the drive's image, and the next
            // connected GetStorage has to read it again.
            userMemoryRead_ = false;
        }
        // Done whatever the result: part of a failed write may have reached the drive.
        MarkSignaturesChanged();
        return result;
    }
    case MotionEngineStorage: {
        // Earlier projects get a success with nothing stored; GetStorage answers them likewise and
        // leaves the buffer untouched.
        if (IsProjectVersionEarlierThan(ProjectVersion_7_0))
            return 1;
        if (!IsAvailable(kSequenceAddressId) || !HasStorageArea(kMotionEngineStorageSizeId))
            return 0;
        const auto areaSize = static_cast<uint32_t>(GetStoreInt(kMotionEngineStorageSizeId));
        if (count > areaSize)
            return 0;
        std::vector<uint8_t> image(bytes, bytes + count);
        if (motionEngineRead_ && motionEngineStorage_.size() >= image.size()) {
            // The cache keeps the drive's whole area: the new bytes go over
            // its start, with the zeros the last window carries.
            const std::size_t padded =
                std::min<std::size_t>(motionEngineStorage_.size(), (image.size() + kSequenceWindowBytes - 1) /
                                                                       kSequenceWindowBytes * kSequenceWindowBytes);
            // With 300 new bytes over a cache of 1024, 512 bytes are cleared and 300 copied, which
            // is what WriteSequenceData leaves in the drive's first two windows.
            std::fill_n(motionEngineStorage_.begin(), padded, 0);
            std::copy(image.begin(), image.end(), motionEngineStorage_.begin());
        } else {
            // The cache now holds the new bytes alone and not a whole area, so the read mark has
            // to go.
            motionEngineStorage_ = image;
            motionEngineRead_ = false;
        }
        if (manager_->IsConnected() && !WriteSequenceData(std::move(image)))
            return 0;
        MarkSignaturesChanged();
        return 1;
    }
    case DynamicOpCodeStorage: {
        if (manager_->IsConnected()) {
            // Words beyond the program block are left out. This type has no cache, so offline
            // nothing but the signatures changes.
            const uint64_t n = std::min<uint64_t>(words, kDynamicProgramWords);
            ByteList list(bytes, bytes + 2 * n);
            {
                std::lock_guard guard(store_->StoreLock());
                store_->motionEngineDynamicProgram.LoadProgramWords(list);
            }
            if (!WriteConfirmed(kDynamicProgramBlock))
                return 0;
        }
        MarkSignaturesChanged();
        return 1;
    }
    default:
        MarkSignaturesChanged();
        return 0;
    }
}

// Copies an area's content to `bytes`, which needs room for 2 * words bytes. Less may be copied
// when the area or its data is shorter, and the result does not tell how much; GetStorageLength
// gives the length.
uint32_t CDriveSession::GetStorage(StorageTypes type, uint32_t words, uint8_t* bytes)
{
    std::lock_guard storage(storageLock_);
    const uint64_t asked = 2 * uint64_t{words};
    switch (type) {
    case UserStorage: {
        const uint32_t area = UserAreaBytes();
        if (area == 0)
            return 0;
        userStorage_.resize(area, 0);
        if (!manager_->IsConnected() || userMemoryRead_) {
            std::copy_n(userStorage_.begin() + kHeaderBytes, std::min<uint64_t>(asked, area - kHeaderBytes), bytes);
            return 1;
        }
        // Read into an image of its own, so that a failure halfway leaves the cache as it was.
        std::vector<uint8_t> image(area, 0);
        if (ReadUserMemoryStorage(0, area / 2, image.data()) != 1)
            return 0;
        userStorage_ = std::move(image);
        userMemoryRead_ = true;
        // The smallest limit counts: with 1000 bytes asked for and a header of 100 words, 200
        // bytes are copied.
        const uint64_t stored = 2 * uint64_t{HeaderOf(userStorage_)};
        std::copy_n(userStorage_.begin() + kHeaderBytes, std::min<uint64_t>({asked, area - kHeaderBytes, stored}),
                    bytes);
        return 1;
    }
    case MotionEngineStorage: {
        if (IsProjectVersionEarlierThan(ProjectVersion_7_0))
            return 1;
        // HasStorageArea also refreshes the stored size that ReadSequenceData uses, so it has to
        // come first.
        if (!IsAvailable(kSequenceAddressId) || !HasStorageArea(kMotionEngineStorageSizeId))
            return 0;
        if (manager_->IsConnected() && !ReadSequenceData())
            return 0;
        // Offline this gives whatever the cache holds, down to nothing when it is empty.
        std::copy_n(motionEngineStorage_.begin(), std::min<uint64_t>(asked, motionEngineStorage_.size()), bytes);
        return 1;
    }
    default:
        return 0;
    }
}

// Gives an area's length without moving its content: in words for the user area and the dynamic
// program, but in bytes for the motion engine.
uint32_t CDriveSession::GetStorageLength(StorageTypes type, uint32_t* length)
{
    std::lock_guard storage(storageLock_);
    switch (type) {
    case UserStorage: {
        uint32_t words = 0;
        if (!manager_->IsConnected() || userMemoryRead_) {
            if (userStorage_.size() <= kHeaderBytes)
                return 0;
            words = HeaderOf(userStorage_);
        } else {
            // Just the 4 header bytes are asked for, so the drive sends one window and not the
            // whole area, and the cache stays as it is.
            uint8_t header[kHeaderBytes] = {};
            if (ReadUserMemoryStorage(0, kHeaderBytes / 2, header) != 1)
                return 0;
            words = HeaderOf(std::vector<uint8_t>(header, header + kHeaderBytes));
        }
        if (manager_->IsConnected() && !ReadConfirmed(kFileStorageSizeId))
            return 0;
        // An area of 8192 bytes holds at most (8192 - 4) / 2 = 4094 data words; a header of 4095
        // gives length 0, still with result 1.
        const uint32_t area = UserAreaBytes();
        // The header counts words: more than the area's data words is no
        // image this area holds.
        *length = area != 0 && words <= (area - kHeaderBytes) / 2 ? words : 0;
        return 1;
    }
    case MotionEngineStorage: {
        if (manager_->IsConnected()) {
            uint32_t ticket = 0;
            int32_t status = 0;
            if (!QueueVerifiedRead(kMotionEngineStorageSizeId, &ticket) || !WaitForTicket(ticket, &status) ||
                status != ticket_status::kSuccess)
                return 0;
        }
        // In bytes, as the drive gives it: the main program reads it so.
        *length = static_cast<uint32_t>(GetStoreInt(kMotionEngineStorageSizeId));
        return 1;
    }
    case DynamicOpCodeStorage:
        *length = kDynamicProgramWords;
        return 1;
    default:
        return 0;
    }
}

// Returns a copy made under the lock, so the caller can use it while transfers go on. It is the
// drive's content just when IsUserMemoryRead says so.
std::vector<uint8_t> CDriveSession::UserStorageCache()
{
    std::lock_guard storage(storageLock_);
    return userStorage_;
}

std::vector<uint8_t> CDriveSession::MotionEngineStorageCache()
{
    std::lock_guard storage(storageLock_);
    return motionEngineStorage_;
}

// The new bytes come from the caller and not from the drive, so the read mark is cleared and a
// connected GetStorage reads the drive.
void CDriveSession::SetUserStorageCache(std::vector<uint8_t> bytes)
{
    std::lock_guard storage(storageLock_);
    userStorage_ = std::move(bytes);
    userMemoryRead_ = false;
}

// As with the user cache: without clearing the mark, ReadSequenceData would take these bytes for
// the drive's.
void CDriveSession::SetMotionEngineStorageCache(std::vector<uint8_t> bytes)
{
    std::lock_guard storage(storageLock_);
    motionEngineStorage_ = std::move(bytes);
    motionEngineRead_ = false;
}

bool CDriveSession::IsUserMemoryRead()
{
    std::lock_guard storage(storageLock_);
    return userMemoryRead_;
}

bool CDriveSession::IsMotionEngineRead()
{
    std::lock_guard storage(storageLock_);
    return motionEngineRead_;
}
