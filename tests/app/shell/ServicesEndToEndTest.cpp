// The application's access level and disable-bridge option through the real
// drive-access server to the drive simulator over a pty: the two access
// words the level selects reach the drive and stay out of the traffic log,
// a drive below operational gets none, and the chosen disable-bridge option
// is the one the next bridge disable sends.

#include <QDir>
#include <QFile>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "ShellFixture.h"
#include "platform/com/ComBSTR.h"
#include "platform/registry/RegKey.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

namespace shell_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The server's own settings key (its version up to the second dot).
constexpr const char* kServerSettingsKey = "SOFTWARE\\Quivex\\Kavelin\\7.3";

// Most tests keep their simulator in `drive`, where TearDown can stop it. A test changes or reads
// the simulator's block images directly, but drives the program only through its own methods.
// After a write it calls IsDriveBelowOperational, whose read is answered behind the write, and
// only then looks at an image or the journal.
class ServicesEndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base goes first because it points the registry at the test's temporary folder; the
        // key created below must land there. Both the key and the settings file are in place
        // before StartConnected brings the server up.
        ShellTest::SetUp();
        ASSERT_TRUE(logFolder.isValid());
        // The traffic of the access block is traced.
        QFile settings(logFolder.path() + "/LogData.txt");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(("circular buffer size =      64\n" + std::to_string(drivesim::kAccessIndex) + "\n").c_str());
        // Closing flushes the buffered text to disk, so the server finds both lines when it opens
        // the file.
        settings.close();
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kServerSettingsKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue("App Path", logFolder.path().toStdString() + "/"), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // Empty when a test failed before connecting or kept its simulators to itself.
        if (drive)
            drive->Sim().Stop();
        ShellTest::TearDown();
    }

    // The program on the real server, connected to the simulated drive.
    std::unique_ptr<TestApp> StartConnected(const drivesim::DriveProfile& profile)
    {
        // Uses the member, so that the simulator outlives this call and TearDown can stop it.
        return StartConnected(drive, profile);
    }
    // The profile's images alone: the tests look at the identity and
    // access blocks.
    std::unique_ptr<TestApp> StartConnected(std::optional<drivesim::SimulatedDrive>& simulated,
                                            const drivesim::DriveProfile& profile,
                                            const std::function<void(drivesim::DriveSimulator&)>& change = {})
    {
        // emplace destroys a simulator already held there. `change` runs before StartPty, so the
        // program's first read already sees the altered images.
        simulated.emplace(drivesim::DriveSetup::ProfileOnly(profile));
        if (change)
            change(simulated->Sim());
        return StartConnectedOnPort(simulated->Sim().StartPty());
    }

    drivesim::DriveSimulator& Sim() { return drive->Sim(); }
    // A missing block becomes an empty image, which differs from every four-byte image the tests
    // expect.
    Bytes AccessImage() { return Sim().GetBlockImage(drivesim::kAccessIndex).value_or(Bytes{}); }

    std::string Log() const
    {
        QFile file(logFolder.path() + "/CommErr.txt");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().toStdString();
    }

    QTemporaryDir logFolder;
    std::optional<drivesim::SimulatedDrive> drive;
};

