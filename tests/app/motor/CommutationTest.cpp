// The commutation record, the angle units, the process-wide commutation cache
// and the single-parameter writers, over the recording fake server.

#include "MotorFixture.h"

#include <cmath>
#include <functional>

#include "app/motor/CommutationCache.h"
#include "app/motor/CommutationSettings.h"
#include "app/motor/ServerCalls.h"
#include "platform/com/ComError.h"

namespace motor_test {
namespace {

// Checks commutation settings by comparing exact, ordered logs of the calls that reach a fake
// server. The record's presets and the angle conversions are tested on values alone, while the
// cache and the parameter writers are driven through the fake. The cache is static state shared by
// the whole process, so its tests reset it, seed the fake's parameters, clear the call log and
// then act. The first access to an unloaded cache performs one load of ten reads, and later
// accesses and writes work from that copy.
constexpr int kDevice = 0x2D0003;
constexpr int kHallAngle1 = 0x3001F;
constexpr int kMask = 0x3001E;

// Builds the log expected from one table write: eight angles at consecutive ids from 0x3001F
// (state 7 is 0x30026), then the mask, then one WriteParameterToDrive that follows all nine
// values. The vectors are compared in order, so a mask sent before the angles would fail.
std::vector<std::string> HallTableWrite(const CommutationSettings::HallAngles& angles, int mask)
{
    std::vector<std::string> calls;
    for (int state = 0; state < 8; ++state)
        calls.push_back(PellixCall("SetParameterValueInt", kHallAngle1 + state, angles[state]));
    calls.push_back(PellixCall("SetParameterValueInt", kMask, mask));
    calls.push_back(PellixCall("WriteParameterToDrive", 0x40030000));
    return calls;
}

// Takes the first list by value, so it can be extended and returned without changing the caller's
// list.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// One record passes through all the presets in turn, so a field that a preset forgets to replace
// would still show the previous preset's value.
TEST_F(MotorTest, TheRecordStartsAtTheDefaultsAndItsPresetsSetSpacingTableAndHallAngles)
{
    CommutationSettings settings;
    EXPECT_EQ(settings.motorType, "Brushless");
    EXPECT_EQ(settings.feedbackDevice, 3);
    EXPECT_EQ(settings.hallSpacing, "120");
    EXPECT_EQ(settings.indexAnglesValid, 1);
    EXPECT_EQ(settings.hallAngles, (CommutationSettings::HallAngles{0, 10922, 54613, 0, 32768, 21845, 43690, 0}));
    // Bit n of the mask stands for hall state n: 126 is binary 01111110, so states 1 to 6 are
    // valid and 0 and 7 are not. The mask is what separates the real angle 0 of state 3 from the
    // filler zeros of states 0 and 7.
    EXPECT_EQ(settings.validHallMask, 126);
    EXPECT_EQ(settings.hallAngleClockwise, 240.0);
    EXPECT_EQ(settings.hallAngleCounterClockwise, 60.0);
    EXPECT_EQ(settings.indexAngleClockwise, 0.0);
    EXPECT_EQ(settings.indexAngleCounterClockwise, 0.0);
    EXPECT_EQ(settings.commutationMode, 2);
    EXPECT_EQ(settings.synchronizationMode, 0);
    EXPECT_EQ(settings.feedbackCode, 0);

    settings.SetHallTable60();
    EXPECT_EQ(settings.hallSpacing, "60");
    EXPECT_EQ(settings.hallAngles, (CommutationSettings::HallAngles{21845, 10922, 0, 0, 32768, 0, 43690, 54613}));
    // 219 is binary 11011011, which leaves out states 2 and 5, the two filler zeros here; the 0 of
    // state 3 is again a real angle.
    EXPECT_EQ(settings.validHallMask, 219);
    EXPECT_EQ(settings.hallAngleClockwise, 0.0);
    EXPECT_EQ(settings.hallAngleCounterClockwise, 180.0);

    settings.SetOtherHallTable();
    EXPECT_EQ(settings.hallSpacing, "Other");
    EXPECT_EQ(settings.hallAngles, CommutationSettings::HallAngles{});
    EXPECT_EQ(settings.validHallMask, 255);
    // -1 marks an angle as not set, because 0 is a usable angle.
    EXPECT_EQ(settings.hallAngleClockwise, -1.0);
    EXPECT_EQ(settings.hallAngleCounterClockwise, -1.0);

    settings.SetDefaultHallTable();
    EXPECT_EQ(settings.hallSpacing, "120");
    EXPECT_EQ(settings.validHallMask, 126);
    EXPECT_EQ(settings.hallAngleClockwise, 240.0);
}

TEST_F(MotorTest, AnglesConvertByTruncationAndNotSetIsCarriedUnchanged)
{
    struct Row {
        double degrees;
        int units;
    };
    for (const Row& row :
         {Row{60.0, 10922}, Row{120.0, 21845}, Row{180.0, 32767}, Row{0.0, 0}, Row{-1.0, -1}, Row{1e12, 2147483647}}) {
        SCOPED_TRACE(row.degrees);
        EXPECT_EQ(DegreesToAngleUnits(row.degrees), row.units);
    }
    // NaN has no integer value, so converting it needs a defined result, here 0.
    EXPECT_EQ(DegreesToAngleUnits(std::nan("")), 0);
    // Scaled like an ordinary angle, -1 would come back as about -0.0055 and lose its meaning as
    // not set.
    EXPECT_EQ(AngleUnitsToDegrees(-1), -1.0);
    EXPECT_NEAR(AngleUnitsToDegrees(10922), 59.99634, 1e-5);
    EXPECT_NEAR(AngleUnitsToDegrees(32768), 180.0000044, 1e-6);
}

TEST_F(MotorTest, TheCacheReadsOnceAndWritesWhatItsOperationsAsk)
{
    // These angles, and the mask 5 seeded below, match no preset, so a write shows whether its
    // values came from the drive or from a table.
    const CommutationSettings::HallAngles drive{1, 2, 3, 4, 5, 6, 7, 8};
    struct Row {
        const char* what;
        int device;
        std::function<void()> action;
        std::vector<std::string> writes;
        bool encoder;
        bool halls;
    };
    const auto table120 = CommutationSettings::kHallTable120;
    const auto table60 = CommutationSettings::kHallTable60;
    const Row rows[] = {
        {"device 3 sets both and writes back 3",
         3,
         [] { CommutationCache::WriteFeedbackDevice(); },
         {PellixCall("SetParameterValueInt", kDevice, 3), PellixCall("WriteParameterToDrive", 0x502D0000)},
         true,
         true},
        {"device 1 is the encoder alone",
         1,
         [] { CommutationCache::WriteFeedbackDevice(); },
         {PellixCall("SetParameterValueInt", kDevice, 1), PellixCall("WriteParameterToDrive", 0x502D0000)},
         true,
         false},
        {"device 2 is the halls alone",
         2,
         [] { CommutationCache::WriteFeedbackDevice(); },
         {PellixCall("SetParameterValueInt", kDevice, 2), PellixCall("WriteParameterToDrive", 0x502D0000)},
         false,
         true},
        {"device 0 clears both",
         0,
         [] { CommutationCache::WriteFeedbackDevice(); },
         {PellixCall("SetParameterValueInt", kDevice, 0), PellixCall("WriteParameterToDrive", 0x502D0000)},
         false,
         false},
        {"device 4 clears both",
         4,
         [] { CommutationCache::WriteFeedbackDevice(); },
         {PellixCall("SetParameterValueInt", kDevice, 0), PellixCall("WriteParameterToDrive", 0x502D0000)},
         false,
         false},
        {"setters change the cache alone until a write",
         0,
         [] {
             // The setter has to load before it changes the flag. Otherwise the first getter would
             // load device 0 afterwards and overwrite the hall flag just set.
             CommutationCache::SetHallSensorUsed(true);
             CommutationCache::SetEncoderUsed(false);
         },
         {},
         false,
         true},
        {"set flags are what the device write stores",
         1,
         [] {
             // Device 1 loads as encoder alone; adding the halls, worth 2, makes the stored value
             // 1 + 2 = 3.
             CommutationCache::SetHallSensorUsed(true);
             CommutationCache::WriteFeedbackDevice();
         },
         {PellixCall("SetParameterValueInt", kDevice, 3), PellixCall("WriteParameterToDrive", 0x502D0000)},
         true,
         true},
        {"clearing with clear and write false changes the mask alone", 3,
         [] {
             // The loaded angles 1 to 8 survive and the mask goes from 5 to 255, which the
             // following table write makes visible.
             CommutationCache::ClearHallTable(false, false);
             CommutationCache::WriteHallTable();
         },
         HallTableWrite(drive, 255), true, true},
        {"clearing with both writes \"0\" and then the zero table", 3,
         [] { CommutationCache::ClearHallTable(true, true); },
         Joined({PellixCall("SetParameterString", 0x1E000D, "0"), PellixCall("WriteParameterToDrive", 0x1E000D)},
                HallTableWrite({}, 255)),
         true, true},
        {"the 60-degree table", 3, [] { CommutationCache::SetHallTable60(true); }, HallTableWrite(table60, 219), true,
         true},
        {"the 120-degree table", 3, [] { CommutationCache::SetHallTable120(true); }, HallTableWrite(table120, 126),
         true, true},
        {"a table set without write stays in the cache",
         3,
         [] { CommutationCache::SetHallTable120(false); },
         {},
         true,
         true},
        {"writing the table of an unloaded cache writes the drive's", 3, [] { CommutationCache::WriteHallTable(); },
         HallTableWrite(drive, 5), true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without the reset, the values loaded by the previous row would answer this one and the
        // new seeds would never be read.
        CommutationCache::Reset();
        Int(kDevice, row.device);
        for (int state = 0; state < 8; ++state)
            Int(kHallAngle1 + state, drive[state]);
        Int(kMask, 5);
        fake->ClearCalls();
        row.action();
        // Writes are compared before the getters run, so they are those of the action itself.
        EXPECT_EQ(Writes(), row.writes);
        // The getters also force a load where the action made none, so the ten-read check below
        // holds for all rows.
        EXPECT_EQ(CommutationCache::IsEncoderUsed(), row.encoder);
        EXPECT_EQ(CommutationCache::IsHallSensorUsed(), row.halls);
        // One load: the device, the eight angles and the mask, in that order.
        std::vector<std::string> load{PellixCall("GetParameterValueInt", kDevice)};
        for (int state = 0; state < 8; ++state)
            load.push_back(PellixCall("GetParameterValueInt", kHallAngle1 + state));
        load.push_back(PellixCall("GetParameterValueInt", kMask));
        EXPECT_EQ(Calls({"GetParameterValueInt"}), load);
    }
}

TEST_F(MotorTest, AFailedLoadLeavesTheCacheUnloadedAndTheNextAccessReadsAgain)
{
    Int(kDevice, 3);
    CommutationCache::SetHallTable60(false);
    CommutationCache::Reset();
    FakePellix::Answer failed;
    failed.hr = E_FAIL;
    // The mask is the last of the ten reads, so the failure comes after nine values have already
    // arrived; even then the cache must not count as loaded.
    fake->SetAnswer("GetParameterValueInt", kMask, failed);
    fake->ClearCalls();
    EXPECT_THROW(CommutationCache::IsEncoderUsed(), _com_error);
    EXPECT_THROW(CommutationCache::SetHallTable120(true), _com_error);
    // Two failed accesses at ten reads each: the second starts again from the device. It also
    // throws before its table is sent, so no write is logged.
    EXPECT_EQ(fake->CountCalls("GetParameterValueInt"), 20u);
    EXPECT_TRUE(Writes().empty());

    Int(kMask, 126);
    fake->ClearCalls();
    EXPECT_TRUE(CommutationCache::IsHallSensorUsed());
    EXPECT_EQ(fake->CountCalls("GetParameterValueInt"), 10u);
    EXPECT_TRUE(CommutationCache::IsEncoderUsed());
    // The count stays at 10 because the second getter is answered from the cache.
    EXPECT_EQ(fake->CountCalls("GetParameterValueInt"), 10u);

    // Without a server every access raises E_POINTER.
    CommutationCache::Reset();
    // The cache was reset first, so values loaded earlier cannot hide the lack of a server.
    server.pellix.Release();
    try {
        CommutationCache::Load();
        ADD_FAILURE() << "no exception";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
}

TEST_F(MotorTest, TheCommutationTypeIsTheExactTypeNameAndTheHallPhasingIsWrittenAlone)
{
    struct Row {
        const char* type;
        int code;
    };
    for (const Row& row :
         {Row{"Brush", 1}, Row{"Brushless", 2}, Row{"Linear Brushless", 3}, Row{"AC Induction", 4},
          Row{"Linear AC Induction", 5}, Row{"brushless", 0}, Row{"No Motor Type Selected", 0}, Row{"", 0}}) {
        SCOPED_TRACE(row.type);
        fake->ClearCalls();
        WriteMotorCommutationType(row.type);
        // The whole log is compared, not just the writes, so a stray read or a cache load would
        // fail too.
        EXPECT_EQ(Calls(), (std::vector<std::string>{PellixCall("SetParameterValueInt", 0x2D0004, row.code),
                                                     PellixCall("WriteParameterToDrive", 0x402D0000)}));
    }
    fake->ClearCalls();
    WriteMotorHallPhasing("120");
    EXPECT_EQ(Calls(), (std::vector<std::string>{PellixCall("SetParameterString", 0x1E000D, "120"),
                                                 PellixCall("WriteParameterToDrive", 0x1E000D)}));

    // The text wrapper: Windows-1252 in, the server's failure out.
    fake->ClearCalls();
    // The literal is split because a hex escape takes all the hex digits that follow: "\xB0C"
    // would be read as one escape. Byte 0xB0 is the degree sign in Windows-1252 and must reach the
    // server as U+00B0.
    EXPECT_EQ(SetParameterString(server.pellix, 0x2D0001,
                                 "\xB0"
                                 "C"),
              PARAMETER_ERRORS(0));
    EXPECT_EQ(Calls(), std::vector<std::string>{PellixCall("SetParameterString", 0x2D0001, "\u00B0C")});
    fake->Fail("SetParameterString", E_INVALIDARG);
    try {
        SetParameterString(server.pellix, 0x2D0001, "x");
        ADD_FAILURE() << "no exception";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_INVALIDARG);
        // The error carries the interface id as well as the HRESULT, so a handler can tell which
        // interface failed.
        EXPECT_EQ(error.InterfaceId(), IID_IPellix);
    }
    // A null interface pointer is reported through the same exception type as a failed call.
    EXPECT_THROW(SetParameterString(nullptr, 0x2D0001, "x"), _com_error);
}

}  // namespace
}  // namespace motor_test
