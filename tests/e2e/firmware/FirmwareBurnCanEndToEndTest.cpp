// Firmware updates end to end over CAN: a drive session on the virtual CAN
// bus to the simulated drive's CANopen node with its boot loader, the
// engine's waits and the communication thread's reply waits in virtual
// time. The image chunks go through the object of the programming block the
// drive's control-board word selects, and the drive is disabled through its
// CANopen control word.
// Threaded (engine worker, communication thread, node): also run under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

#include "tests/e2e/firmware/BurnStationSupport.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tests/server/firmware/KffWriter.h"
#include "tools/drivesim/BootLoader.h"
#include "tools/drivesim/CanObjectTable.h"

namespace {

using namespace burnstation;
using sessionrig::CanSessionRig;

constexpr std::uint8_t kNode = 5;
constexpr std::uint16_t kCanControlWord = 0x6040;
constexpr std::uint16_t kSerialControlWord = 0x2001;

// A running CANopen drive: a firmware of family 1 (family level 13), whose
// CANopen parameters have the control word at 0x6040.
drivesim::DriveProfile RunningProfile()
{
    drivesim::DriveProfile profile;
    profile.operationalMode = 5;
    profile.firmwareText = "QVX300 2304 1";
    profile.familyLevel = 13;
    profile.variantWord = 1;
    return profile;
}

// One simulated CANopen drive with its boot loader and a session
// connected to it over CAN, on the tests' virtual clock.
class CanBurnStation {
public:
    // The drive's boot loader alone: the station burns firmware and looks
    // at nothing else of the drive's.
    explicit CanBurnStation(std::uint16_t word05)
        : rig_(RunningProfile(), kNode, sessionrig::Only(&drivesim::DriveBehaviours::bootLoader))
    {
        SetWord05(word05);
        drivesim::CanOpenNode& node = rig_.Node();
        // The drive's control words, as written through either object.
        for (const auto& [object, subIndex] : {std::pair{kCanControlWord, 0}, std::pair{kSerialControlWord, 1}})
            node.SetObjectDevice(object, static_cast<std::uint8_t>(subIndex), {},
                                 [this, object](const std::vector<std::uint8_t>& value) {
                                     std::lock_guard guard(lock_);
                                     controlWrites_.push_back({object, value});
                                     return 0u;
                                 });
        ok_ = rig_.Connect();
        boot_ = rig_.Drive().Boot();
        replyClock_.SetDrive(
            [this, &node] {
                sentAt_ = node.SentCount();
                unansweredAt_ = node.UnansweredCount();
            },
            [this, &node] {
                // The transport has ended its transfer when this is asked,
                // and the node counts an answer before it goes on the bus:
                // nothing is left in flight, and an answer the transport
                // has is counted.
                return node.SentCount() > sentAt_ && node.UnansweredCount() == unansweredAt_
                           ? LinkReplyClock::Reply::Answered
                           : LinkReplyClock::Reply::Unanswered;
            });
        UseClocks(rig_.Session(), clock_, replyClock_);
    }

    bool Ok() const { return ok_; }
    CanSessionRig& Rig() { return rig_; }
    CDriveSession& Session() { return rig_.Session(); }
    drivesim::BootLoader& Boot() { return *boot_; }
    CVirtualBurnClock& Clock() { return clock_; }

    std::string FpgaFile(const std::string& image)
    {
        KffSegment segment;
        segment.beginLine = "[FPGA SEGMENT BEGIN]";
        segment.imageType = "FPGA";
        segment.imageVersion = "FPGA 4.5.6";
        segment.image = image;
        return CKffWriter::Write(folder_.Prefix() + "fpga.kff", CKffWriter::Segment(segment));
    }

    struct ControlWrite {
        std::uint16_t object;
        std::vector<std::uint8_t> value;
    };
    std::vector<ControlWrite> ControlWrites()
    {
        std::lock_guard guard(lock_);
        return controlWrites_;
    }

