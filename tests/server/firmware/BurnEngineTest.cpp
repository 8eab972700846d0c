// The firmware engine end to end against a drive played at its link, in
// virtual time: the start of an update with its name rules, the worker and
// the state machine with every try limit, the drive operations and the
// segment reading, the statuses a caller polls and the progress figure.
// Threaded (the engine's worker): also run under ThreadSanitizer.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

#include "tests/server/firmware/FakeBurnDrive.h"
#include "tests/server/firmware/FirmwareBurnProbe.h"
#include "tests/server/firmware/FirmwareFileTest.h"
#include "tests/server/firmware/KffWriter.h"
#include "tests/server/firmware/VirtualBurnClock.h"

namespace {

// The number is the fake drive's default baudRate, so a test that gives its drive another rate
// cannot compare against this text.
constexpr const char* kRateText = "Drive communication rate is 115200 bits/s.";
constexpr const char* kCompleted = "Updating firmware completed.";
constexpr const char* kPartial = "Due to error in the update firmware file, partial update of firmware was possible.";

// One drive with its store, its link and its engine, on a shared clock.
struct BurnStation {
    // The drive takes the store by reference, and the engine then gets the addresses of both plus
    // a clock that the station does not own. The clock must therefore be declared before the
    // station wherever one is built.
    explicit BurnStation(CVirtualBurnClock& clock) : drive(store)
    {
        store.ApplyFirmwareVersion(store.GetDriveIdentification(), false);
        // Starts the power-up value at a known 0. The tests rely on this to see the engine change
        // it to 1 for an update and put 0 back before the project write.
        store.SetParameterValueInt(0x2A0000, 0);
        burn = std::make_unique<CFirmwareBurnProbe>();
        burn->SetStore(&store);
        burn->SetLink(&drive);
        burn->SetClock(&clock);
    }

    // The order of these members matters. The drive is built on the store, and its destructor
    // still calls into the store. The engine is destroyed first, so its worker has been joined
    // before the drive and the store go away.
    CDriveParameterStore store;
    CFakeBurnDrive drive;
    std::unique_ptr<CFirmwareBurnProbe> burn;
};

// Holds one station on one virtual clock. Tests that repeat a scenario over rows build a clock and
// a station per row instead and use the fixture mainly for its files and image_.
class BurnEngineTest : public FirmwareFileTest {
protected:
    CVirtualBurnClock clock_;
    // Makes the test thread a member of the clock, so virtual time does not run ahead while the
    // test is between two calls. It is declared before the station so that it outlasts the engine.
    CVirtualBurnClock::Participant self_{clock_};
    BurnStation station_{clock_};
    CFakeBurnDrive& drive_ = station_.drive;
    CDriveParameterStore& store_ = station_.store;
    // Refers to the object that station_.burn owns. Once a test resets that pointer, burn_ must
    // not be used, and neither may the helpers that default to it.
    CFirmwareBurnProbe& burn_ = *station_.burn;

    // 144 bytes are two chunks of 72. The words sum to 0, which the fake drive reports as a good
    // checksum. With the fill 0x5A, 71 words of 0x5A5A sum to 0x0EF6 modulo 65536, so the last
    // word becomes 0xF10A.
    std::string image_ = CFakeBurnDrive::ZeroSumImage(144);

    // A single-segment MAIN file of the test's image.
    std::string MainFile(const std::string& name = "main.kff", std::optional<std::string> byteCount = {})
    {
        // The image is taken from image_ at the time of the call, so a test that wants other
        // contents sets image_ first and then writes the file. Writing a second file does not
        // disturb the first.
        KffSegment segment;
        segment.beginLine = "[MAIN SEGMENT BEGIN]";
        segment.image = image_;
        segment.byteCount = std::move(byteCount);
        return CKffWriter::Write(PathOf(name), CKffWriter::Segment(segment));
    }

    // Returns the answer to the call itself, not the outcome of the burn. A call can return
    // ERRORS_NO_ERROR and still fail later in the worker, and that failure is found in the
    // statuses once the engine has parked.
    int32_t Start(const std::string& upgrade, const std::string& downgrade, int32_t reconfigure,
                  CFirmwareBurnProbe* burn = nullptr)
    {
        // Starts as success, so a call that never wrote the code would pass for an accepted one.
        // The two-caller test needs that difference and starts its codes at MAX_FIRMWARE_CODE.
        BURN_FIRMWARE_CODES code = ERRORS_NO_ERROR;
        (burn != nullptr ? *burn : burn_).BurnFirmwareFile(&code, upgrade, downgrade, reconfigure);
        return code;
    }

    // Lets virtual time run until the engine has nothing scheduled.
    void RunUntilParked(CFirmwareBurnProbe* burn = nullptr)
    {
        // The deadline is the end of time, so the predicate alone ends the wait. It waits on
        // clock_, which makes it unusable for a station built on a clock of its own; those tests
        // wait on their local clock.
        CFirmwareBurnProbe& engine = burn != nullptr ? *burn : burn_;
        clock_.WaitUntil(IBurnClock::TimePoint::max(), [&] { return engine.IsParked(); });
    }

    std::vector<std::string> Texts(CFirmwareBurnProbe* burn = nullptr)
    {
        // Reads the queue without taking anything from it, so the list is the full history of an
        // update as long as the test has not called GetNextStatus or ClearStatus in between.
        std::vector<std::string> texts;
        for (const BurnStatus& status : (burn != nullptr ? *burn : burn_).QueuedStatuses())
            texts.push_back(status.text);
        return texts;
    }

