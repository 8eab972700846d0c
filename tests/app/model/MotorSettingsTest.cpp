/*
 * Checks how a motor record compares itself with another, copies itself and swaps the dynamics
 * model it holds. The record owns two things behind pointers, the dynamics model and an optional
 * velocity unit, so the tests check addresses as well as values to tell a real copy from a shared
 * object. SetDynamicsKind decides which concrete model GetDynamics returns, and a test must call
 * it before it casts to that model. CopyFrom depends on the same switch, since the target may hold
 * another kind than the source.
 */
#include "app/model/MotorSettings.h"
#include "app/model/MotorIndECircDynamics.h"
#include "app/model/MotorIndPowerDynamics.h"
#include "app/model/MotorMagnetDynamics.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qvx_drive;
using namespace qvx_drive::Motor;

namespace {

// Velocity units of the motor data need no registry here; any two distinct
// units do.
const Unit kMillimetre(kBaseLength, 14, 0.001);
const Unit kInch(kBaseLength, 17, 0.0254);

TEST(MotorSettings, Defaults)
{
    MotorSettings motor;
    EXPECT_EQ(motor.GetManufacturer(), "");
    EXPECT_EQ(motor.GetModel(), "");
    EXPECT_EQ(motor.GetLinear(), 0);
    EXPECT_EQ(motor.GetPitchUnit(), 1);
    EXPECT_EQ(motor.GetPoleQuantity(), 2.0);
    EXPECT_EQ(motor.GetCommutated(), 1);
    EXPECT_EQ(motor.GetDynamicsKind(), 0);
    // Kind 0 is the permanent magnet model, so a new record must match a freshly built one in type
    // and values.
    EXPECT_TRUE(motor.GetDynamics().Equals(MotorMagnetDynamics()));
    EXPECT_EQ(motor.GetMaximumCurrent(), 0.0);
    EXPECT_EQ(motor.GetContinuousCurrent(), 0.0);
    EXPECT_EQ(motor.GetMaximumSpeed(), 0.0);
    EXPECT_EQ(motor.GetVelocityUnit(), nullptr);
    EXPECT_EQ(motor.GetMaximumTemperature(), 0.0);
    // Two new records hold different model objects, so this passes only if Equals compares the
    // models by content, not by address.
    EXPECT_TRUE(motor.Equals(MotorSettings()));
}

// Each case makes one edit to a default record, and Equals must notice it. A field missing from
// Equals fails the first checks. A field missing from CopyFrom leaves the two records unequal
// after the copy.
TEST(MotorSettings, EqualsSeesEveryFieldAndCopyFromCarriesIt)
{
    struct Case {
        const char* name;
        std::function<void(MotorSettings&)> change;
    };
    const Case cases[] = {
        {"maximum temperature alone", [](MotorSettings& m) { m.SetMaximumTemperature(120); }},
        {"manufacturer", [](MotorSettings& m) { m.SetManufacturer("Acme\xE9"); }},
        {"model", [](MotorSettings& m) { m.SetModel("M-40"); }},
        {"linear", [](MotorSettings& m) { m.SetLinear(1); }},
        {"pitch unit", [](MotorSettings& m) { m.SetPitchUnit(14); }},
        {"pole quantity", [](MotorSettings& m) { m.SetPoleQuantity(0.05); }},
        {"commutated", [](MotorSettings& m) { m.SetCommutated(0); }},
        {"maximum current", [](MotorSettings& m) { m.SetMaximumCurrent(12.5); }},
        {"continuous current", [](MotorSettings& m) { m.SetContinuousCurrent(4.25); }},
        {"maximum speed", [](MotorSettings& m) { m.SetMaximumSpeed(3000); }},
        {"velocity unit added", [](MotorSettings& m) { m.SetVelocityUnit(&kMillimetre); }},
        {"dynamics value", [](MotorSettings& m) { m.GetDynamics().SetPoles(10); }},
        {"dynamics kind", [](MotorSettings& m) { m.SetDynamicsKind(kDynamicsInductionPower); }},
        {"dynamics kind and values",
         [](MotorSettings& m) {
             // The order matters: the switch replaces the model, so the cast on the next line is
             // valid only after it, and values set earlier on the magnet model would be lost.
             m.SetDynamicsKind(kDynamicsInductionCircuit);
             static_cast<MotorIndECircDynamics&>(m.GetDynamics()).SetXm(2.5);
             m.GetDynamics().SetPoles(6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotorSettings drive;
        MotorSettings edited;
        c.change(edited);
        // Both directions are checked because a one-sided test, for example of a null velocity
        // unit or of the model's type, could pass one way and fail the other.
        EXPECT_FALSE(drive.Equals(edited));
        EXPECT_FALSE(edited.Equals(drive));

        drive.CopyFrom(edited);
        EXPECT_TRUE(drive.Equals(edited));
        // The target must keep a model of its own. With a shared one, a later edit to one record
        // would show up in the other.
        EXPECT_NE(&drive.GetDynamics(), &edited.GetDynamics());
        EXPECT_EQ(drive.GetDynamicsKind(), edited.GetDynamicsKind());

        // And back to the defaults.
        edited.CopyFrom(MotorSettings());
        // The copy had to undo whichever edit the case made, including switching an induction
        // model back to the magnet one. The source was a temporary that is already gone, so
        // nothing in the record may still point into it.
        EXPECT_TRUE(edited.Equals(MotorSettings()));
        EXPECT_EQ(edited.GetVelocityUnit(), nullptr);
    }
}

// The setter takes a pointer but must store the unit's content, and a null pointer clears it.
TEST(MotorSettings, VelocityUnitIsAnOwnCopy)
{
    MotorSettings a;
    MotorSettings b;
    a.SetVelocityUnit(&kMillimetre);
    b.SetVelocityUnit(&kInch);
    EXPECT_FALSE(a.Equals(b));
    b.SetVelocityUnit(&kMillimetre);
    // Both records were given the same constant but hold separate copies, so the units are
    // compared by value.
    EXPECT_TRUE(a.Equals(b));

    Unit unit = kInch;
    a.SetVelocityUnit(&unit);
    // Overwriting the caller's unit after the call must not reach the record, which still has to
    // report inches below.
    unit = kMillimetre;
    ASSERT_NE(a.GetVelocityUnit(), nullptr);
    EXPECT_TRUE(a.GetVelocityUnit()->Equals(kInch));

    b.CopyFrom(a);
    ASSERT_NE(b.GetVelocityUnit(), nullptr);
    EXPECT_NE(b.GetVelocityUnit(), a.GetVelocityUnit());
    // Clearing the source's unit shows that the copied record does not depend on it: b must still
    // hold inches.
    a.SetVelocityUnit(nullptr);
    EXPECT_EQ(a.GetVelocityUnit(), nullptr);
    EXPECT_TRUE(b.GetVelocityUnit()->Equals(kInch));

    // Setting the unit it holds keeps a valid copy.
    b.SetVelocityUnit(b.GetVelocityUnit());
    // The argument above pointed at the record's own copy, so a setter that released the old unit
    // before reading the new one would read freed memory.
    ASSERT_NE(b.GetVelocityUnit(), nullptr);
    EXPECT_TRUE(b.GetVelocityUnit()->Equals(kInch));
}

TEST(MotorSettings, SetDynamicsKindKeepsOrReplacesTheModel)
{
    MotorSettings motor;
    // The address shows whether a call replaced the model, which the kind number alone could not
    // tell.
    Dynamics* first = &motor.GetDynamics();
    // Kind 0 is the one already held, and 3, -1 and 100 name no model. In both situations the call
    // must leave the object alone, so references taken from GetDynamics stay usable.
    for (int32_t kind : {0, 3, -1, 100}) {
        SCOPED_TRACE(kind);
        motor.SetDynamicsKind(kind);
        EXPECT_EQ(&motor.GetDynamics(), first);
        EXPECT_EQ(motor.GetDynamicsKind(), 0);
    }
    motor.SetDynamicsKind(kDynamicsInductionCircuit);
    EXPECT_EQ(motor.GetDynamicsKind(), 1);
    EXPECT_NE(dynamic_cast<MotorIndECircDynamics*>(&motor.GetDynamics()), nullptr);
    Dynamics* second = &motor.GetDynamics();
    motor.SetDynamicsKind(kDynamicsInductionCircuit);
    EXPECT_EQ(&motor.GetDynamics(), second);
    // An unknown kind keeps the current model, here the circuit one, and does not fall back to the
    // magnet model.
    motor.SetDynamicsKind(3);
    EXPECT_EQ(&motor.GetDynamics(), second);
}

// Switching between the two induction kinds carries the values they have in common, while a switch
// to or from the magnet model starts from defaults.
TEST(MotorSettings, SetDynamicsKindCarriesTheSharedValues)
{
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        bool sharedKept;  // the seven induction values survive
    };
    const Case cases[] = {
        {"magnet to circuit", 0, 1, false}, {"magnet to power", 0, 2, false},   {"circuit to power", 1, 2, true},
        {"power to circuit", 2, 1, true},   {"circuit to magnet", 1, 0, false}, {"power to magnet", 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotorSettings motor;
        motor.SetDynamicsKind(c.from);
        // This reference is to the model that the switch to c.to replaces, so it is used only
        // before that call.
        Dynamics& old = motor.GetDynamics();
        old.SetPoles(6);
        if (auto* magnet = dynamic_cast<MotorMagnetDynamics*>(&old)) {
            magnet->SetResistance(2);
            magnet->SetInductance(0.01);
            magnet->SetBackEmfConstant(40);
            magnet->SetTorqueConstant(0.6);
        }
        // Both induction models pass this cast as well as their own one further down, so they
        // receive the shared values and their specific ones.
        if (auto* induction = dynamic_cast<MotorInductionDynamics*>(&old)) {
            induction->SetRatedPower(1500);
            induction->SetRatedBusVoltage(325);
            induction->SetRatedLineFrequency(50);
            induction->SetRatedLineCurrent(5);
            induction->SetRatedBaseSpeed(24);
            induction->SetMagnetizingCurrent(3);
        }
        if (auto* circuit = dynamic_cast<MotorIndECircDynamics*>(&old)) {
            circuit->SetR1(1);
            circuit->SetR2(2);
            circuit->SetX1(3);
            circuit->SetX2(4);
            circuit->SetXm(5);
        }
        if (auto* power = dynamic_cast<MotorIndPowerDynamics*>(&old)) {
            power->SetResistance(1);
            power->SetInductance(0.02);
            power->SetPowerFactor(0.8);
            power->SetEfficiency(0.9);
        }

        motor.SetDynamicsKind(c.to);
        ASSERT_EQ(motor.GetDynamicsKind(), c.to);
        const Dynamics& now = motor.GetDynamics();
        // Resistance and inductance are not among the shared values. From power to circuit, for
        // example, the 1 and 0.02 set above must both read 0 afterwards.
        EXPECT_EQ(now.GetResistance(), 0.0);
        EXPECT_EQ(now.GetInductance(), 0.0);
        // Nothing reaches the magnet model, not even the 6 poles. The loop must move on here
        // because the cast below is valid only for induction models.
        if (c.to == 0) {
            EXPECT_TRUE(now.Equals(MotorMagnetDynamics()));
            continue;
        }
        const auto& induction = static_cast<const MotorInductionDynamics&>(now);
        // An induction model starts with 4 poles, so the 6 set on a magnet model must not come
        // through, while the 6 of another induction model must.
        EXPECT_EQ(induction.GetPoles(), c.sharedKept ? 6.0 : 4.0);
        EXPECT_EQ(induction.GetRatedPower(), c.sharedKept ? 1500.0 : 0.0);
        EXPECT_EQ(induction.GetRatedBusVoltage(), c.sharedKept ? 325.0 : 0.0);
        EXPECT_EQ(induction.GetRatedLineFrequency(), c.sharedKept ? 50.0 : 0.0);
        EXPECT_EQ(induction.GetRatedLineCurrent(), c.sharedKept ? 5.0 : 0.0);
        EXPECT_EQ(induction.GetRatedBaseSpeed(), c.sharedKept ? 24.0 : 0.0);
        EXPECT_EQ(induction.GetMagnetizingCurrent(), c.sharedKept ? 3.0 : 0.0);
        if (const auto* circuit = dynamic_cast<const MotorIndECircDynamics*>(&now)) {
            EXPECT_EQ(circuit->GetR2(), 0.0);
            EXPECT_EQ(circuit->GetX1(), 0.0);
            EXPECT_EQ(circuit->GetX2(), 0.0);
            EXPECT_EQ(circuit->GetXm(), 0.0);
        }
        if (const auto* power = dynamic_cast<const MotorIndPowerDynamics*>(&now)) {
            EXPECT_EQ(power->GetPowerFactor(), 0.0);
            EXPECT_EQ(power->GetEfficiency(), 0.0);
        }
    }
}

// The source holds the power model and the target the magnet one, so the values have a place to go
// only once the target has changed its kind.
TEST(MotorSettings, CopyFromSwitchesTheKindFirst)
{
    MotorSettings edited;
    edited.SetDynamicsKind(kDynamicsInductionPower);
    auto& power = static_cast<MotorIndPowerDynamics&>(edited.GetDynamics());
    power.SetPowerFactor(0.8);
    power.SetRatedPower(750);

    MotorSettings drive;  // permanent magnet
    drive.CopyFrom(edited);
    // This has to stop the test on failure, because the cast below assumes the power model.
    ASSERT_EQ(drive.GetDynamicsKind(), 2);
    const auto& copied = static_cast<const MotorIndPowerDynamics&>(drive.GetDynamics());
    EXPECT_EQ(copied.GetPowerFactor(), 0.8);
    EXPECT_EQ(copied.GetRatedPower(), 750);
    EXPECT_TRUE(drive.Equals(edited));

    // A copy onto itself changes nothing.
    drive.SetMaximumSpeed(10);
    drive.SetVelocityUnit(&kInch);
    // A copy that dropped its unit or rebuilt its model before reading the source would lose them
    // here, as source and target are the same object.
    drive.CopyFrom(drive);
    EXPECT_EQ(drive.GetMaximumSpeed(), 10);
    ASSERT_NE(drive.GetVelocityUnit(), nullptr);
    EXPECT_EQ(drive.GetDynamicsKind(), 2);
    EXPECT_EQ(static_cast<const MotorIndPowerDynamics&>(drive.GetDynamics()).GetPowerFactor(), 0.8);
}

}  // namespace
