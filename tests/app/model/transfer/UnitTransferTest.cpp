/*
 * Checks how user units and working units travel between the models and the unit block stored in
 * the drive. The first tests cover the plain conversions between units, codes and labels; the
 * later ones run the two transfers against a recording fake. These follow a common path: define
 * the stored words, read them into the drive model, revert so that the edited model starts out
 * equal, change something, write, and inspect the words or the calls. The unit words hold two sets
 * at once, set 0 in the high byte and set 1 in the low byte, which is why so much attention goes
 * to the neighbouring byte.
 */
#include "TransferTestRig.h"

#include "app/model/UserUnitSettings.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/UnitCodes.h"
#include "app/model/transfer/UserUnitsTransfer.h"
#include "app/model/transfer/WorkingUnitsTransfer.h"
#include "app/units/UnitRegistry.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

constexpr int kBlock = 0x401D0000;
constexpr int kCoordinateSystem = 0x1D0002;
constexpr int kTemperature = 0x1D0010;
constexpr int kTorqueForce = 0x1D0006;
constexpr int kTorqueDistance = 0x1D000B;
constexpr int kCustomValues = 0x1D0029;

// The unit words of one set in the order a class 45 write sets them.
const std::vector<int> kSetWords = {0x1D0003, 0x1D0004, 0x1D0005, 0x1D0007, 0x1D0008, 0x1D0009, 0x1D0006, 0x1D000B};
// The first two labels belong to set 0 and the last two to set 1. One label parameter carries the
// texts of two units.
const std::vector<int> kLabelCodes = {0x1D002A, 0x1D002B, 0x1D001A, 0x1D001B};
// The first eight belong to set 0 and the last eight to set 1, two values for each unit. For
// example, 0x1D000F is at index 14, which is 8 + 3 * 2 and so the first scale of unit 3 in set 1.
const std::vector<int> kDoubleCodes = {0x1D0030, 0x1D002C, 0x1D0031, 0x1D002D, 0x1D0032, 0x1D002E, 0x1D0033, 0x1D002F,
                                       0x1D000C, 0x1D0023, 0x1D000D, 0x1D0024, 0x1D000E, 0x1D0025, 0x1D000F, 0x1D0026};

// The lookup gives units only after DefineUnits has run. It returns the registry's own object, so
// some checks can compare pointers while others use Equals.
const Unit* U(int id)
{
    return UnitRegistry::Instance().GetUnit(id);
}

// The stored unit block with every word 0, every scale 0 and empty labels.
void DefineUnitBlock(Fake& fake)
{
    for (int code : kSetWords)
        fake.Define(code, 0);
    for (int code : {kCoordinateSystem, kTemperature, kCustomValues})
        fake.Define(code, 0);
    for (int code : kLabelCodes)
        fake.Define(code, std::string());
    for (int code : kDoubleCodes)
        fake.Define(code, 0.0);
}

int Word(const Fake& fake, int code)
{
    return static_cast<int>(fake.CachedNumber(code));
}

// The calls up to the block write equal the expected ones; after it come
// only the gets of the read-back.
void ExpectWriteThenReadBack(const Fake& fake, const std::vector<ExpectedCall>& expected)
{
    const auto& log = fake.Log();
    const auto block =
        std::find_if(log.begin(), log.end(), [](const Fake::Call& call) { return call.operation == Fake::kWrite; });
    // Must be fatal: the steps below go one past this position, which would be invalid at the end
    // of the log.
    ASSERT_NE(block, log.end()) << Describe(log);
    // ExpectCalls takes a fake, not a list, so the calls up to and including the block write are
    // replayed on a second one, whose log then holds just that part.
    Fake prefix;
    for (auto it = log.begin(); it != block + 1; ++it) {
        if (it->operation == Fake::kSetString)
            prefix.SetParameterString(it->code, it->text);
        else if (it->operation == Fake::kSetInt)
            prefix.SetParameterValueInt(it->code, static_cast<int>(it->value));
        else if (it->operation == Fake::kSetDouble)
            prefix.SetParameterValueDouble(it->code, it->value);
        else if (it->operation == Fake::kGetInt) {
            int ignored = 0;
            prefix.GetParameterValueInt(it->code, ignored);
        } else if (it->operation == Fake::kWrite)
            prefix.WriteParameterToDrive(it->code, it->verified);
    }
    ExpectCalls(prefix, expected);
    std::vector<Fake::Call> after(block + 1, log.end());
    EXPECT_FALSE(after.empty()) << "the settings are read back";
    for (const Fake::Call& call : after) {
        EXPECT_TRUE(call.operation == Fake::kGetInt || call.operation == Fake::kGetDouble ||
                    call.operation == Fake::kGetString)
            << Describe({call});
    }
}

