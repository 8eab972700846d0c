// The command configuration monitor that the application makes with its
// transfer manager, against the recording fake server: the questions before
// a change of the drive configuration (class 13), the way each special mode
// is left, the bridge confirmation, and the toolbar and tree rebuilt only when
// a switching flag changed.

#include <algorithm>
#include <cstring>

#include "ServicesFixture.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"

namespace shell_test {
namespace {

// The phase detection bit is taken from this word, and the fake's answer for it is set anew in
// each row.
constexpr LONG kStatusWord = 0xD0003;
constexpr int kPhaseDetectBit = 0x800;
constexpr const char* kBridgeQuestion = "The bridge will be disabled to apply changes.";

class CommandConfigMonitorAppTest : public ServicesTest {
protected:
    std::unique_ptr<TestApp> StartWithMonitor()
    {
        auto app = StartWithServer();
        // Set before the release, so that the objects made afterwards by GetTransferManager get
        // the real monitor.
        app->realCommandMonitor = true;
        // Start-up may have made the drive objects already: made anew, with
        // the monitor.
        app->ReleaseDriveObjects();
        return app;
    }
    // Answers the active mode with a full record. The loop configuration and gain set 1 are there
    // so that a test can check they survive when the mode is written back.
    void SetMode(int commandSourceControl, LoopConfigurations loops)
    {
        ActiveDriveMode mode{};
        mode.LoopConfiguration = loops;
        mode.CommandSourceControl = CommandSourceControls(commandSourceControl);
        mode.GainSet = ActiveConfigurationStatuses(1);
        Fake()->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
    }
};

TEST_F(CommandConfigMonitorAppTest, TheEdgeCasesOfAChangeOfTheDriveConfiguration)
{
    struct Box {
        std::string text;
        std::string caption;
        UINT type;
        // Lets EXPECT_EQ compare whole vectors of boxes, by text, caption and type together.
        bool operator==(const Box&) const = default;
    };
    struct Row {
        const char* name;
        int classNumber;
        bool connected;
        bool phaseDetect;
        // The special modes are left in two ways. 18, 16, 17 and 3 call EnterMode with 0, 1, 2 and
        // 3 as the first argument, while 1, 14 and 15 write the active record back through
        // SetActiveDriveMode. 0 and 2 raise no question.
        int commandSourceControl;
        // An enabled drive adds the bridge question, which comes after the mode question.
        bool driveEnabled;
        // Replies to the boxes, in the order in which they are shown.
        std::vector<int> answers;
        bool approved;
        std::vector<Box> boxes;  // caption "" for the program's own boxes
        std::vector<std::string> calls;
    };
    // Builds the expected box for a mode. "Jogging" gives the caption "Exit Jogging" and appears
    // twice in the text.
    auto question = [](const std::string& mode) {
        return Box{"Kavelin must exit " + mode + " to change the configuration.\nDo you wish to disable " + mode + "?",
                   "Exit " + mode, UINT(MB_YESNO | MB_ICONWARNING)};
    };
    const Box bridge{kBridgeQuestion, "Disable Bridge Confirmation", UINT(MB_OKCANCEL | MB_ICONWARNING)};
    const std::string getMode = PellixCall("GetActiveDriveMode", 0);
    // The rows follow the order of the checks. Without a connection the change is approved at
    // once, even with control 18 and an enabled drive, and the mode is not read. Phase detection
    // refuses next, also before the mode is read. Then comes the special mode, and last the
    // bridge. A No to the first question ends it: "jogging, No" has an enabled drive but shows no
    // bridge box.
    const Row rows[] = {
        {"no drive connected", 13, false, false, 18, true, {}, true, {}, {}},
        {"phase detection",
         13,
         true,
         true,
         18,
         true,
         {},
         false,
         {{"Cannot make this change while Phase Detect is asserted.  Please allow the routine to finish first.", "",
           MB_OK}},
         {}},
        {"jogging, Yes",
         13,
         true,
         false,
         18,
         false,
         {IDYES},
         true,
         {question("Jogging")},
         {getMode, PellixCall("EnterMode", 0, 1, 0)}},
        {"homing, Yes",
         13,
         true,
         false,
         16,
         false,
         {IDYES},
         true,
         {question("Homing")},
         {getMode, PellixCall("EnterMode", 1, 1, 0)}},
        {"PVT, Yes",
         13,
         true,
         false,
         3,
         false,
         {IDYES},
         true,
         {question("PVT Generation")},
         {getMode, PellixCall("EnterMode", 3, 1, 0)}},
        {"motion engine, Yes",
         13,
         true,
         false,
         17,
         false,
         {IDYES},
         true,
         {question("the Motion Engine")},
         {getMode, PellixCall("EnterMode", 2, 1, 0)}},
        {"waveform, Yes",
         13,
         true,
         false,
         1,
         false,
         {IDYES},
         true,
         {question("Waveform Generation")},
         {getMode, PellixCall("SetActiveDriveMode", fake_pellix::Record{}, 2)}},
        {"flux tuning, Yes",
         13,
         true,
         false,
         14,
         false,
         {IDYES},
         true,
         {question("Flux Tuning")},
         {getMode, PellixCall("SetActiveDriveMode", fake_pellix::Record{}, 2)}},
        {"auto commutation, Yes",
         13,
         true,
         false,
         15,
         false,
         {IDYES},
         true,
         {question("Auto Commutation")},
         {getMode, PellixCall("SetActiveDriveMode", fake_pellix::Record{}, 2)}},
        {"jogging, No", 13, true, false, 18, true, {IDNO}, false, {question("Jogging")}, {getMode}},
        {"enabled, Cancel", 13, true, false, 0, true, {IDCANCEL}, false, {bridge}, {getMode}},
        {"enabled, OK",
         13,
         true,
         false,
         2,
         true,
         {IDOK},
         true,
         {bridge},
         {getMode, PellixCall("CommandDisableBridge")}},
        {"jogging and enabled, Yes and OK",
         13,
         true,
         false,
         18,
         true,
         {IDYES, IDOK},
         true,
         {question("Jogging"), bridge},
         {getMode, PellixCall("EnterMode", 0, 1, 0), PellixCall("CommandDisableBridge")}},
        {"no special mode", 13, true, false, 0, false, {}, true, {}, {getMode}},
    };

    auto app = StartWithMonitor();
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager->FindTransfer(13), nullptr);
    // A second request makes no second monitor (each question would come
    // twice).
    ASSERT_EQ(app->GetTransferManager(), manager);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakePellix::Answer status;
        status.result = row.connected ? 1 : 0;
        Fake()->SetAnswer("GetConnectionStatus", status);
        Fake()->SetAnswer("GetParameterValueInt", kStatusWord, ValueAnswer(row.phaseDetect ? kPhaseDetectBit : 0));
        SetMode(row.commandSourceControl, Configuration1);
        // The enabled state is taken from the main frame, so it is set there and not as an answer
        // of the fake.
        app->Frame()->SetDriveEnabledFlag(row.driveEnabled);
        // The answers must be queued before the call, because the boxes are answered while
        // ApproveChange is still running.
        for (int answer : row.answers)
            boxes->Answer(answer);
        // The list of shown boxes grows over all rows; this marks where the boxes of this row
        // begin.
        const std::size_t before = boxes->ShownBoxes().size();
        Fake()->ClearCalls();

