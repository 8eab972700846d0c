/*
 * Tests the shared store that hands out drive models by an adapter's address and an index of 0 or
 * 1. GetDriveModel makes a model on the first request and returns the same one afterwards,
 * KeepDriveModel gives a shared hold on an existing model, and ReleaseDriveModels drops one
 * adapter's models or, for null, the whole store together with the units. Models and units are
 * global state, so cases start by releasing both and tell an old model from a new one by the
 * serial number written into it. The last test compares two new models record by record.
 */
#include "ModelFixture.h"

#include "app/model/DriveModelRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qvx_drive;

namespace {

// The angle dimension stands for the whole unit registry: one choice or more means the units are
// defined. The query must not define units itself, since some cases expect none after a release.
bool UnitsAreDefined()
{
    std::vector<const Unit*> choices;
    GetUnitChoices(kDimensionAngle, choices);
    return !choices.empty();
}

// Starts every case without a model registry and without units.
class DriveModelRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReleaseDriveModels(nullptr);
        // Releasing with null leaves units alone when no model registry exists, so units defined
        // by another test need this release of their own.
        ReleaseUnitRegistry();
    }
    // The keys are addresses of a test's local variables. Models left behind would stay filed
    // under addresses that the locals of a later test can reuse.
    void TearDown() override { ReleaseDriveModels(nullptr); }
};

TEST_F(DriveModelRegistryTest, EachAdapterHasTwoSeparateModelsOfItsOwn)
{
    // Both variables hold 0, so only their addresses can tell the two adapters apart.
    int adapterA = 0;
    int adapterB = 0;
    DriveModel* a0 = GetDriveModel(&adapterA, 0);
    // A change in model 0 before model 1 exists: model 1 is not a copy.
    a0->GetControlBoard().GetBoard().SetSerialNumber("A-0");
    DriveModel* a1 = GetDriveModel(&adapterA, 1);
    DriveModel* b0 = GetDriveModel(&adapterB, 0);
    DriveModel* b1 = GetDriveModel(&adapterB, 1);

    const std::vector<DriveModel*> models = {a0, a1, b0, b1};
    for (std::size_t i = 0; i < models.size(); ++i) {
        ASSERT_NE(models[i], nullptr) << i;
        for (std::size_t j = i + 1; j < models.size(); ++j)
            EXPECT_NE(models[i], models[j]) << i << " " << j;
    }
    EXPECT_EQ(GetDriveModel(&adapterA, 0), a0);
    EXPECT_EQ(GetDriveModel(&adapterA, 1), a1);
    EXPECT_EQ(GetDriveModel(&adapterB, 1), b1);
    EXPECT_EQ(a1->GetControlBoard().GetBoard().GetSerialNumber(), "");
    // Only 0 and 1 are valid indexes; one past either end gives null.
    EXPECT_EQ(GetDriveModel(&adapterA, 2), nullptr);
    EXPECT_EQ(GetDriveModel(&adapterA, -1), nullptr);
}

TEST_F(DriveModelRegistryTest, AKeptModelOutlivesItsReleaseAndKeepingMakesNone)
{
    int adapter = 0;
    EXPECT_EQ(KeepDriveModel(&adapter, 0), nullptr);  // no registry
    // Makes a registry that holds no model yet, which separates the failed lookup above from the
    // next one.
    GetDriveModelRegistry();
    EXPECT_EQ(KeepDriveModel(&adapter, 0), nullptr);  // no model: none made
    // Had the previous call made a model, this one would find it.
    EXPECT_EQ(KeepDriveModel(&adapter, 0), nullptr);
    DriveModel* made = GetDriveModel(&adapter, 0);
    std::shared_ptr<DriveModel> kept = KeepDriveModel(&adapter, 0);
    ASSERT_EQ(kept.get(), made);
    EXPECT_EQ(KeepDriveModel(&adapter, 2), nullptr);
    kept->GetControlBoard().GetBoard().SetSerialNumber("kept");
    // Drops the registry's hold only. From here the raw pointer made is valid just because kept
    // still owns the model.
    ReleaseDriveModels(&adapter);
    EXPECT_EQ(KeepDriveModel(&adapter, 0), nullptr);
    // Still whole for the one who kept it.
    EXPECT_EQ(kept->GetControlBoard().GetBoard().GetSerialNumber(), "kept");
    EXPECT_NE(GetDriveModel(&adapter, 0), nullptr);
}

