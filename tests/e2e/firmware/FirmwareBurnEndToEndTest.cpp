// Firmware updates end to end: a drive session over a pty to the drive
// simulator with its boot loader, the engine's waits in virtual time (time
// moves only while the link has nothing in flight). Each row checks the
// exact statuses a caller polls, the final progress, the areas the drive
// burned and its record of writes.
// Threaded (engine worker, communication thread, simulator): also run under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "platform/motionnet/VirtualController.h"
#include "server/firmware/FirmwareBurn.h"
#include "server/guard/GuardValues.h"
#include "tests/e2e/firmware/BurnStationSupport.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/firmware/KffWriter.h"
#include "tools/drivesim/BootLoader.h"
#include "tools/drivesim/SynqNetController.h"
#include "tools/drivesim/UdpDrivePort.h"

namespace {

using namespace burnstation;
using sessionrig::SessionRig;

drivesim::DriveProfile ProfileInMode(std::uint16_t mode)
{
    drivesim::DriveProfile profile;
    profile.operationalMode = mode;
    return profile;
}

// The drive's serial line (a pty), its Ethernet side (UDP on a loopback
// address), or node 63 of a virtual SynqNet controller.
enum class Link { Serial, Udp, SynqNet };

// SynqNet nodes are reserved in the address registry, a program of its own
// registered (through COM) in registry and COM folders of the test's own.
class AddressRegistryEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_FALSE(registry_.empty());
        ASSERT_FALSE(com_.empty());
        ::setenv("QVX_REGISTRY_DIR", registry_.c_str(), 1);
        ::setenv("QVX_COM_DIR", com_.c_str(), 1);
        ASSERT_EQ(std::system((std::string(QVX_PORTSIFT) + " /RegServer").c_str()), 0);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(registry_, ignored);
        std::filesystem::remove_all(com_, ignored);
    }

private:
    static std::string Folder(const char* stem)
    {
        std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
        return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }

    std::string registry_ = Folder("qvx-burn-registry");
    std::string com_ = Folder("qvx-burn-com");
};

const auto* const kRegistry = ::testing::AddGlobalTestEnvironment(new AddressRegistryEnvironment);

// One simulated drive with its boot loader, a session connected to it, and
// the clock the session's engine and its communication thread wait on (it
// outlives the session).
class BurnStation {
public:
    // The drive's boot loader alone: the station burns firmware and looks
    // at nothing else of the drive's.
    explicit BurnStation(std::uint16_t mode, Link link = Link::Serial)
        : rig_(ProfileInMode(mode), {}, sessionrig::Only(&drivesim::DriveBehaviours::bootLoader))
    {
        ok_ = rig_.SetupCode() == 0;
        CDriveSession& session = rig_.Session();
        if (ok_ && link == Link::Udp) {
            udp_ = std::make_unique<drivesim::UdpDrivePort>(rig_.Sim());
            ok_ = session.SetDriveCommunicationInterface(ETHERNET) == INTERFACE_OK &&
                  session.SetComPort(udp_->PortText()) == INTERFACE_OK;
        } else if (ok_ && link == Link::SynqNet) {
            controller_ = std::make_shared<drivesim::SynqNetController>();
            controller_->AddNode(63, rig_.Sim());
            qvx::motionnet::InstallVirtualController(0, controller_);
            ok_ = session.SetDriveCommunicationInterface(SYNQ_NET) == INTERFACE_OK &&
                  session.SetComPort("-N 0 ") == INTERFACE_OK && session.InitComPort() == INTERFACE_OK;
        }
        ok_ = ok_ && rig_.Connect();
        boot_ = rig_.Drive().Boot();
        drivesim::DriveSimulator* sim = &rig_.Sim();
        if (link == Link::SynqNet) {
            // The tunnel hands a frame to the drive only when the transport
            // reads its answer: nothing is in flight before that read.
            replyClock_.SetDrive([] {}, [] { return LinkReplyClock::Reply::Answered; });
        } else {
            FollowDrive(replyClock_, *sim, sent_);
        }
        UseClocks(session, clock_, replyClock_);
    }

    // The session goes before the drive's Ethernet side, and that before
    // the drive.
    ~BurnStation()
    {
        if (udp_ || controller_)
            rig_.Session().Disconnect();
        udp_.reset();
        if (controller_)
            qvx::motionnet::InstallVirtualController(0, nullptr);
    }