    BurnStatus Last() { return burn_.CurrentStatus(); }

    bool Journaled(const std::string& part)
    {
        // Journal() returns a copy made under its lock, so the copy is kept in a variable: both
        // iterators must come from the same vector. The match is on a part of a line, so a short
        // search text also finds longer entries that contain it.
        const auto journal = drive_.Journal();
        return std::any_of(journal.begin(), journal.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
};

// The worker steps below the priority of the thread that started it; a
// refusal is kept for the caller, never hidden.
TEST_F(BurnEngineTest, WorkerRunsBelowNormalPriority)
{
    int32_t nice = 0;
    EXPECT_EQ(burn_.WorkerPriority(&nice), -1) << "no worker yet";
    // getpriority can return -1 as a genuine nice value, so only errno tells a failure apart, and
    // it has to be cleared before the call.
    errno = 0;
    // On Linux the nice value belongs to the thread, which is why the thread id is passed and not
    // the process id.
    const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    ASSERT_FALSE(own == -1 && errno != 0);
    ASSERT_EQ(Start(MainFile(), "", 0), ERRORS_NO_ERROR);
    RunUntilParked();
    const int32_t error = burn_.WorkerPriority(&nice);
    // A higher nice value means a lower priority, and 19 is the end of the range. From 0 the
    // worker must land in 1 to 19. A test thread already at 19 leaves no room below it, so a
    // refusal or an unchanged 19 is accepted.
    if (own < 19) {
        EXPECT_EQ(error, 0);
        EXPECT_GT(nice, own);
    } else {
        EXPECT_TRUE(error != 0 || nice == 19) << "error " << error << ", nice " << nice;
    }
}

// The two calls belong together. The first burns and leaves the drive in its boot loader with the
// project read into the store; the second, without a file, reboots and writes that project back.
// Only the first reads the project, and only the second writes it.
TEST_F(BurnEngineTest, MainFileOnARunningDriveThenTheReconfigureOnlyCall)
{
    const std::string file = MainFile();
    ASSERT_EQ(Start(file, "", 0), ERRORS_NO_ERROR);
    RunUntilParked();

    const std::vector<std::string> expected{"Validating firmware file",
                                            "Processing MAIN segment",
                                            "Reading the project from the drive.",
                                            "Switching to Bootloader mode.",
                                            "Retrieving burn information . . .",
                                            "Erasing non-volatile program memory.",
                                            "Validating the erase.",
                                            "Transferring MAIN data.",
                                            "Burning MAIN segment",
                                            kRateText,
                                            kCompleted};
    EXPECT_EQ(Texts(), expected);
    EXPECT_EQ(Last().code, ERRORS_NO_ERROR);
    EXPECT_EQ(burn_.GetProgress(), 100);
    // The fake starts in mode 5 and goes to 1 on the boot-loader command. Nothing but a reboot
    // would bring it back, and this call asked for none.
    EXPECT_EQ(drive_.mode, 1) << "the drive stays in its boot loader";
    EXPECT_EQ(drive_.areas[0x2222], image_);
    EXPECT_EQ(drive_.projectReads, 1);
    // The fake logs a value written to 0x220000 as an erase when it is a non-zero multiple of
    // 0x1111, and as flash data otherwise.
    EXPECT_TRUE(Journaled("flash data 1"));
    // The stored firmware name and the power-up value were changed before
    // the project read.
    int32_t powerUp = 0;
    store_.GetParameterValueInt(0x2A0000, powerUp);
    EXPECT_EQ(powerUp, 1);

    // A caller polls: the completion text ends the busy state.
    while (burn_.IsUpdateInProgress() != 0)
        burn_.GetNextStatus();
    // The loop above has already taken this text once. It can be read again because the last entry
    // is not removed from the queue.
    EXPECT_EQ(burn_.GetNextStatus().text, kCompleted);

    // Keeps the journal checks below to the second call. The counters are not reset, but the first
    // call made no reboot and no project write, so they count the second call's work as well.
    drive_.ClearJournal();
    // Reconfigure value 3 sets both bits: bit 0 allows a call without file names, and bit 1 asks
    // for the reboot and the project write-back.
    ASSERT_EQ(Start("", "", 3), ERRORS_NO_ERROR);
    EXPECT_EQ(burn_.GetProgress(), 10);
    RunUntilParked();
    const std::vector<std::string> reconfigure{"Reconfiguring drive:",
                                               "  Rebooting the drive.",
                                               "  Writing the project to the drive.",
                                               "  Storing the drive parameters.",
                                               "  Rebooting the drive.",
                                               kRateText,
                                               kCompleted};
    EXPECT_EQ(Texts(), reconfigure);
    EXPECT_EQ(burn_.GetProgress(), 100);
    EXPECT_EQ(drive_.reboots, 2);
    EXPECT_EQ(drive_.projectWrites, 1);
    EXPECT_TRUE(Journaled("project write, power-up 0")) << "the saved power-up value goes back before the write";
    // The access value after the write-back and after the final reboot.
    EXPECT_TRUE(Journaled("write 4521984"));
    // The completed write-back ends what the first call prepared. After a failed burn the flag
    // stays 1, and the next call then keeps the values already tracked.
    EXPECT_EQ(burn_.prepared_, 0);
}

// Calls RebootDrive on the test thread, which is possible because the worker is parked and does
// not touch the drive at the same time. From 40 the figure goes up by 8 before the request reaches
// the drive and by another 8 once it has been answered.
TEST_F(BurnEngineTest, ProgressStepsOfAReboot)
{
    Start(MainFile(), "", 0);
    RunUntilParked();
    burn_.SetProgress(40);
    int32_t atReboot = -1;
    // The hook runs inside the drive's handling of the reboot request, before the answer, so it
    // sees the figure between the two steps. A result of -1 would mean that the request never
    // arrived.
    drive_.onReboot = [&] { atReboot = burn_.GetProgress(); };
    EXPECT_EQ(burn_.RebootDrive(7), 1);
    EXPECT_EQ(atReboot, 48);
    EXPECT_EQ(burn_.GetProgress(), 56);
}

// One way to make an update fail, with the code and the exact text of the last status. The name
// also becomes the name of the firmware file, so it must be usable as one.
struct FaultRow {
    const char* name;
    std::function<void(CFakeBurnDrive&)> arrange;
    int32_t reconfigure;
    int32_t code;
    std::string text;
    // The default is two full chunks of 72 bytes. The row with 100 bytes leaves 28 after the first
    // chunk, which cannot fill a second.
    std::size_t imageSize = 144;
};

TEST_F(BurnEngineTest, EveryFaultEndsWithItsCodeAndText)
{
    // A status in statusById lets the request be queued but answers it with that number, which the
    // engine then quotes, as in "Status = 5". An id in refuseQueueing gets no ticket at all, so
    // there is no answer to quote and the text says 0. Mode 64 lies just past the application
    // modes 4 to 63; the second such row lets the first mode read pass with 5. A zero-sum image
    // with checksumOffset 5 yields a checksum of 5, hence "Error(5)".
    const std::vector<FaultRow> rows{
        {"not connected", [](CFakeBurnDrive& d) { d.connected = false; }, 0, 2,
         "Error: Must be connected to a drive to update firmware."},
        {"mode 64 at the start", [](CFakeBurnDrive& d) { d.mode = 64; }, 0, 28,
         "Error: Invalid operational mode 64 returned."},
        {"mode 64 when preparing", [](CFakeBurnDrive& d) { d.modeFromSecondRead = 64; }, 0, 28,
         "Error: Invalid operational mode 64 returned."},
        {"mode read refused", [](CFakeBurnDrive& d) { d.statusById[0x200000] = 5; }, 0, 2,
         "Error: Unresponsive read command."},
        {"refused disable", [](CFakeBurnDrive& d) { d.statusById[0x130000] = 5; }, 0, 29,
         "Error: Unable to disable drive for updating firmware. Status = 5."},
        {"disable not queued", [](CFakeBurnDrive& d) { d.refuseQueueing.insert(0x130000); }, 0, 29,
         "Error: Unable to disable drive for updating firmware. Status = 0."},
        {"refused mode change", [](CFakeBurnDrive& d) { d.statusById[0x200001] = 6; }, 0, 30,
         "Error: Unable to change drive mode for updating MAIN 7.3.2. Status = 6"},
        {"refused flash data", [](CFakeBurnDrive& d) { d.statusById[0x220000] = 5; }, 0, 38,
         "Error: Unable to get flash data from BootLoader 1.11.11. Status = 5"},
        {"refused erase", [](CFakeBurnDrive& d) { d.eraseStatus = 7; }, 0, 32,
         "Error 32: Unable to start erasing non volatile memory for updating firmware. Status = 7"},
        {"wrong erase-check values", [](CFakeBurnDrive& d) { d.eraseValues[1] = 1234; }, 0, 32,
         "Error 32: Erasing non volatile memory failed."},
        {"refused first block", [](CFakeBurnDrive& d) { d.statusById[0x100000] = 5; }, 0, 33,
         "Error: The first burn segment failed.  Re-select and update the firmware again."},
        {"checksum 5 after MAIN", [](CFakeBurnDrive& d) { d.checksumOffset = 5; }, 0, 34,
         std::string("Error(5): MAIN 7.3.2 checksum failed.\r\n") + kPartial},
        {"byte count not a multiple of the chunk", [](CFakeBurnDrive&) {}, 0, 13,
         std::string("Error: Problem reading in data.  The operation can not continue.\r\n") + kPartial, 100},
        {"unanswered reboot", [](CFakeBurnDrive& d) { d.answerReboot = false; }, 3, 41,
         "No response to reboot command."},
        {"reconfiguration without bit 1", [](CFakeBurnDrive&) {}, 1, 0,
         std::string(kCompleted) + "\r\nConnected to drive in boot mode.\r\nDisconnecting from drive."},
        {"boot mode after the reboot", [](CFakeBurnDrive& d) { d.modeAfterReboot = 1; }, 3, 42,
         std::string(kCompleted) +
             "\r\nUnexpected operational mode after rebooting drive.\r\nCould not save current project to drive."},
        {"refused project write", [](CFakeBurnDrive& d) { d.projectWriteAccepted = false; }, 3, 44,
         std::string(kCompleted) + " Could not write project to drive."},
        {"link lost after the reboot", [](CFakeBurnDrive& d) { d.lostAfterReboot = true; }, 3, 40,
         std::string(kCompleted) +
             "\r\nLost communication after rebooting drive.\r\nCould not save current project to drive."},
    };
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new clock, participant and drive for each row, so that a fault, a counter or a mode
        // left by one row cannot reach the next. Declared in this order, the engine ends before
        // the clock it waits on.
        CVirtualBurnClock clock;
        CVirtualBurnClock::Participant self(clock);
        BurnStation station(clock);
        // Must come before the update starts: the drive's settings are plain fields without a
        // lock, and the worker reads them once it runs.
        row.arrange(station.drive);
        // Set before MainFile, which copies image_ into the file.
        image_ = CFakeBurnDrive::ZeroSumImage(row.imageSize);
        const std::string file = MainFile(std::string(row.name) + ".kff");
        BURN_FIRMWARE_CODES code = ERRORS_NO_ERROR;
        // The code returned by the call is not compared, because most of these faults appear later
        // in the worker; the last status carries the expected result.
        station.burn->BurnFirmwareFile(&code, file, "", row.reconfigure);
        clock.WaitUntil(IBurnClock::TimePoint::max(), [&] { return station.burn->IsParked(); });
        const BurnStatus last = station.burn->CurrentStatus();
        EXPECT_EQ(last.code, row.code);
        EXPECT_EQ(last.text, row.text);
        // These are the rows whose burn itself finished, so the figure must be full even though
        // the steps after the reboot went wrong. The unanswered reboot, code 41, is left out.
        if (row.code == 0 || row.code == 40 || row.code == 42 || row.code == 44) {
            EXPECT_EQ(station.burn->GetProgress(), 100);
        }
    }
}

TEST_F(BurnEngineTest, ReconfigureOnlyWithoutBitOneAndNothingBurned)
{
    // Value 1 has bit 0, so the missing names are accepted, but not bit 1, so the drive is left in
    // boot mode. With an image burned in the same call the fault table expects code 0 and the
    // completion text first; here there is neither.
    ASSERT_EQ(Start("", "", 1), ERRORS_NO_ERROR);
    RunUntilParked();
    EXPECT_EQ(Last().code, WARNING_CONNECTED_IN_BOOT_MODE);
    EXPECT_EQ(Last().text, "Connected to drive in boot mode.\r\nDisconnecting from drive.");
}

// Like FaultRow, but without a reconfigure value, since every row here runs with 0. The test also
// compares the name "1029", so renaming that row would drop its extra check.
struct TryLimitRow {
    const char* name;
    std::function<void(CFakeBurnDrive&)> arrange;
    int32_t code;
    std::string text;
};

// Tickets the drive never answers: the machine's own limits end each wait.
TEST_F(BurnEngineTest, TryLimitsOfTicketsThatNeverEnd)
{
    // Shared ending of four of the six texts. Two of those have a space before the line break and
    // two do not, and the comparison is exact, so the spaces in the rows matter.
    const std::string doNotCycle = "\r\nDo not cycle power on the drive.\r\nReconnect and burn *.kff file again.";
    // With kNever the request gets a valid ticket whose status never comes, unlike a refused one,
    // which gets ticket 0. In statusById it also stops the fake from acting on the request. In
    // eraseStatus the area is erased and only the answer is missing.
    const std::vector<TryLimitRow> rows{
        {"1026", [](CFakeBurnDrive& d) { d.statusById[0x130000] = CFakeBurnDrive::kNever; }, 29,
         "Error: Unable to disable drive for updating firmware. Status = 0."},
        {"1027", [](CFakeBurnDrive& d) { d.statusById[0x200001] = CFakeBurnDrive::kNever; }, 31,
         "Error: Timed-out, unable to send message to change drive mode for updating MAIN 7.3.2." + doNotCycle},
        {"1032", [](CFakeBurnDrive& d) { d.statusById[0x220000] = CFakeBurnDrive::kNever; }, 39,
         "Error: Timed-out, unable to send message to get flash data from BootLoader 1.11.11. " + doNotCycle},
        {"1028", [](CFakeBurnDrive& d) { d.eraseStatus = CFakeBurnDrive::kNever; }, 32,
         "Error 32: Timed-out in attempting to send message to erase non volatile memory for updating MAIN 7.3.2. " +
             doNotCycle},
        {"1029", [](CFakeBurnDrive& d) { d.statusById[0x40210000] = CFakeBurnDrive::kNever; }, 32,
         "Error 32: Timed-out in attempting to send message to check for erasing non volatile memory MAIN 7.3.2." +
             doNotCycle},
        {"1030", [](CFakeBurnDrive& d) { d.statusById[0x100000] = CFakeBurnDrive::kNever; }, 33,
         "Error:  Timed-out in attempting to send message to burn the first segment of data.  Re-select and update "
         "the firmware again."},
    };
    for (const TryLimitRow& row : rows) {
        SCOPED_TRACE(row.name);
        CVirtualBurnClock clock;
        CVirtualBurnClock::Participant self(clock);
        BurnStation station(clock);
        row.arrange(station.drive);
        const std::string file = MainFile(std::string(row.name) + ".kff");
        BURN_FIRMWARE_CODES code = ERRORS_NO_ERROR;
        station.burn->BurnFirmwareFile(&code, file, "", 0);
        // The engine's waits are spent in virtual time, so running through every retry costs the
        // test no real waiting.
        clock.WaitUntil(IBurnClock::TimePoint::max(), [&] { return station.burn->IsParked(); });
        EXPECT_EQ(station.burn->CurrentStatus().code, row.code);
        EXPECT_EQ(station.burn->CurrentStatus().text, row.text);
        if (std::string(row.name) == "1029") {
            // The fake counts these requests when they are queued, before it looks up their
            // status, so unanswered ones are included: 1 + 27 = 28.
            EXPECT_EQ(station.drive.checksumRequests, 28) << "the first read and 27 new ones";
        }
    }
}

TEST_F(BurnEngineTest, ImageByteCountOfZeroEndsWithinTheProgressRange)
{
    // An empty image with a declared count of 0 leaves no chunk to transfer. The test asks for a
    // normal completion and a figure from 0 to 100, without fixing which one.
    image_.clear();
    Start(MainFile("empty.kff", "0"), "", 0);
    RunUntilParked();
    EXPECT_EQ(Last().text, kCompleted);
    EXPECT_GE(burn_.GetProgress(), 0);
    EXPECT_LE(burn_.GetProgress(), 100);
}

TEST_F(BurnEngineTest, NameRulesAndOptionSuffixes)
{
    // Two empty names without bit 0: nothing to open.
    EXPECT_EQ(Start("", "", 0), ERRORS_UNABLE_TO_PROCESS_FILE);
    EXPECT_EQ(Last().text, "Error: Unable to burn.  Missing the Firmware to burn on the drive.");
    // Checked without letting time run: the refused call must leave nothing scheduled. It still
    // posts its error text, which a polling caller sees.
    EXPECT_TRUE(burn_.IsParked());

    // Only the upgrade name: it becomes the file to burn.
    const std::string file = MainFile();
    EXPECT_EQ(Start(file, "", 0), ERRORS_NO_ERROR);
    // The file that gets burned is the one in downgradeName_, so a lone upgrade name is moved
    // there and not copied.
    EXPECT_EQ(burn_.downgradeName_, file);
    EXPECT_TRUE(burn_.upgradeName_.empty());
    RunUntilParked();
    EXPECT_EQ(Last().text, kCompleted);

    // The options come off either name; the names keep their case.
    image_ = CFakeBurnDrive::ZeroSumImage(144, 0x21);
    const std::string mixed = MainFile("Main-MixedCase.KFF");
    // Other.kff is never written. The update can only complete if the second name is the one
    // opened. Each name carries a different option, which shows that both are searched.
    EXPECT_EQ(Start("Other.kff /QuiltHarbors", mixed + " /Qmx", 0), ERRORS_NO_ERROR);
    EXPECT_EQ(burn_.downgradeName_, mixed);
    EXPECT_EQ(burn_.upgradeName_, "Other.kff");
    EXPECT_EQ(burn_.engineeringOption_, 1);
    EXPECT_EQ(burn_.safeBurnOption_, 1);
    RunUntilParked();
    EXPECT_EQ(Last().text, kCompleted);
    // The image has the fill 0x21 since the second file, so this cannot be satisfied by what the
    // first update left in the area.
    EXPECT_EQ(drive_.areas[0x2222], image_);
}

// Posts statuses by hand to separate two rules: GetNextStatus removes an entry only when another
// follows it, and the busy state ends when a final text is taken, not when it is posted.
TEST_F(BurnEngineTest, NextStatusAndTheBusyRules)
{
    burn_.PostStatus(0, "one");
    EXPECT_EQ(burn_.GetNextStatus().text, "one");
    EXPECT_EQ(burn_.QueuedStatuses().size(), 1u) << "the last entry stays queued";

    burn_.PostStatus(0, "two");
    burn_.PostStatus(0, "three");
    // The queue holds one, two and three here, because the earlier read left "one" in place. It is
    // handed out a second time and now removed, which leaves two entries.
    EXPECT_EQ(burn_.GetNextStatus().text, "one");
    EXPECT_EQ(burn_.QueuedStatuses().size(), 2u);

    // The rate text ends the update only when there is no downgrade name.
    Start(MainFile(), "", 0);
    RunUntilParked();
    // Removes the statuses of the real update, so that the calls below see just the texts posted
    // here.
    burn_.ClearStatus();
    burn_.PostStatus(0, kRateText);
    burn_.GetNextStatus();
    EXPECT_EQ(burn_.IsUpdateInProgress(), 1) << "a downgrade name is set";
    burn_.PostStatus(0, kCompleted);
    burn_.GetNextStatus();
    // Two calls are needed. The rate text stayed queued as the last entry, so the first call
    // returns it again and removes it; the second reaches the completion text and ends the busy
    // state.
    burn_.GetNextStatus();
    EXPECT_EQ(burn_.IsUpdateInProgress(), 0);

    Start("", "", 0);  // no names: code 36 ends it
    burn_.ClearStatus();
    burn_.PostStatus(0, kRateText);
    // Posting alone changes nothing; the read that follows takes the rate text and, with both
    // names empty, ends the update.
    EXPECT_EQ(burn_.IsUpdateInProgress(), 1);
    burn_.GetNextStatus();
    EXPECT_EQ(burn_.IsUpdateInProgress(), 0);
}

TEST_F(BurnEngineTest, ASecondCallAfterAPreparedFailureKeepsTheTrackedValues)
{
    // Makes the first data block fail, which comes after the project read and the switch to the
    // boot loader, so the engine has already saved the drive's original values.
    drive_.statusById[0x100000] = 5;
    Start(MainFile(), "", 0);
    RunUntilParked();
    ASSERT_EQ(Last().code, ERRORS_UNABLE_COMPLETE_FIRMWARE_BURN);
    ASSERT_EQ(burn_.prepared_, 1);
    const std::string bootLoader = burn_.versionTexts_[CFirmwareBurnProbe::DRIVE_BOOT_LOADER];
    EXPECT_EQ(burn_.savedPowerUpValue_, 0);

    // Gives the store a different version, so that a second call which read it again would be
    // noticed. The power-up value needs no such step: the first update left 1 in the store, while
    // the saved one must stay 0.
    store_.controlBoardFirmwareValues.SetBootLoaderVersion("BootLoader 9.9.9");
    // The engine is parked here, so the map can be changed without the worker reading it. The
    // retry then meets no fault.
    drive_.statusById.clear();
    Start(MainFile(), "", 0);
    EXPECT_EQ(burn_.savedPowerUpValue_, 0) << "the power-up value the drive had before the first update";
    EXPECT_EQ(burn_.versionTexts_[CFirmwareBurnProbe::DRIVE_BOOT_LOADER], bootLoader);
    RunUntilParked();
    EXPECT_EQ(Last().text, kCompleted);
}

// An engine that never started a worker, and one whose worker parked, end
// without any time passing.
TEST_F(BurnEngineTest, IdleEnginesEndAtOnce)
{
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "worker parked" : "no worker");
        // Built on the fixture's clock, of which the test thread is already a member, so time
        // cannot move unless this thread waits.
        BurnStation station(clock_);
        if (started) {
            Start("", "", 0, station.burn.get());  // starts the worker, which parks
            RunUntilParked(station.burn.get());
        }
        // Equal readings before and after mean that the join did not need a timer to run out,
        // which a worker sleeping until its next deadline would have required.
        const long long before = clock_.Elapsed();
        station.burn.reset();
        EXPECT_EQ(clock_.Elapsed(), before);
    }
}

