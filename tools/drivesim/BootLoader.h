#pragma once
// The simulated drive's boot loader: the switch from the application into
// the boot loader and back by a reboot, the programming requests (flash
// data and the erase of a memory area), the image chunks appended in order
// to the area erased last, and the checksum words a programming host reads.
//
// Rules of this drive (its own, not the host's):
// - operational mode (object 0x2081): 4 to 63 while the application runs,
//   0 to 3 in the boot loader; mode 1 with the boot-loader command word
//   switches into the boot loader, mode 0 with the reboot command word
//   reboots; any other word is refused;
// - programming mode (0x2084): a memory-area word (0x1111 ... 0x7777) erases
//   that area and sets its checksum word to the erase-check value, any other
//   word is a flash-data request; both only in the boot loader;
// - image chunks (0x2085, 0x2089): appended to the area erased last, at
//   most 136 bytes each for the areas from 0x4444 on and 72 for the others;
//   the area's checksum word then holds the 16-bit sum of the image's
//   little-endian words, which a whole, well-formed image makes 0;
// - checksum words (0x2086): BOOTLOADER area 0x1111 in word 0, MAIN 0x2222
//   in word 1, DRIVER/CORE 0x3333 and the FPGA areas 0x4444 and 0x6666 in
//   word 2.
//
// A burned MAIN image returns the parameter images to their factory values
// (those captured by CaptureFactoryImages) at the next reboot.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

class BootLoader {
public:
    static constexpr std::uint16_t kOperationalModeIndex = 0x81;
    static constexpr std::uint16_t kProgrammingModeIndex = 0x84;
    static constexpr std::uint16_t kImageIndex = 0x85;
    static constexpr std::uint16_t kChecksumIndex = 0x86;
    static constexpr std::uint16_t kFpgaImageIndex = 0x89;
    static constexpr std::uint16_t kControlWordIndex = 0x01;

    // How the drive comes back from a reboot.
    enum class Return { Application, BootMode, NotAtAll };

    // Takes over the mode, programming, image and checksum blocks of `sim`
    // (attach after the profile is applied).
    explicit BootLoader(DriveSimulator& sim, std::uint16_t applicationMode = 5);
    ~BootLoader();
    BootLoader(const BootLoader&) = delete;
    BootLoader& operator=(const BootLoader&) = delete;

    // The images a MAIN burn gives back at the next reboot.
    void CaptureFactoryImages();
    // The drive runs in `mode` from now on (its operational mode block shows
    // it), as one that came up in it: no reboot.
    void SetOperationalMode(std::uint16_t mode);

    // Faults and outcomes a test asks for.
    void SetReturn(Return how)
    {
        std::lock_guard g(lock_);
        return_ = how;
    }
    void RefuseModeChange(bool on)
    {
        std::lock_guard g(lock_);
        refuseModeChange_ = on;
    }
    void RefuseFlashData(bool on)
    {
        std::lock_guard g(lock_);
        refuseFlashData_ = on;
    }
    void RefuseErase(bool on)
    {
        std::lock_guard g(lock_);
        refuseErase_ = on;
    }
    void SetEraseValues(std::uint16_t word0, std::uint16_t word1, std::uint16_t word2);
    void SetChecksumOffset(std::uint16_t offset)
    {
        std::lock_guard g(lock_);
        checksumOffset_ = offset;
    }
    // The first image chunk is refused.
    void RefuseFirstChunk(bool on)
    {
        std::lock_guard g(lock_);
        refuseFirstChunk_ = on;
    }
    // The first image chunk after an erase, and every resend of it, goes
    // unanswered.
    void IgnoreFirstChunk(bool on)
    {
        std::lock_guard g(lock_);
        ignoreFirstChunk_ = on;
    }
    // Reboot requests go unanswered and change nothing.
    void IgnoreReboot(bool on)
    {
        std::lock_guard g(lock_);
        ignoreReboot_ = on;
    }
    // Writes of the drive control word (block 0x01) that inhibit the
    // bridge are refused; others are taken as usual.
    void RefuseDisable(bool on);
    // Images the drive reports after the reboot (the new firmware's texts).
    void SetImagesAfterReboot(std::map<std::uint16_t, std::vector<std::uint8_t>> images);
    // From the next reboot on, writes of block `index` are refused.
    void RefuseWriteAfterReboot(std::uint16_t index);
    // After answering a reboot request the drive stays silent for
    // `duration` of the clock `now` reads (the tests' shared clock).
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    void SetRebootSilence(std::chrono::milliseconds duration, Now now);

