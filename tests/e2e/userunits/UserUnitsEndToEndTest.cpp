// The user-units translation and the User Units editor on the program's drive
// adapter, the real server object and a simulated drive over a pty: the
// scaling the translation reads is the drive's own (its motor data block and
// its user-units block), and an applied page lands in the drive's user-units
// block and comes back through the translation.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AdapterRig.h"
#include "AdapterServices.h"

#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsEditor.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/framework/userunits/UserUnitsView.h"
#include "app/model/DriveModel.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ResourceTable.h"
#include "server/blocks/StoredMotorData.h"
#include "server/blocks/StoredUserUnits.h"
#include "server/store/DriveParameterStore.h"

// The frame and the widgets last: their keyword macros would clash with the
// server's names.
#include <QComboBox>

#include "FrameFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kUserTemperatureUnit = 0x1D0010;

// The application as the translation and the editor see it: the real server
// and the adapter on it.
using test_services::AdapterServices;

class UserUnitsEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
    void SetUp() override
    {
        reference.ApplyFirmwareVersion(rig.Profile().firmwareText, false);
        services.pellix = rig.pellix;
        services.adapter = rig.adapter.get();
        translation.SetServices(&services);
    }
    void TearDown() override
    {
        translation.SetServices(nullptr);
        kv_drive::ReleaseTransferManager(rig.adapter.get());
        services.adapter = nullptr;
        services.pellix.Release();
    }

    // Puts into the drive's image of the block `blockId` what a store of the
    // drive's firmware holds after `set`: the block's own layout at the
    // drive's level.
    template <typename Set>
    void PutDriveBlock(std::uint32_t blockId, Set set)
    {
        ASSERT_EQ(set(reference), PARAMETER_OK);
        rig.Sim().SetBlockImage(rig.SerialIndexOf(blockId), reference.GetPackedBytes(blockId));
    }
    // A value as the drive holds it in its image of the block.
    int DriveValue(std::uint32_t blockId, std::uint32_t code)
    {
        const Bytes image = rig.Sim().GetBlockImage(rig.SerialIndexOf(blockId)).value_or(Bytes{});
        EXPECT_FALSE(image.empty());
        reference.UnpackReply(blockId, image, 0);
        int value = -1;
        reference.GetParameterValueInt(code, value);
        return value;
    }
    // A connection as the program makes it: the project is read from the
    // drive before the translation is set up.
    void ConnectAndUpload()
    {
        ASSERT_TRUE(rig.Connect());
        LONG result = 0;
        ASSERT_EQ(rig.pellix->ReadProjectFromDrive(&result), S_OK);
        ASSERT_EQ(result, 1);
    }
    qvx_drive::WorkingUnitSettings& Units(int index)
    {
        return qvx_drive::GetDriveModel(rig.adapter.get(), index)->GetSoftware().GetWorkingUnits();
    }

    adapterrig::AdapterRig rig;
    CDriveParameterStore reference;
    AdapterServices services;
    CUserUnitsTranslation translation;
};

const Unit* UnitNamed(const char* name)
{
    for (int id = 0; id < 200; ++id) {
        const Unit* unit = UnitRegistry::Instance().GetUnit(id);
        if (unit != nullptr && UnitRegistry::Instance().GetUnitName(id) == name)
            return unit;
    }
    return nullptr;
}

