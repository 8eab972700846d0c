/*
 * Checks how a drive model turns a control slot into a calibration, a scale or a command unit. The
 * path runs from slot and configuration to the ControlSource in the settings, then to a device in
 * one of the device lists, and last to one of its sensors and that sensor's calibration.
 * Configurations 0 and 1 have their own sources and lists, while 2 stands for the shared ones. The
 * model is rebuilt between the cases that change it, but the unit registry is a single shared
 * instance, so the units have to be defined before a case looks one up.
 */
#include "ModelFixture.h"

#include "app/model/AnalogFeedback.h"
#include "app/model/AnalogSensor.h"
#include "app/model/CreateDevice.h"
#include "app/model/Encoder.h"
#include "app/model/LinearCalibration.h"
#include "app/units/Quantity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace qvx_drive;
using qvx_drive::test::GiveEverySignal;
using qvx_drive::test::RegistryUnit;

namespace {

// Ids of single units in the registry, as taken by RegistryUnit and Encoder::SetUnit. The
// kDimension constants are a different set: they name a quantity, not one unit of it.
constexpr int kUnitCount = 12;
constexpr int kUnitRevolution = 13;
constexpr int kUnitMillimetre = 14;
constexpr int kUnitCountPerSecond = 22;

// The helpers fill the lists and source slots of whichever model m_model holds at the time of the
// call.
class SourceCalibrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefineUnits();
        Fresh();
    }

    // A new model whose board has every signal.
    void Fresh()
    {
        // The new model is built before the assignment destroys the old one. Device and sensor
        // pointers from the helpers belong to the old model and must not be used after this.
        m_model = std::make_unique<DriveModel>();
        GiveEverySignal(m_model->GetControlBoard().GetBoard());
    }
    DriveModel& model() { return *m_model; }

    // Looked up through m_model on each call, so a case lambda created before Fresh still reaches
    // the model that Fresh has put in place.
    DriveConfigurationSettings& settings() { return model().GetControl().GetDriveConfiguration(); }
    DeviceLists& lists() { return model().GetPowerStage().GetDevices(); }

    // The motor feedback: an encoder of 1000 lines in the unit, in list 2,
    // serving the shared position and velocity slots.
    Encoder* AddMotorEncoder(int unit)
    {
        std::unique_ptr<Device> device = CreateDevice(kDeviceMotorFeedback, kFeedbackEncoder, 0, model());
        // The typed pointer is taken before the move into the list, because device gives up its
        // pointer there.
        auto* encoder = dynamic_cast<Encoder*>(device.get());
        encoder->SetUnit(unit);
        // 1000 lines give 4000 counts per unit, four for each line, which is where the 4000 in the
        // GetSourceScale cases comes from.
        encoder->SetResolution(1000);
        lists().AddDevice(std::move(device), 2);
        // Both slots name the same device; the tests expect its sensor 0 to serve position and its
        // sensor 1 to serve velocity.
        settings().SetSource(kSlotPositionFeedback, ControlSource(kSourceMotorFeedback, 0));
        settings().SetSource(kSlotVelocityFeedback, ControlSource(kSourceMotorFeedback, 0));
        return encoder;
    }

    // An analog sensor on analog input n in the list, with a calibration when
    // asked for (its output unit optional).
    AnalogSensor* AddAnalogSensor(int list, int n, bool calibrated, bool outputUnit = true)
    {
        // A ControlSource of kSourceAnalogInput with the same n is what leads to this sensor.
        std::unique_ptr<Device> device = CreateDevice(kDeviceAnalogSensor, 0, n, model());
        auto* sensor = dynamic_cast<AnalogSensor*>(device.get());
        if (calibrated) {
            auto calibration = std::make_unique<LinearCalibration>();
            // Gain 4 from volts to millimetres means 4 mm per volt, or 0.004 m per volt in base
            // units.
            calibration->SetGain(4);
            calibration->SetUnit(0, UnitRegistry::Instance().GetQuantityUnit(kDimensionElectricalPotential));
            // Without this the calibration has a gain but no output unit, and GetSourceScale is
            // expected to fall back to 1.
            if (outputUnit)
                calibration->SetUnit(1, &RegistryUnit(kUnitMillimetre));
            sensor->SetCalibration(std::move(calibration));
        }
        lists().AddDevice(std::move(device), list);
        return sensor;
    }

    std::unique_ptr<DriveModel> m_model;
};