// Two callers start an update at the same moment: one update runs, the
// other call answers that an update is in progress and changes nothing.
TEST_F(BurnEngineTest, TwoCallersAtOnceStartOneUpdate)
{
    const std::string file = MainFile();
    // Both callers take part in the clock from before either runs, so that
    // no time passes until each has made its call.
    clock_.Join();
    // One Join for each caller thread, made here because a thread that joined for itself might
    // start too late. Each is matched by the Leave at the end of that thread.
    clock_.Join();
    // Neither expected answer equals this start value, so a call that left its code unwritten
    // would be caught.
    BURN_FIRMWARE_CODES codes[2] = {MAX_FIRMWARE_CODE, MAX_FIRMWARE_CODE};
    std::atomic<int> done{0};
    std::vector<std::thread> callers;
    for (BURN_FIRMWARE_CODES& code : codes)
        callers.emplace_back([&] {
            burn_.BurnFirmwareFile(&code, file, "", 0);
            // Counted before the thread leaves the clock, so that the waiting test thread finds
            // the new count by the time this thread no longer holds time back.
            ++done;
            clock_.Leave();
        });
    clock_.WaitUntil(IBurnClock::TimePoint::max(), [&] { return done == 2; });
    for (std::thread& caller : callers)
        caller.join();
    std::vector<BURN_FIRMWARE_CODES> sorted(std::begin(codes), std::end(codes));
    // Either thread may win, so the codes are sorted before the comparison; the accepted call's
    // code sorts ahead of ERRORS_INVALID_FILE, the answer to a call made while an update runs.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<BURN_FIRMWARE_CODES>{ERRORS_NO_ERROR, ERRORS_INVALID_FILE}));

    RunUntilParked();
    EXPECT_EQ(Last().text, kCompleted);
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("Validating firmware file")), 1);
    EXPECT_EQ(drive_.projectReads, 1);
    EXPECT_EQ(drive_.areas[0x2222], image_);
}