TEST_F(DriveModelRegistryTest, ReleasingModels)
{
    int adapterA = 0;
    int adapterB = 0;
    int neverUsed = 0;
    // Each case runs arrange, act, the comparison with unitsAfter, then check. The units are
    // compared before check because check may itself request or release models and so define or
    // release units.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> act;
        bool unitsAfter;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"an adapter without models, no registry yet: the registry and the units are made", [] {},
         [&] { ReleaseDriveModels(&neverUsed); }, true,
         [&] {
             // The registry exists now: releasing it releases the units.
             ReleaseDriveModels(nullptr);
             // Units without a registry would survive a release with null, as the fourth case
             // shows. That they are gone proves the earlier release had made a registry.
             EXPECT_FALSE(UnitsAreDefined());
         }},
        {"an adapter without models leaves the other adapters' models",
         [&] { GetDriveModel(&adapterA, 0)->GetControlBoard().GetBoard().SetSerialNumber("kept"); },
         [&] { ReleaseDriveModels(&neverUsed); }, true,
         [&] { EXPECT_EQ(GetDriveModel(&adapterA, 0)->GetControlBoard().GetBoard().GetSerialNumber(), "kept"); }},
        {"an adapter's release deletes its two models and no other",
         [&] {
             // Different serial numbers mark the three models, so check can see which were
             // replaced.
             GetDriveModel(&adapterA, 0)->GetControlBoard().GetBoard().SetSerialNumber("a0");
             GetDriveModel(&adapterA, 1)->GetControlBoard().GetBoard().SetSerialNumber("a1");
             GetDriveModel(&adapterB, 0)->GetControlBoard().GetBoard().SetSerialNumber("b0");
         },
         [&] { ReleaseDriveModels(&adapterA); }, true,
         [&] {
             // GetDriveModel does not report a deleted model but makes a new one, so the lost
             // serial number is the evidence.
             EXPECT_EQ(GetDriveModel(&adapterA, 0)->GetControlBoard().GetBoard().GetSerialNumber(), "");
             EXPECT_EQ(GetDriveModel(&adapterA, 1)->GetControlBoard().GetBoard().GetSerialNumber(), "");
             EXPECT_EQ(GetDriveModel(&adapterB, 0)->GetControlBoard().GetBoard().GetSerialNumber(), "b0");
         }},
        {"null without a registry does nothing (units defined elsewhere stay)", [] { DefineUnits(); },
         [] { ReleaseDriveModels(nullptr); }, true, [] {}},
        {"null with a registry releases every model and the units; the next model defines them again",
         [&] {
             GetDriveModel(&adapterA, 0)->GetControlBoard().GetBoard().SetSerialNumber("a0");
             GetDriveModel(&adapterB, 1)->GetControlBoard().GetBoard().SetSerialNumber("b1");
         },
         [] { ReleaseDriveModels(nullptr); }, false,
         [&] {
             // This request has to come before the unit check: unitsAfter is false here, and
             // making a model is what defines the units again.
             DriveModel* fresh = GetDriveModel(&adapterA, 0);
             EXPECT_TRUE(UnitsAreDefined());
             EXPECT_EQ(fresh->GetControlBoard().GetBoard().GetSerialNumber(), "");
             EXPECT_EQ(GetDriveModel(&adapterB, 1)->GetControlBoard().GetBoard().GetSerialNumber(), "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case needs the same reset here or it would
        // inherit the registry and units of the case before.
        ReleaseDriveModels(nullptr);
        ReleaseUnitRegistry();
        c.arrange();
        c.act();
        EXPECT_EQ(UnitsAreDefined(), c.unitsAfter);
        c.check();
    }
}

// Each record of a new model equals its default counterpart in a second new
// model, is its own object, and (where it has fields) notices a change and
// takes it back by CopyFrom.
template <class Record>
void ExpectRecordFamily(Record& a, Record& b, const std::function<void(Record&)>& change = {})
{
    // Distinct addresses come first: one object shared by both models would pass the equality
    // check trivially.
    EXPECT_NE(&a, &b);
    EXPECT_TRUE(a.Equals(b));
    // An empty std::function converts to false, so a call without a change stops after the checks
    // on identity and default values.
    if (!change)
        return;
    change(a);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_FALSE(b.Equals(a));
    // Leaves both records with the changed value, so a later check must not expect defaults in
    // them.
    b.CopyFrom(a);
    EXPECT_TRUE(a.Equals(b));
}

TEST_F(DriveModelRegistryTest, ANewModelHoldsEveryRecordOfTheSectionTable)
{
    int adapter = 0;
    DriveModel& a = *GetDriveModel(&adapter, 0);
    DriveModel& b = *GetDriveModel(&adapter, 1);

    ExpectRecordFamily(a.GetSoftware().GetUserParameters(), b.GetSoftware().GetUserParameters());
    ExpectRecordFamily(a.GetSoftware().GetUserUnits(), b.GetSoftware().GetUserUnits());
    ExpectRecordFamily(a.GetSoftware().GetWorkingUnits(), b.GetSoftware().GetWorkingUnits());

    ControlSection& ca = a.GetControl();
    ControlSection& cb = b.GetControl();
    ExpectRecordFamily(ca.GetBiquadFilters(), cb.GetBiquadFilters());
    // The record type is spelled out where a lambda is passed: template deduction cannot match a
    // lambda to the std::function parameter.
    ExpectRecordFamily<CurrentLoopSettings>(ca.GetCurrentLoop(), cb.GetCurrentLoop(),
                                            [](CurrentLoopSettings& r) { r.SetMotorType(5); });
    ExpectRecordFamily(ca.GetCurrentStatus(), cb.GetCurrentStatus());
    // The change must move the field off its default or the inequality check fails, so this relies
    // on stand-alone mode being on in a new record.
    ExpectRecordFamily<DriveConfigurationSettings>(ca.GetDriveConfiguration(), cb.GetDriveConfiguration(),
                                                   [](DriveConfigurationSettings& r) { r.SetStandAloneMode(false); });
    ASSERT_NE(ca.GetGainSet(0), nullptr);
    ASSERT_NE(ca.GetGainSet(1), nullptr);
    EXPECT_NE(ca.GetGainSet(0), ca.GetGainSet(1));
    EXPECT_EQ(ca.GetGainSet(2), nullptr);
    EXPECT_EQ(ca.GetGainSet(-1), nullptr);
    ExpectRecordFamily(*ca.GetGainSet(0), *cb.GetGainSet(0));
    ExpectRecordFamily(*ca.GetGainSet(1), *cb.GetGainSet(1));
    // The nested position loops must be separate too, or tuning one gain set would alter the
    // other.
    EXPECT_NE(&ca.GetGainSet(0)->GetPositionLoop(), &ca.GetGainSet(1)->GetPositionLoop());
    ExpectRecordFamily(ca.GetPositionStatus(), cb.GetPositionStatus());
    EXPECT_NE(&ca.GetPositionStatus(), &ca.GetVelocityStatus());
    ExpectRecordFamily<PowerBridgeStatusSettings>(ca.GetPowerBridgeStatus(), cb.GetPowerBridgeStatus(),
                                                  [](PowerBridgeStatusSettings& r) { r.SetValue(4, 0.5); });
    ExpectRecordFamily(ca.GetStartupOptions(), cb.GetStartupOptions());
    ExpectRecordFamily(ca.GetVelocityStatus(), cb.GetVelocityStatus());

    ExpectRecordFamily<ControlBoardSettings>(a.GetControlBoard().GetBoard(), b.GetControlBoard().GetBoard(),
                                             [](ControlBoardSettings& r) { r.SetResourceCount(3, 7); });
    ExpectRecordFamily<ControlBoardFirmwareSettings>(
        a.GetControlBoard().GetFirmware(), b.GetControlBoard().GetFirmware(),
        [](ControlBoardFirmwareSettings& r) { r.SetVersionText("V 1.2.3.4"); });
    ExpectRecordFamily(a.GetControlBoard().GetLimitSwitches(), b.GetControlBoard().GetLimitSwitches());

    PowerStageSection& pa = a.GetPowerStage();
    // A new power stage has no motor feedback and only empty device lists, so callers must be
    // ready for the null.
    EXPECT_EQ(pa.GetMotorFeedback(), nullptr);
    for (int list = 0; list < DeviceLists::kListCount; ++list)
        EXPECT_TRUE(pa.GetDevices().GetDevices(list).empty());
    ExpectRecordFamily<MotorSettings>(pa.GetMotor(), b.GetPowerStage().GetMotor(),
                                      [](MotorSettings& r) { r.SetMaximumTemperature(90); });
    ExpectRecordFamily<PowerBoard>(pa.GetPowerBoard(), b.GetPowerStage().GetPowerBoard(),
                                   [](PowerBoard& r) { r.SetShuntConfiguration(3); });

    MotionSection& ma = a.GetMotion();
    MotionSection& mb = b.GetMotion();
    ExpectRecordFamily(ma.GetHoming(), mb.GetHoming());
    ExpectRecordFamily(ma.GetJogging(), mb.GetJogging());
    ExpectRecordFamily<MotionEngineSettings>(ma.GetMotionEngine(), mb.GetMotionEngine(),
                                             [](MotionEngineSettings& r) { r.SetEngineValue6(1); });
    ExpectRecordFamily(ma.GetMotionEngineStartup(), mb.GetMotionEngineStartup());
    ExpectRecordFamily(ma.GetPhaseDetect(), mb.GetPhaseDetect());

    ExpectRecordFamily(a.GetNetwork().GetCANOpen(), b.GetNetwork().GetCANOpen());
    ExpectRecordFamily(a.GetNetwork().GetNetwork(), b.GetNetwork().GetNetwork());

    MonitoringSection& oa = a.GetMonitoring();
    MonitoringSection& ob = b.GetMonitoring();
    ExpectRecordFamily(oa.GetCurrentIndication(), ob.GetCurrentIndication());
    ExpectRecordFamily(oa.GetEventActions(), ob.GetEventActions());
    ExpectRecordFamily(oa.GetEvents(), ob.GetEvents());
    ExpectRecordFamily(oa.GetPositionIndication(), ob.GetPositionIndication());
    ExpectRecordFamily(oa.GetSignals(), ob.GetSignals());
    ExpectRecordFamily(oa.GetTemperatureIndication(), ob.GetTemperatureIndication());
    ExpectRecordFamily(oa.GetTrace(), ob.GetTrace());
    ExpectRecordFamily(oa.GetVelocityIndication(), ob.GetVelocityIndication());
    ExpectRecordFamily(oa.GetVoltageIndication(), ob.GetVoltageIndication());
}

}  // namespace