    bool Ok() const { return ok_; }
    SessionRig& Rig() { return rig_; }
    drivesim::BootLoader& Boot() { return *boot_; }
    CVirtualBurnClock& Clock() { return clock_; }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        return CKffWriter::Write(rig_.Folder().Prefix() + name, bytes);
    }

    // Starts an update and lets virtual time run until `until` holds.
    void StartUntil(const std::string& upgrade, const std::string& downgrade, int32_t reconfigure,
                    const std::function<bool()>& until)
    {
        int32_t code = -1;
        rig_.Session().BurnFirmwareFile(upgrade, downgrade, reconfigure, &code);
        clock_.WaitUntil(IBurnClock::TimePoint::max(), until);
    }

    int32_t Burn(const std::string& upgrade, const std::string& downgrade, int32_t reconfigure)
    {
        return burnstation::Burn(rig_.Session(), clock_, upgrade, downgrade, reconfigure);
    }

    std::vector<std::string> Poll(int32_t* lastCode, int32_t* lastProgress)
    {
        return burnstation::Poll(rig_.Session(), lastCode, lastProgress);
    }

    std::string RateText() { return burnstation::RateText(rig_.Session()); }

    // Writes of a block the drive took.
    std::size_t Writes(std::uint16_t index)
    {
        std::size_t count = 0;
        for (const auto& entry : rig_.Sim().Journal())
            if (entry.request.index == index && (entry.request.operation & 0xC3) == 2)
                ++count;
        return count;
    }

private:
    CVirtualBurnClock clock_;
    CVirtualBurnClock::Participant self_{clock_};
    LinkReplyClock replyClock_{clock_};
    drivesim::SimulatorStats sent_;
    SessionRig rig_;
    std::unique_ptr<drivesim::UdpDrivePort> udp_;
    std::shared_ptr<drivesim::SynqNetController> controller_;
    drivesim::BootLoader* boot_ = nullptr;
    bool ok_ = false;
};

std::string MainFile(BurnStation& station, const std::string& image, const std::string& name = "main.kff")
{
    KffSegment segment;
    segment.beginLine = "[MAIN SEGMENT BEGIN]";
    segment.image = image;
    return station.WriteFile(name, CKffWriter::Segment(segment));
}

std::vector<drivesim::BootLoader::RecordedWrite> Since(std::vector<drivesim::BootLoader::RecordedWrite> record,
                                                       std::size_t from)
{
    record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(std::min(from, record.size())));
    return record;
}

std::vector<std::uint16_t> IndicesOf(const std::vector<drivesim::BootLoader::RecordedWrite>& record)
{
    std::vector<std::uint16_t> indices;
    for (const auto& write : record)
        indices.push_back(write.index);
    return indices;
}

// The drive's images after the write-back that follows a burn: the project
// read before it, except where the update itself changes values:
// - 0x01, the drive control word: the bridge is enabled again (its inhibit
//   bits 0x63 cleared), as the drive's status word did not report it
//   disabled before the write-back;
// - 0x0B, the stored user parameters: the firmware name (the second 32-byte
//   text) becomes "Undefined"; the block's CRC word (its last two bytes)
//   follows, and is taken as the drive has it (the drive refuses an image
//   whose CRC is wrong);
// - 0x33, the voltage protection: the project preparation that precedes
//   the write of a project after an update sets the external shunt
//   resistance (word 4) to the square of a tenth of the bus over-voltage.
std::map<std::uint16_t, std::vector<std::uint8_t>>
ExpectedAfterWriteBack(std::map<std::uint16_t, std::vector<std::uint8_t>> images,
                       const std::map<std::uint16_t, std::vector<std::uint8_t>>& after, std::uint32_t busOverVoltage)
{
    if (auto it = images.find(0x01); it != images.end() && !it->second.empty())
        it->second[0] = static_cast<std::uint8_t>(it->second[0] & ~0x63);
    if (auto it = images.find(0x0B); it != images.end() && it->second.size() == 256) {
        const std::string name = "Undefined";
        std::fill(it->second.begin() + 32, it->second.begin() + 64, 0);
        std::copy(name.begin(), name.end(), it->second.begin() + 32);
        if (const auto drive = after.find(0x0B); drive != after.end() && drive->second.size() == 256)
            std::copy(drive->second.end() - 2, drive->second.end(), it->second.end() - 2);
    }
    if (auto it = images.find(0x33); it != images.end() && it->second.size() >= 10) {
        const double tenth = busOverVoltage * 0.1;
        const auto resistance = static_cast<std::uint32_t>(tenth * tenth);
        it->second[8] = static_cast<std::uint8_t>(resistance & 0xFF);
        it->second[9] = static_cast<std::uint8_t>((resistance >> 8) & 0xFF);
    }
    return images;
}