// Destroying the engine while a reboot waits: the join returns without any
// time passing.
TEST_F(BurnEngineTest, DestroyedDuringARebootWait)
{
    Start(MainFile(), "", 0);
    RunUntilParked();
    Start("", "", 3);
    // Stops the moment the drive has received a reboot request, which leaves the engine inside the
    // reboot step and not parked.
    clock_.WaitUntil(IBurnClock::TimePoint::max(), [&] { return drive_.reboots.load() > 0; });
    const long long before = clock_.Elapsed();
    // burn_ is no longer valid after this line; the rest of the test may use just the clock.
    station_.burn.reset();
    EXPECT_EQ(clock_.Elapsed(), before);
}

// Two engines in one process burn two drives at once and keep to their own.
TEST_F(BurnEngineTest, TwoEnginesBurnTheirOwnDrives)
{
    BurnStation other(clock_);
    const std::string first = MainFile("first.kff");
    // Kept as a copy because image_ is replaced for the second file. The images differ in length
    // and fill, so data sent to the wrong drive would show.
    const std::string firstImage = image_;
    image_ = CFakeBurnDrive::ZeroSumImage(72 * 5, 0x33);
    const std::string second = MainFile("second.kff");
    other.drive.checksumOffset = 0;
    other.drive.statusById[0x200001] = 6;  // this one refuses the mode change

    Start(first, "", 0);
    // Starts while the first engine still has its update to finish, so both workers run on the one
    // clock.
    Start(second, "", 0, other.burn.get());
    RunUntilParked();
    RunUntilParked(other.burn.get());

    EXPECT_EQ(Last().text, kCompleted);
    EXPECT_EQ(drive_.areas[0x2222], firstImage);
    EXPECT_EQ(other.burn->CurrentStatus().code, ERRORS_UNABLE_TO_CHANGE_DRIVE_MODE);
    // The fake creates an area entry on an erase or a data block. An empty map therefore shows
    // that the refused mode change stopped this update before either.
    EXPECT_TRUE(other.drive.areas.empty());
    EXPECT_EQ(burn_.GetProgress(), 100);
    EXPECT_EQ(other.burn->GetProgress(), 0);
}

