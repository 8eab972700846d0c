/*
 * Pins down what the settings transfers send to a drive and how they decode what it reports, by
 * running them against a fake server that logs its calls. A typical case gives the transfer two
 * models, one with the drive's values and one with edits, changes the edited one and calls
 * WriteToDrive. It then compares the log, in order, with the expected calls and checks that the
 * drive-values model has caught up. Reads go the other way: the fake's codes are defined first,
 * then ReadIntoModel fills a model. The last test checks gear ratio reduction on plain numbers.
 */
#include "TransferTestRig.h"

#include "app/model/Gearing.h"
#include "app/model/transfer/CANOpenTransfer.h"
#include "app/model/transfer/DriveConfigurationTransfer.h"
#include "app/model/transfer/GearingRatio.h"
#include "app/model/transfer/NetworkTransfer.h"
#include "app/model/transfer/StartupOptionsTransfer.h"

#include <cmath>
#include <limits>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every code the drive configuration transfer sets, defined with 0.
void DefineConfigurationCodes(Fake& fake)
{
    for (int code : {0x24002C, 0x24002B, 0x240027, 0x47000C, 0x2F0011, 0x2F0063, 0x2F004B, 0x2F004C, 0x2F0049, 0x2F004A,
                     0x2F0001, 0x2F000E}) {
        fake.Define(code, 0);
    }
    // The range also covers 0x2F0049 to 0x2F004C from the list above, which are just defined as 0
    // a second time. A test that needs another starting value has to define it after this helper
    // has run.
    for (int code = 0x2F0047; code <= 0x2F0062; ++code)
        fake.Define(code, 0);
}

DriveConfigurationSettings& Configuration(DriveModel& model)
{
    return model.GetControl().GetDriveConfiguration();
}

// Adds the configuration codes to the rig, whose fake, drive and edited members the tests share.
// Tests that loop over cases declare locals with the same three names, which hide the members, so
// each case starts with an empty log and fresh models. Such a case must define its codes on its
// own fake.
class ConfigurationTransferTest : public TransferRig {
protected:
    void SetUp() override
    {
        TransferRig::SetUp();
        DefineConfigurationCodes(fake);
    }
};

TEST_F(ConfigurationTransferTest, OwnFunctionFlagsAloneWriteNothing)
{
    for (int flag : {13, 14, 15, 16}) {
        SCOPED_TRACE(flag);
        Configuration(edited).SetDeviceFlag(flag, true);
        DriveConfigurationTransfer transfer(&fake, &drive, &edited);
        // The first call has a difference to handle and the second finds the models equal; both
        // must succeed without a single call to the server. The flag still has to reach the
        // drive-values model, or it would go on counting as an edit.
        EXPECT_TRUE(transfer.WriteToDrive(true, true));
        EXPECT_TRUE(transfer.WriteToDrive(false, true));
        EXPECT_TRUE(fake.Log().empty()) << Describe(fake.Log());
        EXPECT_TRUE(Configuration(drive).GetDeviceFlag(flag));
    }
}

TEST_F(ConfigurationTransferTest, PackedWordsOfBothConfigurations)
{
    CommandConfiguration& first = *Configuration(edited).GetConfiguration(0);
    CommandConfiguration& second = *Configuration(edited).GetConfiguration(1);
    const int32_t firstWord = DriveConfigurationTransfer::PackConfiguration(first, 0);
    const int32_t secondWord = DriveConfigurationTransfer::PackConfiguration(second, 1);
    EXPECT_EQ(firstWord & 0xC000, 0);
    EXPECT_EQ(secondWord & 0xC000, 0xC000);
    // 0x112 is 0x100 + 0x10 + 0x2: a 1 in the modifier field from bit 8, bit 4 set, and a 1 in the
    // loop field from bit 1. Having no modifier is therefore packed as 1, not as 0.
    EXPECT_EQ(firstWord, 0x112) << "torque loop, no profiler, no modifier";
    second.SetLoopKind(kLoopPositionVelocity);
    second.SetGainSet(1);
    second.SetSourceModifier(4);
    const int32_t word = DriveConfigurationTransfer::PackConfiguration(second, 1);
    // The parts add up to 0xE418. Bits 14 and 15 mark configuration 1, 0x2000 carries gain set 1,
    // 4 << 8 is the modifier, 1 << 4 is the same bit as in the word above, and 4 << 1 is the
    // position-velocity loop.
    EXPECT_EQ(word, 0xC000 | 0x2000 | (4 << 8) | (1 << 4) | (4 << 1));
    CommandConfiguration unpacked(0);
    DriveConfigurationTransfer::UnpackConfiguration(word, unpacked);
    EXPECT_EQ(unpacked.GetLoopKind(), kLoopPositionVelocity);
    EXPECT_EQ(unpacked.GetGainSet(), 1);
    EXPECT_EQ(unpacked.GetSourceModifier(), 4);
    EXPECT_EQ(unpacked.GetIndex(), 0) << "bits 14 and 15 are not unpacked";
}