TEST(UnitCodesTest, CodesOfUnits)
{
    // A plain TEST without the rig, so it has to fill the registry itself before looking units up.
    DefineUnits();
    struct TorqueCase {
        int unitId;
        int force;
        int distance;
    };
    // Several units share a pair of codes: 30 and 49 both give 2 and 5. The codes alone therefore
    // cannot tell which unit was written, and the reading side also has to know whether the motor
    // is linear.
    for (const TorqueCase& c :
         std::vector<TorqueCase>{{30, 2, 5}, {49, 2, 5}, {32, 3, 6}, {50, 3, 6}, {29, 1, 1}, {31, 1, 1}, {48, 1, 1}}) {
        int force = 0;
        int distance = 0;
        TorqueCodesOf(U(c.unitId), &force, &distance);
        EXPECT_EQ(force, c.force) << c.unitId;
        EXPECT_EQ(distance, c.distance) << c.unitId;
    }
    EXPECT_EQ(TemperatureCodeOf(U(8)), 3);
    EXPECT_EQ(TemperatureCodeOf(U(10)), 1);
    EXPECT_EQ(TemperatureCodeOf(U(9)), 2);
    EXPECT_EQ(TemperatureCodeOf(U(14)), 2);
    EXPECT_EQ(TemperatureCodeOf(nullptr), 2);

    int distance = 0;
    int time = 0;
    // The flag picks the linear or the rotary table, and the same number means different things in
    // them: mm/s and rad/s both give distance code 3.
    VelocityCodesOf(U(36), true, &distance, &time);  // mm/s
    EXPECT_EQ(distance, 3);
    EXPECT_EQ(time, 2);
    VelocityCodesOf(U(25), false, &distance, &time);  // rpm
    EXPECT_EQ(distance, 2);
    EXPECT_EQ(time, 1);
    VelocityCodesOf(U(23), false, &distance, &time);  // rad/s
    EXPECT_EQ(distance, 3);
    EXPECT_EQ(time, 2);
    int time2 = 0;
    AccelerationCodesOf(U(45), true, &distance, &time, &time2);  // in/s/s
    EXPECT_EQ(distance, 6);
    EXPECT_EQ(time, 2);
    EXPECT_EQ(time2, 2);
    // An acceleration carries two time codes because they can differ: rpm/s has minutes in the
    // speed (1) and seconds in the change (2).
    AccelerationCodesOf(U(28), false, &distance, &time, &time2);  // rpm/s
    EXPECT_EQ(distance, 2);
    EXPECT_EQ(time, 1);
    EXPECT_EQ(time2, 2);
    EXPECT_EQ(DistanceCodeOf(U(14), true), 3);
    EXPECT_EQ(DistanceCodeOf(U(13), true), 1) << "a unit the linear table lacks";
    EXPECT_EQ(DistanceCodeOf(U(14), false), 2) << "a unit the rotary table lacks";
    EXPECT_EQ(DistanceCodeOf(U(12), false), 1);

    // Reading: none or outside the table gives the table's default.
    EXPECT_EQ(DistanceUnitOfCode(4, true), U(2));
    EXPECT_EQ(DistanceUnitOfCode(9, true), U(2));
    EXPECT_EQ(DistanceUnitOfCode(0, false), U(13));
    EXPECT_EQ(DistanceUnitOfCode(8, true), U(12));
    EXPECT_EQ(TimeUnitOfCode(3), U(4));
    EXPECT_EQ(ForceUnitOfCode(0), U(48));
    for (int code : {0, 4, 5, 255})
        EXPECT_EQ(TemperatureUnitOfCode(code), U(9)) << code;
    EXPECT_EQ(TemperatureUnitOfCode(3), U(8));
}

