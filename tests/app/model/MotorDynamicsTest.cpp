/*
 * Checks the motor models behind a common Dynamics base: a permanent-magnet one (kind 0) and two
 * induction ones, described by circuit values (kind 1) or by rated power data (kind 2). The
 * induction models share a base whose resistance and inductance getters return stored or computed
 * values, depending on the model. The tests cover defaults, computed quantities against
 * hand-worked numbers, and the zero result where a formula has no usable value. Equals needs the
 * same kind on both sides, while CopyFrom also carries the shared part between the two induction
 * kinds.
 */
#include "app/model/MotorIndECircDynamics.h"
#include "app/model/MotorIndPowerDynamics.h"
#include "app/model/MotorMagnetDynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

using namespace qvx_drive;
using namespace qvx_drive::Motor;

namespace {

constexpr double kPi = std::numbers::pi;

// Every value of the shared induction part set to a distinct number.
void FillShared(MotorInductionDynamics& d)
{
    // No value here equals its default, with 6 poles against 4, so a field that fails to copy
    // shows up.
    d.SetPoles(6);
    d.SetRatedPower(1500);
    d.SetRatedBusVoltage(325);
    d.SetRatedLineFrequency(50);
    d.SetRatedLineCurrent(5);
    d.SetRatedBaseSpeed(24);
    d.SetMagnetizingCurrent(3);
}

void FillCircuit(MotorIndECircDynamics& d)
{
    FillShared(d);
    d.SetR1(1.25);
    d.SetR2(2);
    d.SetX1(0.5);
    d.SetX2(1);
    d.SetXm(3);
}

void FillPower(MotorIndPowerDynamics& d)
{
    FillShared(d);
    d.SetResistance(1.5);
    d.SetInductance(0.01);
    d.SetPowerFactor(0.85);
    d.SetEfficiency(0.9);
}

void FillMagnet(MotorMagnetDynamics& d)
{
    // 8 poles against the default 4, so a pole count that crossed to an induction model would be
    // noticed.
    d.SetPoles(8);
    d.SetResistance(0.7);
    d.SetInductance(0.002);
    d.SetBackEmfConstant(30);
    d.SetTorqueConstant(0.5);
}

TEST(MotorDynamics, NewModelsHaveFourPolesAndNothingElse)
{
    MotorMagnetDynamics magnet;
    EXPECT_EQ(magnet.GetKind(), 0);
    EXPECT_EQ(magnet.GetPoles(), 4.0);
    EXPECT_EQ(magnet.GetResistance(), 0.0);
    EXPECT_EQ(magnet.GetInductance(), 0.0);
    EXPECT_EQ(magnet.GetBackEmfConstant(), 0.0);
    EXPECT_EQ(magnet.GetTorqueConstant(), 0.0);

    MotorIndECircDynamics circuit;
    MotorIndPowerDynamics power;
    EXPECT_EQ(circuit.GetKind(), 1);
    EXPECT_EQ(power.GetKind(), 2);
    // Reads both models through the induction base. The casts give the braced list one element
    // type, without which it cannot be deduced.
    for (const MotorInductionDynamics* d :
         {static_cast<MotorInductionDynamics*>(&circuit), static_cast<MotorInductionDynamics*>(&power)}) {
        SCOPED_TRACE(d->GetKind());
        EXPECT_EQ(d->GetPoles(), 4.0);
        EXPECT_EQ(d->GetRatedPower(), 0.0);
        EXPECT_EQ(d->GetRatedBusVoltage(), 0.0);
        EXPECT_EQ(d->GetRatedLineFrequency(), 0.0);
        EXPECT_EQ(d->GetRatedLineCurrent(), 0.0);
        EXPECT_EQ(d->GetRatedBaseSpeed(), 0.0);
        EXPECT_EQ(d->GetMagnetizingCurrent(), 0.0);
        EXPECT_EQ(d->GetResistance(), 0.0);
        // The circuit model works out both inductances and the rotor resistance from stored values
        // that are still 0. The plain formulas would give 0 / 0, and a NaN would fail these
        // comparisons.
        EXPECT_EQ(d->GetInductance(), 0.0);
        EXPECT_EQ(d->GetRotorResistance(), 0.0);
        EXPECT_EQ(d->GetMagnetizingInductance(), 0.0);
    }
    EXPECT_EQ(circuit.GetR1(), 0.0);
    EXPECT_EQ(circuit.GetR2(), 0.0);
    EXPECT_EQ(circuit.GetX1(), 0.0);
    EXPECT_EQ(circuit.GetX2(), 0.0);
    EXPECT_EQ(circuit.GetXm(), 0.0);
    EXPECT_EQ(power.GetPowerFactor(), 0.0);
    EXPECT_EQ(power.GetEfficiency(), 0.0);
}

// One row: a factory for the model, the getter to read and the expected result. With a factory the
// rows can mix both induction models, and a model is built only when its row runs.
struct QuantityCase {
    const char* name;
    std::function<std::unique_ptr<MotorInductionDynamics>()> make;
    std::function<double(const MotorInductionDynamics&)> quantity;
    double expected;
};

const auto kInductance = [](const MotorInductionDynamics& d) { return d.GetInductance(); };
const auto kResistance = [](const MotorInductionDynamics& d) { return d.GetResistance(); };
const auto kRotorResistance = [](const MotorInductionDynamics& d) { return d.GetRotorResistance(); };
const auto kMagnetizing = [](const MotorInductionDynamics& d) { return d.GetMagnetizingInductance(); };

// Returns a factory, not a model; [=] copies the arguments so that it still works after this call
// has returned. R1 is fixed at 0.75, which differs from the other inputs of the resistance case,
// so that case can tell R1 came back.
std::function<std::unique_ptr<MotorInductionDynamics>()> Circuit(double x1, double x2, double xm, double r2, double f)
{
    return [=] {
        auto d = std::make_unique<MotorIndECircDynamics>();
        d->SetR1(0.75);
        d->SetX1(x1);
        d->SetX2(x2);
        d->SetXm(xm);
        d->SetR2(r2);
        d->SetRatedLineFrequency(f);
        return d;
    };
}

// Rated power P, line frequency f, base speed n, poles p, line current I,
// magnetising current Im.
std::function<std::unique_ptr<MotorInductionDynamics>()> Power(double P, double f, double n, double p, double I,
                                                               double Im)
{
    return [=] {
        auto d = std::make_unique<MotorIndPowerDynamics>();
        // Resistance and inductance are plain stored values in this model, so they take fixed
        // numbers that the cases expect back unchanged.
        d->SetResistance(0.5);
        d->SetInductance(0.004);
        d->SetRatedPower(P);
        d->SetRatedLineFrequency(f);
        d->SetRatedBaseSpeed(n);
        d->SetPoles(p);
        d->SetRatedLineCurrent(I);
        d->SetMagnetizingCurrent(Im);
        return d;
    };
}

TEST(MotorDynamics, ComputedInductionQuantities)
{
    // The circuit inductance is (X1 + Xm x (1 - Xm / (X2 + Xm))) / (2 pi f): with all three
    // reactances 1 that is 1 + 1 x (1 - 1 / 2) = 1.5 over 100 pi. X1 plays no part in the rotor
    // and magnetising values.
    const QuantityCase cases[] = {
        {"circuit: inductance", Circuit(1, 1, 1, 0, 50), kInductance, 1.5 / (100 * kPi)},
        {"circuit: resistance is R1", Circuit(1, 1, 1, 0, 50), kResistance, 0.75},
        // 2 x (3 / 4)^2
        {"circuit: rotor resistance", Circuit(0.5, 1, 3, 2, 50), kRotorResistance, 1.125},
        // 3 x (3 / 4) / (2 pi 50)
        {"circuit: magnetising inductance", Circuit(0.5, 1, 3, 2, 50), kMagnetizing, 2.25 / (100 * kPi)},
        // (0.5 + 3 x (1 - 3 / 4)) / (2 pi 60)
        {"circuit: inductance at 60 Hz", Circuit(0.5, 1, 3, 2, 60), kInductance, 1.25 / (120 * kPi)},
        {"power: resistance and inductance as held", Power(1500, 50, 24, 4, 5, 3), kResistance, 0.5},
        {"power: inductance as held", Power(1500, 50, 24, 4, 5, 3), kInductance, 0.004},
        // 1500 x (50 - 24) / (1.5 x (25 - 9) x 24)
        {"power: rotor resistance", Power(1500, 50, 24, 4, 5, 3), kRotorResistance, 39000.0 / 576.0},
        // 1500 / (sqrt(16) x 3 pi x 4 x 24 x 3)
        {"power: magnetising inductance", Power(1500, 50, 24, 4, 5, 3), kMagnetizing, 1500 / (3456 * kPi)},
    };
    for (const QuantityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance is relative, since the expected results range from about 0.003 to 68. It
        // would shrink to 0 for an expected 0; such cases are compared exactly in the next test.
        EXPECT_NEAR(c.quantity(*c.make()), c.expected, std::fabs(c.expected) * 1e-12);
    }
}

TEST(MotorDynamics, QuantitiesWithoutARealResultAreZero)
{
    // Most rows would make a plain formula divide by 0. With -2 and 2 the sum X2 + Xm cancels to 0
    // though neither is 0, so the sum itself has to be tested. A line current of 2 against 3 gives
    // 4 - 9, a negative number under the root; -5 gives 25 - 9 = 16, which looks usable, so the
    // currents have to be compared before squaring.
    const QuantityCase cases[] = {
        {"circuit: zero reactance sum, inductance", Circuit(1, 0, 0, 2, 50), kInductance, 0},
        {"circuit: cancelling reactances, inductance", Circuit(1, -2, 2, 2, 50), kInductance, 0},
        {"circuit: zero reactance sum, rotor resistance", Circuit(1, 0, 0, 2, 50), kRotorResistance, 0},
        {"circuit: cancelling reactances, rotor resistance", Circuit(1, -2, 2, 2, 50), kRotorResistance, 0},
        {"circuit: zero reactance sum, magnetising", Circuit(1, 0, 0, 2, 50), kMagnetizing, 0},
        {"circuit: zero frequency, inductance", Circuit(1, 1, 1, 2, 0), kInductance, 0},
        {"circuit: zero frequency, magnetising", Circuit(1, 1, 1, 2, 0), kMagnetizing, 0},
        {"power: line current equal to magnetising, rotor", Power(1500, 50, 24, 4, 3, 3), kRotorResistance, 0},
        {"power: line current below magnetising, rotor", Power(1500, 50, 24, 4, 2, 3), kRotorResistance, 0},
        {"power: line current equal to magnetising, magnetising", Power(1500, 50, 24, 4, 3, 3), kMagnetizing, 0},
        {"power: line current below magnetising, magnetising", Power(1500, 50, 24, 4, 2, 3), kMagnetizing, 0},
        // A line current not above the magnetising current, though its square is larger.
        {"power: negative line current, rotor", Power(1500, 50, 24, 4, -5, 3), kRotorResistance, 0},
        {"power: negative line current, magnetising", Power(1500, 50, 24, 4, -5, 3), kMagnetizing, 0},
        {"power: zero base speed, rotor", Power(1500, 50, 0, 4, 5, 3), kRotorResistance, 0},
        {"power: zero base speed, magnetising", Power(1500, 50, 0, 4, 5, 3), kMagnetizing, 0},
        {"power: zero magnetising current, magnetising", Power(1500, 50, 24, 4, 5, 0), kMagnetizing, 0},
        {"power: zero poles, magnetising", Power(1500, 50, 24, 0, 5, 3), kMagnetizing, 0},
    };
    for (const QuantityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison: infinity fails it, and so does NaN, which equals nothing, not even
        // itself.
        EXPECT_EQ(c.quantity(*c.make()), c.expected);
    }
}

TEST(MotorDynamics, EqualsNeedsTheSameKind)
{
    MotorMagnetDynamics magnet;
    MotorIndECircDynamics circuit;
    MotorIndPowerDynamics power;
    // All three hold 4 poles and zeros.
    const Dynamics* models[] = {&magnet, &circuit, &power};
    for (const Dynamics* a : models) {
        for (const Dynamics* b : models) {
            SCOPED_TRACE(std::to_string(a->GetKind()) + " with " + std::to_string(b->GetKind()));
            // a == b compares addresses, so of the nine pairs the three of a model with itself
            // must be equal and the six mixed ones must not, in either direction.
            EXPECT_EQ(a->Equals(*b), a == b);
        }
    }
}

TEST(MotorDynamics, EqualsSeesEveryValue)
{
    using Change = std::function<void(Dynamics&)>;
    // kind picks the model that make builds, and it has to match the cast inside change. The new
    // values differ from the defaults: 2 poles against 4, and 1 against 0 elsewhere.
    struct Case {
        const char* name;
        int kind;
        Change change;
    };
    // Wraps a setter for one model type as a change on a Dynamics. The static_cast is unchecked,
    // so pairing a wrapper with the wrong kind number is undefined behaviour. SetPoles needs no
    // wrapper because the base has it.
    const auto circuit = [](auto set) { return [set](Dynamics& d) { set(static_cast<MotorIndECircDynamics&>(d)); }; };
    const auto power = [](auto set) { return [set](Dynamics& d) { set(static_cast<MotorIndPowerDynamics&>(d)); }; };
    const auto magnet = [](auto set) { return [set](Dynamics& d) { set(static_cast<MotorMagnetDynamics&>(d)); }; };
    const Case cases[] = {
        {"magnet poles", 0, [](Dynamics& d) { d.SetPoles(2); }},
        {"magnet resistance", 0, magnet([](MotorMagnetDynamics& d) { d.SetResistance(1); })},
        {"magnet inductance", 0, magnet([](MotorMagnetDynamics& d) { d.SetInductance(1); })},
        {"magnet back-EMF", 0, magnet([](MotorMagnetDynamics& d) { d.SetBackEmfConstant(1); })},
        {"magnet torque constant", 0, magnet([](MotorMagnetDynamics& d) { d.SetTorqueConstant(1); })},
        {"circuit poles", 1, [](Dynamics& d) { d.SetPoles(2); }},
        {"circuit power", 1, circuit([](MotorIndECircDynamics& d) { d.SetRatedPower(1); })},
        {"circuit bus voltage", 1, circuit([](MotorIndECircDynamics& d) { d.SetRatedBusVoltage(1); })},
        {"circuit line frequency", 1, circuit([](MotorIndECircDynamics& d) { d.SetRatedLineFrequency(1); })},
        {"circuit line current", 1, circuit([](MotorIndECircDynamics& d) { d.SetRatedLineCurrent(1); })},
        {"circuit base speed", 1, circuit([](MotorIndECircDynamics& d) { d.SetRatedBaseSpeed(1); })},
        {"circuit magnetising current", 1, circuit([](MotorIndECircDynamics& d) { d.SetMagnetizingCurrent(1); })},
        {"circuit R1", 1, circuit([](MotorIndECircDynamics& d) { d.SetR1(1); })},
        {"circuit R2", 1, circuit([](MotorIndECircDynamics& d) { d.SetR2(1); })},
        {"circuit X1", 1, circuit([](MotorIndECircDynamics& d) { d.SetX1(1); })},
        {"circuit X2", 1, circuit([](MotorIndECircDynamics& d) { d.SetX2(1); })},
        {"circuit Xm", 1, circuit([](MotorIndECircDynamics& d) { d.SetXm(1); })},
        {"power magnetising current", 2, power([](MotorIndPowerDynamics& d) { d.SetMagnetizingCurrent(1); })},
        {"power resistance", 2, power([](MotorIndPowerDynamics& d) { d.SetResistance(1); })},
        {"power inductance", 2, power([](MotorIndPowerDynamics& d) { d.SetInductance(1); })},
        {"power factor", 2, power([](MotorIndPowerDynamics& d) { d.SetPowerFactor(1); })},
        {"power efficiency", 2, power([](MotorIndPowerDynamics& d) { d.SetEfficiency(1); })},
    };
    const auto make = [](int kind) -> std::unique_ptr<Dynamics> {
        if (kind == 0)
            return std::make_unique<MotorMagnetDynamics>();
        if (kind == 1)
            return std::make_unique<MotorIndECircDynamics>();
        return std::make_unique<MotorIndPowerDynamics>();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Dynamics> a = make(c.kind);
        std::unique_ptr<Dynamics> b = make(c.kind);
        c.change(*b);
        // Asked from both sides; then CopyFrom must remove the very difference Equals saw. A
        // listed value left out of either method fails its row.
        EXPECT_FALSE(a->Equals(*b));
        EXPECT_FALSE(b->Equals(*a));
        a->CopyFrom(*b);
        EXPECT_TRUE(a->Equals(*b));
    }
}

TEST(MotorDynamics, CopyFromCarriesWhatTheKindsShare)
{
    MotorMagnetDynamics magnet;
    FillMagnet(magnet);
    MotorIndECircDynamics circuit;
    FillCircuit(circuit);
    MotorIndPowerDynamics power;
    FillPower(power);

    // Power data into a circuit model: the shared values only.
    MotorIndECircDynamics fromPower;
    // A marker: R2 is not among the shared values, so 9 must survive the copy, and R1 must stay 0
    // although the source has a resistance of 1.5.
    fromPower.SetR2(9);
    fromPower.CopyFrom(power);
    EXPECT_EQ(fromPower.GetPoles(), 6);
    EXPECT_EQ(fromPower.GetRatedPower(), 1500);
    EXPECT_EQ(fromPower.GetRatedBusVoltage(), 325);
    EXPECT_EQ(fromPower.GetRatedLineFrequency(), 50);
    EXPECT_EQ(fromPower.GetRatedLineCurrent(), 5);
    EXPECT_EQ(fromPower.GetRatedBaseSpeed(), 24);
    EXPECT_EQ(fromPower.GetMagnetizingCurrent(), 3);
    EXPECT_EQ(fromPower.GetR2(), 9);
    EXPECT_EQ(fromPower.GetR1(), 0);

    // Nothing crosses to or from the permanent-magnet model.
    MotorIndPowerDynamics fromMagnet;
    fromMagnet.CopyFrom(magnet);
    // The source has 8 poles, so equality with a new model shows that not even the pole count,
    // which both kinds have, is carried over.
    EXPECT_TRUE(fromMagnet.Equals(MotorIndPowerDynamics()));
    MotorMagnetDynamics fromCircuit;
    fromCircuit.CopyFrom(circuit);
    EXPECT_TRUE(fromCircuit.Equals(MotorMagnetDynamics()));

    // Within one kind, everything.
    MotorIndECircDynamics circuitCopy;
    circuitCopy.CopyFrom(circuit);
    EXPECT_TRUE(circuitCopy.Equals(circuit));
    MotorMagnetDynamics magnetCopy;
    magnetCopy.CopyFrom(magnet);
    EXPECT_TRUE(magnetCopy.Equals(magnet));
    // Copying a model onto itself must leave its data as it was. The result is compared with a
    // second model filled the same way, since comparing power with itself would not reveal a loss.
    power.CopyFrom(power);
    MotorIndPowerDynamics filled;
    FillPower(filled);
    EXPECT_TRUE(power.Equals(filled));
}

}  // namespace
