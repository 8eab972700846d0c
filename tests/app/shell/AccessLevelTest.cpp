// The access level: what the application answers for it, what it writes to
// the drive when the level changes, reconnecting after lost write access,
// and the operational-status query, against the recording fake of IPellix.

#include "ServicesFixture.h"
#include "platform/com/ComError.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/TimerService.h"

namespace shell_test {
namespace {

// Indexes of the drive parameters these tests use. DriveSays ties the status answer to kStatus,
// while kControl and kLevel are the two words expected to be written, in that order, when the
// level changes.
constexpr int64_t kStatus = 0x200000;
constexpr int64_t kControl = 0x450000;
constexpr int64_t kLevel = 0x450001;

class AccessLevelTest : public ServicesTest {
protected:
    // The operational status as the drive confirms it (or not), and the link.
    void DriveSays(bool confirmed, int status, int link)
    {
        // Sets up the answers that decide whether a level change reaches the drive. The status
        // value is set even when it is not confirmed, so a test can show that an unconfirmed 4 is
        // not acted on.
        FakePellix* fake = Fake();
        fake->SetAnswer("MessageVerifiedSentStatus", ResultAnswer(confirmed ? 1 : 0, confirmed ? 1 : 0));
        fake->SetAnswer("GetParameterValueInt", kStatus, ValueAnswer(status));
        fake->SetAnswer("GetDriveCommunicationInterface", ValueAnswer(link));
    }
};

TEST_F(AccessLevelTest, ExclusiveAccessAndTheLevelFollowTheConnectionAndTheStoredLevel)
{
    auto app = StartWithServer();
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    DriveSays(false, 0, RS_232);  // only stores the level
    const struct {
        bool connected;
        int level;
        bool exclusive;
        // The shown level is 0 and access is exclusive unless there is a connection and the stored
        // level is above 0. So {false, 2} keeps 2 as the setting but shows 0, and only {true, 2}
        // shows 2 and gives up exclusive access.
        int shown;
    } rows[] = {{false, 2, true, 0}, {true, 0, true, 0}, {true, 2, false, 2}, {false, 0, true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.connected) + " " + std::to_string(row.level));
        fake->SetResult("GetConnectionStatus", row.connected ? 1 : 0);
        app->SetAccessLevel(row.level);
        // The setting returns the stored number whatever the connection says, unlike
        // GetAccessLevel two lines below.
        EXPECT_EQ(app->GetAccessLevelSetting(), row.level);
        EXPECT_EQ(app->HasExclusiveAccess(), row.exclusive);
        EXPECT_EQ(app->GetAccessLevel(), row.shown);
    }
    // A failing server raises the program's COM error.
    fake->Fail("GetConnectionStatus", E_FAIL);
    EXPECT_THROW(app->HasExclusiveAccess(), qvx::com::_com_error);
    // The failure set above would otherwise still be in force while the application shuts down.
    fake->RestoreDefaults();
    app->ExitInstance();
}

TEST_F(AccessLevelTest, SetAccessLevelWritesTheLevelsTwoWordsOnlyToAConfirmedOperationalDriveOffCan)
{
    // These two calls are expected in every row, including those that write nothing, because the
    // status is read from the drive and its confirmation awaited before anything is decided.
    const std::vector<std::string> read{PellixCall("ReadParameterVerifiedFromDrive", kStatus),
                                        PellixCall("MessageVerifiedSentStatus", 1, 1000)};
    struct Row {
        const char* what;
        bool confirmed;
        int status;
        int link;
        int level;
        // Calls and pauses expected after the status query; empty when the level is stored without
        // being written.
        std::vector<std::string> writes;
    };
    // Each word is set and then written before the next one is touched, and one pause of 50 ends
    // the pair. Level 0 writes 255 and then 0, level 1 writes 0 and then 1, level 2 writes 0 and
    // then 5. Status 4 and 5 let the write through and 3 does not; the last three rows each break
    // one other condition.
    const Row rows[] = {
        {"operational on RS-232, level 2",
         true,
         4,
         RS_232,
         2,
         {PellixCall("SetParameterValueInt", kControl, 0), PellixCall("WriteParameterToDrive", kControl),
          PellixCall("SetParameterValueInt", kLevel, 5), PellixCall("WriteParameterToDrive", kLevel), "Pause(50)"}},
        {"operational on RS-232, level 0",
         true,
         4,
         RS_232,
         0,
         {PellixCall("SetParameterValueInt", kControl, 255), PellixCall("WriteParameterToDrive", kControl),
          PellixCall("SetParameterValueInt", kLevel, 0), PellixCall("WriteParameterToDrive", kLevel), "Pause(50)"}},
        {"operational on USB, level 1",
         true,
         5,
         USB,
         1,
         {PellixCall("SetParameterValueInt", kControl, 0), PellixCall("WriteParameterToDrive", kControl),
          PellixCall("SetParameterValueInt", kLevel, 1), PellixCall("WriteParameterToDrive", kLevel), "Pause(50)"}},
        {"status 3", true, 3, RS_232, 2, {}},
        {"status not confirmed", false, 4, RS_232, 2, {}},
        {"over CAN", true, 4, CAN_KVASER, 2, {}},
        {"a level outside the table", true, 4, RS_232, 7, {}},
    };
    auto app = StartWithServer();
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DriveSays(row.confirmed, row.status, row.link);
        fake->ClearCalls();
        // A new clock per row drops the pauses of the row before. The assignment replaces the
        // whole object, so the pointer to the fake has to be set again afterwards.
        driveClock = SequenceClock();
        driveClock.fake = fake;
        app->SetAccessLevel(row.level);
        // Holds for level 7 too: a level outside the table is stored although nothing is written
        // for it.
        EXPECT_EQ(app->GetAccessLevelSetting(), row.level);
        // The list also names ReadParameterFromDrive, which no row expects, so a stray unverified
        // read would make the sequences differ.
        const std::vector<std::string> sequence =
            driveClock.Sequence({"ReadParameterVerifiedFromDrive", "MessageVerifiedSentStatus", "SetParameterValueInt",
                                 "WriteParameterToDrive", "ReadParameterFromDrive"});
        // The first row compares seven entries, two reads and five writes; the "status 3" row
        // compares the two reads alone.
        std::vector<std::string> expected = read;
        expected.insert(expected.end(), row.writes.begin(), row.writes.end());
        EXPECT_EQ(sequence, expected);
    }
    app->ExitInstance();
}