TEST(UnitCodesTest, Labels)
{
    // Each label fills a field of 16 characters padded with spaces: 2 + 14 for the first and 4 +
    // 12 for the second, 32 together.
    const std::string joined = JoinUnitLabels("mm", "mm/s");
    EXPECT_EQ(joined, "mm" + std::string(14, ' ') + "mm/s" + std::string(12, ' '));
    std::string first;
    std::string second;
    SplitUnitLabels(joined, &first, &second);
    EXPECT_EQ(first, "mm");
    EXPECT_EQ(second, "mm/s");
    EXPECT_EQ(JoinUnitLabels("abcdefghijklmnopq", "x").size(), 32u) << "each label is cut at 16";

    // This text has 17 characters, 2 + 13 + 2. The cut after 16 leaves one space for the second
    // label, and trimming makes it empty.
    SplitUnitLabels("  sixteen chars  ", &first, &second);
    EXPECT_EQ(first, "sixteen chars");
    EXPECT_EQ(second, "");
    // Exactly one full field, so nothing is left for the second label and the split must cope with
    // a text shorter than 32.
    SplitUnitLabels("exactly16charsAB", &first, &second);
    EXPECT_EQ(first, "exactly16charsAB");
    EXPECT_EQ(second, "");
}

class UnitTransferTest : public TransferRig {
protected:
    void SetUp() override
    {
        TransferRig::SetUp();
        DefineUnitBlock(fake);
    }
    UserUnitSettings& DriveUnits() { return drive.GetSoftware().GetUserUnits(); }
    UserUnitSettings& EditedUnits() { return edited.GetSoftware().GetUserUnits(); }
    WorkingUnitSettings& EditedWorking() { return edited.GetSoftware().GetWorkingUnits(); }
};

TEST_F(UnitTransferTest, UserUnitSetsWriteTheirCodesIntoTheirBytes)
{
    // The two sets take their kind from different places: set 0 from the motor and set 1 from the
    // coordinate system word. Both must be in place before the read, which builds the definitions.
    drive.GetPowerStage().GetMotor().SetLinear(1);  // set 0 linear
    fake.Define(kCoordinateSystem, 0);              // set 1 rotary
    UserUnitsTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    ASSERT_TRUE(EditedUnits().GetDefinition(0)->IsLinear());
    ASSERT_FALSE(EditedUnits().GetDefinition(1)->IsLinear());

    EditedUnits().GetDefinition(0)->SetUnit(0, U(14));  // mm
    EditedUnits().GetDefinition(0)->SetUnit(1, U(36));  // mm/s
    EditedUnits().GetDefinition(1)->SetUnit(1, U(25));  // rpm
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));

    // Set 0 has mm (3) and mm/s (3 and 2), set 1 has rpm (2 and 1). Word 0x1D0004 therefore ends
    // as 0x0302 and 0x1D0005 as 0x0201, each holding one code from either set.
    EXPECT_EQ(UnitByte(Word(fake, 0x1D0003), 0), 3);
    EXPECT_EQ(UnitByte(Word(fake, 0x1D0004), 0), 3);
    EXPECT_EQ(UnitByte(Word(fake, 0x1D0005), 0), 2);
    EXPECT_EQ(UnitByte(Word(fake, 0x1D0004), 1), 2);
    EXPECT_EQ(UnitByte(Word(fake, 0x1D0005), 1), 1);
    EXPECT_TRUE(DriveUnits().GetDefinition(0)->GetUnit(1)->Equals(*U(36))) << "read back into the drive values";
    EXPECT_TRUE(DriveUnits().GetDefinition(1)->GetUnit(1)->Equals(*U(25)));
}

TEST_F(UnitTransferTest, AChangeOfSetOneAloneRewritesEveryHighByteWithSetZerosCodes)
{
    for (int code : kSetWords)
        fake.Define(code, 0x0301);  // set 0: code 3, set 1: code 1
    drive.GetPowerStage().GetMotor().SetLinear(1);
    UserUnitsTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    // The server's high bytes change behind the model's back.
    for (int code : kSetWords)
        fake.Define(code, 0x0701);
    // Changes a label of set 1 and nothing in set 0, so whatever happens to the high bytes does
    // not come from an edit of set 0.
    EditedUnits().GetDefinition(1)->SetLabelAndScales(0, "load", 1.0, 2.0);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(false, false));

    // The 7 stands for a value that reached the server after the model was read. Its disappearance
    // shows that the high byte is replaced from the model, not kept from the word just fetched.
    for (int code : kSetWords) {
        const int set0 = UnitByte(Word(fake, code), 0);
        EXPECT_NE(set0, 7) << std::hex << code;
    }
    EXPECT_EQ(UnitByte(Word(fake, 0x1D0003), 0), 3);  // mm
    EXPECT_EQ(UnitByte(Word(fake, 0x1D0004), 0), 3);  // mm/s
    // The time byte was read as 3 but goes back as 2: the code is worked out again from the unit
    // held by the model, mm/s, and not copied from what was stored.
    EXPECT_EQ(UnitByte(Word(fake, 0x1D0005), 0), 2);
}