TEST_F(ConfigurationTransferTest, LoopKindChangeWritesTheWordAndKeepsTheCommandInput)
{
    CommandConfiguration& configuration = *Configuration(edited).GetConfiguration(0);
    configuration.SetLoopKind(kLoopVelocity);
    configuration.SetSource(kSlotCommandInput, ControlSource(kSourceAnalogInput, 1));
    const int32_t word = DriveConfigurationTransfer::PackConfiguration(configuration, 0);

    DriveConfigurationTransfer transfer(&fake, &drive, &edited);
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    // In immediate mode each set is followed by its own write, and the loop word goes out before
    // the source. Analog input 1 is sent as 21, which is 20 plus the input number.
    ExpectCalls(fake, {SetInt(0x2F0047, word), Call(Fake::kWrite, 0x2F0047), SetInt(0x2F004D, 21),
                       Call(Fake::kWrite, 0x2F004D)});
    const CommandConfiguration& written = *Configuration(drive).GetConfiguration(0);
    EXPECT_EQ(written.GetLoopKind(), kLoopVelocity);
    EXPECT_TRUE(written.SourceEquals(kSlotCommandInput, ControlSource(kSourceAnalogInput, 1)));
    EXPECT_TRUE(Configuration(drive).Equals(Configuration(edited)));
}

TEST_F(ConfigurationTransferTest, PwmCommandSetsItsFlagAndCodeByVariant)
{
    for (int number : {0, 1}) {
        for (bool variant : {true, false}) {
            SCOPED_TRACE(testing::Message() << "configuration " << number << " variant " << variant);
            Fake fake;
            DriveModel drive;
            DriveModel edited;
            DefineConfigurationCodes(fake);
            Configuration(edited).GetConfiguration(number)->SetSource(kSlotCommandInput,
                                                                      ControlSource(kSourcePwmAndDirection, 0));
            Configuration(edited).SetDeviceFlag(6, variant);
            DriveConfigurationTransfer transfer(&fake, &drive, &edited);
            EXPECT_TRUE(transfer.WriteToDrive(true, false));
            // The source alone does not tell 16 from 17; flag 6 decides, with 17 for the variant.
            // Configuration 0 takes its command from 0x2F004D and configuration 1 from 0x2F004E.
            EXPECT_EQ(fake.CachedNumber(number == 0 ? 0x2F004D : 0x2F004E), variant ? 17 : 16);
            // Nothing here sets flag 5 directly. Choosing the PWM source must have turned it on by
            // the end of the write, in both models. In the mask flag 5 is 0x10 and flag 6 is 0x20,
            // which gives 0x30 with the variant and 0x10 without.
            EXPECT_TRUE(Configuration(edited).GetDeviceFlag(5));
            EXPECT_TRUE(Configuration(drive).GetDeviceFlag(5)) << "written with the flag mask";
            EXPECT_EQ(fake.CachedNumber(0x2F0011), variant ? 0x30 : 0x10);
        }
    }
}