    // A write the drive took, as the record of an update keeps it.
    struct RecordedWrite {
        std::uint16_t index = 0;
        std::vector<std::uint8_t> data;
    };
    // The writes, in order, of the blocks an update changes around a burn:
    // the store commands (0x0A), the drive control word (0x01), the
    // power-up word (0x08), the stored user parameters with the firmware
    // name (0x0B), the current loop block (0x34) and the access word (0x07).
    std::vector<RecordedWrite> WriteRecord() const;

    std::uint16_t Mode() const;
    // The bytes burned into a memory area, in order.
    std::vector<std::uint8_t> Area(std::uint16_t word) const;
    std::vector<std::uint16_t> ErasedAreas() const;
    std::vector<std::uint16_t> FlashDataRequests() const;
    int Reboots() const;

private:
    void SetMode(std::uint16_t mode);
    std::uint8_t OnOperationalMode(const std::vector<std::uint8_t>& data);
    std::uint8_t OnProgrammingMode(const std::vector<std::uint8_t>& data);
    std::uint8_t OnImage(const std::vector<std::uint8_t>& data);
    std::uint8_t OnControlWord(const std::vector<std::uint8_t>& data);
    void PublishChecksums();

    DriveSimulator& sim_;
    const std::uint16_t applicationMode_;
    mutable std::mutex lock_;
    std::uint16_t mode_ = 0;
    Return return_ = Return::Application;
    bool refuseModeChange_ = false;
    bool refuseFlashData_ = false;
    bool refuseErase_ = false;
    bool refuseFirstChunk_ = false;
    bool ignoreFirstChunk_ = false;
    bool ignoreReboot_ = false;
    bool refuseDisable_ = false;
    bool chunkSeen_ = false;
    std::uint16_t eraseValues_[3] = {1006, 60268, 0};
    std::uint16_t checksumOffset_ = 0;
    std::uint16_t checksums_[3] = {0, 0, 0};
    std::uint16_t currentArea_ = 0;
    bool mainBurned_ = false;
    int reboots_ = 0;
    std::map<std::uint16_t, std::vector<std::uint8_t>> areas_;
    std::vector<std::uint16_t> erased_;
    std::vector<std::uint16_t> flashRequests_;
    std::map<std::uint16_t, std::vector<std::uint8_t>> factory_;
    std::map<std::uint16_t, std::vector<std::uint8_t>> afterReboot_;
    std::uint16_t refusedAfterReboot_ = 0;
    std::chrono::milliseconds silence_{0};
    Now now_;
};

// `image` with its last 16-bit word set so that the little-endian words sum
// to 0, as a whole, well-formed image's do (the checksum a host reads back).
inline std::string ZeroSumImage(std::string image)
{
    const std::size_t size = image.size();
    if (size < 2)
        return image;
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i + 3 < size; i += 2)
        sum = static_cast<std::uint16_t>(
            sum + (static_cast<std::uint8_t>(image[i]) | static_cast<std::uint8_t>(image[i + 1]) << 8));
    const auto last = static_cast<std::uint16_t>(0u - sum);
    image[size - 2] = static_cast<char>(last & 0xFF);
    image[size - 1] = static_cast<char>(last >> 8);
    return image;
}

}  // namespace drivesim