TEST_F(UnitTransferTest, UserUnitsWriteSequence)
{
    // Set 1 finds 0 in the low byte, which names no unit, so it takes the rotary default and
    // writes that unit's code 2. This is how 0x0200 becomes 0x0202 by the end.
    fake.Define(0x1D0003, 0x0200);
    UserUnitsTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    EditedUnits().SetTemperatureUnit(U(8));
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));

    std::vector<ExpectedCall> expected;
    for (int set = 0; set < 2; ++set) {
        if (set == 1)
            expected.push_back(SetInt(kCoordinateSystem, 0));
        // Each word is fetched before it is set, as the write replaces one byte and has to keep
        // the other. Set 1 thus builds on the word that set 0 has just changed.
        for (int code : kSetWords) {
            expected.push_back(Call(Fake::kGetInt, code));
            expected.push_back(Call(Fake::kSetInt, code));
        }
        // Set 0 uses the entries 0 to 7 of the double codes and set 1 the entries 8 to 15. Either
        // half is split in two, with a label ahead of each group of four.
        const int base = set == 0 ? 0 : 8;
        expected.push_back(Call(Fake::kSetString, kLabelCodes[static_cast<std::size_t>(set * 2)]));
        for (int i = 0; i < 4; ++i)
            expected.push_back(Call(Fake::kSetDouble, kDoubleCodes[static_cast<std::size_t>(base + i)]));
        expected.push_back(Call(Fake::kSetString, kLabelCodes[static_cast<std::size_t>(set * 2 + 1)]));
        for (int i = 4; i < 8; ++i)
            expected.push_back(Call(Fake::kSetDouble, kDoubleCodes[static_cast<std::size_t>(base + i)]));
    }
    expected.push_back(Call(Fake::kGetInt, kTemperature));
    // Kelvin has code 3 and the temperature code lives in the high byte, hence 0x0300.
    expected.push_back(SetInt(kTemperature, 0x0300));
    expected.push_back(SetInt(kCustomValues, 0));
    expected.push_back(Write(kBlock, true));
    ExpectWriteThenReadBack(fake, expected);
    // Set 0 was rotary: its position unit rev (code 2) goes back unchanged.
    EXPECT_EQ(Word(fake, 0x1D0003), 0x0202);
    EXPECT_EQ(DriveUnits().GetTemperatureUnit(), U(8));
}

TEST_F(UnitTransferTest, WorkingUnitsWriteSequence)
{
    fake.Define(kCoordinateSystem, 1);
    // The low byte 07 is there to be preserved: changing the unit to Kelvin has to give 0x0307.
    fake.Define(kTemperature, 0x0207);
    WorkingUnitsTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    ASSERT_NE(EditedWorking().GetConversionTable(), nullptr);
    EditedWorking().SetTemperatureUnit(U(8));
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));

    // The distance and time words are written twice, first the high byte and then the low one,
    // both from the one conversion table. The second pass starts from the result of the first:
    // 0x0000 becomes 0x0100 and then 0x0101, or 0x0200 and then 0x0202 for the time word.
    // Temperature and torque change the high byte alone.
    ExpectWriteThenReadBack(
        fake,
        {Call(Fake::kGetInt, 0x1D0003),     SetInt(0x1D0003, 0x0100),          Call(Fake::kGetInt, 0x1D0004),
         SetInt(0x1D0004, 0x0100),          Call(Fake::kGetInt, 0x1D0005),     SetInt(0x1D0005, 0x0200),
         Call(Fake::kGetInt, 0x1D0003),     SetInt(0x1D0003, 0x0101),          Call(Fake::kGetInt, 0x1D0004),
         SetInt(0x1D0004, 0x0101),          Call(Fake::kGetInt, 0x1D0005),     SetInt(0x1D0005, 0x0202),
         Call(Fake::kSetDouble, 0x1D0030),  Call(Fake::kSetDouble, 0x1D002C),  Call(Fake::kSetDouble, 0x1D0031),
         Call(Fake::kSetDouble, 0x1D002D),  Call(Fake::kSetString, 0x1D001A),  Call(Fake::kSetDouble, 0x1D000C),
         Call(Fake::kSetDouble, 0x1D0023),  Call(Fake::kSetDouble, 0x1D000D),  Call(Fake::kSetDouble, 0x1D0024),
         SetInt(kCoordinateSystem, 1),      Call(Fake::kGetInt, kTemperature), SetInt(kTemperature, 0x0307),
         Call(Fake::kGetInt, kTorqueForce), SetInt(kTorqueForce, 0x0100),      Call(Fake::kGetInt, kTorqueDistance),
         SetInt(kTorqueDistance, 0x0100),   SetInt(kCustomValues, 0),          Write(kBlock, true)});
    EXPECT_EQ(drive.GetSoftware().GetWorkingUnits().GetTemperatureUnit(), U(8)) << "Kelvin read back";
}