// Mode 4 is the operational side of the limit; the next test takes mode 3. Level 0 must leave the
// words 255 and 0, level 2 the words 0 and 5.
TEST_F(ServicesEndToEndTest, TheAccessLevelsWordsReachAnOperationalDriveAndStayOutOfTheLog)
{
    drivesim::DriveProfile profile;
    profile.operationalMode = 4;
    auto app = StartConnected(profile);
    ASSERT_TRUE(app->IsServerReady());

    app->SetAccessLevel(0);
    // A verified read behind the writes: they have been answered.
    EXPECT_FALSE(app->IsDriveBelowOperational());
    // The words lie low byte first: 255 is stored as 255, 0 and the second word as 0, 0.
    EXPECT_EQ(AccessImage(), (Bytes{255, 0, 0, 0}));
    EXPECT_TRUE(app->HasExclusiveAccess());

    // Forgets the writes of level 0, so the count below covers level 2 alone.
    Sim().ClearJournal();
    app->SetAccessLevel(2);
    EXPECT_FALSE(app->IsDriveBelowOperational());
    EXPECT_EQ(AccessImage(), (Bytes{0, 0, 5, 0}));
    EXPECT_FALSE(app->HasExclusiveAccess());
    EXPECT_EQ(app->GetAccessLevel(), 2);
    int accessWrites = 0;
    for (const drivesim::JournalEntry& entry : Sim().Journal()) {
        if (entry.request.operation == drivesim::kOperationWrite && entry.request.index == drivesim::kAccessIndex)
            ++accessWrites;
    }
    // One write for each of the two words, even though the first is zero.
    EXPECT_EQ(accessWrites, 2);

    // Every traced write of the access block shows its data masked.
    const std::string log = Log();
    std::istringstream lines(log);
    std::string line;
    int traced = 0;
    // The text in front of the word count in a traced write of the access block. It is searched
    // for only behind the message marker, so numbers earlier in the line cannot match.
    const std::string head = " 2 " + std::to_string(drivesim::kAccessIndex) + " 0 ";
    while (std::getline(lines, line)) {
        const size_t message = line.find("Log Message -> ");
        if (message == std::string::npos)
            continue;
        const size_t at = line.find(head, message);
        if (at == std::string::npos)
            continue;
        ++traced;
        std::istringstream rest(line.substr(at + head.size()));
        std::string token;
        rest >> token;  // the word count
        // Everything between the word count and "Time" is data, and a single token other than "*"
        // fails the test.
        while (rest >> token && token != "Time")
            EXPECT_EQ(token, "*") << line;
    }
    // Two level changes with two writes each make four; clearing the journal did not touch the
    // log. Without this check an empty or unreadable log would pass, since the loop would have
    // compared nothing.
    EXPECT_GE(traced, 4) << log;
    EXPECT_TRUE(faults.empty());
    app->ExitInstance();
}

// The level is remembered by the application although nothing is written. Both the unchanged image
// and the journal are checked, because a write of the same bytes would show only in the journal.
TEST_F(ServicesEndToEndTest, ADriveBelowOperationalOnlyKeepsTheLevel)
{
    drivesim::DriveProfile profile;
    profile.operationalMode = 3;
    auto app = StartConnected(profile);
    ASSERT_TRUE(app->IsServerReady());
    const Bytes before = AccessImage();
    Sim().ClearJournal();
    app->SetAccessLevel(2);
    // Also serves as the barrier: a write sent by SetAccessLevel would have reached the drive
    // before this read was answered.
    EXPECT_TRUE(app->IsDriveBelowOperational());
    EXPECT_EQ(app->GetAccessLevel(), 2);
    EXPECT_EQ(AccessImage(), before);
    for (const drivesim::JournalEntry& entry : Sim().Journal()) {
        EXPECT_FALSE(entry.request.operation == drivesim::kOperationWrite &&
                     entry.request.index == drivesim::kAccessIndex);
    }
    app->ExitInstance();
}

// The rows run in one session, so each disable must also clear the bit of the option before it:
// after quick stop has set 64, dynamic braking has to leave exactly 2.
TEST_F(ServicesEndToEndTest, TheChosenDisableBridgeOptionIsWhatTheNextDisableSends)
{
    drivesim::DriveProfile profile;
    auto app = StartConnected(profile);
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    GetPellix(pellix);
    const struct {
        void (CKavelin300App::*select)();
        std::uint16_t inhibit;
    } rows[] = {{&CKavelin300App::SelectBridgeQuickStop, 64},
                {&CKavelin300App::SelectBridgeDynamicBraking, 2},
                {&CKavelin300App::SelectBridgeDisable, 1}};
    for (const auto& row : rows) {
        (app.get()->*row.select)();
        ASSERT_EQ(pellix->CommandDisableBridge(), S_OK);
        app->IsDriveBelowOperational();  // a verified read behind the write
        const Bytes image = Sim().GetBlockImage(drivesim::DriveProfile::kAmplifierEnableIndex).value_or(Bytes{});
        ASSERT_GE(image.size(), 2u);
        // The word is put together low byte first, and 0x43 keeps the three option bits 64, 2 and
        // 1. With image[0] at 0x40 the result is 64; other bits of the word are ignored.
        EXPECT_EQ((image[0] | image[1] << 8) & 0x43, row.inhibit);
    }
    // The test's own reference goes before the application shuts down, so none outlives the server
    // connection.
    pellix.Release();
    app->ExitInstance();
}

// The status block (serial index 2): the six status words, the fourth the
// drive's system status with the phase-detect bit.
constexpr std::uint16_t kStatusIndex = 0x02;

