// The Orvane configuration monitor that the application makes with its
// transfer manager, against the recording fake server: the application's
// Orvane option (0x240029) decides whether the monitor asks, the warning is
// the application's modal dialog, and a written incompatible change turns the
// option off through the server.

#include "ServicesFixture.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveModel.h"
#include "app/model/EventActionSettings.h"
#include "app/model/MonitoringSection.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/resources/ControlResources.h"
#include "platform/ui/Button.h"

namespace shell_test {
namespace {

constexpr LONG kOrvaneEnable = 0x240029;
constexpr LONG kOrvaneClass = 0x40240000;

class OrvaneMonitorAppTest : public ServicesTest {
protected:
    std::unique_ptr<TestApp> StartWithMonitor()
    {
        auto app = StartWithServer();
        app->realOrvaneMonitor = true;
        // Start-up may have made the drive objects already: made anew, with
        // the monitor.
        app->ReleaseDriveObjects();
        return app;
    }
    void SetOrvaneOption(int value) { Fake()->SetAnswer("GetParameterValueInt", kOrvaneEnable, ValueAnswer(value)); }
    // The calls that turn the option off.
    std::vector<std::string> OptionWrites() const
    {
        std::vector<std::string> out;
        for (const FakePellix::Call& call : Fake()->Calls()) {
            if (call.method == "SetParameterValueInt" || call.method == "WriteParameterToDrive")
                out.push_back(call.text);
        }
        return out;
    }
};

TEST_F(OrvaneMonitorAppTest, TheApplicationsMonitorAsksWhileTheOptionIsOnAndAnswerNoRestores)
{
    auto app = StartWithMonitor();
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager->FindTransfer(39), nullptr);
    EXPECT_NE(manager->FindTransfer(16), nullptr);
    qvx_drive::StartupOptionsSettings& options = app->GetEditedModel()->GetControl().GetStartupOptions();

    struct Row {
        int option;
        int answer;  // IDOK (Yes), IDCANCEL (No), 0: no dialog
        bool approved;
    };
    for (const Row& row : {Row{0, 0, true}, Row{1, IDCANCEL, false}, Row{1, IDOK, true}}) {
        SCOPED_TRACE(row.option * 10 + row.answer);
        SetOrvaneOption(row.option);
        options.SetSoftwareEnable(true);
        options.SetMotionEngineEnable(false);
        dialogsShown.clear();
        onDialog = [&](CDialog& d) { d.GetDlgItemAs<CButton>(row.answer == IDOK ? IDOK : IDCANCEL)->Click(); };
        EXPECT_EQ(manager->ApproveChange(39), row.approved);
        EXPECT_EQ(dialogsShown, row.answer ? std::vector<UINT>{kv_resources::IDD_DISABLE_ORVANE} : std::vector<UINT>{});
        // No clears the start-up bytes the host library cannot take.
        EXPECT_EQ(options.GetSoftwareEnable(), row.approved);
    }
    app->ExitInstance();
}

TEST_F(OrvaneMonitorAppTest, AWrittenIncompatibleChangeTurnsTheOptionOffThroughTheServer)
{
    auto app = StartWithMonitor();
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    qvx_drive::DriveModel* drive = app->GetDriveValuesModel();
    qvx_drive::DriveModel* edited = app->GetEditedModel();

    // Start-up options as the drive now holds them, with the option off:
    // nothing is written.
    drive->GetControl().GetStartupOptions().SetMotionEngineEnable(true);
    SetOrvaneOption(0);
    Fake()->ClearCalls();
    EXPECT_TRUE(manager->NotifySubscribers(39, qvx_drive::TransferManager::kEventWritten));
    EXPECT_TRUE(OptionWrites().empty());

    // With the option on, writing them turns it off.
    SetOrvaneOption(1);
    Fake()->ClearCalls();
    EXPECT_TRUE(manager->NotifySubscribers(39, qvx_drive::TransferManager::kEventWritten));
    EXPECT_EQ(OptionWrites(), (std::vector<std::string>{PellixCall("SetParameterValueInt", kOrvaneEnable, 0),
                                                        PellixCall("WriteParameterToDrive", kOrvaneClass)}));

    // An incompatible event action written: the same.
    qvx_drive::EventActionEntry& entry = *edited->GetMonitoring().GetEventActions().GetEntry(2);
    entry.SetAllowedActions(0xFF);
    entry.SetAction(3);
    entry.SetOptionByte(5, true);
    Fake()->ClearCalls();
    EXPECT_TRUE(manager->NotifySubscribers(16, qvx_drive::TransferManager::kEventWritten));
    EXPECT_EQ(OptionWrites(), (std::vector<std::string>{PellixCall("SetParameterValueInt", kOrvaneEnable, 0),
                                                        PellixCall("WriteParameterToDrive", kOrvaneClass)}));
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