TEST_F(UserUnitsEndToEnd, InitializeReadsTheDrivesTorqueConstantAndMotorPageUnit)
{
    PutDriveBlock(CStoredMotorData::kBlockId,
                  [](CDriveParameterStore& store) { return store.SetParameterValueFloat(0x1E0003, 0.25f); });
    PutDriveBlock(CStoredUserUnits::kBlockId, [](CDriveParameterStore& store) {
        return store.SetParameterValueInt(CUserUnitsTranslation::kMotorPageVelocityCode, 0x0201);
    });
    ConnectAndUpload();
    translation.Initialize();
    EXPECT_FLOAT_EQ(translation.GetTorqueConstant(), 0.25f);
    EXPECT_EQ(translation.GetDistanceCode(), 2);
    EXPECT_EQ(translation.GetTimeCode(), 1);
    Unit unit;
    translation.BuildDriveUnit(unit);
    ASSERT_NE(UnitNamed("rpm"), nullptr);
    EXPECT_TRUE(unit.Equals(*UnitNamed("rpm")));
    // The working units came from the drive into both models.
    EXPECT_TRUE(Units(1).Equals(Units(0)));
    // The drive's factory working units are its own counts, and the torque
    // goes through the drive's torque constant.
    EXPECT_EQ(translation.GetPositionUnitLabel(), "ct");
    EXPECT_EQ(translation.GetVelocityUnitLabel(), "ct/s");
    EXPECT_EQ(translation.GetAccelerationUnitLabel(), "ct/s/s");
    EXPECT_EQ(translation.GetTorqueUnitLabel(), "N-m");
    EXPECT_DOUBLE_EQ(translation.ToDisplayPosition(8000), 8000);
    EXPECT_DOUBLE_EQ(translation.ToDisplayVelocity(60), 60);
    EXPECT_DOUBLE_EQ(translation.ToDisplayUserUnit(2), 0.5);
    double current = 0;
    EXPECT_TRUE(translation.IsTorqueConstantRead());
    ASSERT_TRUE(translation.ToDriveUserUnit(0.5, current));
    EXPECT_DOUBLE_EQ(current, 2);

    // The drive's unit changes to counts per minute: read again, the
    // translation follows the drive.
    PutDriveBlock(CStoredUserUnits::kBlockId, [](CDriveParameterStore& store) {
        return store.SetParameterValueInt(CUserUnitsTranslation::kMotorPageVelocityCode, 0x0101);
    });
    PutDriveBlock(CStoredMotorData::kBlockId,
                  [](CDriveParameterStore& store) { return store.SetParameterValueFloat(0x1E0003, 2.5f); });
    ASSERT_TRUE(rig.Settle(CStoredUserUnits::kBlockId));
    ASSERT_TRUE(rig.Settle(CStoredMotorData::kBlockId));
    translation.Initialize();
    EXPECT_FLOAT_EQ(translation.GetTorqueConstant(), 2.5f);
    EXPECT_EQ(translation.GetDistanceCode(), 1);
    EXPECT_EQ(translation.GetTimeCode(), 1);
    translation.BuildDriveUnit(unit);
    ASSERT_NE(UnitNamed("ct"), nullptr);
    ASSERT_NE(UnitNamed("min"), nullptr);
    Unit countsPerMinute = *UnitNamed("ct");
    countsPerMinute.DivideBy(*UnitNamed("min"));
    EXPECT_TRUE(unit.Equals(countsPerMinute));
    EXPECT_FALSE(unit.Equals(*UnitNamed("rpm")));
    EXPECT_DOUBLE_EQ(translation.ToDisplayUserUnit(2), 5);
}

TEST_F(UserUnitsEndToEnd, ApplyWritesTheUserUnitsBlockThatTheDriveThenHolds)
{
    constexpr int kKelvin = 8;
    constexpr int kFahrenheit = 10;
    ConnectAndUpload();
    translation.Initialize();
    qvx_drive::TransferManager* manager = services.GetTransferManager();
    ASSERT_NE(manager, nullptr);
    // The drive's factory unit is degrees Fahrenheit.
    ASSERT_EQ(Units(0).GetTemperatureUnit(), UnitRegistry::Instance().GetUnit(kFahrenheit));
    EXPECT_EQ(translation.GetTemperatureUnitLabel(), "\xB0"
                                                     "F");
    EXPECT_DOUBLE_EQ(translation.ToDisplayTemperature(100), 212);
    const int driveCodeBefore = DriveValue(CStoredUserUnits::kBlockId, kUserTemperatureUnit);

    // Two pages open on the edited model; one of them applies.
    UserUnitsEditor page(rig.adapter.get(), manager);
    UserUnitsEditor other(rig.adapter.get(), manager);
    int documentUpdates = 0;
    page.SetTranslation(&translation);
    page.SetUpdateAllDocuments([&] { ++documentUpdates; });
    ASSERT_TRUE(page.Open());
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(page.SetEnum(UserUnitsEditor::kTemperatureUnit, kKelvin));
    // Nothing reaches the drive-values model before Apply.
    ASSERT_EQ(Units(0).GetTemperatureUnit(), UnitRegistry::Instance().GetUnit(kFahrenheit));
    const std::uint16_t unitsIndex = rig.SerialIndexOf(CStoredUserUnits::kBlockId);
    const std::size_t mark = rig.Sim().Journal().size();
    ASSERT_TRUE(page.Apply()) << [&] {
        std::string error;
        page.GetError(error);
        return error;
    }();
    ASSERT_TRUE(rig.Settle());

    // The block went to the drive as one write, and the drive holds the new
    // unit in it.
    std::vector<Bytes> writes;
    const auto journal = rig.Sim().Journal();
    for (std::size_t i = mark; i < journal.size(); ++i)
        if (journal[i].request.index == unitsIndex && journal[i].request.operation == drivesim::kOperationWrite)
            writes.push_back(journal[i].request.data);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], rig.Sim().GetBlockImage(unitsIndex).value_or(Bytes{}));
    const int driveCodeAfter = DriveValue(CStoredUserUnits::kBlockId, kUserTemperatureUnit);
    EXPECT_NE(driveCodeAfter, driveCodeBefore);
    {
        PARAMETER_ERRORS error{};
        LONG serverCode = -1;
        ASSERT_EQ(rig.pellix->GetParameterValueInt(kUserTemperatureUnit, &serverCode, &error), S_OK);
        EXPECT_EQ(driveCodeAfter, serverCode);
    }

    // The translation was set up again from the drive: the drive-values
    // model, the labels and the conversions are in the new unit, the open
    // views were refreshed, and the other page shows the new unit.
    EXPECT_EQ(translation.InitializeCalls(), 2);
    EXPECT_EQ(documentUpdates, 1);
    EXPECT_EQ(Units(0).GetTemperatureUnit(), UnitRegistry::Instance().GetUnit(kKelvin));
    EXPECT_EQ(translation.GetTemperatureUnitLabel(), "K");
    EXPECT_DOUBLE_EQ(translation.ToDisplayTemperature(100), 373.15);
    EXPECT_NEAR(translation.ToDriveTemperature(373.15), 100, 1e-9);
    int shown = -1;
    ASSERT_TRUE(other.GetEnum(UserUnitsEditor::kTemperatureUnit, shown));
    EXPECT_EQ(shown, kKelvin);

    // The server and the drive-values model forget the unit; after the
    // project is read from the drive again, the translation set up again
    // has it back.
    {
        PARAMETER_ERRORS error{};
        ASSERT_EQ(rig.pellix->SetParameterValueInt(kUserTemperatureUnit, driveCodeBefore, &error), S_OK);
        ASSERT_EQ(error, PARAMETER_OK);
    }
    Units(0).SetTemperatureUnit(UnitRegistry::Instance().GetUnit(kFahrenheit));
    translation.Initialize();
    ASSERT_EQ(Units(0).GetTemperatureUnit(), UnitRegistry::Instance().GetUnit(kFahrenheit));
    LONG result = 0;
    ASSERT_EQ(rig.pellix->ReadProjectFromDrive(&result), S_OK);
    ASSERT_EQ(result, 1);
    translation.Initialize();
    EXPECT_EQ(Units(0).GetTemperatureUnit(), UnitRegistry::Instance().GetUnit(kKelvin));
}

