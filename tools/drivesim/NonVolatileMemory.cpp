/*
 * Recognises the guarded store and restore commands among a simulated drive's writes and copies
 * block images between the drive and a kept copy. The constructor takes the first copy and routes
 * both command indexes to Write, which asks NextStep how far a write carries that command's
 * series. The fourth step in a row runs CompleteStore or CompleteRestore, and the observer is told
 * last. The mutex covers the kept copy and the counters and is not held during calls into the
 * drive or the observer.
 */
#include "tools/drivesim/NonVolatileMemory.h"

#include <algorithm>
#include <chrono>

#include "server/guard/GuardValues.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimTypes.h"

namespace drivesim {

namespace {
namespace non_volatile_memory {

constexpr int kSeriesLength = 4;
// The signature block: a 64-bit time stamp, then four 16-bit signatures.
constexpr std::size_t kTimeStampBytes = 8;
constexpr std::size_t kSignatureWords = 4;

// Little-endian read of up to four bytes: 0x34, 0x12 gives 0x1234. There is no bounds check, so
// the caller must test the size first, as NextStep does.
std::uint32_t Little(const std::vector<std::uint8_t>& data, std::size_t offset, std::size_t bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(data[offset + i]) << (8 * i);
    return value;
}

}  // namespace non_volatile_memory
}  // namespace

NonVolatileMemory::NonVolatileMemory(DriveSimulator& drive, std::uint32_t featureLevel)
    : drive_(drive),
      featureLevel_(featureLevel)
{
    Snapshot();
    for (const std::uint16_t index : {kStoreIndex, kRestoreIndex})
        drive_.SetCommandHandler(index,
                                 [this, index](const std::vector<std::uint8_t>& data) { return Write(index, data); });
}

NonVolatileMemory::~NonVolatileMemory()
{
    // Both handlers hold this object's address, so they are replaced with empty ones before its
    // members go.
    drive_.SetCommandHandler(kStoreIndex, {});
    drive_.SetCommandHandler(kRestoreIndex, {});
}

void NonVolatileMemory::Snapshot()
{
    auto images = drive_.BlockImages();
    std::lock_guard guard(lock_);
    stored_ = std::move(images);
}

std::map<std::uint16_t, std::vector<std::uint8_t>> NonVolatileMemory::StoredImages() const
{
    std::lock_guard guard(lock_);
    return stored_;
}

std::uint32_t NonVolatileMemory::StoresAccepted() const
{
    std::lock_guard guard(lock_);
    return store_.accepted;
}

std::uint32_t NonVolatileMemory::RestoresAccepted() const
{
    std::lock_guard guard(lock_);
    return restore_.accepted;
}

std::uint32_t NonVolatileMemory::BrokenSeries() const
{
    std::lock_guard guard(lock_);
    return broken_;
}

void NonVolatileMemory::SetWordObserver(WordObserver observer)
{
    std::lock_guard guard(lock_);
    observer_ = std::move(observer);
}

int NonVolatileMemory::NextStep(int step, const std::vector<std::uint8_t>& data) const
{
    // The step the write names, if it names one at all.
    int named = 0;
    if (featureLevel_ <= 2) {
        if (data.size() == 6 && non_volatile_memory::Little(data, 0, 4) == qvx::guard::kStoreRestoreGuardWord) {
            const std::uint32_t countdown = non_volatile_memory::Little(data, 4, 2);
            // Turns the countdown into a step number: 4 is step 1 and 1 is step 4. Values outside
            // 1 to 4 leave named at 0.
            if (countdown >= 1 && countdown <= non_volatile_memory::kSeriesLength)
                named = non_volatile_memory::kSeriesLength + 1 - static_cast<int>(countdown);
        }
    } else if (data.size() == 2) {
        const std::uint32_t word = non_volatile_memory::Little(data, 0, 2);
        for (int i = 0; i < non_volatile_memory::kSeriesLength; ++i)
            if (word == qvx::guard::kStoreRestoreSequence[i])
                named = i + 1;
    }
    if (named == step + 1)
        return named;
    // An out-of-order first word opens a new series at once, so the words 1, 2, 1, 2, 3, 4 still
    // complete; another stray word drops back to 0.
    return named == 1 ? 1 : 0;
}

std::uint8_t NonVolatileMemory::Write(std::uint16_t index, const std::vector<std::uint8_t>& data)
{
    const Command command = index == kStoreIndex ? Command::Store : Command::Restore;
    bool complete = false;
    int step = 0;
    WordObserver observer;
    {
        std::lock_guard guard(lock_);
        Series& series = command == Command::Store ? store_ : restore_;
        step = NextStep(series.step, data);
        // Compared with the old step before that is overwritten: a repeated first word at step 1
        // counts as a break although the series stays at 1.
        if (step != series.step + 1)
            ++broken_;
        series.step = step;
        if (step == non_volatile_memory::kSeriesLength) {
            series.step = 0;
            ++series.accepted;
            complete = true;
        }
        observer = observer_;
    }
    // Runs after the lock is released, because both completions take lock_ again and std::mutex is
    // not recursive.
    if (complete) {
        if (command == Command::Store)
            CompleteStore();
        else
            CompleteRestore();
    }
    if (observer)
        observer(command, step);
    return kStatusSuccess;
}

void NonVolatileMemory::CompleteStore()
{
    std::uint16_t signature = 0;
    std::uint64_t stamp = 0;
    {
        std::lock_guard guard(lock_);
        // Signatures run 0x1000, 0x1001, ...: never 1, the mark of a set
        // changed since it was stored.
        signature = static_cast<std::uint16_t>(0x1000 + ++signatureCount_);
        const auto now = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        // Two stores within one second, or a clock set back, still get rising stamps: a last stamp
        // of 1000 with now at 1000 gives 1001.
        timeStamp_ = std::max(now, timeStamp_ + 1);
        stamp = timeStamp_;
    }
    if (std::optional<std::vector<std::uint8_t>> image = drive_.GetBlockImage(kSignatureIndex)) {
        image->resize(
            std::max(image->size(), non_volatile_memory::kTimeStampBytes + 2 * non_volatile_memory::kSignatureWords),
            0);
        for (std::size_t i = 0; i < non_volatile_memory::kTimeStampBytes; ++i)
            (*image)[i] = static_cast<std::uint8_t>(stamp >> (8 * i));
        // Each word is one above the word before, low byte first: with signature 0x1001 the bytes
        // are 01 10 02 10 03 10 04 10.
        for (std::size_t w = 0; w < non_volatile_memory::kSignatureWords; ++w) {
            const auto value = static_cast<std::uint16_t>(signature + w);
            (*image)[non_volatile_memory::kTimeStampBytes + 2 * w] = static_cast<std::uint8_t>(value & 0xFF);
            (*image)[non_volatile_memory::kTimeStampBytes + 2 * w + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        drive_.SetBlockImage(kSignatureIndex, std::move(*image));
    }
    // Taken after the signature block is written, so the kept copy holds the new signatures and
    // stamp too.
    Snapshot();
}

void NonVolatileMemory::CompleteRestore()
{
    std::map<std::uint16_t, std::vector<std::uint8_t>> stored = StoredImages();
    drive_.SetBlockImages(std::move(stored));
}

}  // namespace drivesim