        EXPECT_EQ(manager->ApproveChange(row.classNumber), row.approved);

        std::vector<Box> shown;
        for (std::size_t i = before; i < boxes->ShownBoxes().size(); ++i) {
            const ScriptedMessageBox::Shown& box = boxes->ShownBoxes()[i];
            // The phase detection box is one of the program's own, so its caption is blanked to
            // match the table; its text and type are still compared.
            shown.push_back({box.text, row.phaseDetect ? "" : box.caption, box.type});
        }
        EXPECT_EQ(shown, row.boxes);
        // A reply left over would answer a box of the next row.
        EXPECT_EQ(boxes->PendingAnswers(), 0u);
        EXPECT_EQ(Fake()->CallTexts({"GetActiveDriveMode", "EnterMode", "SetActiveDriveMode", "CommandDisableBridge"}),
                  row.calls);
        // The mode is left with the record read, its command source in use
        // from the configuration again.
        for (const FakePellix::Call& call : Fake()->Calls()) {
            // Reached by the waveform, flux tuning and auto commutation rows. The expected call
            // above holds an empty record, so the contents are checked here from the recorded
            // bytes.
            if (call.method != "SetActiveDriveMode")
                continue;
            ActiveDriveMode written{};
            // Copies no more than the smaller of the two sizes, so neither buffer is overrun;
            // anything not covered stays zero.
            std::memcpy(&written, call.bytes.data(), std::min(call.bytes.size(), sizeof written));
            // The record was answered with 1, 14 or 15 here. That field alone goes to 0, and the
            // other two come back as SetMode gave them.
            EXPECT_EQ(written.CommandSourceControl, 0);
            EXPECT_EQ(written.LoopConfiguration, Configuration1);
            EXPECT_EQ(written.GainSet, 1);
        }
    }
    app->Frame()->SetDriveEnabledFlag(false);
    app->ExitInstance();
}

TEST_F(CommandConfigMonitorAppTest, AWrittenConfigurationRebuildsTheToolbarAndTreeOnlyWhenASwitchingFlagChanged)
{
    auto app = StartWithMonitor();
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    // A reference into the application's model, so the setters below change the very settings that
    // the application holds.
    qvx_drive::DriveConfigurationSettings& settings = app->GetDriveValuesModel()->GetControl().GetDriveConfiguration();
    TestMainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    // Start-up may have reset the toolbar already, so the rows count from this value.
    const int before = frame->toolbarResets;

    struct Row {
        bool gainSwitching;
        bool configurationSwitching;
        int writtenClass;
        int resets;  // after the write, counted from the start
    };
    // The starting flags are read and not assumed; the rows then differ from them by negation,
    // whatever they are.
    const bool gain = settings.IsSecondGainSetEnabled();
    const bool configuration = settings.IsSecondConfigurationEnabled();
    // The counts are running totals. The second row flips gain switching but reports class 12, so
    // nothing is rebuilt and the change stays pending. The third reports class 13 with the same
    // flags and brings the first reset. The fourth finds nothing new, and the fifth flips the
    // other flag and makes it two.
    const Row rows[] = {
        {gain, configuration, 13, 0},    // neither flag changed
        {!gain, configuration, 12, 0},   // another class
        {!gain, configuration, 13, 1},   // gain switching changed
        {!gain, configuration, 13, 1},   // the same again
        {!gain, !configuration, 13, 2},  // configuration switching changed
    };
    for (const Row& row : rows) {
        settings.SetSecondGainSetEnabled(row.gainSwitching);
        settings.SetSecondConfigurationEnabled(row.configurationSwitching);
        // Sends the written event directly, in place of a real write to the drive, after the
        // settings have taken their new values.
        EXPECT_TRUE(manager->NotifySubscribers(row.writtenClass, qvx_drive::TransferManager::kEventWritten));
        EXPECT_EQ(frame->toolbarResets - before, row.resets);
    }
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
