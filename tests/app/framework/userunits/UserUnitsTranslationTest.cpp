// The user-units translation on the real drive models over the fake server:
// every converter and label as one table of cases, the drive scaling and
// Initialize, and the lock.

#include "UserUnitsFixture.h"

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/model/transfer/TransferManager.h"
#include "platform/com/ComError.h"

namespace userunits_test {
namespace {

// A default-built Unit has factor 0. It lives at namespace scope because the cases below pass its
// address to a calibration, and the address must stay valid however long the calibration holds it.
const Unit kEmptyUnit;

// Both scaling helpers work in two steps: they set the fake server's answers, then make the
// translation read them. AnswerScaling replaces the torque constant and the velocity word
// together, so calling one helper after the other overwrites what the first set: MotorPage puts
// the constant back to 1.0, and TorqueConstant puts the word back to 0x0201.
class TranslationTest : public UserUnitsFixture {
protected:
    // The motor-page velocity unit the translation holds, as the drive gives
    // it (distance code in the high byte, time code in the low byte).
    void MotorPage(int distance, int time)
    {
        // The shift binds tighter than the bitwise or, so MotorPage(2, 1) answers 0x0201. A time
        // code must fit in 0 to 255, or its upper bits would run into the distance code.
        AnswerScaling(1.0, distance << 8 | time);
        // Setting the answer changes the fake server alone; the translation holds the new codes
        // after this read.
        translation.ReadDriveScaling();
    }
    void TorqueConstant(double constant)
    {
        // The word is the same as for MotorPage(2, 1), which is rpm, so torque cases run with a
        // valid velocity unit.
        AnswerScaling(constant, 0x0201);
        translation.ReadDriveScaling();
    }
    // The motor kind selects the table that a distance code is looked up in: code 1 is counts on a
    // rotary motor and metres on a linear one.
    void LinearMotor() { Model(0).GetPowerStage().GetMotor().SetLinear(1); }
};

// ToDriveUserUnit's current; NaN when it refuses (no case expects NaN).
double Current(CUserUnitsTranslation& t, double torque)
{
    // Starting from NaN and returning NaN on refusal makes a refused conversion fail the
    // comparison, because NaN is within no tolerance of a number.
    double current = std::numeric_limits<double>::quiet_NaN();
    return t.ToDriveUserUnit(torque, current) ? current : std::numeric_limits<double>::quiet_NaN();
}

// One row of the conversion table. The functions reach the fixture through its this pointer, so
// they see the models, adapter and server that exist when they run, not those present when the
// table was built.
struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<double(CUserUnitsTranslation&)> act;
    double result;
};

// Most expected values follow from one scaling, 4000 counts per rev: 8000 counts are 2 rev, and
// 4000 counts per second are 1 rev per second, or 60 rpm.
TEST_F(TranslationTest, Conversions)
{
    // Finite itself, but past the range of a double once scaled to counts: 1e307 rev times 4000 is
    // 4e310, and 1e307 rpm times 4000 / 60 is about 6.7e308, against a limit of about 1.8e308.
    const double kHuge = 1e307;
    const std::vector<Case> cases = {
        // The worked example: "rev" and "rpm" on 4000 counts per "rev".
        {"position to display", [&] { RevAndRpm(); }, [](auto& t) { return t.ToDisplayPosition(8000); }, 2},
        {"position to drive", [&] { RevAndRpm(); }, [](auto& t) { return t.ToDrivePosition(2); }, 8000},
        {"velocity to display", [&] { RevAndRpm(); }, [](auto& t) { return t.ToDisplayVelocity(4000); }, 60},
        {"velocity to drive", [&] { RevAndRpm(); }, [](auto& t) { return t.ToDriveVelocity(60); }, 4000},
        {"velocity to position rate", [&] { RevAndRpm(); }, [](auto& t) { return t.VelocityToPositionRate(60); }, 4000},
        {"position rate to velocity", [&] { RevAndRpm(); }, [](auto& t) { return t.PositionRateToVelocity(4000); }, 60},
        {"a ratio of 10 feedback rev to 1 load rev",
         [&] {
             RevAndRpm();
             // The amounts are feedback first, then load. 80000 counts are 20 feedback rev, and 20
             // * 1 / 10 gives 2 load rev.
             Table().SetScale(0, 10, 1);
         },
         [](auto& t) { return t.ToDisplayPosition(80000); }, 2},
        // Custom units: "turn" with 1 load "rev" = 10 "turn".
        {"custom units on: the user's units",
         [&] {
             RevAndRpm();
             // The custom step follows the load unit: 8000 counts are 2 load rev, and 2 * 10 / 1
             // gives 20 turn.
             Table().SetUserUnit(0, "turn", 1, 10);
             Table().SetUserScaling(true);
         },
         [](auto& t) { return t.ToDisplayPosition(8000); }, 20},
        {"custom units on: without custom units",
         [&] {
             RevAndRpm();
             Table().SetUserUnit(0, "turn", 1, 10);
             // Custom scaling is on here, yet the result is 2 and not 20, because the true
             // argument asks for the load unit without the custom step.
             Table().SetUserScaling(true);
         },
         [](auto& t) { return t.DriveToDisplayPosition(8000, true); }, 2},
        {"custom units on: back to the drive",
         [&] {
             RevAndRpm();
             Table().SetUserUnit(0, "turn", 1, 10);
             // The way back undoes the steps in reverse: 20 turn / 10 is 2 rev, and 2 * 4000 is
             // 8000 counts.
             Table().SetUserScaling(true);
         },
         [](auto& t) { return t.ToDrivePosition(20); }, 8000},
        {"custom units off: the scaling stays unused",
         [&] {
             RevAndRpm();
             // The unit is defined but not switched on, so the result stays at 2 rev.
             // SetUserScaling is what brings the amounts into use.
             Table().SetUserUnit(0, "turn", 1, 10);
         },
         [](auto& t) { return t.ToDisplayPosition(8000); }, 2},
        // A load in counts against a velocity in "rpm": the position
        // feedback's calibration carries the rate.
        {"count load: velocity to position rate",
         [&] {
             AddMotorEncoder(Model(0), kRev);
             // 60 rpm is 1 rev per second, which the calibration turns into 4000 counts per
             // second. The load position unit carries no rev to convert through, so the 4000 has
             // to come from the feedback.
             MakeTable(Model(0), 0, kRev, kRpm, kCount, kRpm);
         },
         [](auto& t) { return t.VelocityToPositionRate(60); }, 4000},
        {"count load: position rate to velocity",
         [&] {
             AddMotorEncoder(Model(0), kRev);
             MakeTable(Model(0), 0, kRev, kRpm, kCount, kRpm);
         },
         [](auto& t) { return t.PositionRateToVelocity(4000); }, 60},
        // A load position in "rev" against a load velocity in counts: the
        // two describe no one motion, and both rate directions give 0.
        {"rev against ct/s: position rate to velocity",
         [&] {
             // A table exists here but its units do not fit together, which gives 0. That differs
             // from having no table, where a rate comes back as it went in.
             Units().ResetConversionTable(0);
             Table().SetUnit(0, 0, U(kRev));
             Table().SetUnit(0, 1, U(kCountPerSecond));
         },
         [](auto& t) { return t.PositionRateToVelocity(4000); }, 0},
        {"rev against ct/s: velocity to position rate",
         [&] {
             Units().ResetConversionTable(0);
             Table().SetUnit(0, 0, U(kRev));
             Table().SetUnit(0, 1, U(kCountPerSecond));
         },
         [](auto& t) { return t.VelocityToPositionRate(4000); }, 0},
        // Motor-page velocity unit.
        {"motor page rpm to drive units",
         [&] {
             RevAndRpm();
             // 3000 rpm is 50 rev per second, and 50 * 4000 gives 200000, since the drive's
             // velocity is in counts per second.
             MotorPage(2, 1);
         },
         [](auto& t) { return t.MotorPageToDriveVelocity(3000); }, 200000},
        {"motor page ct/min through the velocity feedback",
         [&] {
             RevAndRpm();
             // Counts per minute need just the time part changed: 6000 / 60 is 100 counts per
             // second.
             MotorPage(1, 1);
         },
         [](auto& t) { return t.MotorPageToDriveVelocity(6000); }, 100},
        {"motor page ct/s is a drive velocity already",
         [&] {
             RevAndRpm();
             MotorPage(1, 2);
         },
         [](auto& t) { return t.MotorPageToDriveVelocity(500); }, 500},
        {"motor page rpm without a velocity feedback calibration",
         [&] {
             // The fresh table has no calibration attached, so nothing relates rev to counts. The
             // result is 0; passing 3000 through would present rpm as counts per second.
             Units().ResetConversionTable(0);
             MotorPage(2, 1);
         },
         [](auto& t) { return t.MotorPageToDriveVelocity(3000); }, 0},
        {"a distance code outside the tables",
         [&] {
             RevAndRpm();
             // The read accepts any code. Code 9 turns into an empty unit later, when the drive
             // unit is built, and the conversion then answers 0.
             MotorPage(9, 1);
         },
         [](auto& t) { return t.MotorPageToDriveVelocity(3000); }, 0},
        {"an empty linear distance entry",
         [&] {
             RevAndRpm();
             // Code 4 is a gap inside the linear table but lies past the end of the rotary one.
             // Both give an empty unit, so the linear motor is needed to reach the gap.
             LinearMotor();
             MotorPage(4, 2);
         },
         [](auto& t) { return t.MotorPageToDriveVelocity(3000); }, 0},
        {"time code 0 names no unit",
         [&] {
             RevAndRpm();
             MotorPage(2, 0);
         },
         [](auto& t) { return t.MotorPageToDriveVelocity(3000); }, 0},
        {"motor page rpm shown in rps",
         [&] {
             AddMotorEncoder(Model(0), kRev);
             // Display goes straight from the motor-page unit to the load velocity unit: 3000 rpm
             // / 60 is 50 rps, with no counts involved.
             MakeTable(Model(0), 0, kRev, kRps, kRev, kRps);
             MotorPage(2, 1);
         },
         [](auto& t) { return t.DriveUnitToDisplay(3000); }, 50},
        {"motor page rpm against a linear load velocity: unchanged",
         [&] {
             AddMotorEncoder(Model(0), kRev);
             // The load is linear here, in metres, while the motor page stays in rpm. The two
             // units do not convert into each other, and the display path then returns its input.
             MakeTable(Model(0), 1, kRev, kRpm, kMetre, kMetrePerSecond);
             MotorPage(2, 1);
         },
         [](auto& t) { return t.DriveUnitToDisplay(3000); }, 3000},
        {"motor page code outside the tables: unchanged",
         [&] {
             RevAndRpm();
             // An unusable code has a different outcome in each direction: DriveUnitToDisplay
             // returns the value unchanged, while MotorPageToDriveVelocity returns 0 for it.
             MotorPage(7, 1);
         },
         [](auto& t) { return t.DriveUnitToDisplay(3000); }, 3000},
        // Temperature.
        {"degrees Fahrenheit", [&] { Units().SetTemperatureUnit(U(kFahrenheit)); },
         [](auto& t) { return t.ToDisplayTemperature(100); }, 212},
        {"kelvin", [&] { Units().SetTemperatureUnit(U(kKelvin)); }, [](auto& t) { return t.ToDisplayTemperature(100); },
         373.15},
        {"degrees Celsius", [&] { Units().SetTemperatureUnit(U(kCelsius)); },
         [](auto& t) { return t.ToDisplayTemperature(100); }, 100},
        {"degrees Fahrenheit to the drive", [&] { Units().SetTemperatureUnit(U(kFahrenheit)); },
         [](auto& t) { return t.ToDriveTemperature(212); }, 100},
        // Torque through the torque constant (N-m per A).
        {"current to N-m",
         [&] {
             // Torque is current times the constant: 4 A * 0.5 N-m per A is 2 N-m.
             TorqueConstant(0.5);
             Units().SetTorqueUnit(U(kNewtonMetre));
         },
         [](auto& t) { return t.ToDisplayUserUnit(4); }, 2},
        {"N-m to current",
         [&] {
             // The reverse divides by the constant: 2 N-m / 0.5 N-m per A is 4 A.
             TorqueConstant(0.5);
             Units().SetTorqueUnit(U(kNewtonMetre));
         },
         [](auto& t) { return Current(t, 2); }, 4},
        {"oz-in to current and back",
         [&] {
             // 100 oz-in is about 0.706 N-m, or about 1.41 A at this constant. Converting there
             // and back checks that both directions use the same unit factor and the same
             // constant.
             TorqueConstant(0.5);
             Units().SetTorqueUnit(U(kOunceInch));
         },
         [](auto& t) { return t.ToDisplayUserUnit(Current(t, 100)); }, 100},
        // Results that are not finite become 0 in the four converters.
        {"position to drive overflowing through the calibration", [&] { RevAndRpm(); },
         [=](auto& t) { return t.ToDrivePosition(kHuge); }, 0},
        {"velocity to drive overflowing through the calibration", [&] { RevAndRpm(); },
         [=](auto& t) { return t.ToDriveVelocity(kHuge); }, 0},
        {"position to display through a custom amount near zero",
         [&] {
             RevAndRpm();
             // The custom factor is 1e10 / DBL_MIN, far beyond the largest double, so 2 rev
             // becomes infinity before the converter replaces it with 0.
             Table().SetUserUnit(0, "turn", DBL_MIN, 1e10);
             Table().SetUserScaling(true);
         },
         [](auto& t) { return t.ToDisplayPosition(8000); }, 0},
        {"velocity to display through a custom amount near zero",
         [&] {
             RevAndRpm();
             // Index 1 selects velocity, so the same overflow is reached from 60 rpm rather than
             // from 2 rev.
             Table().SetUserUnit(1, "turns/min", DBL_MIN, 1e10);
             Table().SetUserScaling(true);
         },
         [](auto& t) { return t.ToDisplayVelocity(4000); }, 0},
        {"a calibration output unit of factor 0 shows 0",
         [&] {
             RevAndRpm();
             // This runs after RevAndRpm because the encoder must exist before its calibration can
             // be found. MakeTable gave the table this same calibration, so the change reaches the
             // converter through it.
             Model(0).FindSourceCalibration(qvx_drive::kSlotPositionFeedback, 2)->SetUnit(1, &kEmptyUnit);
         },
         [](auto& t) { return t.ToDisplayPosition(8000); }, 0},
        {"a calibration output unit of factor 0 sends 0",
         [&] {
             RevAndRpm();
             Model(0).FindSourceCalibration(qvx_drive::kSlotPositionFeedback, 2)->SetUnit(1, &kEmptyUnit);
         },
         [](auto& t) { return t.ToDrivePosition(2); }, 0},
        {"a zero feedback amount leaves the value unscaled",
         [&] {
             RevAndRpm();
             // A factor of 5 / 0 has no meaning, so the ratio is left out and 8000 / 4000 gives 2,
             // the same result as with equal amounts.
             Table().SetScale(0, 0, 5);
         },
         [](auto& t) { return t.ToDisplayPosition(8000); }, 2},
        // Without a table the calibration is applied on both ways.
        {"no table: to the drive and back",
         [&] {
             AddMotorEncoder(Model(0), kRev);
             // The encoder stays while the table goes, so its calibration can still be applied. A
             // factor used in one direction only would keep 8000 from coming back.
             Units().ReleaseConversionTable();
         },
         [](auto& t) { return t.ToDrivePosition(t.ToDisplayPosition(8000)); }, 8000},
        {"no table: back from the drive",
         [&] {
             AddMotorEncoder(Model(0), kRev);
             Units().ReleaseConversionTable();
         },
         [](auto& t) { return t.ToDisplayVelocity(t.ToDriveVelocity(12.5)); }, 12.5},
        {"no table and no feedback: unchanged", [&] { Units().ReleaseConversionTable(); },
         [](auto& t) { return t.ToDisplayPosition(8000); }, 8000},
        {"no table: rates unchanged",
         [&] {
             AddMotorEncoder(Model(0), kRev);
             // Unlike positions and velocities, the two rate conversions do not fall back on the
             // calibration: 60 stays 60 even though an encoder is present.
             Units().ReleaseConversionTable();
         },
         [](auto& t) { return t.VelocityToPositionRate(60); }, 60},
        // Without a drive-values model everything comes back unchanged.
        {"no drive-values model: position", [&] { services.adapter = nullptr; },
         [](auto& t) { return t.ToDisplayPosition(8000); }, 8000},
        {"no drive-values model: torque",
         [&] {
             // A constant of 0.5 is read first, so the unchanged 4 comes from the absent model and
             // not from an absent constant.
             TorqueConstant(0.5);
             // This hides the models from the translation only. The rig still owns the adapter, so
             // Stop can release the models under the same key.
             services.adapter = nullptr;
         },
         [](auto& t) { return t.ToDisplayUserUnit(4); }, 4},
        {"no drive-values model: motor page",
         [&] {
             // The unit is a valid rpm, yet 3000 comes back as it is. With a model but no
             // calibration the same input gives 0.
             MotorPage(2, 1);
             services.adapter = nullptr;
         },
         [](auto& t) { return t.MotorPageToDriveVelocity(3000); }, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already called SetUp once, so each round tears down first, and
        // the last SetUp is matched by the framework's own TearDown. Server, adapter and models
        // are new in every case, but the translation object is the same one, so a case that
        // depends on the drive scaling must read it in its own arrange step.
        TearDown();
        SetUp();
        c.arrange();
        const double result = c.act(translation);
        if (std::isinf(c.result)) {
            EXPECT_EQ(result, c.result);
        } else {
            // The tolerance grows with the expected value: 2e-4 for 200000, and a fixed 1e-9 for
            // results of magnitude 1 or less, including 0.
            EXPECT_NEAR(result, c.result, 1e-9 * std::max(1.0, std::fabs(c.result)));
        }
    }
}

// A label row works like a conversion row, except that arrange may be empty for a label that needs
// no set-up, such as the time unit.
struct LabelCase {
    const char* name;
    std::function<void()> arrange;
    std::function<std::string(CUserUnitsTranslation&)> act;
    std::string label;
};

TEST_F(TranslationTest, Labels)
{
    // In the temperature row the degree byte and the F are separate literals, because F is a
    // hexadecimal digit and would otherwise be taken into the escape.
    const std::vector<LabelCase> cases = {
        {"position", [&] { RevAndRpm(); }, [](auto& t) { return t.GetPositionUnitLabel(); }, "rev"},
        {"velocity", [&] { RevAndRpm(); }, [](auto& t) { return t.GetVelocityUnitLabel(); }, "rpm"},
        {"custom position unit",
         [&] {
             RevAndRpm();
             Table().SetUserUnit(0, "turn", 1, 10);
             Table().SetUserScaling(true);
         },
         [](auto& t) { return t.GetPositionUnitLabel(); }, "turn"},
        {"acceleration of in/s",
         [&] {
             // The acceleration label is the load velocity label with "/s" added, so setting the
             // velocity unit is enough: "in/s" becomes "in/s/s", and "rpm" becomes "rpm/s".
             Units().ResetConversionTable(1);
             Table().SetUnit(0, 1, U(kInchPerSecond));
         },
         [](auto& t) { return t.GetAccelerationUnitLabel(); }, "in/s/s"},
        {"acceleration of rpm", [&] { RevAndRpm(); }, [](auto& t) { return t.GetAccelerationUnitLabel(); }, "rpm/s"},
        {"time", nullptr, [](auto& t) { return t.GetTimeUnitLabel(); }, "s"},
        {"temperature", [&] { Units().SetTemperatureUnit(U(kFahrenheit)); },
         [](auto& t) { return t.GetTemperatureUnitLabel(); },
         "\xB0"
         "F"},
        {"torque", [&] { Units().SetTorqueUnit(U(kOunceInch)); }, [](auto& t) { return t.GetTorqueUnitLabel(); },
         "oz-in"},
        {"force, as the scope labels it", [&] { Units().SetTorqueUnit(U(kNewton)); },
         [](auto& t) { return t.GetMotorVelocityUnitLabel(); }, "Newton"},
        {"no torque unit", [&] { Units().SetTorqueUnit(nullptr); }, [](auto& t) { return t.GetTorqueUnitLabel(); }, ""},
        {"no table", [&] { Units().ReleaseConversionTable(); }, [](auto& t) { return t.GetPositionUnitLabel(); }, ""},
        {"no drive-values model",
         [&] {
             RevAndRpm();
             // Joining two labels and comparing with an empty string requires both to be empty.
             services.adapter = nullptr;
         },
         [](auto& t) { return t.GetPositionUnitLabel() + t.GetTemperatureUnitLabel(); }, ""},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Calling an empty std::function throws, so rows without a set-up skip this step.
        if (c.arrange) {
            c.arrange();
        }
        EXPECT_EQ(c.act(translation), c.label);
    }
}

TEST_F(TranslationTest, DriveUnitFromTheMotorPageCodes)
{
    // The expected unit comes from a function so that a row can compute one. The fixture has no id
    // for counts per minute, so that row divides two registered units.
    struct UnitCase {
        const char* name;
        bool linear;
        int distance;
        int time;
        std::function<Unit()> expected;
    };
    const std::vector<UnitCase> cases = {
        {"rev / min is rpm", false, 2, 1, [] { return *U(kRpm); }},
        {"ct / min on a rotary motor", false, 1, 1,
         [] {
             Unit out;
             // Divide writes the quotient into its first argument, so out becomes counts per
             // minute.
             U(kCount)->Divide(out, *U(kMinute));
             return out;
         }},
        {"rad / s", false, 3, 2, [] { return *U(kRadPerSecond); }},
        {"m / s on a linear motor", true, 1, 2, [] { return *U(kMetrePerSecond); }},
        {"in / s on a linear motor", true, 6, 2, [] { return *U(kInchPerSecond); }},
        {"ct / s on a linear motor", true, 8, 2, [] { return *U(kCountPerSecond); }},
        {"an empty entry", true, 4, 2, [] { return Unit(); }},
        {"beyond the rotary table", false, 4, 2, [] { return Unit(); }},
        {"beyond the time table", false, 2, 3, [] { return Unit(); }},
    };
    // The rig is not rebuilt between these rows. Each one therefore sets the motor kind, both
    // codes included, before it checks, and leaves nothing of the previous row in effect.
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model(0).GetPowerStage().GetMotor().SetLinear(c.linear ? 1 : 0);
        MotorPage(c.distance, c.time);
        // The codes are kept as the drive sent them even when no table has an entry for them. Only
        // the unit built from them is empty, as for distance code 4 on a rotary motor.
        EXPECT_EQ(translation.GetDistanceCode(), c.distance);
        EXPECT_EQ(translation.GetTimeCode(), c.time);
        Unit unit;
        translation.BuildDriveUnit(unit);
        EXPECT_TRUE(unit.Equals(c.expected()));
    }
}

TEST_F(TranslationTest, InitializeReadsTheScalingAndTheWorkingUnits)
{
    // The answers must be in place before Initialize, which reads the scaling as part of its work.
    // The value 2.5 has an exact float form, so storing it as a float loses nothing.
    AnswerScaling(2.5, 0x0201);
    translation.Initialize();
    EXPECT_FLOAT_EQ(translation.GetTorqueConstant(), 2.5f);
    EXPECT_EQ(translation.GetDistanceCode(), 2);
    EXPECT_EQ(translation.GetTimeCode(), 1);
    qvx_drive::TransferManager* manager = services.GetTransferManager();
    ASSERT_NE(manager->FindTransfer(50), nullptr);
    EXPECT_NE(manager->FindTransfer(26), nullptr);
    ASSERT_NE(Units(0).GetConversionTable(), nullptr);
    EXPECT_TRUE(Units(1).Equals(Units(0)));

    // An unapplied edit is replaced by the drive's working units again.
    Units(1).SetTemperatureUnit(U(kKelvin));
    // Without this check the comparison after the second Initialize could pass merely because the
    // edit had changed nothing.
    ASSERT_FALSE(Units(1).Equals(Units(0)));
    // Clearing the record makes the count below cover the second Initialize alone, which has to
    // read the torque constant again.
    fake->ClearCalls();
    translation.Initialize();
    EXPECT_TRUE(Units(1).Equals(Units(0)));
    EXPECT_EQ(fake->CountCalls("GetParameterValueFloat"), 1u);
    // The translation keeps this count itself, so clearing the fake's call record does not affect
    // it.
    EXPECT_EQ(translation.InitializeCalls(), 2);
}

TEST_F(TranslationTest, FailedServerCallsReachTheCaller)
{
    fake->Fail("GetParameterValueFloat", E_FAIL);
    EXPECT_THROW(translation.ReadDriveScaling(), qvx::com::_com_error);
    // This drops the translation's route to the server, while the rig's own pointer keeps the fake
    // object alive for the rest of the test.
    services.pellix.Release();
    EXPECT_THROW(translation.Initialize(), qvx::com::_com_error);
    // The lock was released on the way out.
    std::thread other([&] { EXPECT_EQ(translation.GetDistanceCode(), 0); });
    // The lock admits its owner again, so a check on this thread would prove nothing. If the lock
    // were still held, the other thread would wait and this join would not return.
    other.join();
}

TEST_F(TranslationTest, NoCurrentWithoutATorqueConstantFromTheDrive)
{
    // The read field is the expected state of the flag, not of the conversion: a constant of 0
    // counts as read and still yields no current.
    struct ScalingCase {
        const char* name;
        std::function<void(CUserUnitsTranslation&)> arrange;
        bool read;
    };
    const auto read = [&](CUserUnitsTranslation& t, double constant) {
        AnswerScaling(constant, 0x0201);
        t.ReadDriveScaling();
    };
    const std::vector<ScalingCase> cases = {
        {"read", [&](auto& t) { read(t, 0.5); }, true},
        {"never read", [](auto&) {}, false},
        // The server answers the parameter as not read and leaves the value.
        {"answered with a parameter error",
         [&](auto& t) {
             FakePellix::Answer refused;
             // The call itself succeeds and the refusal is in the result code. The 0.5 beside it
             // must not be taken as the constant.
             refused.result = INVALID_PARAMETER;
             refused.real = 0.5;
             fake->SetAnswer("GetParameterValueFloat", CUserUnitsTranslation::kTorqueConstantCode, refused);
             t.ReadDriveScaling();
         },
         false},
        // A failed call after a good read: the earlier drive's constant is
        // not this one's.
        {"a failed call after a good read",
         [&](auto& t) {
             // The good read comes first so that the failure has a flag to clear. If the flag
             // survived, 2 N-m would be converted with the constant from before the failure.
             read(t, 0.5);
             fake->Fail("GetParameterValueFloat", E_FAIL);
             EXPECT_THROW(t.ReadDriveScaling(), qvx::com::_com_error);
         },
         false},
        // Read, but 0: the division has no finite current.
        {"a constant of 0", [&](auto& t) { read(t, 0); }, true},
    };
    for (const ScalingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A new translation for each row keeps a constant read in one row from reaching the next;
        // the row that never reads depends on this.
        CUserUnitsTranslation fresh;
        fresh.SetServices(&services);
        Units().SetTorqueUnit(U(kNewtonMetre));
        c.arrange(fresh);
        EXPECT_EQ(fresh.IsTorqueConstantRead(), c.read);
        // No row can produce -1, so finding it afterwards shows that a refused conversion left the
        // output argument alone.
        double current = -1;
        const bool converted = fresh.ToDriveUserUnit(2, current);
        // A current exists only when the constant was read and is not 0. At 0.5 N-m per A, 2 N-m
        // needs 4 A.
        if (c.read && fresh.GetTorqueConstant() != 0) {
            EXPECT_TRUE(converted);
            EXPECT_DOUBLE_EQ(current, 4);
        } else {
            EXPECT_FALSE(converted);
            EXPECT_EQ(current, -1);
        }
    }
}

TEST_F(TranslationTest, ConvertingWhileTheDriveModelsAreReleased)
{
    // The user-interface thread makes the drive-values model and releases it
    // again, as connecting and disconnecting do, without the translation's
    // lock for the release; the scope's thread converts all the while.
    std::atomic<bool> done{false};
    std::atomic<int> conversions{0};
    // The scope thread alone writes this vector, and the main thread reads it after the join, so
    // it needs no lock.
    std::vector<double> positions;
    std::thread scope([&] {
        // The second condition guarantees at least one conversion even if all rounds finish before
        // this thread first runs.
        while (!done.load() || conversions.load() == 0) {
            positions.push_back(translation.ToDisplayPosition(8000));
            conversions.fetch_add(1);
        }
    });
    for (int round = 0; round < 200; ++round) {
        {
            // Building the model takes many steps. Holding the lock across them keeps the other
            // thread from converting with an encoder but no finished table, which could give a
            // value other than the two accepted below.
            CUserUnitsTranslation::Guard guard = translation.Lock();
            RevAndRpm();
        }
        // The guard has ended by now, so the scope thread gets a chance to convert while the model
        // exists.
        std::this_thread::yield();
        qvx_drive::ReleaseDriveModels(adapter.get());
    }
    // The flag must be set before the join, because the scope thread leaves its loop only after
    // seeing it.
    done.store(true);
    scope.join();
    ASSERT_FALSE(positions.empty());
    // With the model: 2 rev; without one: the value itself.
    for (double p : positions) {
        // The converted value goes through arithmetic and gets a tolerance; the value passed
        // through untouched must match exactly.
        EXPECT_TRUE(std::fabs(p - 2) < 1e-9 || p == 8000) << p;
    }
}

TEST_F(TranslationTest, InitializeTellsWhichAmountsOfTheDriveItDidNotTake)
{
    const auto answer = [&](int code, double value) {
        FakePellix::Answer a;
        a.real = value;
        fake->SetAnswer("GetParameterValueDouble", code, a);
    };
    // Position feedback and load, velocity feedback and load, and the
    // custom amounts.
    const int kAmountCodes[] = {0x1D002C, 0x1D0030, 0x1D002D, 0x1D0031, 0x1D0023, 0x1D000C, 0x1D0024, 0x1D000D};
    // Every amount starts at a valid 1, so the first Initialize has nothing to refuse. The next
    // two answers then replace the position amounts with 3 and 2.
    for (int code : kAmountCodes)
        answer(code, 1);
    answer(0x1D002C, 3);
    answer(0x1D0030, 2);
    AnswerScaling(1.0, 0x0201);
    translation.Initialize();
    std::string notice;
    // When every amount was taken, there is no notice and the string stays empty.
    EXPECT_FALSE(translation.TakeNotice(notice));
    EXPECT_EQ(notice, "");
    double feedback = 0;
    double load = 0;
    Table().GetScale(0, feedback, load);
    EXPECT_EQ(feedback, 3);
    EXPECT_EQ(load, 2);

    // A project with a load amount of 0 and a velocity feedback amount
    // below 0: the amounts in use stay, and the notice names both.
    answer(0x1D0030, 0);
    // The position load amount is refused at exactly 0 and the velocity feedback amount below 0,
    // so both sides of the greater-than-zero rule are covered.
    answer(0x1D002D, -4);
    translation.Initialize();
    // The position amounts are still 3 and 2 from the first Initialize: a refused amount neither
    // replaces the old one nor resets the pair.
    Table().GetScale(0, feedback, load);
    EXPECT_EQ(feedback, 3);
    EXPECT_EQ(load, 2);
    Table().GetScale(1, feedback, load);
    EXPECT_EQ(feedback, 1);
    EXPECT_EQ(load, 1);
    // The editing model receives the amounts that stayed in use, so refused values do not appear
    // there as a pending edit.
    EXPECT_TRUE(Units(1).Equals(Units(0)));
    ASSERT_TRUE(translation.TakeNotice(notice));
    // Each refused amount has its own line, position before velocity, giving the refused value and
    // the one that remains.
    EXPECT_EQ(notice,
              "Position load amount 0 is not taken: an amount must be greater than 0. 2 stays in use until another "
              "is entered on the User Units page.\n"
              "Velocity feedback amount -4 is not taken: an amount must be greater than 0. 1 stays in use until "
              "another is entered on the User Units page.");
    // Taking the notice also removes it, so the same message is not reported twice.
    EXPECT_FALSE(translation.TakeNotice(notice));
    // The project's values stay in the server as they were.
    EXPECT_EQ(fake->CountCalls("SetParameterValueDouble"), 0u);

    // Custom amounts count only while custom units are on.
    answer(0x1D0030, 2);
    answer(0x1D002D, 1);
    // The earlier amounts are valid again, which leaves this custom amount of 0 as the one
    // candidate for a notice. With custom units off it raises none.
    answer(0x1D000C, 0);
    translation.Initialize();
    EXPECT_FALSE(translation.TakeNotice(notice));
    FakePellix::Answer on;
    on.value = 1;
    // Turning this parameter to 1 switches custom units on, and the same 0 that passed without
    // notice is now refused.
    fake->SetAnswer("GetParameterValueInt", 0x1D0029, on);
    translation.Initialize();
    ASSERT_TRUE(translation.TakeNotice(notice));
    EXPECT_EQ(notice,
              "Custom position amount 0 is not taken: an amount must be greater than 0. 1 stays in use until another "
              "is entered on the User Units page.");
}

TEST_F(TranslationTest, AFrameOfSamplesConvertsAsEachSampleDoes)
{
    RevAndRpm();
    Table().SetUserUnit(0, "turn", 1, 4);
    Table().SetUserScaling(true);
    // The fourth sample overflows to infinity, so the frame conversion must also turn results that
    // are not finite into 0.
    const std::vector<double> samples = {8000, 4000, -8000, 1e308 * 10, 0};
    std::vector<double> positions(samples.size(), -1);
    // One element more than there are samples. No sample converts to -1, so that value marks an
    // element that was not written.
    std::vector<double> velocities(samples.size() + 1, -1);
    translation.ToDisplayPositions(samples, positions);
    translation.ToDisplayVelocities(samples, velocities);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Exact equality is intended: a frame must give the same double as the single conversion,
        // not merely a close one.
        EXPECT_EQ(positions[i], translation.ToDisplayPosition(samples[i])) << i;
        EXPECT_EQ(velocities[i], translation.ToDisplayVelocity(samples[i])) << i;
    }
    // 8000 counts are 2 rev, and at 4 turn per rev that is 8.
    EXPECT_NEAR(positions[0], 8, 1e-9);
    // Only as many as the shorter span holds.
    EXPECT_EQ(velocities.back(), -1);