// A new call right after the final statuses waits for state 1039 to end.
TEST_F(BurnEngineTest, ANewCallWaitsForTheStepThatPostedTheEnd)
{
    Start(MainFile(), "", 3);
    // Waits for the final text and not for IsParked, because the case under test lies between the
    // two: the end has been posted, but the step that posted it may still have work to do.
    clock_.WaitUntil(IBurnClock::TimePoint::max(), [&] {
        const auto statuses = burn_.QueuedStatuses();
        return drive_.reboots.load() == 2 && !statuses.empty() && statuses.back().text == kCompleted;
    });
    ASSERT_EQ(burn_.GetState(), 0);
    const std::size_t journalBefore = drive_.Journal().size();
    image_ = CFakeBurnDrive::ZeroSumImage(144, 0x44);
    Start(MainFile("next.kff"), "", 0);
    // State 1039's last work (its mode reads and the access value) came
    // before the new update's first read.
    const auto journal = drive_.Journal();
    // Growth since the size was taken shows that the old step still wrote something after its
    // final text, and that Start returned only after that. It also makes the back() below valid.
    ASSERT_GT(journal.size(), journalBefore);
    // A result of 0 means that the line begins with this text. It being the last line shows that
    // the new update has not yet written anything to the drive.
    EXPECT_EQ(journal.back().find("write 4521984"), 0u);
    RunUntilParked();
    EXPECT_EQ(Last().text, kCompleted);
    EXPECT_EQ(drive_.areas[0x2222], image_);
}