TEST_F(UnitTransferTest, TemperatureCodesReadAsTheirUnit)
{
    struct Case {
        int word;
        int unitId;
    };
    // The last case has a valid code in the low byte, which must not count: 0x0003 reads like
    // 0x0000 and gives the default unit.
    for (const Case& c :
         std::vector<Case>{{0x0000, 9}, {0x0400, 9}, {0x0700, 9}, {0x0100, 10}, {0x0300, 8}, {0x0003, 9}}) {
        fake.Define(kTemperature, c.word);
        UserUnitsTransfer units(&fake, &drive, &edited);
        WorkingUnitsTransfer working(&fake, &drive, &edited);
        units.ReadIntoModel(0);
        working.ReadIntoModel(0);
        EXPECT_EQ(DriveUnits().GetTemperatureUnit(), U(c.unitId)) << std::hex << c.word;
        EXPECT_EQ(drive.GetSoftware().GetWorkingUnits().GetTemperatureUnit(), U(c.unitId)) << std::hex << c.word;
    }
}

TEST_F(UnitTransferTest, RotaryForceCodeTwoReadsPoundFoot)
{
    struct Case {
        int distanceWord;
        int workingTorque;
    };
    // The force code stays at 2 while the distance code varies. The user units ignore the distance
    // and give unit 30 throughout, whereas the working units combine both codes: 2 with 5 gives
    // unit 30, with 6 unit 31 and with 1 unit 29.
    for (const Case& c : std::vector<Case>{{0x0500, 30}, {0x0600, 31}, {0x0100, 29}}) {
        fake.Define(kTorqueForce, 0x0200);
        fake.Define(kTorqueDistance, c.distanceWord);
        UserUnitsTransfer units(&fake, &drive, &edited);
        WorkingUnitsTransfer working(&fake, &drive, &edited);
        units.ReadIntoModel(0);
        working.ReadIntoModel(0);
        EXPECT_TRUE(DriveUnits().GetDefinition(0)->GetUnit(3)->Equals(*U(30))) << "whatever 0x1D000B holds";
        EXPECT_EQ(drive.GetSoftware().GetWorkingUnits().GetTorqueUnit(), U(c.workingTorque));
    }
    // A linear motor: the force unit itself.
    drive.GetPowerStage().GetMotor().SetLinear(1);
    WorkingUnitsTransfer working(&fake, &drive, &edited);
    working.ReadIntoModel(0);
    EXPECT_EQ(drive.GetSoftware().GetWorkingUnits().GetTorqueUnit(), U(49));
}

TEST_F(UnitTransferTest, AfterRevertTheEditedSettingsEqualTheDrives)
{
    fake.Define(0x1D002A, JoinUnitLabels("mm", "mm/s"));
    fake.Define(0x1D0030, 2.5);
    fake.Define(0x1D000F, 7.0);
    fake.Define(0x1D0003, 0x0302);
    fake.Define(kCustomValues, 0x101);
    UserUnitsTransfer transfer(&fake, &drive, &edited);
    // The first read brings values the model did not have and answers true; the repeat further
    // down finds nothing new and answers false.
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    transfer.RevertEdits();
    EXPECT_TRUE(EditedUnits().Equals(DriveUnits()));
    EXPECT_EQ(EditedUnits().GetDefinition(0)->GetLabel(1), "mm/s");
    EXPECT_EQ(EditedUnits().GetDefinition(0)->GetScale(0), 2.5);
    EXPECT_EQ(EditedUnits().GetDefinition(1)->GetScale(3), 7.0);
    EXPECT_TRUE(EditedUnits().GetDefinition(1)->GetCustomValues());
    EXPECT_FALSE(transfer.ReadIntoModel(0));

    WorkingUnitsTransfer working(&fake, &drive, &edited);
    EXPECT_TRUE(working.ReadIntoModel(0));
    working.RevertEdits();
    EXPECT_TRUE(EditedWorking().Equals(drive.GetSoftware().GetWorkingUnits()));
}

