// The application's drive objects: none without a server, each made once
// around the server, the transfer manager's creation steps in order, and a
// release after which the next request makes them anew.

#include "ServicesFixture.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferManagerRegistry.h"

namespace shell_test {
namespace {

// The class adds nothing to the services fixture. Each test starts its own application through it
// and works on that one alone, so no drive object passes from one test to the next.
class DriveObjectsTest : public ServicesTest {};

TEST_F(DriveObjectsTest, WithoutAServerEveryDriveObjectIsNull)
{
    // Nothing registered: start-up runs on without a server.
    auto app = Start({});
    // This is an assertion rather than an expectation because the nulls and failures below mean
    // something only if start-up really ended without a server.
    ASSERT_FALSE(app->IsServerReady());
    EXPECT_EQ(app->GetDriveAdapter(), nullptr);
    EXPECT_EQ(app->GetDriveAdapterOf(), nullptr);
    EXPECT_EQ(app->GetDriveValuesModel(), nullptr);
    EXPECT_EQ(app->GetEditedModel(), nullptr);
    EXPECT_EQ(app->GetTransferManager(), nullptr);
    EXPECT_EQ(app->GetPVTCommander(), nullptr);
    EXPECT_EQ(app->GetMotionEngineCommander(), nullptr);
    EXPECT_EQ(app->GetJogCommander(), nullptr);
    EXPECT_EQ(app->GetHomeCommander(), nullptr);
    EXPECT_EQ(app->GetPhaseDetectCommander(), nullptr);
    EXPECT_EQ(app->GetMotionCache(), nullptr);
    // From here on the calls act on drive objects instead of returning them; without any they have
    // to answer false rather than reach through a null pointer.
    EXPECT_FALSE(app->IsMotionProgramStored());
    EXPECT_FALSE(app->StoreMotionProgram());
    EXPECT_FALSE(app->StoreStorageArea());
    EXPECT_FALSE(app->WriteSourceDependentData());
    EXPECT_FALSE(app->IsHomingActive());
    EXPECT_FALSE(app->CheckMotionEngine());
    // Asked after all the getters above, so it also shows that none of those requests left an
    // object behind.
    EXPECT_FALSE(app->HasDriveObjects());
    EXPECT_TRUE(app->managerSteps.empty());
    // Without a server no drive is connected: the access answers as for none.
    EXPECT_TRUE(app->HasExclusiveAccess());
    EXPECT_EQ(app->GetAccessLevel(), 0);
}

TEST_F(DriveObjectsTest, EachObjectIsMadeOnceAroundTheServerWithBothBridgeDirections)
{
    auto app = StartWithServer();
    kv_drive::COMDriveAdapter* adapter = app->GetDriveAdapter();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(app->GetDriveAdapter(), adapter);
    EXPECT_EQ(app->GetDriveAdapterOf(), adapter);
    // The flag and the two enables are checked apart, so an adapter marked as set with just one
    // direction enabled would still fail.
    EXPECT_TRUE(adapter->AreDirectionsSet());
    EXPECT_TRUE(adapter->GetPositiveEnable());
    EXPECT_TRUE(adapter->GetNegativeEnable());
    EXPECT_EQ(adapter->GetDriveReporter(), app.get());

    qvx_drive::DriveModel* values = app->GetDriveValuesModel();
    qvx_drive::DriveModel* edited = app->GetEditedModel();
    ASSERT_NE(values, nullptr);
    ASSERT_NE(edited, nullptr);
    // The drive's values and the edited values must be two objects; with a single one, an edit
    // would change what counts as read from the drive.
    EXPECT_NE(values, edited);
    EXPECT_EQ(app->GetDriveValuesModel(), values);

    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    // The registry, asked with the adapter, has to give the same manager as the application, or
    // code using the two ways would work on different transfers.
    EXPECT_EQ(manager, kv_drive::GetTransferManager(adapter));
    EXPECT_EQ(app->GetTransferManager(), manager);
    // Together with the check that the two models differ, these two lines would catch a manager
    // given its models in swapped order.
    EXPECT_EQ(manager->GetDriveModel(), values);
    EXPECT_EQ(manager->GetEditedModel(), edited);

    auto* engine = app->GetMotionEngineCommander();
    auto* home = app->GetHomeCommander();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(home, nullptr);
    // Each commander is requested again after the other was made, so making one must not replace
    // the other.
    EXPECT_EQ(app->GetHomeCommander(), home);
    EXPECT_EQ(app->GetMotionEngineCommander(), engine);
    EXPECT_NE(app->GetJogCommander(), nullptr);
    EXPECT_NE(app->GetPVTCommander(), nullptr);
    EXPECT_NE(app->GetPhaseDetectCommander(), nullptr);
    EXPECT_EQ(app->GetJogCommander(), app->GetJogCommander());

    qvx_drive::MotionCache* cache = app->GetMotionCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache, qvx_drive::GetMotionCache(adapter));
    app->ExitInstance();
}

TEST_F(DriveObjectsTest, TheTransferManagersStepsRunInOrderAndTheInterpolationMonitorOnlyForCodes3And4)
{
    // One case: the source selection put into the drive's values, and whether the interpolation
    // monitor step is expected for it.
    struct Row {
        int selection;
        bool interpolation;
    };
    // Codes 2 and 5 lie directly on either side of the pair 3 and 4, so a range test that is off
    // by one fails here; 12 stands for a code further away.
    for (const Row& row : {Row{3, true}, Row{4, true}, Row{2, false}, Row{5, false}, Row{12, false}}) {
        SCOPED_TRACE(row.selection);
        auto app = StartWithServer();
        // Start-up's unit translation made the drive objects; begin anew.
        app->ReleaseDriveObjects();
        app->managerSteps.clear();
        qvx_drive::DriveModel* values = app->GetDriveValuesModel();
        ASSERT_NE(values, nullptr);
        // The selection has to be in place before the manager is requested, because the creation
        // steps run within that first request and are not repeated later.
        values->GetControl().GetDriveConfiguration().SetSource(3, qvx_drive::ControlSource(row.selection, 0));
        ASSERT_NE(app->GetTransferManager(), nullptr);
        std::vector<std::string> expected{"OrvaneConfigMonitor", "CommandConfigMonitor"};
        if (row.interpolation)
            expected.push_back("FeedbackInterpolationMonitor (class 18)");
        // The monitor goes in third, so codes 3 and 4 expect six steps and the others five.
        // Comparing whole vectors checks the order as well as the content.
        expected.insert(expected.end(), {"UpdateIoFunctionAvailability", "SignalCategories::UpdateAvailability",
                                         "SignalCategories::Initialize"});
        EXPECT_EQ(app->managerSteps, expected);
        // The transfer of class 18 must exist in every row: the selection decides only whether its
        // monitor step runs.
        EXPECT_NE(app->GetTransferManager()->FindTransfer(18), nullptr);
        // Made once: a second request runs no step again.
        app->GetTransferManager();
        EXPECT_EQ(app->managerSteps.size(), expected.size());
        app->ExitInstance();
    }
}

TEST_F(DriveObjectsTest, TheApplicationsOwnSignalHooksFillTheCatalogAndRegisterOneSubscriber)
{
    auto app = StartWithServer();
    app->ReleaseDriveObjects();
    app->managerSteps.clear();
    // Set before the manager is requested, since the signal hooks run while it is created; the
    // steps are still recorded in the list.
    app->realSignalCategories = true;
    // The label functions return references to shared strings. Overwriting them first means that a
    // match further down can come only from the hooks, not from values left by start-up.
    for (std::string* slot :
         {&PositionUnitLabel(), &VelocityUnitLabel(), &MotorVelocityUnitLabel(), &TemperatureUnitLabel()})
        *slot = "stale";
    SignalCategories::GetCategory(9)->name = "stale";

    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    // No selection is set in this test, and the expected list is the one of five steps, without
    // the interpolation monitor.
    EXPECT_EQ(app->managerSteps,
              (std::vector<std::string>{"OrvaneConfigMonitor", "CommandConfigMonitor", "UpdateIoFunctionAvailability",
                                        "SignalCategories::UpdateAvailability", "SignalCategories::Initialize"}));
    CUserUnitsTranslation& translation = app->GetUserUnitsTranslation();
    EXPECT_EQ(PositionUnitLabel(), translation.GetPositionUnitLabel());
    EXPECT_EQ(VelocityUnitLabel(), translation.GetVelocityUnitLabel());
    EXPECT_EQ(MotorVelocityUnitLabel(), translation.GetMotorVelocityUnitLabel());
    EXPECT_EQ(TemperatureUnitLabel(), translation.GetTemperatureUnitLabel());
    EXPECT_EQ(SignalCategories::GetSignal(9)->unit, translation.GetPositionUnitLabel());
    // The edited motor named the force-or-torque category and signal.
    const std::string word = SignalCategories::GetCategory(9)->name;
    // Either word is accepted, as the test does not choose the motor type; "stale" would fail.
    // With "Torque", signal 31 must be named "Torque Measured".
    EXPECT_TRUE(word == "Torque" || word == "Force") << word;
    EXPECT_EQ(SignalCategories::GetSignal(31)->name, word + " Measured");
    for (int cls : {8, 13, 18, 26, 50, 38})
        EXPECT_NE(manager->FindTransfer(cls), nullptr) << cls;

    // The subscriber is the application's refresh: a read of the motor runs it.
    ASSERT_NE(SignalCategories::GetProjectSubscriber(), nullptr);
    app->managerSteps.clear();
    // The list was just cleared, so exactly one entry means that the refresh ran once for this
    // read and that the catalog was not initialized again.
    manager->NotifySubscribers(26, qvx_drive::TransferManager::kEventRead);
    EXPECT_EQ(app->managerSteps, (std::vector<std::string>{"SignalCategories::UpdateAvailability"}));

    // The manager's end takes the subscriber with it.
    app->ReleaseDriveObjects();
    EXPECT_EQ(SignalCategories::GetProjectSubscriber(), nullptr);
    app->ExitInstance();
}

TEST_F(DriveObjectsTest, AReleaseDeletesEveryObjectAndTheNextRequestMakesThemAnew)
{
    auto app = StartWithServer();
    kv_drive::COMDriveAdapter* adapter = app->GetDriveAdapter();
    ASSERT_NE(adapter, nullptr);
    ASSERT_NE(app->GetTransferManager(), nullptr);
    ASSERT_NE(app->GetHomeCommander(), nullptr);
    ASSERT_NE(app->GetJogCommander(), nullptr);
    ASSERT_NE(app->GetPVTCommander(), nullptr);
    ASSERT_NE(app->GetPhaseDetectCommander(), nullptr);
    ASSERT_NE(app->GetMotionCache(), nullptr);
    ASSERT_TRUE(app->HasDriveObjects());

    app->ReleaseDriveObjects();
    EXPECT_FALSE(app->HasDriveObjects());
    // From the release on, the old adapter pointer is only a key for this lookup and must not be
    // dereferenced.
    EXPECT_EQ(kv_drive::FindStorageAreaImage(adapter), nullptr);
    EXPECT_TRUE(kv_drive::GetTransferManagerMap().empty());

    app->managerSteps.clear();
    kv_drive::COMDriveAdapter* again = app->GetDriveAdapter();
    // The new pointer is not compared with the old one, because the allocator may hand out the
    // same address again.
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->AreDirectionsSet());
    ASSERT_NE(app->GetTransferManager(), nullptr);
    EXPECT_FALSE(app->managerSteps.empty()) << "a new manager runs its creation steps again";
    // Shows that the new manager is built around the new adapter's parameter transfer and not the
    // released one's.
    EXPECT_EQ(app->GetTransferManager()->GetParamTransfer(), again->GetParamTransfer());
    EXPECT_NE(app->GetHomeCommander(), nullptr);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

TEST_F(DriveObjectsTest, SourceDependentDataStopsAtTheFirstFailure)
{
    auto app = StartWithServer();
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    // Start-up's unit translation made the drive objects; begin anew.
    app->ReleaseDriveObjects();
    ASSERT_NE(app->GetTransferManager(), nullptr);
    // The source transfers of a drive-values model that has none fail to
    // write: neither the program nor the storage area is written after them.
    fake->ClearCalls();
    EXPECT_FALSE(app->WriteSourceDependentData());
    // A count of zero for the length query shows that the storage area was not even loaded, let
    // alone written.
    EXPECT_EQ(fake->CountCalls("GetStorageLength"), 0u);
    EXPECT_EQ(fake->CountCalls("PutStorage"), 0u);
    // On its own the storage area is loaded from the drive first.
    app->StoreStorageArea();
    // The calls were not cleared in between and this count was zero above, so whatever is counted
    // now comes from the direct store.
    EXPECT_GT(fake->CountCalls("GetStorageLength"), 0u);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