TEST_F(ConfigurationTransferTest, SourceCodesBothWays)
{
    bool hasVariant = false;
    bool variant = false;
    // The code for motor feedback depends on the slot: 4 in slot 4, and 7 in the other slots tried
    // here. A caller therefore has to pass the slot the source really sits in.
    EXPECT_EQ(DriveConfigurationTransfer::EncodeSource(ControlSource(kSourceMotorFeedback, 0), 4, false), 4);
    for (int slot : {0, 1, 2, 3, 6, 9})
        EXPECT_EQ(DriveConfigurationTransfer::EncodeSource(ControlSource(kSourceMotorFeedback, 0), slot, false), 7);
    // Analog inputs are understood under two ranges, 12 to 15 and 20 upwards, but encoded in the
    // upper one. Code 14 decodes as input 2 and goes out as 22, which is why the loop further down
    // expects code + 8.
    for (int code = 12; code <= 15; ++code) {
        const ControlSource source = DriveConfigurationTransfer::DecodeSource(code, &hasVariant, &variant);
        EXPECT_TRUE(source.Equals(ControlSource(kSourceAnalogInput, code - 12))) << code;
    }
    const ControlSource unknown = DriveConfigurationTransfer::DecodeSource(38, &hasVariant, &variant);
    EXPECT_TRUE(unknown.Equals(ControlSource(kSourceDefault, 0)));
    EXPECT_EQ(DriveConfigurationTransfer::EncodeSource(unknown, 0, false), 38);
    // Kinds without a code of their own, even an arbitrary number such as 13, encode as 38 instead
    // of failing.
    for (int32_t kind : {int32_t{kSourceUnused}, int32_t{kSourceCurrentSense}, int32_t{kSourceDefault}, int32_t{13}})
        EXPECT_EQ(DriveConfigurationTransfer::EncodeSource(ControlSource(kind, 0), 0, false), 38);
    // Every known code reads back and writes again as itself.
    for (int code : {0, 12, 16, 17, 18, 19, 20, 23, 24, 27, 28, 29, 30, 38}) {
        // The variant found by decoding is handed back to the encoder because the source cannot
        // carry it: 17 decodes as the PWM source and would otherwise return as 16. Code 4 is left
        // out of the list since slot 0 encodes motor feedback as 7.
        const ControlSource source = DriveConfigurationTransfer::DecodeSource(code, &hasVariant, &variant);
        const int expected = code >= 12 && code <= 15 ? code + 8 : code;
        EXPECT_EQ(DriveConfigurationTransfer::EncodeSource(source, 0, hasVariant && variant), expected) << code;
    }
}

TEST_F(ConfigurationTransferTest, ReadDecodesSlotsAndAnUnknownCodeClaimsNoOtherSlot)
{
    fake.Define(0x2F004D, 14);  // configuration 0 command: analog input 2
    fake.Define(0x2F005B, 99);  // configuration 0 summation offset: unknown
    fake.Define(0x2F004B, 38);  // position feedback: the unknown source's code
    fake.Define(0x2F0049, 4);
    fake.Define(0x2F0001, 21);
    fake.Define(0x2F000E, 55);   // unknown, read after an analog input
    fake.Define(0x2F004E, 17);   // configuration 1 command: PWM, variant
    fake.Define(0x2F0051, 0x5);  // filters 1 and 3 at point 2 of configuration 0
    // This placement mask cannot be read. The failure must leave the filters where the readable
    // masks have put them.
    fake.Fail(0x2F0053, Fake::kGetInt);
    fake.Define(0x2F0048, 0xC000 | (3 << 1) | (1 << 4) | (1 << 8));

    DriveConfigurationTransfer transfer(&fake, &drive, &edited);
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    const DriveConfigurationSettings& record = Configuration(drive);
    const CommandConfiguration& first = *record.GetConfiguration(0);
    const CommandConfiguration& second = *record.GetConfiguration(1);
    EXPECT_TRUE(first.SourceEquals(kSlotCommandInput, ControlSource(kSourceAnalogInput, 2)));
    EXPECT_TRUE(first.SourceEquals(kSlotSummationOffset, ControlSource(kSourceDefault, 0)));
    EXPECT_TRUE(record.SourceEquals(kSlotPositionFeedback, ControlSource(kSourceDefault, 0)));
    EXPECT_TRUE(record.SourceEquals(kSlotVelocityFeedback, ControlSource(kSourceMotorFeedback, 0)));
    EXPECT_TRUE(record.SourceEquals(kSlotMotorTemperatureInput, ControlSource(kSourceAnalogInput, 1)));
    // The code read just before this one gave analog input 1. The default source here shows that
    // an unknown code does not inherit the previous result.
    EXPECT_TRUE(record.SourceEquals(kSlotCurrentLimitInput, ControlSource(kSourceDefault, 0)));
    EXPECT_TRUE(record.SourceEquals(kSlotCurrentFeedback, ControlSource(kSourceCurrentSense, 0)));
    EXPECT_EQ(second.GetLoopKind(), kLoopPosition);
    EXPECT_TRUE(second.SourceEquals(kSlotCommandInput, ControlSource(kSourcePwmAndDirection, 0)));
    // Decoding splits code 17 of configuration 1 into the PWM source and the variant, and the
    // variant is kept as device flag 6.
    EXPECT_TRUE(record.GetDeviceFlag(6));
    // The mask 0x5 has bits 0 and 2 set, so the filters with index 0 and 2 move to point 2 while
    // index 1 stays at 0.
    EXPECT_EQ(first.GetFilterPoint(0), 2);
    EXPECT_EQ(first.GetFilterPoint(1), 0);
    EXPECT_EQ(first.GetFilterPoint(2), 2) << "a point the drive does not report moves no filter";

    // Written again, the unknown sources go out as 38.
    transfer.RevertEdits();
    Configuration(edited).SetSecondGainSetEnabled(false);
    fake.ClearLog();
    // The server's value now differs from what both models hold. A write goes by the difference
    // between the models, not by the server's value, so this code must not be set.
    fake.Define(0x2F004B, 0);
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    for (const auto& call : fake.Calls(Fake::kSetInt))
        EXPECT_NE(call.code, 0x2F004B) << "an unchanged source is not written";
}