TEST(FirmwareBurnEndToEndTest, MainFileThenReconfigureOnly)
{
    BurnStation station(5);
    ASSERT_TRUE(station.Ok());
    drivesim::BootLoader& boot = station.Boot();
    const std::string image = ZeroSumImage(72 * 4, 0x5A);
    const std::string file = MainFile(station, image);
    boot.CaptureFactoryImages();
    // The session holds the drive's project, as after a normal connection.
    ASSERT_EQ(station.Rig().Session().Manager().ReadAllBlocksFromDrive(), 1);
    const auto before = station.Rig().Sim().BlockImages();

    const std::size_t recordedBefore = boot.WriteRecord().size();
    ASSERT_EQ(station.Burn(file, "", 0), 0);
    int32_t code = -1, progress = -1;
    const std::vector<std::string> texts = station.Poll(&code, &progress);
    SCOPED_TRACE(Join(texts));
    const std::string rate = station.RateText();
    ExpectSingleSegmentBurn(texts, "MAIN", rate);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(boot.Mode(), 1) << "the drive stays in its boot loader";
    EXPECT_EQ(boot.Area(0x2222), std::vector<std::uint8_t>(image.begin(), image.end()));
    EXPECT_EQ(boot.FlashDataRequests(), std::vector<std::uint16_t>{1});
    EXPECT_EQ(boot.ErasedAreas(), std::vector<std::uint16_t>{0x2222});

    // The drive's record of the burn: the firmware name cleared, the
    // power-up word set to 1, the store command, the project read, the
    // bridge disabled and the store countdown again.
    const std::vector<drivesim::BootLoader::RecordedWrite> burnRecord = Since(boot.WriteRecord(), recordedBefore);
    EXPECT_EQ(IndicesOf(burnRecord), (std::vector<std::uint16_t>{0x0B, 0x08, 0x0A, 0x0A, 0x01, 0x0A}));
    if (burnRecord.size() == 6) {
        EXPECT_EQ(std::string(burnRecord[0].data.begin() + 32, burnRecord[0].data.begin() + 41), "Undefined");
        EXPECT_EQ(burnRecord[1].data.at(0), 1);
        EXPECT_NE(burnRecord[4].data.at(0) & 0x63, 0) << "the bridge inhibited";
    }
    const std::size_t recordedBurn = boot.WriteRecord().size();
    ASSERT_EQ(station.Burn("", "", 3), 0);
    const std::vector<std::string> reconfigure = station.Poll(&code, &progress);
    // Without a file name the rate text ends the update for the caller.
    EXPECT_EQ(reconfigure, (std::vector<std::string>{
                               "Reconfiguring drive:", "  Rebooting the drive.", "  Writing the project to the drive.",
                               "  Storing the drive parameters.", "  Rebooting the drive.", rate}));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(boot.Reboots(), 2);
    EXPECT_EQ(boot.Mode(), 5);
    // The project read before the burn is back in the drive (the burn gave
    // the drive its factory images), 0x2A0000 included, with the changes the
    // update itself makes (ExpectedAfterWriteBack).
    const auto after = station.Rig().Sim().BlockImages();
    CDriveParameterStore& store = station.Rig().Store();
    std::set<std::uint16_t> readable;
    for (std::uint32_t id = store.StartReadIteration(); id != 0; id = store.NextReadableBlock())
        readable.insert(sessionrig::SerialIndex(store, id));
    int32_t busOverVoltage = 0;
    ASSERT_EQ(store.GetParameterValueInt(0x190008, busOverVoltage), 0);
    const auto expectedImages = ExpectedAfterWriteBack(before, after, static_cast<std::uint32_t>(busOverVoltage));
    std::size_t compared = 0;
    for (const std::uint16_t index : station.Rig().WrittenBlocks()) {
        if (expectedImages.count(index) == 0 || after.count(index) == 0 || readable.count(index) == 0)
            continue;
        EXPECT_EQ(after.at(index), expectedImages.at(index)) << "block 0x" << std::hex << index;
        ++compared;
    }
    for (const std::uint16_t index : {0x01, 0x0B, 0x33})
        EXPECT_EQ(readable.count(index), 1u) << "block 0x" << std::hex << index << " is compared";
    EXPECT_GT(compared, 20u);
    EXPECT_GE(station.Writes(0x07), 1u) << "the access value";
    // The reconfiguration's record: the write-back puts the power-up word
    // kept before the burn back (once), the current loop block goes with the
    // project, then the store sequence of four commands and, last, the
    // access value.
    const std::vector<drivesim::BootLoader::RecordedWrite> record = Since(boot.WriteRecord(), recordedBurn);
    const std::vector<std::uint16_t> indices = IndicesOf(record);
    ASSERT_GE(indices.size(), 5u);
    EXPECT_EQ(std::vector<std::uint16_t>(indices.end() - 5, indices.end()),
              (std::vector<std::uint16_t>{0x0A, 0x0A, 0x0A, 0x0A, 0x07}));
    EXPECT_EQ(std::count(indices.begin(), indices.end(), 0x08), 1);
    EXPECT_EQ(std::count(indices.begin(), indices.end(), 0x34), 1);
    for (const auto& write : record)
        if (write.index == 0x08 && before.count(0x08) != 0 && before.at(0x08).size() >= 2) {
            EXPECT_EQ(std::vector<std::uint8_t>(write.data.begin(), write.data.begin() + 2),
                      std::vector<std::uint8_t>(before.at(0x08).begin(), before.at(0x08).begin() + 2));
        }
}