// A release with BOOTLOADER, MAIN and DRIVER, reconfigured: all three areas
// burned; the boot-loader reboot of state 1040 only when the new boot
// loader's wide-board flag differs from the drive's; progress never above 93
// before the reboots.
TEST_F(BurnEngineTest, ReleaseWithBootLoaderMainAndDriver)
{
    // Runs the same release twice, differing in the boot loader's second identifier and, for the
    // wide board, in the first identifier of the other two segments.
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "boot loader for a wide board" : "boot loader for this board");
        CVirtualBurnClock clock;
        CVirtualBurnClock::Participant self(clock);
        BurnStation station(clock);
        const std::string board = store_.controlBoardValues.GetName();
        const std::string driveBootLoader = store_.controlBoardFirmwareValues.GetBootLoaderVersion();

        // Three chunks of 72 bytes per image, each with its own fill, so a segment burned into the
        // wrong area would not compare equal.
        auto segment = [&](const char* type, const char* version, const std::string& bootLoaders, uint8_t fill) {
            KffSegment s;
            s.imageType = type;
            s.imageVersion = version;
            s.boards = board;
            s.bootLoaders = bootLoaders;
            s.image = CFakeBurnDrive::ZeroSumImage(72 * 3, fill);
            return s;
        };
        KffSegment bootLoader = segment("BOOTLOADER", "BL 2.0", driveBootLoader, 0x01);
        bootLoader.thirdValue = "YES";
        bootLoader.identifierLines = {"IDENTIFIER 1 = 0001",
                                      restart ? "IDENTIFIER 2 = FFFF80010028" : "IDENTIFIER 2 = FFFF80010001"};
        CKffWriter release;
        // MAIN and DRIVER name "BL 2.0" as their boot loader, which is the version of the first
        // segment and not the one on the drive. They fit only because that segment is burned ahead
        // of them.
        release.segments = {bootLoader, segment("MAIN", "MAIN 7.3.2", "BL 2.0", 0x02),
                            segment("DRIVER", "DRIVER 7.3.2", "BL 2.0", 0x03)};
        // Firmware for the wide board needs the new boot loader's level.
        if (restart)
            release.segments[1].identifierLines = release.segments[2].identifierLines = {"IDENTIFIER 1 = 0028"};
        const std::string file = CKffWriter::Write(PathOf(restart ? "wide.kff" : "narrow.kff"), release.Release());

        BURN_FIRMWARE_CODES code = ERRORS_NO_ERROR;
        station.burn->BurnFirmwareFile(&code, file, "", 3);
        ASSERT_EQ(code, ERRORS_NO_ERROR);
        int32_t highestBeforeReboot = 0;
        // The predicate also samples the progress each time the clock evaluates it, so the highest
        // value is collected while the update runs.
        clock.WaitUntil(IBurnClock::TimePoint::max(), [&] {
            const int32_t state = station.burn->GetState();
            // Leaves the boot loader's own reboot out of the count. For the wide board one reboot
            // gives 1 - 1 = 0 and sampling goes on; for the other board the first reboot already
            // gives 1 and ends it. States 1035 to 1039 are skipped as well.
            const int32_t reconfigureReboots = station.drive.reboots.load() - (restart ? 1 : 0);
            if (reconfigureReboots <= 0 && (state < 1035 || state > 1039))
                highestBeforeReboot = std::max(highestBeforeReboot, station.burn->GetProgress());
            return station.burn->IsParked();
        });
        const BurnStatus last = station.burn->CurrentStatus();
        EXPECT_EQ(last.code, ERRORS_NO_ERROR);
        EXPECT_EQ(last.text, kCompleted);
        EXPECT_EQ(station.burn->GetProgress(), 100);
        EXPECT_LE(highestBeforeReboot, 93);
        // Guards the check above it, which would also hold if no sample had been taken.
        EXPECT_GT(highestBeforeReboot, 0);
        EXPECT_EQ(station.drive.areas[0x1111], release.segments[0].image);
        EXPECT_EQ(station.drive.areas[0x2222], release.segments[1].image);
        EXPECT_EQ(station.drive.areas[0x3333], release.segments[2].image);
        // Two reboots belong to the reconfiguration; the third is the boot loader's.
        EXPECT_EQ(station.drive.reboots.load(), restart ? 3 : 2);
    }
}

