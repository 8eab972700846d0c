// The motor data objects over the recording fake server: type names and
// codes, the field conversions and limits, and the apply sequence.

#include "MotorFixture.h"

#include <climits>
#include <cmath>
#include <typeinfo>

#include "app/motor/ACInductionMotorObject.h"
#include "app/motor/BrushedMotorObject.h"
#include "app/motor/BrushlessMotorObject.h"
#include "app/motor/LinearACInductionMotorObject.h"
#include "app/motor/LinearMotorObject.h"
#include "app/motor/MotorObjects.h"
#include "app/motor/PMMotorObject.h"
#include "platform/com/ComError.h"

namespace motor_test {
namespace {

// These ids serve two purposes: the tests hand them to Int, Float, Double and Available to prepare
// what the fake server answers, and to PellixCall to build the call text a write must leave
// behind. A changed id therefore shifts both the prepared input and the expected output.
constexpr int kMotorType = 0x30010;
constexpr int kCommutationType = 0x2D0004;
constexpr int kPoles = 0x1E000F;
constexpr int kPeak = 0x1E0007;
constexpr int kContinuous = 0x1E000A;
constexpr int kPeakLimit = 0x30006;
constexpr int kContinuousLimit = 0x30008;
constexpr int kVelocityCode = 0x1D004B;
constexpr int kRatedSpeed = 0x3000E;
constexpr int kThreshold = 0x3000F;
// Both texts are compared in full with the boxes shown, so any rewording in the motor objects
// fails the limit rows further down. The peak text is expected before the continuous one.
constexpr const char* kPeakMessage = "Peak current limit was set to motor peak current";
constexpr const char* kContinuousMessage = "Continuous current limit was set to motor continuous current";

// Works in four stages: the pure name lookup, the constructor's choice between Motor_Type and the
// commutation type, the way back from name to code, and creation by name. The stages share the
// fake's stored Motor_Type, so each one sets the value it depends on before it creates an object.
TEST_F(MotorTest, TypeNamesAndTypeCodesFollowTheDrivesTypeWords)
{
    // A code has a meaning only together with the parameter it came from: 3 is "Brush" under
    // Motor_Type but "Linear Brushless" under the commutation type.
    struct Name {
        int code;
        int parameter;
        const char* name;
    };
    // In the Motor_Type rows 8 marks a linear motor, 4 an induction motor, and the lowest two bits
    // may vary: 7 = 4 + 3 is still "AC Induction" and 11 = 8 + 3 still "Linear Brushless". The low
    // bits name a brush motor when neither 4 nor 8 is set, as in the row with 3. The last row asks
    // for a parameter that is neither of the two and gets the fallback name.
    for (const Name& row :
         {Name{0, kMotorType, "Brushless"}, Name{3, kMotorType, "Brush"}, Name{7, kMotorType, "AC Induction"},
          Name{4, kMotorType, "AC Induction"}, Name{11, kMotorType, "Linear Brushless"},
          Name{8, kMotorType, "Linear Brushless"}, Name{12, kMotorType, "Linear AC Induction"},
          Name{1, kCommutationType, "Brush"}, Name{2, kCommutationType, "Brushless"},
          Name{3, kCommutationType, "Linear Brushless"}, Name{4, kCommutationType, "No Motor Type Selected"},
          Name{5, kCommutationType, "No Motor Type Selected"}, Name{0, 0x1234, kNoMotorTypeSelected}}) {
        SCOPED_TRACE(std::to_string(row.code) + " of " + std::to_string(row.parameter));
        EXPECT_EQ(GetMotorTypeName(row.code, row.parameter), row.name);
    }

    // Without Motor_Type the commutation type names the motor.
    Available(kMotorType, false);
    // Commutation types 4 and 5 cannot name a motor, yet the raw code is kept in MotorTypeCode.
    // Passing the fallback name on to the factory must give a plain base object, not a null
    // pointer.
    for (const int commutationType : {4, 5}) {
        Int(kCommutationType, commutationType);
        CMotorDataObject motor;
        EXPECT_EQ(motor.TypeName, kNoMotorTypeSelected);
        EXPECT_EQ(motor.MotorTypeCode, commutationType);
        const auto created = CreateMotorDataObject(motor.TypeName);
        // typeid on the dereferenced pointer yields the dynamic type, so an object of a derived
        // class would fail here even though it is also a CMotorDataObject.
        EXPECT_EQ(typeid(*created), typeid(CMotorDataObject));
    }
    Available(kMotorType, true);
    // 12 = 8 + 4 with both low bits clear, which is why the object reports linear and induction
    // together and a CommutationMode of 0.
    Int(kMotorType, 12);
    {
        CMotorDataObject motor;
        EXPECT_EQ(motor.TypeName, "Linear AC Induction");
        EXPECT_EQ(motor.CommutationMode, 0);
        EXPECT_TRUE(motor.IsACInduction());
        EXPECT_FALSE(motor.IsBrushless());
        EXPECT_TRUE(motor.IsLinear());
    }

    // The drive's commutation bits (here 1) survive where the name does not fix them.
    Int(kMotorType, 0xD);
    motorServices.commutationMode = 2;
    CMotorDataObject motor;
    struct Code {
        const char* name;
        int code;
    };
    // The brushless names keep the drive's 1: 8 + 1 = 9 for the linear motor and 0 + 1 = 1 for the
    // rotary one, and the fallback name does the same. The induction names end in 2 instead (8 + 4
    // + 2 = 14, 4 + 2 = 6), and "Brush" is 3 whatever the drive holds.
    for (const Code& row : {Code{"Linear AC Induction", 14}, Code{"AC Induction", 6}, Code{"Linear Brushless", 9},
                            Code{"Brushless", 1}, Code{"No Motor Type Selected", 1}, Code{"Brush", 3}}) {
        SCOPED_TRACE(row.name);
        // Cleared on every turn so that the 2 expected below must come from this call and cannot
        // be left over from the previous row. The call counter is compared as a difference for the
        // same reason.
        motor.CommutationMode = 0;
        const int calls = motorServices.initCalls;
        EXPECT_EQ(motor.GetMotorTypeCode(row.name), row.code);
        EXPECT_EQ(motorServices.initCalls, calls + 1);
        EXPECT_EQ(motor.CommutationMode, 2);
    }

    // Creation by name; an empty name is Motor_Type's.
    struct Created {
        const char* name;
        const std::type_info& type;
    };
    // With 3 stored, the empty name must lead to the brushed class. The named rows run against the
    // same stored 3, so their class and their TypeName have to follow the argument and not the
    // drive.
    Int(kMotorType, 3);
    // Names match by exact case: "brush" is not "Brush" and falls back to the base class without
    // an error.
    for (const Created& row :
         {Created{"Brush", typeid(CBrushedMotorObject)}, Created{"Brushless", typeid(CBrushlessMotorObject)},
          Created{"Linear Brushless", typeid(CLinearMotorObject)},
          Created{"AC Induction", typeid(CACInductionMotorObject)},
          Created{"Linear AC Induction", typeid(CLinearACInductionMotorObject)},
          Created{"brush", typeid(CMotorDataObject)}, Created{"", typeid(CBrushedMotorObject)}}) {
        SCOPED_TRACE(row.name);
        const auto created = CreateMotorDataObject(row.name);
        EXPECT_EQ(typeid(*created), row.type);
        // The two rows left out have no TypeName equal to their argument to expect: the empty name
        // was resolved through Motor_Type, and "brush" names no known class.
        if (*row.name != '\0' && row.type != typeid(CMotorDataObject))
            EXPECT_EQ(created->TypeName, row.name);
    }
}

// One code table with two columns serves both kinds of motor. The test pins the fallback of each
// column in both directions, since the fallbacks differ: an unknown text becomes 0x0201 for a
// rotary motor but 0 for a linear one.
TEST_F(MotorTest, VelocityUnitCodesGoBothWaysInTheRotaryAndTheLinearColumn)
{
    CBrushlessMotorObject rotary;
    CLinearMotorObject linear;
    struct Row {
        int code;
        const char* rotaryText;
        const char* linearText;
    };
    // The same code can mean different units: 0x0102 is "cnt/s" on a rotary motor and "m/s" on a
    // linear one, whose own "cnt/s" is 0x0802. Codes without an entry in a column read as "rpm" or
    // "m/s", for example 0x0502 on the rotary side.
    for (const Row& row : {Row{0x0102, "cnt/s", "m/s"}, Row{0x0201, "rpm", "m/s"}, Row{0x0202, "rps", "cm/s"},
                           Row{0x0302, "rad/s", "mm/s"}, Row{0x0502, "rpm", "ft/s"}, Row{0x0602, "rpm", "in/s"},
                           Row{0x0802, "rpm", "cnt/s"}, Row{0, "rpm", "m/s"}, Row{0x7777, "rpm", "m/s"}}) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(rotary.GetVelocityUnitsText(row.code), row.rotaryText);
        EXPECT_EQ(linear.GetVelocityUnitsText(row.code), row.linearText);
    }
    struct Back {
        const char* text;
        int rotaryCode;
        int linearCode;
    };
    // A unit of the other column counts as unknown, so "m/s" on a rotary motor gives the code of
    // "rpm". "RPM" reaches 0x0201 through that same fallback, which the linear column shows by
    // returning 0 for it as for any text it lacks.
    for (const Back& row :
         {Back{"cnt/s", 0x0102, 0x0802}, Back{"rpm", 0x0201, 0}, Back{"rps", 0x0202, 0}, Back{"rad/s", 0x0302, 0},
          Back{"m/s", 0x0201, 0x0102}, Back{"cm/s", 0x0201, 0x0202}, Back{"mm/s", 0x0201, 0x0302},
          Back{"ft/s", 0x0201, 0x0502}, Back{"in/s", 0x0201, 0x0602}, Back{"RPM", 0x0201, 0}, Back{"", 0x0201, 0}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(rotary.GetVelocityUnitsCode(row.text), row.rotaryCode);
        EXPECT_EQ(linear.GetVelocityUnitsCode(row.text), row.linearCode);
    }

    // A linear text outside the table is stored as 0, which reads as "m/s".
    linear.VelocityUnits = "furlong/s";
    fake->ClearCalls();
    linear.WriteVelocityUnits();
    EXPECT_EQ(Writes(), std::vector<std::string>{PellixCall("SetParameterValueInt", kVelocityCode, 0)});
    // The fake answers a read with what was last written, so this reads the 0 from the line above.
    // The original text is lost in the round trip.
    linear.ReadVelocityUnits();
    EXPECT_EQ(linear.VelocityUnits, "m/s");
}

// Each block stores drive values first, then reads them through a constructor or a Read call, and
// then checks the exact writes. The objects keep converted values in their fields, so what is
// written back can differ from what was stored.
TEST_F(MotorTest, PolesCurrentsPowerAndTemperatureReadAndWriteWithTheirRules)
{
    // Poles: at least 2 for a rotary motor; twice the stored value as the
    // pitch of a linear one, a negative value counting as 2.
    struct Pole {
        double stored;
        bool linear;
        double poles;
        double pitch;
    };
    // For a linear motor -1 counts as 2 and gives a pitch of 2 x 2 = 4, while 0 stays 0 and 12.5
    // gives 25. For a rotary motor 1 and -3 are both raised to 2. The field that does not belong
    // to the motor's kind stays 0.
    for (const Pole& row : {Pole{1, false, 2, 0}, Pole{-3, false, 2, 0}, Pole{8, false, 8, 0}, Pole{-1, true, 0, 4.0},
                            Pole{0, true, 0, 0}, Pole{12.5, true, 0, 25}}) {
        SCOPED_TRACE(std::to_string(row.stored) + (row.linear ? " linear" : " rotary"));
        // Must come before the object is created, because the constructor reads the pole value and
        // nothing reads it again afterwards.
        Float(kPoles, row.stored);
        std::unique_ptr<CMotorDataObject> motor = CreateMotorDataObject(row.linear ? "Linear Brushless" : "Brushless");
        EXPECT_EQ(motor->Poles, row.poles);
        EXPECT_EQ(motor->PolePitch, row.pitch);
        fake->ClearCalls();
        motor->WritePoles();
        // A linear motor writes half of its pitch, so 25 goes back as 12.5. Corrected values are
        // written corrected: the stored -1 goes back as 2, and a rotary 1 also goes back as 2.
        EXPECT_EQ(Writes(), std::vector<std::string>{
                                PellixCall("SetParameterValueFloat", kPoles, row.linear ? row.pitch / 2 : row.poles)});
    }

    // A continuous current above the peak reads as the peak.
    Float(kPeak, 5);
    Float(kContinuous, 8);
    CBrushlessMotorObject motor;
    EXPECT_EQ(motor.PeakCurrent, 5.0f);
    EXPECT_EQ(motor.ContinuousCurrent, 5.0f);

    // The limits follow a lower rating, with a message each; an equal or
    // higher one changes nothing and shows nothing.
    struct Limit {
        float rating;
        double limit;
        bool lowered;
    };
    for (const Limit& row : {Limit{10, 10, false}, Limit{12, 10, false}, Limit{6, 10, true}}) {
        SCOPED_TRACE(row.rating);
        Double(kPeakLimit, row.limit);
        Double(kContinuousLimit, row.limit);
        motor.PeakCurrent = row.rating;
        motor.ContinuousCurrent = row.rating;
        // The boxes pile up over the rows, so the lowered row looks for its two messages from this
        // index on.
        const std::size_t shownBefore = boxes->ShownBoxes().size();
        fake->ClearCalls();
        motor.WritePeakCurrent();
        motor.WriteContinuousCurrent();
        // The expected order is rating, then its limit, first for peak and then for continuous.
        // With a rating of 6 and limits of 10 that makes four writes; with 10 or 12 just the two
        // ratings.
        std::vector<std::string> writes{PellixCall("SetParameterValueFloat", kPeak, row.rating)};
        if (row.lowered)
            writes.push_back(PellixCall("SetParameterValueDouble", kPeakLimit, row.rating));
        writes.push_back(PellixCall("SetParameterValueFloat", kContinuous, row.rating));
        if (row.lowered)
            writes.push_back(PellixCall("SetParameterValueDouble", kContinuousLimit, row.rating));
        EXPECT_EQ(Writes(), writes);
        // ASSERT rather than EXPECT, since the lines below index into the list and would run past
        // its end if a message were missing.
        ASSERT_EQ(boxes->ShownBoxes().size(), shownBefore + (row.lowered ? 2 : 0));
        if (row.lowered) {
            EXPECT_EQ(boxes->ShownBoxes()[shownBefore].text, kPeakMessage);
            EXPECT_EQ(boxes->ShownBoxes()[shownBefore + 1].text, kContinuousMessage);
            EXPECT_EQ(boxes->ShownBoxes()[shownBefore].type, UINT(MB_OK | MB_ICONINFORMATION));
        }
    }

    // Temperature: Fahrenheit shown, Celsius stored; the unit's degree sign is byte 0xB0.
    Int(0x1D004A, 1);
    Float(0x2D004A, 100);
    motor.ReadTemperatureUnits();
    motor.ReadMaximumTemperature();
    // The literal is split on purpose: a hexadecimal escape takes in all hex digits that follow,
    // and F is one. Joined together, "\xB0F" would be a single escape that does not fit a char.
    // The same holds for the C further down.
    EXPECT_EQ(motor.TemperatureUnits, std::string("\xB0"
                                                  "F"));
    EXPECT_EQ(motor.MaximumTemperature, 212.0f);
    fake->ClearCalls();
    motor.WriteTemperatureUnits();
    motor.WriteMaximumTemperature();
    EXPECT_EQ(Writes(), (std::vector<std::string>{PellixCall("SetParameterValueInt", 0x1D004A, 1),
                                                  PellixCall("SetParameterValueFloat", 0x2D004A, 100.0)}));
    // 0 and a code the program does not know are Celsius, the drive's own
    // unit, shown unconverted, whatever the text was before.
    for (const int code : {0, 2, 7}) {
        SCOPED_TRACE(code);
        // Put back to Fahrenheit before each read, so a code that merely left the old text alone
        // would show up as 212 instead of 100.
        motor.TemperatureUnits = kDegreesFahrenheit;
        Int(0x1D004A, code);
        motor.ReadTemperatureUnits();
        motor.ReadMaximumTemperature();
        EXPECT_EQ(motor.TemperatureUnits, std::string("\xB0"
                                                      "C"));
        EXPECT_EQ(motor.MaximumTemperature, 100.0f);
    }

    // Pole-pitch units set the page's distance: inches or millimetres.
    for (const char* units : {"inch/e.c.", "mm/e.c"}) {
        motor.PolePitchUnits = units;
        fake->ClearCalls();
        motor.WritePolePitchUnits();
        EXPECT_EQ(Writes(), (std::vector<std::string>{PellixCall("SetParameterString", 0x2D0001, units),
                                                      PellixCall("SetParameterValueInt", 0x1D004C,
                                                                 std::string(units) == "inch/e.c." ? 6 : 3)}));
    }
}

// One motor object is carried through most of this test, and its fields are changed step by step.
// The order of the blocks matters: unit, poles, line frequency, line count and option code set in
// one block are still in force in the next.
TEST_F(MotorTest, InductionPowerRatedCurrentAndRatedSpeedFollowTheirUnitsAndLimits)
{
    // Power units other than 0 and 1 read as watts; 746 W show as 1 hp.
    Int(0x1E0019, 2);
    Int(0x1E0011, 746);
    {
        CACInductionMotorObject motor;
        EXPECT_EQ(motor.PowerUnits, 0);
        EXPECT_EQ(motor.Power, 746.0f);
    }
    // The power unit is read by the constructor, so the new code needs a new object. The stored
    // 746 then reads as 746 / 746 = 1 hp.
    Int(0x1E0019, 1);
    CACInductionMotorObject motor;
    EXPECT_EQ(motor.PowerUnits, 1);
    EXPECT_NEAR(motor.Power, 1.0, 1e-6);
    // Written as whole watts; the field keeps horsepower.
    motor.Power = 2.0f;
    fake->ClearCalls();
    motor.WritePower();
    EXPECT_EQ(Writes(), std::vector<std::string>{PellixCall("SetParameterValueInt", 0x1E0011, 1492)});
    EXPECT_EQ(motor.Power, 2.0f);
    // Unit 0 passes a value through unchanged; unit 1 with false as the first argument goes
    // towards the drive, 1.5 x 746 = 1119.
    EXPECT_EQ(ConvertMotorPower(true, 1000.0f, 0), 1000.0f);
    EXPECT_EQ(ConvertMotorPower(false, 1.5f, 1), 1119.0f);

    // A continuous limit equal to the rated line current is rewritten as it is.
    Double(kContinuousLimit, 7);
    motor.RatedLineCurrent = 7;
    fake->ClearCalls();
    motor.WriteRatedLineCurrent();
    EXPECT_EQ(Writes(), (std::vector<std::string>{PellixCall("SetParameterValueDouble", 0x3000B, 7.0),
                                                  PellixCall("SetParameterValueDouble", kContinuousLimit, 7.0)}));
    Double(kContinuousLimit, 6.5);
    fake->ClearCalls();
    motor.WriteRatedLineCurrent();
    EXPECT_EQ(Writes(), std::vector<std::string>{PellixCall("SetParameterValueDouble", 0x3000B, 7.0)});
    EXPECT_TRUE(boxes->ShownBoxes().empty());

    // Rated speed in rpm of a four-pole motor on 60 Hz: F = 60, accepted from
    // 2 up to (not including) 3600.
    motor.VelocityUnits = "rpm";
    motor.Poles = 4;
    motor.RatedLineFrequency = 60;
    double minimum = 0;
    double maximum = 0;
    EXPECT_TRUE(motor.CheckRatedSpeed(2.0, minimum, maximum));
    EXPECT_EQ(minimum, 2.0);
    EXPECT_EQ(maximum, 3600.0);
    // The stored rated speed and threshold are part of the input, because the write compares the
    // new value with them before it decides whether the threshold has to follow.
    struct Speed {
        double speed;
        int current;
        int threshold;
        std::vector<std::string> writes;
    };
    // At four poles 1800 rpm is stored as 3600 and 1500 as 3000. The threshold is set to nine
    // tenths of the new value, 3240 or 2700, when the stored rated speed changes or when the
    // threshold lies above it, as 4000 does over 3600. It goes out before the rated speed. With
    // 3600 unchanged and a threshold of 3000 it is not touched. The first two rows lie outside the
    // accepted range and write nothing at all.
    const Speed speeds[] = {
        {3600, 0, 0, {}},
        {1.9, 0, 0, {}},
        {1800, 3600, 3000, {PellixCall("SetParameterValueInt", kRatedSpeed, 3600)}},
        {1800,
         3400,
         3000,
         {PellixCall("SetParameterValueInt", kThreshold, 3240), PellixCall("SetParameterValueInt", kRatedSpeed, 3600)}},
        {1800,
         3600,
         4000,
         {PellixCall("SetParameterValueInt", kThreshold, 3240), PellixCall("SetParameterValueInt", kRatedSpeed, 3600)}},
        {1500,
         3600,
         2000,
         {PellixCall("SetParameterValueInt", kThreshold, 2700), PellixCall("SetParameterValueInt", kRatedSpeed, 3000)}},
    };
    for (const Speed& row : speeds) {
        SCOPED_TRACE(std::to_string(row.speed) + " from " + std::to_string(row.current));
        Int(kRatedSpeed, row.current);
        Int(kThreshold, row.threshold);
        motor.RatedSpeed = row.speed;
        fake->ClearCalls();
        motor.WriteRatedSpeed();
        EXPECT_EQ(Writes(), row.writes);
    }
    Int(kRatedSpeed, 3600);
    Int(kVelocityCode, 0x0201);
    motor.ReadRatedSpeed();
    EXPECT_DOUBLE_EQ(motor.RatedSpeed, 1800.0);

    // The factor of each unit; the linear pitch in inches or millimetres.
    struct Factor {
        const char* velocity;
        bool linear;
        const char* pitchUnits;
        double factor;
    };
    motor.EncoderLineCount = 1000;
    motor.OptionCode = 0;
    CLinearACInductionMotorObject linear;
    linear.EncoderLineCount = 1000;
    linear.PolePitch = 2;
    // In the rotary rows "rpm" is 60 per revolution a second, "rad/s" is two pi, and "cnt/s" is 4
    // counts for each of the 1000 lines. A unit that is not known gives 0, which callers have to
    // treat as no conversion possible.
    for (const Factor& row :
         {Factor{"rpm", false, "", 60}, Factor{"rps", false, "", 1}, Factor{"rad/s", false, "", 6.283185307179586},
          Factor{"cnt/s", false, "", 4000}, Factor{"deg/s", false, "", 0}, Factor{"mm/s", true, "mm/e.c", 2},
          Factor{"m/s", true, "mm/e.c", 2000}, Factor{"in/s", true, "inch/e.c.", 2 * 25.4 * 25.4},
          Factor{"cm/s", true, "in/e.c", 2 * 25.4 * 10}, Factor{"ft/s", true, "pole", 2 * 304.8},
          Factor{"cnt/s", true, "mm/e.c", 8000}, Factor{"furlong/s", true, "mm/e.c", 0}}) {
        SCOPED_TRACE(std::string(row.velocity) + " " + row.pitchUnits);
        // Both arms are lvalues and the linear class derives from the induction class, so the
        // reference binds to the real object. No sliced copy is made, and the fields set below
        // land in the object that is asked.
        CACInductionMotorObject& object = row.linear ? linear : motor;
        object.VelocityUnits = row.velocity;
        object.PolePitchUnits = row.pitchUnits;
        EXPECT_DOUBLE_EQ(object.GetVelocityUnitFactor(), row.factor);
    }
    // The option code takes part in the "cnt/s" factor: with 3 it is 256 counts a line instead of
    // 4, so 1000 lines give 256000.
    motor.OptionCode = 3;
    motor.VelocityUnits = "cnt/s";
    EXPECT_EQ(motor.GetVelocityUnitFactor(), 256000.0);

    // Without a line count the "cnt/s" factor is 0: every rated speed is
    // refused and no conversion divides by it into garbage.
    motor.EncoderLineCount = 0;
    EXPECT_FALSE(motor.CheckRatedSpeed(0.0, minimum, maximum));
    // With a factor of 0 the result goes to the end of the int range that has the sign of the
    // speed, and 0 stays 0. The opposite direction returns 0.
    EXPECT_EQ(motor.SpeedToFrequency(100.0), INT_MAX);
    EXPECT_EQ(motor.SpeedToFrequency(-100.0), INT_MIN);
    EXPECT_EQ(motor.SpeedToFrequency(0.0), 0);
    EXPECT_EQ(motor.FrequencyToSpeed(3500), 0.0);
    motor.RatedSpeed = 100;
    fake->ClearCalls();
    motor.WriteRatedSpeed();
    EXPECT_TRUE(Writes().empty());
    // Huge values saturate on their way to the drive.
    motor.PowerUnits = 1;
    // 1e30 hp x 746 still fits a float but is far beyond an int. Converting it directly would be
    // undefined behaviour, as it would be for the NaN below, so the value has to be limited first;
    // NaN becomes 0.
    motor.Power = 1e30f;
    fake->ClearCalls();
    motor.WritePower();
    EXPECT_EQ(Writes(), std::vector<std::string>{PellixCall("SetParameterValueInt", 0x1E0011, INT_MAX)});
    motor.Power = std::nanf("");
    fake->ClearCalls();
    motor.WritePower();
    EXPECT_EQ(Writes(), std::vector<std::string>{PellixCall("SetParameterValueInt", 0x1E0011, 0)});
}

// The drive's value is divided by the unit's factor on reading and multiplied by it on writing, so
// the object must hold the right unit before either call. Units without an entry, the empty text
// included, have the factor 1.
TEST_F(MotorTest, TheTorqueConstantGoesThroughTheUnitsFactor)
{
    CBrushlessMotorObject motor;
    struct Row {
        const char* units;
        double factor;
    };
    for (const Row& row : {Row{"oz-in/A", 0.0070615518}, Row{"lb-ft/A", 1.3558179483}, Row{"lb-in/A", 0.1129848290},
                           Row{"N-m/A", 1.0}, Row{"V/A", 1.0}, Row{"", 1.0}}) {
        SCOPED_TRACE(row.units);
        motor.TorqueUnits = row.units;
        EXPECT_NEAR(motor.GetTorqueUnitFactor(), row.factor, 1e-7);
    }

    // Read: the nearest three-decimal value.
    Text(0x2D0000, "oz-in/A");
    motor.ReadTorqueUnits();
    for (const double stored : {0.1, -0.1}) {
        Float(0x1E0003, stored);
        motor.ReadTorqueConstant();
        EXPECT_FLOAT_EQ(motor.TorqueConstant, stored > 0 ? 14.161f : -14.161f);
    }
    // A quotient beyond 64 bits saturates instead of wrapping.
    Float(0x1E0003, 3e38);
    motor.ReadTorqueConstant();
    EXPECT_FLOAT_EQ(motor.TorqueConstant, static_cast<float>(9223372036854775807.0 / 1000.0));
    Float(0x1E0003, std::nan(""));
    motor.ReadTorqueConstant();
    EXPECT_EQ(motor.TorqueConstant, 0.0f);

    // Write: newton-metres per ampere.
    motor.TorqueUnits = "lb-ft/A";
    motor.TorqueConstant = 2.0f;
    fake->ClearCalls();
    motor.WriteTorqueConstant();
    ASSERT_EQ(Writes().size(), 1u);
    // AnswerFor looks up what the fake would now return for this parameter, which is the value
    // just written: 2 x 1.3558179483 = 2.7116359.
    EXPECT_NEAR(fake->AnswerFor("GetParameterValueFloat", 0x1E0003).real, 2.7116359, 1e-6);
}

// Every torque unit the motor pane offers, rotary and linear: the linear
// units in the pane's spelling convert as the rotary ones do; a value
// written, read and written again stays as typed, and one read and not
// edited is not written again.
TEST_F(MotorTest, TheTorqueConstantInEveryOfferedUnitComesBackAsTyped)
{
    CBrushlessMotorObject rotary;
    CLinearMotorObject linear;
    struct Row {
        // The common base pointer lets rotary and linear motors share one table. The two objects
        // live across all rows, so the unit and value of one row are the starting state of the
        // next.
        CPMMotorObject* motor;
        const char* units;
        double factor;
    };
    for (const Row& row :
         {Row{&rotary, "N-m/A", 1.0}, Row{&rotary, "lb-in/A", 0.1129848290}, Row{&rotary, "oz-in/A", 0.0070615518},
          Row{&rotary, "lb-ft/A", 1.3558179483}, Row{&linear, "N/A", 1.0}, Row{&linear, "Lb/A", 4.4482216153},
          Row{&linear, "Oz/A", 0.2780138510}}) {
        CPMMotorObject& motor = *row.motor;
        motor.TorqueUnits = row.units;
        EXPECT_NEAR(motor.GetTorqueUnitFactor(), row.factor, 1e-7) << row.units;
        // ReadTorqueUnits below takes its text from the drive; without this line it would replace
        // the row's unit with an older one, and the value would be divided by the wrong factor.
        Text(0x2D0000, row.units);
        // None of the values has more than three decimals, so rounding to thousandths on reading
        // can restore them exactly. That is why the comparison after the read is EXPECT_EQ, while
        // the value in the drive is compared with a relative tolerance.
        for (const float typed : {1.0f, 10.0f, 0.123f, 47.351f, 1234.567f}) {
            SCOPED_TRACE(std::string(row.units) + " " + std::to_string(typed));
            motor.TorqueConstant = typed;
            fake->ClearCalls();
            motor.WriteTorqueConstant();
            ASSERT_EQ(Writes().size(), 1u);
            EXPECT_NEAR(fake->AnswerFor("GetParameterValueFloat", 0x1E0003).real, typed * row.factor,
                        typed * row.factor * 1e-6);
            motor.ReadTorqueUnits();
            motor.ReadTorqueConstant();
            EXPECT_EQ(motor.TorqueConstant, typed);
            // Applied again without an edit: nothing written, and what the
            // drive holds still reads as typed.
            fake->ClearCalls();
            motor.WriteTorqueConstant();
            EXPECT_TRUE(Writes().empty());
            motor.ReadTorqueConstant();
            EXPECT_EQ(motor.TorqueConstant, typed);
        }
    }
    // Another unit for the same number is a new value, written.
    rotary.TorqueUnits = "oz-in/A";
    rotary.TorqueConstant = 10.0f;
    rotary.WriteTorqueConstant();
    rotary.ReadTorqueConstant();
    rotary.TorqueUnits = "lb-in/A";
    fake->ClearCalls();
    rotary.WriteTorqueConstant();
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_NEAR(fake->AnswerFor("GetParameterValueFloat", 0x1E0003).real, 1.129848290, 1e-6);
}

// The sets and writes of the base write sequence, for a motor whose limits
// stay as they are.
std::vector<std::string> BaseWrites(const CMotorDataObject& m, int poles)
{
    return {PellixCall("SetParameterString", 0x2D0001, m.PolePitchUnits),
            PellixCall("SetParameterValueInt", 0x1D004C, 3),
            PellixCall("SetParameterString", 0x1E0010, m.BackEmfUnits),
            PellixCall("SetParameterValueInt", 0x1D004B, 0x0201),
            PellixCall("SetParameterValueInt", 0x3002A, m.RatedLineFrequency),
            PellixCall("SetParameterValueFloat", 0x1E0002, m.BackEmfConstant),
            PellixCall("SetParameterValueFloat", 0x1E0008, m.MaximumSpeed),
            PellixCall("SetParameterValueFloat", 0x1E0007, m.PeakCurrent),
            PellixCall("GetParameterValueDouble", kPeakLimit),
            PellixCall("SetParameterValueFloat", 0x1E000A, m.ContinuousCurrent),
            PellixCall("GetParameterValueDouble", kContinuousLimit),
            PellixCall("SetParameterValueFloat", 0x1E000F, poles),
            PellixCall("SetParameterValueInt", 0x1D004A, 0),
            PellixCall("SetParameterValueFloat", 0x2D004A, m.MaximumTemperature)};
}

// The first list is taken by value and extended, so the calls can be nested to build a sequence in
// reading order.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// These four block writes come after all the fields have been set and before the commutation type,
// which is sent with a block write of its own at the very end.
const std::vector<std::string> kBlocks{
    PellixCall("WriteParameterToDrive", 0x401D0000), PellixCall("WriteParameterToDrive", 0x401E0000),
    PellixCall("WriteParameterToDrive", 0x40030000), PellixCall("WriteParameterToDrive", 0x502D0000)};
// Expected for the brush and induction motors, at the end of their own fields. The brushless
// sequence has no such part.
const std::vector<std::string> kNoHalls{PellixCall("SetParameterValueInt", 0x3001E, 255),
                                        PellixCall("SetParameterString", 0x1E000D, ""),
                                        PellixCall("WriteParameterToDrive", 0x1E000D)};

// The currents fit the limits stored by the apply test: peak 20 equals its limit of 20, and
// continuous 10 is above its limit of 8. Neither limit is lowered, so no extra write or message
// disturbs the expected sequence.
void Fill(CMotorDataObject& m)
{
    m.Manufacturer = "Maker";
    m.Model = "M-1";
    m.PolePitchUnits = "mm/e.c";
    m.BackEmfUnits = "V/krpm";
    m.VelocityUnits = "rpm";
    m.RatedLineFrequency = 60;
    m.BackEmfConstant = 12.5f;
    m.MaximumSpeed = 3000.0f;
    m.PeakCurrent = 20.0f;
    m.ContinuousCurrent = 10.0f;
    m.Poles = 8;
    m.TemperatureUnits = kDegreesCelsius;
    m.MaximumTemperature = 120.0f;
}

// Compares Calls and not Writes, so the reads are pinned to their places too. Each motor kind adds
// its own fields around the shared base sequence, and the field values are mostly distinct so that
// two swapped parameters would show.
TEST_F(MotorTest, ApplyWritesIdentityFieldsBlocksAndTheCommutationTypeInOrder)
{
    Double(kPeakLimit, 20.0);
    Double(kContinuousLimit, 8.0);
    Int(kMotorType, 2);
    const std::vector<std::string> identity{PellixCall("SetParameterString", 0x1E0000, "Maker"),
                                            PellixCall("SetParameterString", 0x1E0001, "M-1")};
    {
        SCOPED_TRACE("Brushless");
        CBrushlessMotorObject motor;
        Fill(motor);
        motor.TorqueUnits = "N-m/A";
        motor.TorqueConstant = 0.5f;
        motor.Resistance = 1.5f;
        motor.Inductance = 0.25f;
        fake->ClearCalls();
        motor.ApplyToDrive(3);
        EXPECT_EQ(motor.OptionCode, 3);
        // The back-EMF unit and constant appear twice, once from the permanent-magnet part and
        // once from the base sequence. Motor_Type is read before it is written, because a
        // brushless motor keeps the drive's low bits, here 2.
        const std::vector<std::string> expected =
            Joined(Joined(Joined(Joined(identity, {PellixCall("GetParameterValueInt", kMotorType),
                                                   PellixCall("SetParameterValueInt", kMotorType, 2),
                                                   PellixCall("SetParameterString", 0x2D0000, "N-m/A"),
                                                   PellixCall("SetParameterString", 0x1E0010, "V/krpm")}),
                                 BaseWrites(motor, 8)),
                          {PellixCall("SetParameterValueFloat", 0x1E0004, 1.5),
                           PellixCall("SetParameterValueFloat", 0x1E0005, 0.25),
                           PellixCall("SetParameterValueFloat", 0x1E0003, 0.5),
                           PellixCall("SetParameterValueFloat", 0x1E0002, 12.5)}),
                   Joined(kBlocks, {PellixCall("SetParameterValueInt", 0x2D0004, 2),
                                    PellixCall("WriteParameterToDrive", 0x402D0000)}));
        EXPECT_EQ(Calls(), expected);
    }
    {
        SCOPED_TRACE("Brush");
        CBrushedMotorObject motor;
        Fill(motor);
        motor.TorqueUnits = "N-m/A";
        motor.TorqueConstant = 0.25f;
        motor.Resistance = 3.0f;
        motor.Inductance = 0.5f;
        fake->ClearCalls();
        motor.ApplyToDrive(0);
        // No read comes before the Motor_Type write here: a brush motor's code is 3 regardless of
        // what the drive holds.
        const std::vector<std::string> expected =
            Joined(Joined(Joined(Joined(identity, {PellixCall("SetParameterValueInt", kMotorType, 3),
                                                   PellixCall("SetParameterString", 0x2D0000, "N-m/A"),
                                                   PellixCall("SetParameterString", 0x1E0010, "V/krpm")}),
                                 BaseWrites(motor, 8)),
                          Joined({PellixCall("SetParameterValueFloat", 0x1E0004, 3.0),
                                  PellixCall("SetParameterValueFloat", 0x1E0005, 0.5),
                                  PellixCall("SetParameterValueFloat", 0x1E0003, 0.25),
                                  PellixCall("SetParameterValueFloat", 0x1E0002, 12.5)},
                                 kNoHalls)),
                   Joined(kBlocks, {PellixCall("SetParameterValueInt", 0x2D0004, 1),
                                    PellixCall("WriteParameterToDrive", 0x402D0000)}));
        EXPECT_EQ(Calls(), expected);
    }
    for (const int model : {1, 0}) {
        SCOPED_TRACE("AC Induction, model " + std::to_string(model));
        // 1800 rpm at four poles is stored as 3600, equal to this value, and 3000 lies below it.
        // The rated speed is therefore written without a threshold write in front of it.
        Int(kRatedSpeed, 3600);
        Int(kThreshold, 3000);
        CACInductionMotorObject motor;
        Fill(motor);
        motor.Poles = 4;
        motor.InductionModel = model;
        motor.PowerUnits = 0;
        motor.Power = 750.0f;
        motor.RatedLineCurrent = 9.0f;
        motor.RatedBusVoltage = 325;
        motor.PowerFactor = 0.75f;
        motor.Efficiency = 0.5f;
        motor.StatorResistance = 3.0f;
        motor.R1 = 8.0f;
        motor.StatorInductance = 0.5f;
        motor.R2 = 1.0f;
        motor.X1 = 2.0f;
        motor.X2 = 3.0f;
        motor.Xm = 4.0f;
        motor.RatedSpeed = 1800;
        motor.NoLoadMagnetizationCurrent = 2.25;
        fake->ClearCalls();
        motor.ApplyToDrive(0);
        // The model decides which resistance goes out: model 1 sends half of StatorResistance, 3 /
        // 2 = 1.5, and model 0 a quarter of R1, 8 / 4 = 2. The inductance is halved in both. The
        // rated current of 9 is above the limit of 8, so the limit is read but not written.
        const std::vector<std::string> expected =
            Joined(Joined(Joined(Joined(identity, {PellixCall("GetParameterValueInt", kMotorType),
                                                   PellixCall("SetParameterValueInt", kMotorType, 6),
                                                   PellixCall("SetParameterValueInt", 0x1E0019, 0)}),
                                 BaseWrites(motor, 4)),
                          Joined({PellixCall("SetParameterValueInt", 0x1E0018, model),
                                  PellixCall("SetParameterValueDouble", 0x3000B, 9.0),
                                  PellixCall("GetParameterValueDouble", kContinuousLimit),
                                  PellixCall("SetParameterValueInt", 0x1E001B, 325),
                                  PellixCall("SetParameterValueFloat", 0x1E0016, 0.75),
                                  PellixCall("SetParameterValueFloat", 0x1E0017, 0.5),
                                  PellixCall("SetParameterValueFloat", 0x1E0004, model == 1 ? 1.5 : 2.0),
                                  PellixCall("SetParameterValueFloat", 0x1E0005, 0.25),
                                  PellixCall("SetParameterValueFloat", 0x1E0012, 1.0),
                                  PellixCall("SetParameterValueFloat", 0x1E0013, 2.0),
                                  PellixCall("SetParameterValueFloat", 0x1E0014, 3.0),
                                  PellixCall("SetParameterValueFloat", 0x1E0015, 4.0),
                                  PellixCall("GetParameterValueInt", kRatedSpeed),
                                  PellixCall("GetParameterValueInt", kThreshold),
                                  PellixCall("SetParameterValueInt", kRatedSpeed, 3600),
                                  PellixCall("SetParameterValueInt", 0x1E0011, 750),
                                  PellixCall("SetParameterValueDouble", 0x3000C, 2.25)},
                                 kNoHalls)),
                   Joined(kBlocks, {PellixCall("SetParameterValueInt", 0x2D0004, 4),
                                    PellixCall("WriteParameterToDrive", 0x402D0000)}));
        EXPECT_EQ(Calls(), expected);
    }
    EXPECT_TRUE(boxes->ShownBoxes().empty());
}

// Covers three states an object can meet: nothing read, a server that fails on one method, and no
// server at all. In the last two the error must reach the caller as _com_error.
TEST_F(MotorTest, FieldsStartDefinedAndAFailureEndsTheSequenceWhereItStands)
{
    // Every field of an object that never read it is defined (zeros, empty texts).
    Available(kMotorType, false);
    CMotorDataObject motor;
    EXPECT_EQ(motor.Poles, 0.0);
    EXPECT_EQ(motor.PolePitch, 0.0);
    EXPECT_EQ(motor.RatedSpeed, 0.0);
    EXPECT_EQ(motor.PeakCurrent, 0.0f);
    EXPECT_EQ(motor.EncoderLineCount, 0);
    EXPECT_TRUE(motor.VelocityUnits.empty());

    // From here on the fake fails this one method. The back-EMF constant is the first float in the
    // base sequence, so the count of 1 below shows that no later float was tried.
    fake->Fail("SetParameterValueFloat", E_FAIL);
    fake->ClearCalls();
    EXPECT_THROW(motor.WriteToDrive(), _com_error);
    // The texts and codes before the first float were set, nothing after it.
    EXPECT_EQ(Writes().back(), PellixCall("SetParameterValueFloat", 0x1E0002, 0.0));
    EXPECT_EQ(fake->CountCalls("SetParameterValueFloat"), 1u);

    // Without a server the constructor itself must throw, since it already reads from the drive.
    // ADD_FAILURE is reached only if it does not.
    server.pellix.Release();
    try {
        CBrushlessMotorObject none;
        ADD_FAILURE() << "no exception";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
}

}  // namespace
}  // namespace motor_test