TEST(FirmwareBurnEndToEndTest, DriveAlreadyInBootModeOne)
{
    BurnStation station(1);
    ASSERT_TRUE(station.Ok());
    const std::string image = ZeroSumImage(72 * 2, 0x11);
    ASSERT_EQ(station.Burn(MainFile(station, image), "", 0), 0);
    int32_t code = -1, progress = -1;
    const std::vector<std::string> texts = station.Poll(&code, &progress);
    SCOPED_TRACE(Join(texts));
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[2], "Verifying Bootloader mode.");
    EXPECT_EQ(texts.back(), kCompleted);
    EXPECT_EQ(station.Boot().Area(0x2222), std::vector<std::uint8_t>(image.begin(), image.end()));
}

struct WireFaultRow {
    const char* name;
    std::function<void(drivesim::BootLoader&)> arrange;
    int32_t reconfigure;
    int32_t code;
    std::string text;
    // The drive's operational mode at the start, the image's byte count,
    // and what the session does before the update.
    std::uint16_t mode = 5;
    std::size_t imageSize = 72 * 2;
    std::function<void(SessionRig&)> before = {};
};

constexpr const char* kPartialUpdate =
    "Due to error in the update firmware file, partial update of firmware was possible.";

TEST(FirmwareBurnEndToEndTest, FaultsOverTheWire)
{
    const std::vector<WireFaultRow> rows{
        {"refused disable", [](drivesim::BootLoader& b) { b.RefuseDisable(true); }, 0, 29,
         "Error: Unable to disable drive for updating firmware. Status = 5."},
        {"refused flash data", [](drivesim::BootLoader& b) { b.RefuseFlashData(true); }, 0, 38,
         "Error: Unable to get flash data from BootLoader 3.2.1. Status = 5"},
        {"ignored first block", [](drivesim::BootLoader& b) { b.IgnoreFirstChunk(true); }, 0, 33,
         "Error:  Timed-out in attempting to send message to burn the first segment of data.  Re-select and update "
         "the firmware again."},
        {"unanswered reboot", [](drivesim::BootLoader& b) { b.IgnoreReboot(true); }, 3, 41,
         "No response to reboot command."},
        {"refused mode change", [](drivesim::BootLoader& b) { b.RefuseModeChange(true); }, 0, 30,
         "Error: Unable to change drive mode for updating MAIN 7.3.2. Status = 5"},
        {"refused erase", [](drivesim::BootLoader& b) { b.RefuseErase(true); }, 0, 32,
         "Error 32: Unable to start erasing non volatile memory for updating firmware. Status = 5"},
        {"wrong erase-check values", [](drivesim::BootLoader& b) { b.SetEraseValues(1006, 4321, 0); }, 0, 32,
         "Error 32: Erasing non volatile memory failed."},
        {"refused first block", [](drivesim::BootLoader& b) { b.RefuseFirstChunk(true); }, 0, 33,
         "Error: The first burn segment failed.  Re-select and update the firmware again."},
        {"checksum 5 after MAIN", [](drivesim::BootLoader& b) { b.SetChecksumOffset(5); }, 0, 34,
         "Error(5): MAIN 7.3.2 checksum failed.\r\nDue to error in the update firmware file, partial update of "
         "firmware was possible."},
        {"reconfiguration without bit 1", [](drivesim::BootLoader&) {}, 1, 0,
         std::string(kCompleted) + "\r\nConnected to drive in boot mode.\r\nDisconnecting from drive."},
        {"boot mode after the reboot",
         [](drivesim::BootLoader& b) { b.SetReturn(drivesim::BootLoader::Return::BootMode); }, 3, 42,
         std::string(kCompleted) +
             "\r\nUnexpected operational mode after rebooting drive.\r\nCould not save current project to drive."},
        {"refused project write", [](drivesim::BootLoader& b) { b.RefuseWriteAfterReboot(0x33); }, 3, 44,
         std::string(kCompleted) + " Could not write project to drive."},
        {"not connected", [](drivesim::BootLoader&) {}, 0, 2, "Error: Must be connected to a drive to update firmware.",
         5, 72 * 2, [](SessionRig& rig) { rig.Session().Disconnect(); }},
        {"mode 64 at the start", [](drivesim::BootLoader&) {}, 0, 28, "Error: Invalid operational mode 64 returned.",
         64},
        {"mode 64 when preparing", [](drivesim::BootLoader&) {}, 0, 28, "Error: Invalid operational mode 64 returned.",
         5, 72 * 2,
         [](SessionRig& rig) {
             // The drive reports mode 64 from the second read of its mode
             // on: the update's first read passes, the one that prepares
             // the drive does not.
             auto reads = std::make_shared<int>(0);
             rig.Sim().SetAccessHook([reads](std::uint16_t index, bool write, auto& images) {
                 if (write || index != drivesim::BootLoader::kOperationalModeIndex || ++*reads < 2)
                     return;
                 auto& image = images[index];
                 if (image.size() >= 2) {
                     image[0] = 64;
                     image[1] = 0;
                 }
             });
         }},
        {"byte count not a multiple of the chunk", [](drivesim::BootLoader&) {}, 0, 13,
         std::string("Error: Problem reading in data.  The operation can not continue.\r\n") + kPartialUpdate, 5, 100},
    };
    for (const WireFaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        BurnStation station(row.mode);
        ASSERT_TRUE(station.Ok());
        row.arrange(station.Boot());
        if (row.before)
            row.before(station.Rig());
        station.Burn(MainFile(station, ZeroSumImage(row.imageSize, 0x22)), "", row.reconfigure);
        int32_t code = -1, progress = -1;
        const std::vector<std::string> texts = station.Poll(&code, &progress);
        SCOPED_TRACE(Join(texts));
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(texts.back(), row.text);
    }
}