// A BOOTLOADER segment equal to the drive's boot loader is skipped, and
// burned under " /Qmx"; the other segments are burned either way.
TEST_F(BurnEngineTest, CurrentBootLoaderSkippedUnlessEngineering)
{
    for (const bool engineering : {false, true}) {
        SCOPED_TRACE(engineering ? "engineering option" : "plain");
        CVirtualBurnClock clock;
        CVirtualBurnClock::Participant self(clock);
        BurnStation station(clock);
        const std::string board = station.store.controlBoardValues.GetName();
        const std::string driveBootLoader = station.store.controlBoardFirmwareValues.GetBootLoaderVersion();
        // All three segments accept the boot loader the drive already has, so MAIN and DRIVER fit
        // whether the first segment is skipped or burned.
        auto segment = [&](const char* type, const std::string& version, uint8_t fill) {
            KffSegment s;
            s.imageType = type;
            s.imageVersion = version;
            s.boards = board;
            s.bootLoaders = driveBootLoader;
            s.image = CFakeBurnDrive::ZeroSumImage(72 * 2, fill);
            return s;
        };
        CKffWriter release;
        release.segments = {segment("BOOTLOADER", driveBootLoader, 0x0B), segment("MAIN", "MAIN 7.3.2", 0x0C),
                            segment("DRIVER", "DRIVER 7.3.2", 0x0D)};
        const std::string file = CKffWriter::Write(PathOf(engineering ? "qmx.kff" : "plain.kff"), release.Release());
        BURN_FIRMWARE_CODES code = ERRORS_NO_ERROR;
        station.burn->BurnFirmwareFile(&code, engineering ? file + " /Qmx" : file, "", 0);
        clock.WaitUntil(IBurnClock::TimePoint::max(), [&] { return station.burn->IsParked(); });
        EXPECT_EQ(station.burn->CurrentStatus().text, kCompleted);
        EXPECT_EQ(station.burn->GetProgress(), 100);
        // Uses count because indexing the map would create the entry that this line tests for.
        EXPECT_EQ(station.drive.areas.count(0x1111) != 0, engineering);
        if (engineering) {
            EXPECT_EQ(station.drive.areas[0x1111], release.segments[0].image);
        }
        EXPECT_EQ(station.drive.areas[0x2222], release.segments[1].image);
        EXPECT_EQ(station.drive.areas[0x3333], release.segments[2].image);
    }
}