TEST_F(ConfigurationTransferTest, WholeWriteSequenceImmediateAndBlock)
{
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate ? "immediate" : "block");
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        DefineConfigurationCodes(fake);
        // The two switches start at 1 so that turning them off shows up as a set to 0. 0x47000C
        // starts at 2 and has to come out as 2, so the write must not disturb its bit 1.
        fake.Define(0x24002C, 1);
        fake.Define(0x24002B, 1);
        fake.Define(0x47000C, 2);
        fake.Define(0x240027, 1);
        drive.GetControlBoard().GetFirmware().SetNetworkKind(1);
        DriveConfigurationSettings& e = Configuration(edited);
        e.SetSecondConfigurationEnabled(false);
        e.SetSecondGainSetEnabled(false);
        e.SetDeviceFlag(9, true);
        e.SetStandAloneMode(false);
        e.SetSource(kSlotPositionFeedback, ControlSource(kSourceAuxiliaryEncoder, 0));
        e.SetSource(kSlotVelocityFeedback, ControlSource(kSourceMotorFeedback, 0));
        e.SetSource(kSlotMotorTemperatureInput, ControlSource(kSourceAnalogInput, 0));
        e.SetSource(kSlotCurrentLimitInput, ControlSource(kSourceAnalogInput, 1));
        e.GetConfiguration(0)->SetLoopKind(kLoopVelocity);
        e.GetConfiguration(0)->SetSource(kSlotCommandInput, ControlSource(kSourcePwmAndDirection, 0));
        e.GetConfiguration(0)->SetFilterPoint(0, 2);
        e.GetConfiguration(1)->SetSource(kSlotVelocityLoopOffset, ControlSource(kSourceInterfaceInput, 2));
        e.SetDeviceFlag(6, true);

        DriveConfigurationTransfer transfer(&fake, &drive, &edited);
        EXPECT_TRUE(transfer.WriteToDrive(immediate, true));

        // Writes of single codes: the switches and sources verified as asked,
        // the word, the placements, the masks and the options never.
        const auto verified = [](int code) { return Write(code, true); };
        const auto unverified = [](int code) { return Write(code, false); };
        std::vector<ExpectedCall> expected;
        // Appends one step of the sequence: the calls made in both modes, then the writes that
        // only immediate mode makes. A get that opens a step thus follows the previous step's
        // write in immediate mode, but directly follows its set in block mode.
        auto add = [&](std::initializer_list<ExpectedCall> calls, std::initializer_list<ExpectedCall> writes) {
            expected.insert(expected.end(), calls.begin(), calls.end());
            if (immediate)
                expected.insert(expected.end(), writes.begin(), writes.end());
        };
        add({SetInt(0x24002C, 0)}, {verified(0x24002C)});
        add({Call(Fake::kGetInt, 0x24002C), SetInt(0x24002B, 0)}, {verified(0x24002B)});
        add({Call(Fake::kGetInt, 0x24002B), SetInt(0x2F0063, 1)}, {unverified(0x2F0063)});
        add({Call(Fake::kGetInt, 0x47000C), SetInt(0x47000C, 2)}, {unverified(0x47000C)});
        // Each feedback has a pair of codes that receive the same value. Both are set before the
        // first of them is written, here and in the next step.
        add({SetInt(0x2F004B, 18), SetInt(0x2F004C, 18)}, {verified(0x2F004B), verified(0x2F004C)});
        add({SetInt(0x2F0049, 4), SetInt(0x2F004A, 4)}, {verified(0x2F0049), verified(0x2F004A)});
        add({SetInt(0x2F0001, 20)}, {verified(0x2F0001)});
        add({SetInt(0x2F000E, 21)}, {verified(0x2F000E)});
        // 0x114 is 0x100 + 0x10 + 0x4. Against the torque word 0x112 only the loop field differs,
        // 2 for velocity instead of 1.
        add({SetInt(0x2F0047, 0x114)}, {unverified(0x2F0047)});
        add({SetInt(0x2F004D, 17)}, {verified(0x2F004D)});
        add({SetInt(0x2F0051, 1)}, {unverified(0x2F0051)});
        // Interface input 2 is sent as 24 + 2. It belongs to configuration 1, which was disabled
        // above, so the sources of a disabled configuration are still written.
        add({SetInt(0x2F0060, 26)}, {verified(0x2F0060)});
        // 0x38 is 0x20 + 0x10 + 0x08, the bits of flags 6, 5 and 4. Of these the test sets only
        // flag 6; flag 5 comes with the PWM source, and flag 4 must be on in the edited model as
        // well once the write is done.
        add({Call(Fake::kGetInt, 0x240027), SetInt(0x2F0011, 0x38)}, {unverified(0x2F0011)});
        // Block mode stores the 0x2F and 0x24 codes with one verified write each. 0x47000C belongs
        // to neither group, so it needs a write of its own even here.
        if (!immediate)
            expected.insert(expected.end(), {verified(0x402F0000), verified(0x40240000), unverified(0x47000C)});
        ExpectCalls(fake, expected);
        EXPECT_TRUE(Configuration(drive).Equals(e));
        EXPECT_TRUE(e.GetDeviceFlag(4));
        EXPECT_FALSE(e.IsSecondConfigurationEnabled());
    }
}