    // Segmented SDO downloads (without a size) to `object` sub-index 1 that
    // the node heard lately: one per chunk.
    std::size_t ChunkDownloads(std::uint16_t object)
    {
        std::size_t count = 0;
        for (const auto& frame : rig_.Node().HeardFrames())
            if (frame.id == 0x600u + kNode && frame.data.size() == 8 && frame.data[0] == 0x20 &&
                (frame.data[1] | frame.data[2] << 8) == object && frame.data[3] == 1)
                ++count;
        return count;
    }

private:
    // Word 05 of the control board's firmware values: the fourth field of
    // the firmware block, after three texts.
    void SetWord05(std::uint16_t word05)
    {
        const std::vector<std::uint8_t> widths =
            drivesim::ProfileFieldWidths(RunningProfile(), drivesim::DriveProfile::kFirmwareIndex);
        std::vector<std::uint8_t> image =
            rig_.Sim().GetBlockImage(drivesim::DriveProfile::kFirmwareIndex).value_or(std::vector<std::uint8_t>{});
        const std::size_t at = widths.size() > 3 ? std::accumulate(widths.begin(), widths.begin() + 3, 0u) : 0;
        ASSERT_GT(widths.size(), 3u);
        ASSERT_GE(image.size(), at + 2);
        image[at] = static_cast<std::uint8_t>(word05 & 0xFF);
        image[at + 1] = static_cast<std::uint8_t>(word05 >> 8);
        rig_.Sim().SetBlockImage(drivesim::DriveProfile::kFirmwareIndex, image);
    }