// " /QuiltHarbors" moves an FPGA image to area 0x6666, in chunks of 136 bytes.
TEST_F(BurnEngineTest, SafeBurnOfAnFpgaImage)
{
    KffSegment segment;
    segment.beginLine = "[FPGA SEGMENT BEGIN]";
    segment.imageType = "FPGA";
    segment.imageVersion = "FPGA 4.5.6";
    // Three chunks of 136 bytes. Unlike the other images its words do not sum to 0: 204 words of
    // 0x6B6B give 0x9944 modulo 65536, and the update is still expected to complete.
    segment.image = std::string(136 * 3, '\x6B');
    const std::string file = CKffWriter::Write(PathOf("fpga.kff"), CKffWriter::Segment(segment));
    Start("", file + " /QuiltHarbors", 0);
    RunUntilParked();
    EXPECT_EQ(Last().text, kCompleted);
    // The fake logs the area in decimal; 26214 is 0x6666.
    EXPECT_TRUE(Journaled("erase 26214"));
    EXPECT_TRUE(Journaled("flash data 2"));
    EXPECT_EQ(drive_.areas[0x6666], segment.image);
}

// State 1036 finds the link down: without a burned image the code carries
// no completion text.
TEST_F(BurnEngineTest, LinkLostAfterAReconfigureOnlyReboot)
{
    // The drive still answers the reboot request and drops the link right afterwards, so this is a
    // lost connection and not the unanswered reboot with code 41.
    drive_.lostAfterReboot = true;
    ASSERT_EQ(Start("", "", 3), ERRORS_NO_ERROR);
    RunUntilParked();
    EXPECT_EQ(Last().code, ERRORS_LOST_COMMUNICATION);
    EXPECT_EQ(Last().text, "Lost communication after rebooting drive.\r\nCould not save current project to drive.");
    EXPECT_EQ(burn_.prepared_, 0);
}

}  // namespace