// The words cover bit 11 alone (0x0800), every bit below it (0x07FF), the bit among others
// (0x8801) and no bit at all, so a test of the wrong bit or of a nonzero word fails.
TEST_F(ServicesEndToEndTest, PhaseDetectionFollowsBit11OfTheDrivesStatusWord)
{
    drivesim::DriveProfile profile;
    auto app = StartConnected(profile);
    ASSERT_TRUE(app->IsServerReady());
    for (const std::uint16_t word : {0x0800, 0x07FF, 0x8801, 0x0000}) {
        // The fourth word occupies bytes 6 and 7, hence the minimum of 8. A drive without the
        // block gets twelve zero bytes, the size of six words.
        Bytes image = Sim().GetBlockImage(kStatusIndex).value_or(Bytes(12, 0));
        ASSERT_GE(image.size(), 8u);
        // Low byte first: 0x8801 puts 0x01 in byte 6 and 0x88 in byte 7.
        image[6] = static_cast<std::uint8_t>(word & 0xFF);
        image[7] = static_cast<std::uint8_t>(word >> 8);
        Sim().SetBlockImage(kStatusIndex, image);
        EXPECT_EQ(app->IsPhaseDetectActive(false), (word & 0x800) != 0) << word;
    }
    app->ExitInstance();
}

TEST_F(ServicesEndToEndTest, HardwareTypeAndResolverResolutionFollowTheDrivesIdentity)
{
    struct Row {
        const char* what;
        std::uint32_t level;
        const char* firmware;
        std::uint16_t variant;
        std::uint16_t configuration;
        const char* board;
        std::uint16_t hardwareId;  // 0: the profile's own
        bool type2;
        int resolution;
    };
    // In the first three rows the variant and option words differ; rows two and three share a
    // board and still give different resolutions. The older firmware rows leave both words zero,
    // so there only the board's name or hardware id can make the difference.
    const Row rows[] = {
        {"variant 2, option 5", 54, nullptr, 2, 5, "QX 25L-10", 0, true, 0x10000E},
        {"variant 1, option 4", 54, nullptr, 1, 4, "SW 25L-16", 0, false, 0xC000A},
        {"variant 0, option 2", 54, nullptr, 0, 2, "SW 25L-16", 0, false, 0},
        {"older firmware, SW model", 9, "TK 3.1", 0, 0, "SW 25L-16", 0, true, 0x10000E},
        {"older firmware, QX model", 9, "TK 3.1", 0, 0, "QX 25L-10", 0, false, 0xC000A},
        {"older firmware, board 304", 9, "TK 3.1", 0, 0, "QX 25AB", 304, false, 0xE000C},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        drivesim::DriveProfile profile;
        profile.featureLevel = row.level;
        if (row.firmware)
            profile.firmwareText = row.firmware;
        profile.variantWord = row.variant;
        profile.configurationWord = row.configuration;
        profile.controlBoardName = row.board;
        // Each row has a simulator of its own, outside the fixture's `drive`, and therefore stops
        // it itself at the end of the loop body.
        std::optional<drivesim::SimulatedDrive> other;
        // Called inside StartConnected before the pty opens, so the references to the profile and
        // the row are still valid.
        auto app = StartConnected(other, profile, [&](drivesim::DriveSimulator& d) {
            if (row.hardwareId == 0)
                return;
            Bytes image = profile.ControlBoardImage();
            // Replaces only the id at the head of the image, low byte first: 304 is 0x0130, stored
            // as 0x30, 0x01. The board name stays the profile's.
            image[0] = static_cast<std::uint8_t>(row.hardwareId & 0xFF);
            image[1] = static_cast<std::uint8_t>(row.hardwareId >> 8);
            d.SetBlockImage(drivesim::DriveProfile::kControlBoardIndex, image);
        });
        ASSERT_TRUE(app->IsServerReady());
        // The identity blocks as the program reads them with the drive's project.
        CComPtr<IPellix> pellix;
        GetPellix(pellix);
        for (const ULONG block : {0x402C0000u, 0x40230000u}) {
            ULONG handle = 0;
            LONG result = 0;
            ASSERT_EQ(pellix->ReadParameterVerifiedFromDrive(block, &handle, &result), S_OK);
            ULONG status = 0;
            ULONG sent = 0;
            // Waits for the answer to this read before the next is queued. The type and resolution
            // below depend on both blocks having arrived, so a failed read is reported here with
            // its block.
            ASSERT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent), S_OK);
            EXPECT_TRUE(sent != 0 && status == 1) << std::hex << block;
        }
        pellix.Release();
        EXPECT_EQ(app->IsHardwareType2(), row.type2);
        EXPECT_EQ(app->GetResolverResolution(), row.resolution);
        app->ExitInstance();
        // The program is destroyed before its drive stops, so the port is still served while the
        // program shuts down.
        app.reset();
        other->Sim().Stop();
    }
}

}  // namespace
}  // namespace shell_test