// The drive is silent for a while after each reboot request it answered,
// on the shared clock: the engine reads its mode again after its wait
// after the reboot (6 s on a serial link, 18 s over Ethernet) and the 15 s
// step to the write-back; a shorter silence lets the update end as usual,
// a drive still silent then leaves that read unanswered. A silence of 30 s
// outlasts the serial link's wait, not the Ethernet link's.
TEST(FirmwareBurnEndToEndTest, SilenceAfterTheReboot)
{
    const struct {
        Link link;
        int seconds;
        bool outlasted;
    } rows[] = {{Link::Serial, 5, true}, {Link::Serial, 30, false}, {Link::Udp, 30, true}, {Link::Udp, 60, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.link == Link::Udp ? "Ethernet, " : "serial, ") << row.seconds << " s");
        BurnStation station(5, row.link);
        ASSERT_TRUE(station.Ok());
        CVirtualBurnClock& clock = station.Clock();
        station.Boot().SetRebootSilence(std::chrono::seconds(row.seconds), [&clock] { return clock.Now(); });
        const std::string image = ZeroSumImage(72 * 2, 0x33);
        ASSERT_EQ(station.Burn(MainFile(station, image), "", 0), 0);
        int32_t code = -1, progress = -1;
        const std::vector<std::string> burn = station.Poll(&code, &progress);
        ASSERT_FALSE(burn.empty());
        EXPECT_EQ(burn.back(), kCompleted);
        EXPECT_EQ(station.Boot().Area(0x2222), std::vector<std::uint8_t>(image.begin(), image.end()));
        const std::uint64_t unansweredBefore = station.Rig().Sim().Stats().unanswered;
        ASSERT_EQ(station.Burn("", "", 3), 0);
        const std::vector<std::string> texts = station.Poll(&code, &progress);
        SCOPED_TRACE(Join(texts));
        const std::uint64_t unanswered = station.Rig().Sim().Stats().unanswered - unansweredBefore;
        if (row.outlasted) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(texts, (std::vector<std::string>{"Reconfiguring drive:", "  Rebooting the drive.",
                                                       "  Writing the project to the drive.",
                                                       "  Storing the drive parameters.", "  Rebooting the drive.",
                                                       station.RateText()}));
            if (row.link == Link::Serial) {
                EXPECT_EQ(unanswered, 0u) << "nothing is sent while the engine waits out the reboot";
            }
            EXPECT_EQ(station.Boot().Mode(), 5);
            EXPECT_GE(station.Writes(0x07), 1u) << "the access value";
        } else {
            // The mode read after the wait goes unanswered; the engine then
            // finds the mode it last read (the boot loader's).
            EXPECT_GE(unanswered, 1u);
            EXPECT_EQ(code, 42);
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.back(), std::string(kCompleted) + "\r\nUnexpected operational mode after rebooting "
                                                              "drive.\r\nCould not save current project to drive.");
        }
    }
}