// Puts sensors in all three lists and compares pointers, so a lookup that returns an equal
// calibration from the wrong device fails.
TEST_F(SourceCalibrationTest, FindSourceCalibration)
{
    Encoder* motor = AddMotorEncoder(kUnitRevolution);
    AnalogSensor* shared = AddAnalogSensor(2, 0, true);
    AnalogSensor* config0 = AddAnalogSensor(0, 1, true);
    AnalogSensor* config1 = AddAnalogSensor(1, 2, true);
    // Input 0 serves the shared slot, input 1 configuration 0 and input 2 configuration 1. The
    // different numbers keep the three sensors apart.
    settings().SetSource(kSlotCurrentLimitInput, ControlSource(kSourceAnalogInput, 0));
    settings().GetConfiguration(0)->SetSource(kSlotCommandInput, ControlSource(kSourceAnalogInput, 1));
    settings().GetConfiguration(1)->SetSource(kSlotSummationOffset, ControlSource(kSourceAnalogInput, 2));
    // Configuration 1's slot 0 names a source whose device is in list 2 only.
    settings().GetConfiguration(1)->SetSource(kSlotCommandInput, ControlSource(kSourceAnalogInput, 0));

    struct Case {
        const char* name;
        int slot;
        int configuration;
        // A function, so the calibration is read from its sensor when the case runs and not when
        // the table is built.
        std::function<const Calibration*()> expected;
    };
    const std::vector<Case> cases = {
        {"shared slot 1: the first sensor", kSlotCurrentLimitInput, 2, [&] { return shared->GetCalibration(); }},
        {"configuration 0, slot 0", kSlotCommandInput, 0, [&] { return config0->GetCalibration(); }},
        {"configuration 1, slot 6", kSlotSummationOffset, 1, [&] { return config1->GetCalibration(); }},
        {"configuration 1, slot 0: its device is in another list", kSlotCommandInput, 1, [] { return nullptr; }},
        {"slot 3: the position sensor", kSlotPositionFeedback, 2,
         [&] { return motor->GetSensor(0)->GetCalibration(); }},
        {"slot 4: the velocity sensor", kSlotVelocityFeedback, 2,
         [&] { return motor->GetSensor(1)->GetCalibration(); }},
        {"slot 5 without a source", kSlotCurrentFeedback, 2, [] { return nullptr; }},
        {"a slot outside 0 to 9", 10, 2, [] { return nullptr; }},
        {"configuration 3", kSlotCommandInput, 3, [] { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Calibration* expected = c.expected();
        EXPECT_EQ(model().FindSourceCalibration(c.slot, c.configuration), expected);
        // Two nulls would satisfy the comparison above, so the cases with "sensor" in their name
        // (slots 1, 3 and 4) also require a real calibration.
        if (std::string(c.name).find("sensor") != std::string::npos) {
            EXPECT_NE(expected, nullptr);
        }
    }
}

// A feedback slot accepts a calibration only if the sensor's quantities suit it: an angle or a
// length for position, their rates for velocity. Otherwise the lookup gives null although the
// device is there.
TEST_F(SourceCalibrationTest, FeedbackSlotsNeedASensorOfTheirQuantities)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool position;
        bool velocity;
    };
    const std::vector<Case> cases = {
        {"a rotary encoder", [&] { AddMotorEncoder(kUnitRevolution); }, true, true},
        {"a linear encoder", [&] { AddMotorEncoder(kUnitMillimetre); }, true, true},
        // Counts in counts: the outputs are counts and counts per second.
        {"an encoder in counts", [&] { AddMotorEncoder(kUnitCount); }, false, false},
        {"analog feedback whose sensors read volts",
         [&] {
             std::unique_ptr<Device> device = CreateDevice(kDeviceAnalogFeedback, 0, 0, model());
             // These sensor setters take quantity constants, not registry unit ids. Volts in and
             // an angle out must be refused for position, so a fitting output quantity alone is
             // not enough.
             device->GetSensor(0)->SetUnit(kDimensionElectricalPotential);
             device->GetSensor(0)->SetOutputUnit(kDimensionAngle);
             device->GetSensor(0)->SetCalibration(std::make_unique<LinearCalibration>());
             lists().AddDevice(std::move(device), 2);
             settings().SetSource(kSlotPositionFeedback, ControlSource(kSourceAnalogInput, 0));
             settings().SetSource(kSlotVelocityFeedback, ControlSource(kSourceAnalogInput, 0));
         },
         false, false},
        {"analog feedback whose second sensor reads counts into an angle",
         [&] {
             std::unique_ptr<Device> device = CreateDevice(kDeviceAnalogFeedback, 0, 0, model());
             // The input is counts this time and the calibration sits on sensor 1, and the
             // position slot must find one.
             device->GetSensor(1)->SetUnit(kDimensionCount);
             device->GetSensor(1)->SetOutputUnit(kDimensionAngle);
             device->GetSensor(1)->SetCalibration(std::make_unique<LinearCalibration>());
             lists().AddDevice(std::move(device), 2);
             // Only the position slot gets a source here, so the velocity slot has nothing to look
             // up and yields null.
             settings().SetSource(kSlotPositionFeedback, ControlSource(kSourceAnalogInput, 0));
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange();
        // Shows that the device itself is found, so a null for the position slot below comes from
        // the sensor's quantities and not from a missing device.
        ASSERT_NE(lists().FindDeviceForSource(*settings().GetSource(kSlotPositionFeedback), 2), nullptr);
        EXPECT_EQ(model().FindSourceCalibration(kSlotPositionFeedback, 2) != nullptr, c.position);
        EXPECT_EQ(model().FindSourceCalibration(kSlotVelocityFeedback, 2) != nullptr, c.velocity);
    }
}

// The scale is the size of one input step in base units, and 1 when a link of the path is absent:
// source, device, calibration or output unit. An encoder in revolutions gives 2 pi / 4000, about
// 0.00157 rad per count; one in millimetres gives 0.001 / 4000, or 2.5e-7 m.
TEST_F(SourceCalibrationTest, GetSourceScale)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int slot;
        double expected;
    };
    const double twoPi = 2 * std::numbers::pi;
    const std::vector<Case> cases = {
        {"no source", [] {}, kSlotPositionFeedback, 1.0},
        {"no device", [&] { settings().SetSource(kSlotPositionFeedback, ControlSource(kSourceMotorFeedback, 0)); },
         kSlotPositionFeedback, 1.0},
        {"no calibration",
         [&] {
             AddAnalogSensor(2, 0, false);
             settings().SetSource(kSlotCurrentLimitInput, ControlSource(kSourceAnalogInput, 0));
         },
         kSlotCurrentLimitInput, 1.0},
        {"a calibration without output unit",
         [&] {
             AddAnalogSensor(2, 0, true, false);
             settings().SetSource(kSlotCurrentLimitInput, ControlSource(kSourceAnalogInput, 0));
         },
         kSlotCurrentLimitInput, 1.0},
        {"4 mm per volt",
         [&] {
             AddAnalogSensor(2, 0, true);
             settings().SetSource(kSlotCurrentLimitInput, ControlSource(kSourceAnalogInput, 0));
         },
         kSlotCurrentLimitInput, 0.004},
        {"position: one count of 4000 per revolution", [&] { AddMotorEncoder(kUnitRevolution); }, kSlotPositionFeedback,
         twoPi / 4000},
        {"velocity: one count per second", [&] { AddMotorEncoder(kUnitRevolution); }, kSlotVelocityFeedback,
         twoPi / 4000},
        {"linear position", [&] { AddMotorEncoder(kUnitMillimetre); }, kSlotPositionFeedback, 0.001 / 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange();
        // The fallback is exactly 1 and is compared without tolerance. Computed scales get a
        // relative one: for 0.004 the margin is 4e-15.
        if (c.expected == 1.0)
            EXPECT_EQ(model().GetSourceScale(c.slot, 2), 1.0);
        else
            EXPECT_NEAR(model().GetSourceScale(c.slot, 2), c.expected, c.expected * 1e-12);
    }
}

// A command takes the calibration of the feedback that its loop kind uses. With motor feedback
// that is the sensor's own object; with an interface input the model supplies a one to one
// calibration in counts or counts per second.
TEST_F(SourceCalibrationTest, GetCommandCalibration)
{
    struct Case {
        const char* name;
        int32_t loopKind;
        int slot;  // the shared slot that feeds the command
        bool interfaceInput;
        int unit;  // of an own command calibration; 0: the device's calibration
    };
    const std::vector<Case> cases = {
        {"velocity command from an interface input", kLoopVelocity, kSlotVelocityFeedback, true, kUnitCountPerSecond},
        {"position command from an interface input", kLoopPosition, kSlotPositionFeedback, true, kUnitCount},
        {"current command from an interface input", kLoopTorque, kSlotCurrentFeedback, true, kUnitCount},
        {"velocity command from the motor feedback", kLoopVelocity, kSlotVelocityFeedback, false, 0},
        {"position command from the motor feedback", kLoopPositionVelocity, kSlotPositionFeedback, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Encoder* motor = AddMotorEncoder(kUnitRevolution);
        settings().GetConfiguration(0)->SetLoopKind(c.loopKind);
        // AddMotorEncoder has already pointed the position and velocity slots at the motor. This
        // overrides the slot under test, or gives the current slot its source.
        if (c.interfaceInput)
            settings().SetSource(c.slot, ControlSource(kSourceInterfaceInput, 0));

        Calibration* calibration = model().GetCommandCalibration(0);
        ASSERT_NE(calibration, nullptr);
        EXPECT_EQ(model().GetCommandCalibration(0), calibration);  // the same object every time
        if (c.unit == 0) {
            // The pointer must match, not just the values, so the command follows later changes to
            // the sensor's calibration. The checks further down are for the model's own
            // calibrations and are skipped.
            EXPECT_EQ(calibration, motor->GetSensor(c.slot == kSlotPositionFeedback ? 0 : 1)->GetCalibration());
            continue;
        }
        auto* linear = dynamic_cast<LinearCalibration*>(calibration);
        ASSERT_NE(linear, nullptr);
        // Gain 1 and offset 0 with the same unit on both sides leave a command value as it is.
        EXPECT_EQ(linear->GetGain(), 1.0);
        EXPECT_EQ(linear->GetOffset(), 0.0);
        ASSERT_TRUE(linear->HasUnit(0) && linear->HasUnit(1));
        EXPECT_TRUE(linear->GetUnit(0)->Equals(RegistryUnit(c.unit)));
        EXPECT_TRUE(linear->GetUnit(1)->Equals(RegistryUnit(c.unit)));
    }

    // Position and current commands share calibration A; the velocity
    // command has B.
    Fresh();
    // With interface inputs in all three slots no motor calibration is involved, and the
    // comparisons below see the model's own objects.
    for (int slot : {kSlotPositionFeedback, kSlotVelocityFeedback, kSlotCurrentFeedback})
        settings().SetSource(slot, ControlSource(kSourceInterfaceInput, 0));
    settings().GetConfiguration(0)->SetLoopKind(kLoopPosition);
    settings().GetConfiguration(1)->SetLoopKind(kLoopTorque);
    EXPECT_EQ(model().GetCommandCalibration(0), model().GetCommandCalibration(1));
    // Changing the loop kind from torque to velocity is enough to change the result, so the choice
    // is made anew at each call.
    settings().GetConfiguration(1)->SetLoopKind(kLoopVelocity);
    EXPECT_NE(model().GetCommandCalibration(0), model().GetCommandCalibration(1));
    // No command quantity: configurations other than 0 and 1.
    EXPECT_EQ(model().GetCommandCalibration(2), nullptr);
    EXPECT_EQ(model().GetCommandCalibration(-1), nullptr);
    // These follow from the loop kinds set above: configuration 0 is still in position,
    // configuration 1 now in velocity.
    EXPECT_EQ(model().GetCommandQuantity(0), kQuantityPosition);
    EXPECT_EQ(model().GetCommandQuantity(1), kQuantityVelocity);
    EXPECT_EQ(model().GetCommandQuantity(2), kQuantityNone);
}

// Both overloads set the given unit as input and the chosen unit of the command's quantity as
// output. They return false when the configuration has no command calibration.
TEST_F(SourceCalibrationTest, ApplyCommandCalibration)
{
    const Unit& volt = *UnitRegistry::Instance().GetQuantityUnit(kDimensionElectricalPotential);
    struct Case {
        const char* name;
        bool interfaceInput;
        int32_t outputQuantity;  // the command calibration's output quantity
    };
    const std::vector<Case> cases = {
        // ct/s: the rate's chosen unit.
        {"interface input", true, kDimensionRate},
        // rev/s: the chosen unit of angular velocity, which is not rev/s.
        {"motor feedback", false, kDimensionAngularVelocity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AddMotorEncoder(kUnitRevolution);
        settings().GetConfiguration(0)->SetLoopKind(kLoopVelocity);
        if (c.interfaceInput)
            settings().SetSource(kSlotVelocityFeedback, ControlSource(kSourceInterfaceInput, 0));
        // The expected output is the registry's current choice for the quantity, which can differ
        // from the unit the command calibration itself is kept in.
        const Unit* chosen = UnitRegistry::Instance().GetQuantityUnit(c.outputQuantity);
        ASSERT_NE(chosen, nullptr);

        // Without a sensor: the units only.
        LinearCalibration plain;
        ASSERT_TRUE(model().ApplyCommandCalibration(0, plain, volt));
        ASSERT_TRUE(plain.HasUnit(0) && plain.HasUnit(1));
        EXPECT_TRUE(plain.GetUnit(0)->Equals(volt));
        EXPECT_TRUE(plain.GetUnit(1)->Equals(*chosen));

        // With a sensor: its quantities, and it owns the calibration.
        AnalogSensor sensor;
        auto calibration = std::make_unique<LinearCalibration>();
        calibration->SetGain(5);
        // Kept before the move, so the test can check that the sensor holds this very object.
        const Calibration* given = calibration.get();
        ASSERT_TRUE(model().ApplyCommandCalibration(0, sensor, std::move(calibration), volt));
        EXPECT_EQ(sensor.GetCalibration(), given);
        EXPECT_EQ(sensor.GetInputQuantity(), kDimensionElectricalPotential);
        EXPECT_EQ(sensor.GetOutputQuantity(), c.outputQuantity);
        EXPECT_TRUE(given->GetUnit(1)->Equals(*chosen));
    }

    // Without a command calibration nothing changes.
    LinearCalibration untouched;
    EXPECT_FALSE(model().ApplyCommandCalibration(2, untouched, volt));
    EXPECT_FALSE(untouched.HasUnit(0));
    AnalogSensor sensor;
    // On failure the calibration passed in is not stored, and the sensor stays without one.
    EXPECT_FALSE(model().ApplyCommandCalibration(2, sensor, std::make_unique<LinearCalibration>(), volt));
    EXPECT_EQ(sensor.GetCalibration(), nullptr);
}

}  // namespace