    CVirtualBurnClock clock_;
    CVirtualBurnClock::Participant self_{clock_};
    LinkReplyClock replyClock_{clock_};
    std::uint64_t sentAt_ = 0;
    std::uint64_t unansweredAt_ = 0;
    enginerig::TempFolder folder_;
    CanSessionRig rig_;
    drivesim::BootLoader* boot_ = nullptr;
    std::mutex lock_;
    std::vector<ControlWrite> controlWrites_;
    bool ok_ = false;
};

struct CanRow {
    const char* name;
    std::uint16_t word05;
    const char* option;
    std::uint16_t imageObject;  // the object the chunks go through
    std::uint16_t otherObject;  // the one they must not
    std::uint16_t area;
};

// An FPGA image in chunks of 136 bytes: through the FPGA programming
// block's object when the control-board word 05 is 3 or more, through the
// firmware programming block's otherwise; the drive disabled through its
// CANopen control word with 0 and never through the serial control word.
TEST(FirmwareBurnCanEndToEndTest, FpgaImageInChunksOf136Bytes)
{
    const CanRow rows[] = {
        {"word 05 is 3", 3, "", 0x2089, 0x2085, 0x4444},
        {"word 05 is 2, safe burn", 2, " /QuiltHarbors", 0x2085, 0x2089, 0x6666},
    };
    for (const CanRow& row : rows) {
        SCOPED_TRACE(row.name);
        CanBurnStation station(row.word05);
        ASSERT_TRUE(station.Ok());
        const std::string image = ZeroSumImage(136 * 3, 0x4D);
        ASSERT_EQ(Burn(station.Session(), station.Clock(), station.FpgaFile(image) + row.option, "", 0), 0);
        int32_t code = -1, progress = -1;
        const std::vector<std::string> texts = Poll(station.Session(), &code, &progress);
        SCOPED_TRACE(Join(texts));
        ExpectSingleSegmentBurn(texts, "FPGA", RateText(station.Session()));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(progress, 100);

        drivesim::BootLoader& boot = station.Boot();
        EXPECT_EQ(boot.Mode(), 1) << "the drive stays in its boot loader";
        EXPECT_EQ(boot.ErasedAreas(), std::vector<std::uint16_t>{row.area});
        EXPECT_EQ(boot.Area(row.area), std::vector<std::uint8_t>(image.begin(), image.end()));
        EXPECT_EQ(station.ChunkDownloads(row.imageObject), 3u);
        EXPECT_EQ(station.ChunkDownloads(row.otherObject), 0u);

        const auto writes = station.ControlWrites();
        ASSERT_EQ(writes.size(), 1u) << "the disable, once";
        EXPECT_EQ(writes[0].object, kCanControlWord);
        ASSERT_GE(writes[0].value.size(), 2u);
        EXPECT_EQ(writes[0].value[0] | writes[0].value[1] << 8, 0);
    }
}

// After the burn, the reconfiguration over CAN: the reboot through the
// whole operational-mode object, the project written back with the drive
// disabled through its CANopen control word again (never enabled through
// the serial control word), the store sequence and the final reboot.
TEST(FirmwareBurnCanEndToEndTest, ReconfigureAfterTheBurn)
{
    CanBurnStation station(3);
    ASSERT_TRUE(station.Ok());
    const std::string image = ZeroSumImage(136 * 2, 0x21);
    ASSERT_EQ(Burn(station.Session(), station.Clock(), station.FpgaFile(image), "", 0), 0);
    int32_t code = -1, progress = -1;
    Poll(station.Session(), &code, &progress);
    ASSERT_EQ(code, 0);
    const std::size_t controlWritesOfTheBurn = station.ControlWrites().size();

    ASSERT_EQ(Burn(station.Session(), station.Clock(), "", "", 3), 0);
    const std::vector<std::string> texts = Poll(station.Session(), &code, &progress);
    EXPECT_EQ(texts, (std::vector<std::string>{"Reconfiguring drive:", "  Rebooting the drive.",
                                               "  Writing the project to the drive.", "  Storing the drive parameters.",
                                               "  Rebooting the drive.", RateText(station.Session())}));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(station.Boot().Reboots(), 2);
    EXPECT_EQ(station.Boot().Mode(), 5) << "the application runs again";
    // The CANopen control word only ever gets 0; the serial control word
    // comes back with the project read before the burn (the drive's own
    // word, the bridge inhibited), and no enable follows it.
    const auto writes = station.ControlWrites();
    std::size_t disables = 0;
    for (const auto& write : writes) {
        ASSERT_GE(write.value.size(), 2u);
        const int word = write.value[0] | write.value[1] << 8;
        if (write.object == kCanControlWord) {
            EXPECT_EQ(word, 0);
            ++disables;
        } else {
            EXPECT_EQ(word, drivesim::DriveProfile{}.controlWord);
        }
    }
    EXPECT_GT(disables, controlWritesOfTheBurn) << "disabled again before the write-back";
}

struct CanFaultRow {
    const char* name;
    std::function<void(drivesim::BootLoader&)> arrange;
    int32_t code;
    const char* text;
};

// Faults of the drive over CAN, each with its code and text. The ignored
// first chunk leaves each try unanswered: its extended reply time-out runs
// on the virtual clock, and the engine's own limit ends the wait first.
TEST(FirmwareBurnCanEndToEndTest, FaultsOverCan)
{
    const CanFaultRow rows[] = {
        {"ignored first chunk", [](drivesim::BootLoader& b) { b.IgnoreFirstChunk(true); }, 33,
         "Error:  Timed-out in attempting to send message to burn the first segment of data.  Re-select and update "
         "the firmware again."},
        {"refused first chunk", [](drivesim::BootLoader& b) { b.RefuseFirstChunk(true); }, 33,
         "Error: The first burn segment failed.  Re-select and update the firmware again."},
        {"wrong erase-check value", [](drivesim::BootLoader& b) { b.SetEraseValues(1006, 60268, 7); }, 32,
         "Error 32: Erasing non volatile memory failed."},
    };
    for (const CanFaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        CanBurnStation station(3);
        ASSERT_TRUE(station.Ok());
        row.arrange(station.Boot());
        Burn(station.Session(), station.Clock(), station.FpgaFile(ZeroSumImage(136 * 2, 0x37)), "", 0);
        int32_t code = -1, progress = -1;
        const std::vector<std::string> texts = Poll(station.Session(), &code, &progress);
        SCOPED_TRACE(Join(texts));
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(texts.back(), row.text);
    }
}

}  // namespace