// Over SynqNet each reboot closes and opens the node again and connects
// anew; the drive must come back with the serial number it had.
TEST(FirmwareBurnEndToEndTest, SynqNetReconnectsAfterEachReboot)
{
    for (const bool otherDrive : {false, true}) {
        SCOPED_TRACE(otherDrive ? "another drive after the reboot" : "the same drive");
        BurnStation station(5, Link::SynqNet);
        ASSERT_TRUE(station.Ok());
        const std::string image = ZeroSumImage(72 * 2, 0x44);
        ASSERT_EQ(station.Burn(MainFile(station, image), "", 0), 0);
        int32_t code = -1, progress = -1;
        const std::vector<std::string> burn = station.Poll(&code, &progress);
        SCOPED_TRACE(Join(burn));
        ExpectSingleSegmentBurn(burn, "MAIN", station.RateText());
        EXPECT_EQ(station.Boot().Area(0x2222), std::vector<std::uint8_t>(image.begin(), image.end()));
        if (otherDrive) {
            drivesim::DriveProfile other = ProfileInMode(5);
            other.serialNumber = "48213-00999";
            station.Boot().SetImagesAfterReboot(
                {{drivesim::DriveProfile::kControlBoardIndex, other.ControlBoardImage()}});
        }
        ASSERT_EQ(station.Burn("", "", 3), 0);
        const std::vector<std::string> texts = station.Poll(&code, &progress);
        SCOPED_TRACE(Join(texts));
        if (otherDrive) {
            EXPECT_EQ(code, 37);
            EXPECT_EQ(texts, (std::vector<std::string>{"Reconfiguring drive:", "  Rebooting the drive.",
                                                       "Unable to re-connect to amplifier."}));
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(texts, (std::vector<std::string>{"Reconfiguring drive:", "  Rebooting the drive.",
                                                       "  Writing the project to the drive.",
                                                       "  Storing the drive parameters.", "  Rebooting the drive.",
                                                       station.RateText()}));
            EXPECT_EQ(station.Boot().Mode(), 5);
        }
        EXPECT_GE(station.Boot().Reboots(), 1);
    }
}

// A session destroyed while its engine waits out a reboot comes apart at
// once: no virtual time passes while the test does not wait.
TEST(FirmwareBurnEndToEndTest, SessionDestroyedDuringARebootWait)
{
    auto station = std::make_unique<BurnStation>(5);
    ASSERT_TRUE(station->Ok());
    drivesim::BootLoader& boot = station->Boot();
    station->StartUntil("", "", 3, [&] { return boot.Reboots() > 0; });
    // Inside the first reboot's wait: its request answered, nothing after it.
    EXPECT_EQ(boot.Reboots(), 1);
    EXPECT_EQ(station->Writes(0x07), 0u) << "the write-back has not started";
    station.reset();
}

}  // namespace