TEST_F(UnitTransferTest, AWordThatCannotBeReadIsNotSet)
{
    // A word that cannot be fetched must not be set, because the byte next to the one being
    // changed would be unknown and could be overwritten. The write goes on with the other
    // parameters and reports the failure in its result.
    fake.Fail(kTemperature, Fake::kGetInt);
    UserUnitsTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    EditedUnits().SetTemperatureUnit(U(10));
    fake.ClearLog();
    EXPECT_FALSE(transfer.WriteToDrive(false, false));
    for (const Fake::Call& call : fake.Calls(Fake::kSetInt))
        EXPECT_NE(call.code, kTemperature);
    EXPECT_EQ(fake.Calls(Fake::kWrite).size(), 1u) << "the block is still written";
}

TEST_F(UnitTransferTest, AChangeOfTheCustomValuesFlagAloneIsWritten)
{
    UserUnitsTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    EditedUnits().GetDefinition(1)->SetCustomValues(true);
    EXPECT_FALSE(EditedUnits().Equals(DriveUnits()));
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(false, false));
    const std::vector<Fake::Call> sets = fake.Calls(Fake::kSetInt);
    // The flags of both sets share one word, arranged like the unit codes: set 1 alone gives 1,
    // while the 0x101 used in the revert test marks both.
    EXPECT_TRUE(std::any_of(sets.begin(), sets.end(),
                            [](const Fake::Call& call) { return call.code == kCustomValues && call.value == 1; }));
    EXPECT_TRUE(DriveUnits().GetDefinition(1)->GetCustomValues());

    // Revert restores the flag.
    EditedUnits().GetDefinition(0)->SetCustomValues(true);
    transfer.RevertEdits();
    EXPECT_FALSE(EditedUnits().GetDefinition(0)->GetCustomValues());
}

TEST_F(UnitTransferTest, MissingDefinitionsOrTableAreNotWritten)
{
    UserUnitsTransfer units(&fake, &drive, &edited);
    // Leaving out RevertEdits is deliberate here: the revert is what would create the edited
    // definitions, and this test needs them missing.
    units.ReadIntoModel(0);  // the drive values have both sets, the edited none
    fake.ClearLog();
    EXPECT_FALSE(units.WriteToDrive(false, true));
    for (const Fake::Call& call : fake.Calls(Fake::kSetInt))
        EXPECT_TRUE(call.code == kTemperature) << std::hex << call.code;
    EXPECT_TRUE(fake.Calls(Fake::kSetDouble).empty());
    EXPECT_EQ(fake.Calls(Fake::kWrite).size(), 1u);

    WorkingUnitsTransfer working(&fake, &drive, &edited);
    working.ReadIntoModel(0);
    // Without the table there is nothing to derive distance, time and scales from. Temperature and
    // torque do not depend on it and may still be set, and the block is written even though the
    // result is false.
    EditedWorking().ReleaseConversionTable();
    fake.ClearLog();
    EXPECT_FALSE(working.WriteToDrive(false, true));
    for (const Fake::Call& call : fake.Calls(Fake::kSetInt))
        EXPECT_TRUE(call.code == kTemperature || call.code == kTorqueForce || call.code == kTorqueDistance)
            << std::hex << call.code;
    EXPECT_TRUE(fake.Calls(Fake::kSetDouble).empty());
    EXPECT_EQ(fake.Calls(Fake::kWrite).size(), 1u);
}

TEST_F(UnitTransferTest, EachUnitClassRequestsTheStoredUnitBlock)
{
    UserUnitsTransfer units(&fake, &drive, &edited);
    WorkingUnitsTransfer working(&fake, &drive, &edited);
    // One request covers the whole block, whichever class asks, and the flag passed in decides
    // whether the read is verified. Both transfers share the fake, so the two requests appear in a
    // single log.
    EXPECT_TRUE(units.ReadFromDrive(true));
    EXPECT_TRUE(working.ReadFromDrive(false));
    ExpectCalls(fake, {{Fake::kRead, kBlock, 0, false, 1}, {Fake::kRead, kBlock, 0, false, 0}});
}

}  // namespace