    // Without a drive-values model the samples come through unchanged.
    services.adapter = nullptr;
    // The same output is used again. Its second element held 4 turn, so reading 4000 shows that
    // the samples were copied over it.
    translation.ToDisplayPositions(samples, positions);
    EXPECT_EQ(positions[1], 4000);
}

TEST_F(TranslationTest, TheSameThreadMayEnterAgain)
{
    RevAndRpm();
    CUserUnitsTranslation::Guard outer = translation.Lock();
    // With a lock that did not admit its owner again, this line would block forever, and so would
    // the converters called below while both guards are held.
    CUserUnitsTranslation::Guard inner = translation.Lock();
    EXPECT_NEAR(translation.VelocityToPositionRate(60), 4000, 1e-9);
    EXPECT_NEAR(translation.PositionRateToVelocity(4000), 60, 1e-9);
}

TEST_F(TranslationTest, AReaderSeesTheOldOrTheNewStateNeverAMixture)
{
    RevAndRpm();
    // With newton-metres as the display unit, a current of 1 A shows the torque constant itself,
    // so the reader's torque values tell which state it saw.
    Units().SetTorqueUnit(U(kNewtonMetre));
    TorqueConstant(1.0);
    // Old: ratio 1:1 and 1 N-m/A. New: 2 feedback rev = 3 load rev and
    // 2 N-m/A. Half-way (2:1) the position would read 1.
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::vector<double> positions;
    std::vector<double> torques;
    std::thread reader([&] {
        while (!done.load()) {
            positions.push_back(translation.ToDisplayPosition(8000));
            torques.push_back(translation.ToDisplayUserUnit(1));
            // Set after a full pair of readings, so the writer starts once the reader has seen the
            // old state.
            started.store(true);
        }
        // One more pair after the loop records the state that the last round left behind.
        positions.push_back(translation.ToDisplayPosition(8000));
        torques.push_back(translation.ToDisplayUserUnit(1));
    });
    while (!started.load()) {
        std::this_thread::yield();
    }
    for (int round = 0; round < 50; ++round) {
        // The guard covers the whole round, including both scale changes and the scaling read.
        // ReadDriveScaling can run inside it because the lock may be entered again by its owner.
        CUserUnitsTranslation::Guard guard = translation.Lock();
        const bool toNew = round % 2 == 0;
        Table().SetScale(0, 2, 1);
        // The half-way ratio is held for a while on purpose, giving a reader that ignored the lock
        // time to record a position of 1.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Even rounds go to the new state and odd rounds back to the old one. 2 feedback rev times
        // 3 / 2 is 3 load rev; at 1:1 it stays 2.
        Table().SetScale(0, toNew ? 2 : 1, toNew ? 3 : 1);
        AnswerScaling(toNew ? 2.0 : 1.0, 0x0201);
        translation.ReadDriveScaling();
    }
    done.store(true);
    reader.join();
    ASSERT_FALSE(positions.empty());
    for (double p : positions) {
        // Positions and torques are checked separately, because the lock can pass to the writer
        // between the reader's two calls, so a pair may span both states.
        EXPECT_TRUE(std::fabs(p - 2) < 1e-9 || std::fabs(p - 3) < 1e-9) << p;
    }
    for (double t : torques) {
        // Exact comparison works here, since 1 and 2 are stored without rounding and are
        // multiplied by a current of 1.
        EXPECT_TRUE(t == 1 || t == 2) << t;
    }
}

}  // namespace
}  // namespace userunits_test
