// Migration of project values between firmware versions, and the derived
// values the store brings in step before a project is written.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "server/store/DriveParameterStore.h"

namespace {
namespace project_migration_test {

// A failed read is reported with the id in hex but does not stop the test; the caller then goes on
// with 0.
uint32_t Word(CParameterData& block, uint32_t id)
{
    uint32_t value = 0;
    EXPECT_EQ(block.GetRawValue(id, value), kBlockOk) << std::hex << id;
    return value;
}

// The upper half of an id goes with its block throughout these tests: 0x2F with
// driveConfigurationData, 0x28 with faultHandlerParamData, 0x35 with faultHandlerDelayParamData.
// An id used with another block would be refused and reported here.
void SetWord(CParameterData& block, uint32_t id, uint32_t value)
{
    EXPECT_EQ(block.SetRawValue(id, value, {}), kBlockOk) << std::hex << id;
}

// Puts a value in front of every step that shows, afterwards, whether the
// step ran.
void PlaceMarkers(CDriveParameterStore& s)
{
    // The number beside each line is the label that StepsThatRan gives the step. A marker changed
    // here needs its counterpart there changed too, or the step seems not to have run.
    s.commutationParameters.currentLoopMotorType = 9;              // 2.3
    // The upper half of 0x50001 is 5. Step 2.8 moves it to outputOneSourceUpper, where
    // StepsThatRan looks for it.
    s.analogOutputData.outputOneSource = 0x50001;                  // 2.8
    s.commandProfilerParameters.changeLimits[0] = 7.0;             // 4.2
    // 999 is a value that step 3.6 does not produce, since its results for this word are sums of
    // 64 and 128. Anything else found afterwards therefore means that the step ran.
    SetWord(s.driveConfigurationData, 0x2F0027, 999);              // 3.6
    SetWord(s.faultHandlerParamData, 0x280003, 6);                 // 4.6
    SetWord(s.faultHandlerParamData, 0x280033, 0);                 // 3.4
    s.currentLoopControlData.ratedLineFrequency = 1;               // 5.0
    // The smallest response time that step 5.2 resets to 0; 0x7FFF is kept, as
    // ReleaseStepsMoveEventAndModeValues checks.
    SetWord(s.faultHandlerDelayParamData, 0x350011, 0x8000);       // 5.2
    s.canOpenParameters.canOptions = 0;                            // 5.4
    s.applyBrakeParameters.quickStopDecelerationLimit = 0.3;       // 5.6
    s.storedSetupSoftwareData.orvaneOption = 5;                    // 5.7
    s.amplifierTemperatureData.thermistorConfigurationOption = 3;  // 5.1
    // One marker with two outcomes: step 2.6 leaves 0xFFFF0000 in a plain migration and 0xFF000001
    // when a firmware update changes the feedback sensor.
    s.canOpenParameters.nodeId = 1;                                // 2.6
    SetWord(s.driveConfigurationData, 0x2F0047, 999);              // 5.21
    s.storedSetupSoftwareData.gainConfigSwitchStateWord = 4;       // 5.23
    // Step 7.0 carries the whole number over into the float field. That field starts at 0 so that
    // the copy can be seen, and 1234 is exact as a float.
    s.encoderData.encoderResolution = 1234;                        // 7.0
    s.encoderData.encoderResF = 0.0f;
    s.encoderData.analogFeedbackPositionScaling = 1.5f;  // 7.1
    s.storedSetupSoftwareData.auxEncoderPresent = 1;     // feedback change
}

// Turns the state of a migrated store back into step names by looking for what each step does to
// its marker. Returning a set lets a failed comparison print the names of the steps that differ.
std::set<std::string> StepsThatRan(CDriveParameterStore& s)
{
    std::set<std::string> ran;
    const auto note = [&](const char* step, bool happened) {
        if (happened)
            ran.insert(step);
    };
    note("2.3", s.currentLoopControlData.motorType == 9);
    note("2.8", s.analogOutputData.outputOneSourceUpper == 5);
    note("4.2", s.commandProfilerParameters.changeLimits[4] == 7.0);
    // Here and for 5.21 the derived word depends on other settings, so the check is only that the
    // marker is gone.
    note("3.6", Word(s.driveConfigurationData, 0x2F0027) != 999);
    note("4.6", Word(s.faultHandlerParamData, 0x280037) == 6);
    note("3.4", Word(s.faultHandlerParamData, 0x280033) == 1);
    note("5.0", s.currentLoopControlData.ratedLineFrequencyVariable == 50);
    note("5.2", Word(s.faultHandlerDelayParamData, 0x350011) == 0);
    note("5.4", s.canOpenParameters.canOptions == 2);
    note("5.6", s.applyBrakeParameters.quickStopDecelerationLimitVelocityMode == 0.3);
    note("5.7", s.storedSetupSoftwareData.orvaneOption == 0);
    note("5.1", s.amplifierTemperatureData.thermistorConfigurationOption == 0);
    // This note and the next read the same field, so at most one of them can enter the set.
    note("2.6", s.canOpenParameters.nodeId == 0xFFFF0000);
    note("2.6 marks", s.canOpenParameters.nodeId == 0xFF000001);
    note("5.21", Word(s.driveConfigurationData, 0x2F0047) != 999);
    note("5.23", s.storedSetupSoftwareData.gainConfigSwitchStateWord == 0);
    note("7.0", s.encoderData.encoderResF == 1234.0f);
    note("7.1", s.encoderData.analogFeedbackPositionScaling == 0.0f);
    note("feedback", s.storedSetupSoftwareData.auxEncoderPresent == 0);
    return ran;
}

// Which steps run for a project version, a target version, the release
// number of the firmware the store describes and a firmware update that
// changes the feedback sensor.
TEST(ProjectMigration, StepsByVersion)
{
    // The release goes into the store's controlBoardFirmwareValues, apart from the two version
    // texts. prepare can change the store further, result is what MigrateProjectData returns, and
    // ran must match exactly, so a step that runs without being listed fails too.
    struct Case {
        const char* project;
        const char* target;
        uint32_t release;  // d
        std::function<void(CDriveParameterStore&)> prepare;
        int32_t result;
        std::set<std::string> ran;
    };
    const auto nothing = [](CDriveParameterStore&) {};
    // A firmware update for a drive whose feedback type (5) differs from the
    // project's (0).
    const auto feedbackUpdate = [](CDriveParameterStore& s) {
        // The queued block is what makes this a firmware update. Its bytes do not matter here;
        // FeedbackChangeByType queues a single 0.
        s.firmwareBurnData.QueueDataBlock({1, 2, 3});
        s.controlBoardFirmwareValues.word0C = 5;
    };
    // The first two rows differ in the release alone, and 3.4 joins at release 4; it also runs
    // where project and target are equal. Project 3.4.1 still gets 3.6, project 3.7.0 does not.
    // Among the numeric texts, project 10 gets 4.6 and project 20 does not, while 5.21 and 5.23
    // run for target 1600 but not for 40.
    const Case cases[] = {
        {"TORQUE MODE 2.2.0", "TORQUE MODE 5.0.0", 0, nothing, 1, {"2.3", "2.8", "4.2", "3.6", "2.6"}},
        {"TORQUE MODE 2.2.0", "TORQUE MODE 5.0.0", 4, nothing, 1, {"2.3", "2.8", "4.2", "3.6", "2.6", "3.4"}},
        {"TORQUE MODE 2.2.0", "TORQUE MODE 2.3.0", 4, nothing, 1, {"2.3", "3.4"}},
        // Lower case is the same version.
        {"torque mode 2.2.0", "TORQUE MODE 2.3.0", 0, nothing, 1, {"2.3"}},
        {"X 2.3.0", "X 2.3.0", 4, nothing, 1, {"3.4"}},
        {"X 2.3.0", "X 2.3.0", 0, nothing, 1, {}},
        {"X 3.4.1", "X 4.6.0", 0, nothing, 1, {"4.2", "3.6"}},
        {"X 3.7.0", "X 4.6.0", 0, nothing, 1, {"4.2"}},
        // Numeric texts name a release; a numeric target has version number 0.
        {"0 20 1 0", "0 40 1 0", 40, nothing, 1, {"5.0", "5.2", "5.4", "5.6", "5.7", "5.1"}},
        {"0 10 1 0",
         "0 1600 1 0",
         1600,
         nothing,
         1,
         {"4.6", "5.0", "5.2", "5.4", "5.6", "5.7", "5.1", "5.21", "5.23", "7.0", "7.1"}},
        {"0 1536 1 0", "0 1600 1 0", 1600, nothing, 1, {"7.0", "7.1"}},
        {"0 1792 1 0", "0 1800 1 0", 1800, nothing, 1, {}},
        // A project version 0 takes the release path; its release number is
        // the word after the first blank ("MODE": 0).
        {"TORQUE MODE 0.0.1",
         "TORQUE MODE 7.0.3",
         0,
         nothing,
         1,
         {"2.8", "4.2", "3.6", "4.6", "5.0", "5.2", "5.4", "5.6", "5.7", "5.1", "5.21", "5.23", "7.0"}},
        // 7.1 is for targets below 7.1 only.
        {"TORQUE MODE 0.0.1",
         "TORQUE MODE 7.1.0",
         1600,
         nothing,
         1,
         {"2.8", "4.2", "3.6", "4.6", "5.0", "5.2", "5.4", "5.6", "5.7", "5.1", "5.21", "5.23", "7.0"}},
        // A target that names no version: every lower bound on it fails.
        {"X 2.2.0", "", 0, nothing, 1, {}},
        // No blank: the release is unknown and no release step runs.
        {"TORQUEMODE", "TORQUE MODE 7.0.3", 1600, nothing, 1, {}},
        // The feedback sensor changed with a firmware update.
        {"X 2.3.0", "X 2.3.0", 0, feedbackUpdate, 1, {"2.6 marks", "feedback"}},
        // User units that cannot be carried over end the migration after 7.1.
        {"0 10 1 0",
         "0 1600 1 0",
         1600,
         [&](CDriveParameterStore& s) {
             // The same update as in the row above, but here "feedback" is missing from the
             // expected steps: the migration returns 0 before the feedback change. What the
             // earlier steps did stays in the store.
             feedbackUpdate(s);
             SetWord(s.driveConfigurationData, 0x2F0006, 4);  // Position_Loop_Feedback, copied by 3.6
             // Step 3.6 would copy this word from 0x2F0006, but it does not run for a numeric
             // target, so the test sets the copy itself.
             SetWord(s.driveConfigurationData, 0x2F0017, 4);
         },
         0,
         {"4.6", "5.0", "5.2", "5.4", "5.6", "5.7", "5.1", "2.6 marks", "5.21", "5.23", "7.0", "7.1"}},
    };
    // The order matters: markers first, then the release, then prepare, which may overwrite
    // either. Each case gets a new store, because a migration leaves its changes behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.project) + " -> " + c.target + ", release " + std::to_string(c.release));
        const auto store = std::make_unique<CDriveParameterStore>();
        PlaceMarkers(*store);
        store->controlBoardFirmwareValues.releaseNumber = c.release;
        c.prepare(*store);
        // An EXPECT rather than an ASSERT, so that the steps are still compared when the result is
        // wrong, and the remaining cases still run.
        EXPECT_EQ(store->MigrateProjectData(c.project, c.target), c.result);
        EXPECT_EQ(StepsThatRan(*store), c.ran);
    }
}

TEST(ProjectMigration, CommutationValuesMoveToTheCurrentLoop)
{
    const auto s = std::make_unique<CDriveParameterStore>();
    CCommutationParameters& c = s->commutationParameters;
    // The values differ from each other, so a value that lands in the wrong field of the current
    // loop is noticed.
    c.currentLoopSynchronizationMode = 4;
    c.currentLoopEncoderDirection = 1;
    c.auxiliaryCommutationMode = 2;
    c.encoderCountsPerElectricalCycle = 4096;
    c.nullTorqueHallSynchronizationAngle1 = 100;
    // 0xFFFF stands for an angle that is not set. It is copied unchanged, and it also makes the
    // hall feedback count as unavailable in the last check.
    c.nullTorqueHallSynchronizationAngle2 = 0xFFFF;
    c.nullTorqueIndexSynchronizationAngle1 = 300;
    c.nullTorqueIndexSynchronizationAngle2 = 400;
    c.nullTorqueAngleAtEncoderZero = 500;
    c.validHallStateMask = 126;
    c.hallAngles[7] = 43680;
    // These two stay within the current loop block and only change fields: A becomes the
    // proportional gain, B the integral gain. Both are exact in binary, so they can be compared
    // with ==.
    s->currentLoopControlData.fluxGainA = 0.25;
    s->currentLoopControlData.fluxGainB = 0.5;

    // 2.2.9 lies just below 2.3.0, the version that brings the move, so the step has to run.
    ASSERT_EQ(s->MigrateProjectData("X 2.2.9", "X 2.3.0"), 1);
    const CCurrentLoopControlData& loop = s->currentLoopControlData;
    EXPECT_EQ(loop.synchronizationMode, 4u);
    EXPECT_EQ(loop.encoderDirection, 1u);
    EXPECT_EQ(loop.auxiliaryCommutationMode, 2u);
    EXPECT_EQ(loop.encoderCountsPerElectricalCycle, 4096);
    EXPECT_EQ(loop.nullTorqueHallSynchronizationAngle2, 0xFFFFu);
    EXPECT_EQ(loop.nullTorqueIndexSynchronizationAngle2, 400u);
    EXPECT_EQ(loop.nullTorqueAngleAtEncoderZero, 500u);
    EXPECT_EQ(loop.validHallStateMask, 126u);
    EXPECT_EQ(loop.hallAngles[7], 43680u);
    // The last check below reads availability as two flags, 1 for hall and 2 for index. Angle 1 of
    // the hall pair is set and angle 2 is not, and that is enough to lose the 1.
    EXPECT_EQ(loop.fluxRefProportionalGain, 0.25);
    EXPECT_EQ(loop.fluxRefIntegralGain, 0.5);
    // An unset hall angle: only the index feedback is available.
    EXPECT_EQ(s->storedSetupSoftwareData.feedbackAvailability, 2u);
}

// Feedback availability from the current loop's angles, when the project
// does not say it (3.0).
TEST(ProjectMigration, FeedbackAvailabilityFromSynchronizationAngles)
{
    struct Case {
        uint32_t hall1, index1, availabilityBefore, expected;
    };
    // Hall adds 1 and index adds 2, each unless its angle is 0xFFFF: both set give 3, both unset
    // give 0. In the last row the project already says 2, and the angles, which would give 3, do
    // not change it.
    const Case cases[] = {
        {0, 0, 0, 3}, {0xFFFF, 0, 0, 2}, {0, 0xFFFF, 0, 1}, {0xFFFF, 0xFFFF, 0, 0}, {0, 0, 2, 2},
    };
    for (const Case& c : cases) {
        const auto s = std::make_unique<CDriveParameterStore>();
        s->currentLoopControlData.nullTorqueHallSynchronizationAngle1 = c.hall1;
        s->currentLoopControlData.nullTorqueIndexSynchronizationAngle1 = c.index1;
        s->storedSetupSoftwareData.feedbackAvailability = c.availabilityBefore;
        // From 2.3 on, so the commutation values stay where they are.
        ASSERT_EQ(s->MigrateProjectData("X 2.5.0", "X 3.0.0"), 1);
        EXPECT_EQ(s->storedSetupSoftwareData.feedbackAvailability, c.expected) << c.hall1 << " " << c.index1;
    }
}

TEST(ProjectMigration, ControlStructureFromLoopSources)
{
    struct Case {
        // The first five are the sources put into the configuration, the other three the words
        // step 3.6 derives from them: psc is read from 0x2F0041, dcm from 0x2F0027 and csc from
        // 0x2F004D.
        uint32_t current, velocity, position, trajectory, db;
        uint32_t psc, dcm, csc;
    };
    // csc follows the sources: current 3 leads to the velocity source, 6 to the position source, 5
    // to the trajectory source, and any other value here is the result. So {3, 6, 5, 9} ends at 9
    // and {3, 4, ...} at 4. In these rows dcm is 64 for a current source of 3 plus 128 where a 6
    // is followed, and psc is db plus 2 where one of the first three sources is 5.
    const Case cases[] = {
        {3, 6, 2, 0, 0, 0, 192, 2}, {3, 6, 5, 9, 0, 2, 192, 9},  // source 5: the trajectory generator's
        {3, 4, 2, 0, 0, 0, 64, 4},  {6, 1, 8, 0, 1, 1, 128, 8}, {1, 5, 2, 0, 1, 3, 0, 1}, {5, 1, 2, 11, 0, 2, 0, 11},
    };
    for (const Case& c : cases) {
        const auto s = std::make_unique<CDriveParameterStore>();
        CDriveConfigurationData& k = s->driveConfigurationData;
        SetWord(k, 0x2F0000, c.current);
        SetWord(k, 0x2F0002, c.velocity);
        SetWord(k, 0x2F0005, c.position);
        SetWord(k, 0x2F0004, c.trajectory);
        SetWord(k, 0x2F0012, c.db);
        // 21 and 22 are used in none of the rows, so finding them in 0x2F0013 and 0x2F0017 shows
        // plain copies of these two words.
        SetWord(k, 0x2F0003, 21);
        SetWord(k, 0x2F0006, 22);
        // Project 3.6.0 still gets the step while 3.7.0 does not, as StepsByVersion shows, so this
        // pair runs it.
        ASSERT_EQ(s->MigrateProjectData("X 3.6.0", "X 3.7.0"), 1);
        EXPECT_EQ(Word(k, 0x2F0041), c.psc) << c.current << c.velocity << c.position;
        EXPECT_EQ(Word(k, 0x2F0027), c.dcm) << c.current << c.velocity << c.position;
        EXPECT_EQ(Word(k, 0x2F004D), c.csc) << c.current << c.velocity << c.position;
        EXPECT_EQ(Word(k, 0x2F0013), 21u);
        EXPECT_EQ(Word(k, 0x2F0017), 22u);
    }
}

TEST(ProjectMigration, ReleaseStepsMoveEventAndModeValues)
{
    const auto s = std::make_unique<CDriveParameterStore>();
    SetWord(s->faultHandlerParamData, 0x280032, 3);
    // From here on the numbers 11 to 20 are all different. Each turns up once in the checks below,
    // so two values that changed places would be found.
    SetWord(s->faultHandlerDelayParamData, 0x350004, 11);
    SetWord(s->faultHandlerDelayParamData, 0x35000F, 12);
    s->faultRecoveryTimeData.times[0x04] = 13;
    s->faultRecoveryTimeData.times[0x0F] = 14;
    s->faultElapsedTimeData.windows[0x02] = 15;
    s->faultElapsedTimeData.windows[0x0B] = 16;
    SetWord(s->faultRetryParamData, 0x2B0008, 17);
    SetWord(s->faultRetryParamData, 0x2B0012, 18);
    SetWord(s->programmableStatusParameters, 0x4C000F, 19);
    SetWord(s->programmableStatusParameters, 0x4C001B, 20);
    SetWord(s->digitalInputData, 0x120001, 0x8003);
    SetWord(s->digitalInputData, 0x120006, 0x10);
    s->drivePowerUpData.startUpSequenceControl = 0x3;
    // 3.6 with current source 3, velocity source 6 and a position source of
    // 5 gives P_S_C 2 and D_C_M 192 for 5.21.
    CDriveConfigurationData& k = s->driveConfigurationData;
    SetWord(k, 0x2F0000, 3);
    SetWord(k, 0x2F0002, 6);
    SetWord(k, 0x2F0005, 5);
    // A trajectory source of 6 differs from the position source of 5, which tells below how far
    // the current source was followed.
    SetWord(k, 0x2F0004, 6);
    s->auxiliaryInputs.auxiliaryOutputOneCounts = 300;
    // With polarity 1 the 300 counts are expected as -300 in the field for mode 1.
    s->auxiliaryInputs.auxiliaryInputPolarity = 1;

    // The project text is numeric and the target names a version. That runs the release steps and
    // also 3.6, which a numeric target would leave out and whose results 5.21 needs.
    ASSERT_EQ(s->MigrateProjectData("0 10 1 0", "X 5.21.0"), 1);
    EXPECT_EQ(Word(s->faultHandlerParamData, 0x280038), 4u);  // the brake mask's action
    EXPECT_EQ(Word(s->faultHandlerParamData, 0x280037), 1u);  // the inhibit mask's action
    EXPECT_EQ(Word(s->faultHandlerParamData, 0x280036), 4u);
    EXPECT_EQ(Word(s->faultHandlerDelayParamData, 0x350029), 11u);
    EXPECT_EQ(Word(s->faultHandlerDelayParamData, 0x35002A), 12u);
    EXPECT_EQ(Word(s->faultRecoveryTimeData, 0x30002C), 13u);
    EXPECT_EQ(Word(s->faultRecoveryTimeData, 0x30002D), 14u);
    EXPECT_EQ(Word(s->faultElapsedTimeData, 0x310026), 15u);
    EXPECT_EQ(Word(s->faultElapsedTimeData, 0x310027), 16u);
    EXPECT_EQ(Word(s->faultRetryParamData, 0x2B0030), 17u);
    EXPECT_EQ(Word(s->faultRetryParamData, 0x2B0031), 18u);
    EXPECT_EQ(Word(s->programmableStatusParameters, 0x4C0055), 19u);
    EXPECT_EQ(Word(s->programmableStatusParameters, 0x4C0057), 20u);
    EXPECT_EQ(Word(s->digitalInputData, 0x120012), 0x8003u);
    EXPECT_EQ(Word(s->digitalInputData, 0x120013), 0x10u);
    // Bit 0 of the start-up word is expected in the enable block's control word; the other bits of
    // that word are not compared. The start-up word itself keeps its 0x3.
    EXPECT_EQ(s->amplifierEnableData.GetControlWord() & 0x1, 0x1u);
    EXPECT_EQ(s->drivePowerUpData.startUpSequenceControl, 0x3u);
    // 3.6 then 5.21: a = 2, b = 1, D_C_M_C0 = 6 + 2 + 32 + 256; the current
    // source follows the velocity and then the position source.
    EXPECT_EQ(Word(k, 0x2F0027), 192u);
    EXPECT_EQ(Word(k, 0x2F0047), 296u);
    // Current source 3 leads to velocity source 6, and that to position source 5, where it stops:
    // the trajectory source 6 is not taken, unlike in the csc word of step 3.6.
    EXPECT_EQ(Word(k, 0x2F001B), 5u);
    EXPECT_EQ(s->auxiliaryInputs.auxiliaryOutputOneCountsMode1, -300);
    // 5.2 leaves a response time of 0x7FFF.
    const auto kept = std::make_unique<CDriveParameterStore>();
    // The largest value that is kept. The marker 0x8000 in PlaceMarkers is one higher and is
    // reset, so together they fix the limit. Release 40 with project 20 is a pair for which 5.2
    // runs.
    SetWord(kept->faultHandlerDelayParamData, 0x350011, 0x7FFF);
    kept->controlBoardFirmwareValues.releaseNumber = 40;
    kept->MigrateProjectData("0 20 1 0", "0 40 1 0");
    EXPECT_EQ(Word(kept->faultHandlerDelayParamData, 0x350011), 0x7FFFu);
}

TEST(ProjectMigration, FeedbackChangeByType)
{
    struct Case {
        // The type is what the drive reports, the other three what the change must leave. 0xFFFB
        // is 0x1FFFF with bits 16 and 2 cleared, which happens for types 3 and 0 only; the other
        // types leave the start-up word alone.
        uint32_t type;
        uint32_t availability;
        uint32_t startUp;
        float resolution;
    };
    // Start-up word 0x1FFFF before; resolution 5000 before.
    const Case cases[] = {
        {5, 1, 0x1FFFF, 5000.0f}, {2, 2, 0x1FFFF, 4096.0f},  {3, 3, 0xFFFB, 4096.0f},
        {0, 1, 0xFFFB, 4000.0f},  {7, 2, 0x1FFFF, 65536.0f},
    };
    for (const Case& c : cases) {
        const auto s = std::make_unique<CDriveParameterStore>();
        s->firmwareBurnData.QueueDataBlock({0});
        s->controlBoardFirmwareValues.word0C = c.type;
        // 9 is none of the types in the table, so each row counts as a change of sensor, the one
        // with type 0 too.
        s->projectConfigurationWord = 9;
        s->drivePowerUpData.startUpSequenceControl = 0x1FFFF;
        s->drivePowerUpData.startUpPhaseDetectConfig = 1;
        // Equal versions, and above 7.1, keep the version steps out, so that the changes seen
        // below come from the new sensor.
        ASSERT_EQ(s->MigrateProjectData("X 7.2.0", "X 7.2.0"), 1);
        EXPECT_EQ(s->storedSetupSoftwareData.feedbackAvailability, c.availability) << c.type;
        EXPECT_EQ(s->drivePowerUpData.startUpSequenceControl, c.startUp) << c.type;
        // Phase detection is switched to 0 for the types that leave only the index feedback, 2 and
        // 7, and keeps its 1 for the others.
        EXPECT_EQ(s->drivePowerUpData.startUpPhaseDetectConfig, c.availability == 2 ? 0u : 1u) << c.type;
        // Type 5 keeps the 5000 that was there before; the other types bring a resolution of their
        // own. These whole numbers are exact as floats.
        EXPECT_EQ(s->encoderData.encoderResF, c.resolution) << c.type;
        EXPECT_EQ(s->motorFeedbackParameters.serialEncoderFormat, c.type == 7 ? 254u : 16u) << c.type;
    }
}

TEST(ProjectMigration, RescaleByTheSwitchingFrequencies)
{
    const auto s = std::make_unique<CDriveParameterStore>();
    s->positionLoopData.proportionalGain = 0.4;
    s->positionLoopData.accelerationFeedForwardGain = 2.0;
    s->commandProfilerParameters.changeLimits[19] = 100.0;
    // The factor is 8000 / 16000 = 0.5, so 0.4 becomes 0.2 and 100 becomes 50. Halving is exact in
    // binary, which is why the results can be compared with ==.
    EXPECT_TRUE(s->RescaleValues(8000, 16000));
    EXPECT_EQ(s->positionLoopData.proportionalGain, 0.2);
    EXPECT_EQ(s->positionLoopData.accelerationFeedForwardGain, 1.0);
    EXPECT_EQ(s->commandProfilerParameters.changeLimits[19], 50.0);
    // This limit was not set by the test. It starts at the largest value and is halved like the
    // others, so the default gets no special treatment.
    EXPECT_EQ(s->commandProfilerParameters.changeLimits[0], CCommandProfilerParameters::kLargestLimit / 2);

    // A drive that reports no switching frequency leaves the values alone.
    for (double driveValue : {0.0, -0.0}) {
        // Both zeros have to be refused, since dividing by either gives no finite factor. The
        // value stays at the 0.2 of the first call and is not halved again.
        EXPECT_FALSE(s->RescaleValues(8000, driveValue));
        EXPECT_EQ(s->positionLoopData.proportionalGain, 0.2);
    }
    // An infinite project frequency gives no finite factor either, so the call returns false and
    // the limit stays at 50.
    EXPECT_FALSE(s->RescaleValues(std::numeric_limits<double>::infinity(), 1.0));
    EXPECT_EQ(s->commandProfilerParameters.changeLimits[19], 50.0);
}

TEST(ProjectMigration, PreparationBeforeAWrite)
{
    struct Case {
        uint32_t busOverVoltage;
        uint32_t resistance;
    };
    // The resistance is the square of the voltage divided by 100, with the fraction dropped: 4005
    // * 4005 = 16040025 gives 160400. For the largest word the result would not fit into 32 bits
    // and is held at 0xFFFFFFFF.
    const Case cases[] = {{4000, 160000}, {4005, 160400}, {3850, 148225}, {0, 0}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        const auto s = std::make_unique<CDriveParameterStore>();
        s->powerBoardValues.busOverVoltage = c.busOverVoltage;
        // 0x18001 has bits 16, 15 and 0 set. Preparation leaves bit 0 here and clears the other
        // two, while the neighbouring word goes from 0x0003 to 0x8003, which is bit 15 added to
        // what it held.
        SetWord(s->digitalInputData, 0x120000, 0x18001);
        SetWord(s->digitalInputData, 0x120001, 0x0003);
        SetWord(s->faultHandlerParamData, 0x280033, 12);
        s->PrepareProjectForWrite();
        EXPECT_EQ(s->voltageProtectionData.externalShuntResistance, c.resistance) << c.busOverVoltage;
        EXPECT_EQ(Word(s->digitalInputData, 0x120000), 0x0001u);
        EXPECT_EQ(Word(s->digitalInputData, 0x120001), 0x8003u);
        // No firmware applied: the commutation response time is not there.
        EXPECT_EQ(Word(s->faultHandlerParamData, 0x28000D), 10u);
    }
    // The action at 0x28000D is derived from the word at 0x280033: 15 becomes 1 and 3 is taken as
    // it is, while the 12 in the loop above becomes 10.
    const std::pair<uint32_t, uint32_t> actions[] = {{15, 1}, {3, 3}};
    for (const auto& [phaseDetect, expected] : actions) {
        const auto s = std::make_unique<CDriveParameterStore>();
        SetWord(s->faultHandlerParamData, 0x280033, phaseDetect);
        s->PrepareProjectForWrite();
        EXPECT_EQ(Word(s->faultHandlerParamData, 0x28000D), expected);
    }
}

TEST(ProjectMigration, CommutationWordsFollowTheFirmware)
{
    // Without the separate commutation values (no firmware applied) the
    // packed words are unpacked.
    const auto s = std::make_unique<CDriveParameterStore>();
    CCommutationParameters& c = s->commutationParameters;
    // Steps of 5 and 3 both reach 0 and 15, the ends of a four-bit field, so a value that spills
    // into its neighbour would show.
    for (uint32_t mode = 0; mode < 16; mode += 5) {
        for (uint32_t sync = 0; sync < 16; sync += 3) {
            for (uint32_t flag = 0; flag < 2; ++flag) {
                // The synchronization mode sits in the upper four bits and the commutation mode in
                // the lower four: 3 and 5 give 0x35.
                c.packedCommutationMode = sync * 16 + mode;
                // The flag is bit 8. The low bits are filled with 7 to show that they do not reach
                // commutationOptionFlag.
                c.packedCommutationOptions = flag << 8 | 0x7;
                s->SyncDerivedMotorValues();
                EXPECT_EQ(c.commutationMode, mode);
                EXPECT_EQ(c.synchronizationMode, sync);
                EXPECT_EQ(c.commutationOptionFlag, flag);
            }
        }
    }

    // With them (a level-1 layout) the values are packed into the words.
    s->commutationParameters.ApplySectionLayout(1, false);
    // Now the direction is reversed and the separate values are the source: 2 * 16 + 3 gives 0x23,
    // and the flag gives 0x100.
    c.commutationMode = 3;
    c.synchronizationMode = 2;
    c.commutationOptionFlag = 1;
    s->SyncDerivedMotorValues();
    EXPECT_EQ(c.packedCommutationMode, 0x23u);
    // The last round of the loop left 0x107 in this word, so 0x100 shows that the word is written
    // anew and the old low bits are not kept.
    EXPECT_EQ(c.packedCommutationOptions, 0x100u);

    // 5 is kept and 6, one higher, is replaced by 0, so the two values mark the upper limit of the
    // commutation type.
    for (const auto& [type, expected] : {std::pair{5u, 5u}, std::pair{6u, 0u}}) {
        s->storedMotorData2.motorCommutationType = type;
        s->SyncDerivedMotorValues();
        EXPECT_EQ(s->storedMotorData2.motorCommutationType, expected);
    }
}

}  // namespace project_migration_test
}  // namespace