// User Units views open in a main frame on the connected drive. The program
// keeps one document per template; the refresh after Apply reaches the first
// document of every template, so the other view is entered as a template of
// its own.
class UserUnitsViewsEndToEnd : public frame_test::FrameTest {
protected:
    static constexpr UINT kViewId = 651;
    static constexpr UINT kOtherViewId = 9651;
    static constexpr int kTemperatureCombo = 3791;

    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_TRUE(rig.Connect());
        LONG result = 0;
        ASSERT_EQ(rig.pellix->ReadProjectFromDrive(&result), S_OK);
        ASSERT_EQ(result, 1);
        reference.ApplyFirmwareVersion(rig.Profile().firmwareText, false);
        services.pellix = rig.pellix;
        services.adapter = rig.adapter.get();
        previousServices = SetEditingServices(&services);
        previousTranslation = SetUserUnitsTranslation(&translation);
        translation.Initialize();
        static constexpr StringEntry kStrings[] = {{kViewId, "\nUser Units"}, {kOtherViewId, "\nOther Units"}};
        CResourceTable::Instance().AddStrings(kStrings);
        using frame_test::TestChildFrame;
        using frame_test::TestDoc;
        for (UINT id : {kViewId, kOtherViewId})
            app->AddDocTemplate(new CMultiDocTemplate(id, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame),
                                                      RUNTIME_CLASS(CUserUnitsView)));
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        SetUserUnitsTranslation(previousTranslation);
        SetEditingServices(previousServices);
        kv_drive::ReleaseTransferManager(rig.adapter.get());
        services.adapter = nullptr;
        services.pellix.Release();
    }
    CUserUnitsView* OpenView(UINT id)
    {
        CDocument* doc = Open(id);
        return doc != nullptr ? dynamic_cast<CUserUnitsView*>(doc->GetFirstView()) : nullptr;
    }
    static std::string Selected(CWnd* view, int comboId)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        const int index = combo != nullptr ? combo->GetCurSel() : -1;
        return index >= 0 ? combo->GetLBText(index) : std::string();
    }

    adapterrig::AdapterRig rig;
    CDriveParameterStore reference;
    AdapterServices services;
    CUserUnitsTranslation translation;
    IEditingServices* previousServices = nullptr;
    CUserUnitsTranslation* previousTranslation = nullptr;
};

TEST_F(UserUnitsViewsEndToEnd, ApplyingOnePageShowsTheDrivesNewUnitInAnotherOpenView)
{
    constexpr int kKelvin = 8;
    CUserUnitsView* page = OpenView(kViewId);
    CUserUnitsView* other = OpenView(kOtherViewId);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(page, other);
    ASSERT_EQ(Selected(other, kTemperatureCombo), "\xB0"
                                                  "F");
    const std::uint16_t unitsIndex = rig.SerialIndexOf(CStoredUserUnits::kBlockId);
    const Bytes before = rig.Sim().GetBlockImage(unitsIndex).value_or(Bytes{});

    ASSERT_TRUE(page->GetUserUnitsEditor()->SetEnum(UserUnitsEditor::kTemperatureUnit, kKelvin));
    page->OnApply();
    Pump();
    ASSERT_TRUE(rig.Settle());

    EXPECT_NE(rig.Sim().GetBlockImage(unitsIndex).value_or(Bytes{}), before);
    EXPECT_EQ(translation.GetTemperatureUnitLabel(), "K");
    EXPECT_EQ(Selected(other, kTemperatureCombo), "K");
    EXPECT_EQ(Selected(page, kTemperatureCombo), "K");
}

}  // namespace