TEST_F(AccessLevelTest, IsDriveBelowOperationalFollowsTheConfirmedStatus)
{
    auto app = StartWithServer();
    ASSERT_NE(Fake(), nullptr);
    const struct {
        bool confirmed;
        int status;
        // True needs both a confirmed status and a value under 4. An unconfirmed 3 gives false, so
        // false does not prove that the drive is operational.
        bool below;
    } rows[] = {{false, 3, false}, {true, 3, true}, {true, 4, false}, {true, 0, true}};
    for (const auto& row : rows) {
        DriveSays(row.confirmed, row.status, RS_232);
        EXPECT_EQ(app->IsDriveBelowOperational(), row.below) << row.confirmed << " " << row.status;
    }
    // Drops the calls of the four rows, so that the comparison covers exactly one query.
    Fake()->ClearCalls();
    app->IsDriveBelowOperational();
    EXPECT_EQ(Fake()->CallTexts({"ReadParameterVerifiedFromDrive", "MessageVerifiedSentStatus"}),
              (std::vector<std::string>{PellixCall("ReadParameterVerifiedFromDrive", kStatus),
                                        PellixCall("MessageVerifiedSentStatus", 1, 1000)}));
    app->ExitInstance();
}

TEST_F(AccessLevelTest, TheReconnectTimerReconnectsInOrderAndArmsThePostConnectTimer)
{
    auto app = StartWithServer();
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    // A confirmed status of 4 off CAN is needed here, or the reconnect would store its level
    // without the writes expected below.
    DriveSays(true, 4, RS_232);
    app->SetProjectActive(1);
    ASSERT_NE(app->OpenView(651), nullptr);
    ASSERT_NE(app->OpenView(672), nullptr);
    // Counts the documents over all templates. Checking for two first gives the later count of
    // zero its meaning.
    size_t open = 0;
    for (CDocTemplate* t : app->GetDocTemplates())
        open += t->GetDocuments().size();
    ASSERT_EQ(open, 2u);
    fake->ClearCalls();

    // The sink arms the reconnect timer on the main window.
    const HWND window = app->GetMainFrameWindow();
    // Timer 7 runs the application's own procedure. The test clock does not wait: advancing it by
    // the interval of 10 fires the timer once.
    ASSERT_NE(::SetTimer(window, 7, 10, app->GetReconnectTimerProc()), 0u);
    clock->Advance(10);
    EXPECT_FALSE(clock->IsRunning(window, 7)) << "the reconnect timer ends itself";
    // The reconnect first sets access level 1, which gives the words 0 and 1 and the pause of 50.
    // The longer pause of 500 then comes before the port is initialised, and the connection
    // attempt is last.
    EXPECT_EQ(driveClock.Sequence({"SetParameterValueInt", "WriteParameterToDrive", "InitComPort", "AttemptToConnect"}),
              (std::vector<std::string>{
                  PellixCall("SetParameterValueInt", kControl, 0), PellixCall("WriteParameterToDrive", kControl),
                  PellixCall("SetParameterValueInt", kLevel, 1), PellixCall("WriteParameterToDrive", kLevel),
                  "Pause(50)", "Pause(500)", PellixCall("InitComPort"), PellixCall("AttemptToConnect")}));
    open = 0;
    for (CDocTemplate* t : app->GetDocTemplates())
        open += t->GetDocuments().size();
    EXPECT_EQ(open, 0u) << "every document closed";
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << "closed without asking";
    EXPECT_EQ(clock->Interval(window, 0), 1000u) << "the post-connect timer";
    // One full interval fires the post-connect timer, which must then have stopped itself.
    clock->Advance(1000);
    EXPECT_FALSE(clock->IsRunning(window, 0));
    app->ExitInstance();
}

TEST_F(AccessLevelTest, AFailedReconnectIsShownAndTheProgramCarriesOn)
{
    auto app = StartWithServer();
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    // Fails the step before the connection attempt, so the count of AttemptToConnect further down
    // shows whether the sequence stopped there.
    fake->Fail("InitComPort", E_FAIL);
    const HWND window = app->GetMainFrameWindow();
    ::SetTimer(window, 7, 10, app->GetReconnectTimerProc());
    clock->Advance(10);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    // The box carries the message of the COM error for the same code, so the server's failure
    // reaches the user unchanged.
    EXPECT_EQ(boxes->ShownBoxes()[0].text, qvx::com::_com_error(E_FAIL).ErrorMessage());
    EXPECT_EQ(fake->CountCalls("AttemptToConnect"), 0u);
    fake->RestoreDefaults();
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