TEST_F(ConfigurationTransferTest, CyclicPeriodEncodingAndRefusals)
{
    struct Row {
        double seconds;
        int mantissa;
        int exponent;
    };
    // The period is mantissa times ten to the exponent, in seconds. Trailing zeros move into the
    // exponent, so 250 microseconds become 25 and -5. 256 is still sent whole with -6, while 257
    // loses its last digit and goes out as 25 and -5, which is 250 microseconds.
    const Row rows[] = {{0.001, 1, -3},     {0.000250, 25, -5}, {0.000256, 256, -6},
                        {0.000257, 25, -5}, {0.0005, 5, -4},    {0.002, 2, -3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        fake.Define(0x47000D, 0);
        fake.Define(0x47000E, 0);
        edited.GetNetwork().GetCANOpen().SetCyclicPeriod(row.seconds);
        CANOpenTransfer transfer(&fake, &drive, &edited);
        EXPECT_TRUE(transfer.WriteToDrive(true, false));
        // Both halves are set before either is written, because one without the other is a
        // different period: a mantissa of 25 beside an exponent of -3 would mean 25 milliseconds.
        ExpectCalls(fake, {SetInt(0x47000D, row.mantissa), SetInt(0x47000E, row.exponent), Call(Fake::kWrite, 0x47000D),
                           Call(Fake::kWrite, 0x47000E)});
        // The model keeps the seconds that were asked for, 0.000257 for example, and not the
        // 0.00025 that the codes express.
        EXPECT_EQ(drive.GetNetwork().GetCANOpen().GetCyclicPeriod(), row.seconds);
    }
    // 0.4 microseconds rounds to zero, and 1e10 seconds is far beyond a 32-bit count of
    // microseconds. A refused period must leave no half-set pair behind, so neither code is set
    // and the drive-values model stays at 0.004 in both modes.
    for (double refused : {0.0, 0.0000004, -1.0, kNaN, 1e10, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(refused);
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        fake.Define(0x47000D, 0);
        fake.Define(0x47000E, 0);
        drive.GetNetwork().GetCANOpen().SetCyclicPeriod(0.004);
        edited.GetNetwork().GetCANOpen().SetCyclicPeriod(refused);
        CANOpenTransfer transfer(&fake, &drive, &edited);
        for (bool immediate : {true, false})
            EXPECT_FALSE(transfer.WriteToDrive(immediate, false));
        EXPECT_TRUE(fake.Calls(Fake::kSetInt).empty());
        EXPECT_EQ(drive.GetNetwork().GetCANOpen().GetCyclicPeriod(), 0.004);
    }
}

TEST_F(ConfigurationTransferTest, CanOpenGuardTimeAndLifetimeFactorAsTheStandardHoldsThem)
{
    // Guard time: UNSIGNED16 milliseconds; life time factor: UNSIGNED8.
    fake.Define(0x470008, 0);
    fake.Define(0x470009, 0);
    fake.Define(0x47000C, 1);
    CANOpenSettings& e = edited.GetNetwork().GetCANOpen();
    CANOpenTransfer transfer(&fake, &drive, &edited);
    // Times are rounded to whole milliseconds and clamped to 16 bits: 12.5 becomes 13, and 70000
    // becomes 65535. Negative times and NaN become 0. The NaN row starts with 0 already in the
    // drive-values model and must still produce exactly one set.
    const double guardTimes[][2] = {{0.0125, 13}, {70.0, 65535}, {-1.0, 0}, {kNaN, 0}};
    for (const auto& [seconds, milliseconds] : guardTimes) {
        SCOPED_TRACE(seconds);
        fake.ClearLog();
        e.SetGuardTime(seconds);
        transfer.WriteToDrive(true, false);
        ASSERT_EQ(fake.Calls(Fake::kSetInt).size(), 1u);
        EXPECT_EQ(fake.Calls(Fake::kSetInt)[0].value, milliseconds);
        // Unlike the cyclic period, the guard time is kept as sent, so the first row leaves 0.013
        // seconds in the model and not 0.0125.
        EXPECT_EQ(drive.GetNetwork().GetCANOpen().GetGuardTime(), milliseconds * 0.001);
    }
    double resolution = 0, minimum = 0, maximum = 0;
    transfer.GetRange(0x470008, &resolution, &minimum, &maximum);
    EXPECT_EQ(resolution, 0.001);
    EXPECT_NEAR(maximum, 65.535, 1e-12);
    transfer.GetRange(0x470009, &resolution, &minimum, &maximum);
    EXPECT_EQ(maximum, 255.0);
    EXPECT_EQ(minimum, 0.0);

    // COB-ID filtering keeps bit 0 of the options; automatic recovery alone
    // is no difference.
    fake.ClearLog();
    e.SetCobIdFiltering(true);
    EXPECT_TRUE(transfer.WriteToDrive(false, false));
    EXPECT_EQ(fake.CachedNumber(0x47000C), 3);
    // The options word is read first so that the new bit is merged into it: 1 with bit 1 added is
    // 3. In block mode this 0x47 code is stored by the block write 0x40460000.
    ExpectCalls(fake, {Call(Fake::kGetInt, 0x47000C), SetInt(0x47000C, 3), Call(Fake::kWrite, 0x40460000)});
    fake.ClearLog();
    e.SetAutomaticRecovery(!drive.GetNetwork().GetCANOpen().GetAutomaticRecovery());
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    EXPECT_TRUE(fake.Log().empty());
    transfer.RevertEdits();
    EXPECT_EQ(e.GetAutomaticRecovery(), drive.GetNetwork().GetCANOpen().GetAutomaticRecovery());

    fake.Define(0x470006, 3);
    fake.Define(0x47000D, 5);
    fake.Define(0x47000E, -4);
    fake.Define(0x47000C, 1);
    // Mantissa 5 with exponent -4 is 0.0005 seconds. An options word of 1 has bit 0 set for
    // automatic recovery and bit 1 clear for no COB-ID filtering.
    transfer.ReadIntoModel(0);
    EXPECT_EQ(drive.GetNetwork().GetCANOpen().GetInitialMode(), 3);
    EXPECT_NEAR(drive.GetNetwork().GetCANOpen().GetCyclicPeriod(), 0.0005, 1e-15);
    EXPECT_TRUE(drive.GetNetwork().GetCANOpen().GetAutomaticRecovery());
    EXPECT_FALSE(drive.GetNetwork().GetCANOpen().GetCobIdFiltering());
}

TEST_F(ConfigurationTransferTest, StartupPhaseDetectOnFirstEnable)
{
    for (int code = 0x2A0000; code <= 0x2A0006; ++code)
        fake.Define(code, 0);
    StartupOptionsSettings& e = edited.GetControl().GetStartupOptions();
    e.SetPhaseDetect(StartupOptionsSettings::kPhaseDetectOnFirstEnable);
    e.SetSoftwareEnable(true);
    StartupOptionsTransfer transfer(&fake, &drive, &edited);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // Although immediate mode is asked for, all values are set first and then stored by a single
    // verified block write. 0x2A0002 is defined above but is not among the codes set.
    ExpectCalls(fake, {SetInt(0x2A0000, 0), SetInt(0x2A0003, 0), SetInt(0x2A0004, 1), SetInt(0x2A0001, 1),
                       SetInt(0x2A0005, 0), SetInt(0x2A0006, 0), Write(0x402A0000, true)});
    EXPECT_TRUE(drive.GetControl().GetStartupOptions().Equals(e));

    // A fresh model is filled from the values the write has just left on the fake, so the two can
    // only be equal if decoding undoes encoding.
    DriveModel other;
    StartupOptionsTransfer reader(&fake, &other, &edited);
    reader.ReadIntoModel(0);
    EXPECT_TRUE(other.GetControl().GetStartupOptions().Equals(e));
}

TEST_F(ConfigurationTransferTest, BaudCodesAndNetworkKinds)
{
    {
        fake.Define(3, 0);
        edited.GetNetwork().GetNetwork().SetBaudRate(115200);
        NetworkTransfer transfer(&fake, &drive, &edited);
        EXPECT_TRUE(transfer.WriteToDrive(true, false));
        ExpectCalls(fake, {SetInt(3, 4), Call(Fake::kWrite, 3), Call(Fake::kGetInt, 3)});
        EXPECT_EQ(drive.GetNetwork().GetNetwork().GetBaudRate(), 115200);
    }
    {
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        fake.Define(0x460001, 0);
        drive.GetControlBoard().GetFirmware().SetNetworkKind(1);
        drive.GetNetwork().GetNetwork().SetKind(1);
        edited.GetNetwork().GetNetwork().SetKind(1);
        edited.GetNetwork().GetNetwork().SetBaudRate(500000);
        NetworkTransfer transfer(&fake, &drive, &edited);
        EXPECT_TRUE(transfer.WriteToDrive(false, false));
        // Kind 1 sends the rate in thousands, so 500000 goes out as 500. In block mode the
        // read-back comes before the block write and therefore sees the value that was set, not
        // one that was stored.
        ExpectCalls(fake, {SetInt(0x460001, 500), Call(Fake::kGetInt, 0x460001), Call(Fake::kWrite, 0x40460000)});
        EXPECT_EQ(edited.GetNetwork().GetNetwork().GetBaudRate(), 500000);
    }
    // Rates and codes without a counterpart give 0. For kind 1 decoding multiplies by 1000, which
    // would overflow for the largest int32, so the result is expected to stop at that limit.
    EXPECT_EQ(NetworkTransfer::BaudToCode(0, 12345), 0);
    EXPECT_EQ(NetworkTransfer::CodeToBaud(0, 8), 0);
    EXPECT_EQ(NetworkTransfer::CodeToBaud(1, std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(NetworkTransfer::CodeToBaud(6, 4), 0);
}

TEST_F(ConfigurationTransferTest, NetworkKindWithoutAProtocolValueSetsNothing)
{
    fake.Define(0x240030, 0);
    fake.Define(0x460005, 0);
    drive.GetNetwork().GetNetwork().SetKind(4);
    edited.GetNetwork().GetNetwork().SetKind(5);
    edited.GetNetwork().GetNetwork().SetAddress(9);
    NetworkTransfer transfer(&fake, &drive, &edited);
    // Kind 5 cannot be expressed, so the call returns false and the drive-values model keeps kind
    // 4. The address is independent of that and is still written and taken over.
    EXPECT_FALSE(transfer.WriteToDrive(true, false));
    ExpectCalls(fake, {SetInt(0x460005, 9), Call(Fake::kWrite, 0x460005), Call(Fake::kGetInt, 0x460005)});
    EXPECT_EQ(drive.GetNetwork().GetNetwork().GetKind(), 4);
    EXPECT_EQ(drive.GetNetwork().GetNetwork().GetAddress(), 9);

    fake.ClearLog();
    edited.GetNetwork().GetNetwork().SetKind(7);
    // Only the kind is left to send, since the address already agrees after the failed call. Kind
    // 7 does have a protocol value, 2.
    EXPECT_TRUE(transfer.WriteToDrive(true, false));
    ExpectCalls(fake, {SetInt(0x240030, 2), Call(Fake::kWrite, 0x240030)});
    EXPECT_EQ(drive.GetNetwork().GetNetwork().GetKind(), 7);

    // A protocol-selectable firmware reports the protocol it runs.
    DriveModel reader;
    reader.GetControlBoard().GetFirmware().SetNetworkKind(4);
    fake.Define(0x240030, 1);
    fake.Define(0x460002, 0x0A000001);
    NetworkTransfer readTransfer(&fake, &reader, &edited);
    readTransfer.ReadIntoModel(0);
    // The firmware states kind 4, but protocol value 1 selects kind 3, and the protocol wins.
    EXPECT_EQ(reader.GetNetwork().GetNetwork().GetKind(), 3);
    EXPECT_TRUE(reader.GetNetwork().GetNetwork().GetProtocolSelectable());
    EXPECT_EQ(reader.GetNetwork().GetNetwork().GetIpAddress(), 0x0A000001);
}

TEST(GearingRatioTest, Reduction)
{
    struct Row {
        double input;
        double output;
        double reducedInput;
        double reducedOutput;
    };
    // Both counts are divided by their common factors and keep their signs: 1000 and 250 share
    // 250, -12 and 18 share 6. A zero beside 6 reduces to 0 and 1, and NaN counts as 0. The common
    // factor 257 is left in place, so 514 and 771 come back unchanged. 2147483647 is the int32
    // limit to which 1e12 is cut.
    const Row rows[] = {
        {1000, 250, 4, 1},
        {6, 4, 3, 2},
        {0, 0, 0, 0},
        {0.2, -0.3, 0.2, -0.3},  // rounds to a pair of zeros: left as it is
        {257 * 2, 257 * 3, 257 * 2, 257 * 3},
        {-12, 18, -2, 3},
        {0, 6, 0, 1},
        {kNaN, 4, 0, 1},
        {1e12, 2, 2147483647.0, 2},  // saturated (a prime), then nothing in common
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.input << ":" << row.output);
        Gearing gearing;
        gearing.SetInputCounts(row.input);
        gearing.SetOutputCounts(row.output);
        ReduceGearingRatio(gearing);
        EXPECT_EQ(gearing.GetInputCounts(), row.reducedInput);
        EXPECT_EQ(gearing.GetOutputCounts(), row.reducedOutput);
    }
}

}  // namespace
