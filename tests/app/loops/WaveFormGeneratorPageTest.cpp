// The waveform generator page against the recording fake server: the numbers
// it writes, its targets and types, and the guarantee of its stop paths.

#include <cmath>

#include "WaveformPageFixture.h"

namespace loops_test {
namespace {

using namespace kv_resources;
using Page = CWaveFormGeneratorPage;

// Shown when the text is not a plain number, such as "3x", "2,5", "nan" or "1e999". A number that
// parses but lies out of range, such as 100.5 for symmetry, is refused without a box.
constexpr const char* kInvalidNumber = "Please enter a valid number.";
// The stop tests compare this text word for word, and expect it as the first box whenever the
// bridge could be disabled.
constexpr const char* kBridgeDisabled = "The bridge is disabled to prevent unexpected motion.";

// Each row makes one entry on a fresh page aimed at the current loop, then checks the boxes shown,
// the value the page keeps and the four numbers derived from it. The update rate is 10000 per
// second, so 1 Hz is a period of 10000 counts.
TEST_F(WaveformPageTest, NumbersAsOneTable)
{
    // control 0: the type change itself writes the frequency data.
    struct Row {
        const char* name;
        int type;
        int control;
        const char* text;
        bool written;
        // What the page holds afterwards: the symmetry in the symmetry rows, the frequency in the
        // others. A refused entry leaves the starting value, 1 Hz or 50 %.
        double member;
        // Update rate over frequency, as a whole number: 10000 / 0.061 is 163934.4 and gives
        // 163934, and 10000 / 999.3935 gives 10.
        double period;
        // The part of the period outside the symmetry, plus one: at 50 % a period of 10000 gives
        // 5000 + 1 = 5001, and at 0 % it gives 10001. Symmetry 100 is the exception, with 0
        // instead of 1.
        double compare;
        // For a triangle this is 1 / (period - compare), so 1 / 4999 at 1 Hz and 50 %, and the
        // upper slope is 1 / compare, so 1 / 5001. A half without counts gets 0, which also keeps
        // the division from a zero or negative length. The sinusoidal row divides both slopes by a
        // further 32 (4999 x 32 = 159968), and the square row expects 0 for both.
        double lower;
        double upper;
    };
    // Fills the columns of refused rows. NaN equals nothing, so a refused row that reached the
    // number checks by mistake would fail there instead of passing.
    const double nan = std::nan("");
    const Row rows[] = {
        {"lowest frequency", Page::kTriangle, IDC_WAVEFORM_FREQUENCY, "0.061", true, 0.061, 163934, 81968, 1.0 / 81966,
         1.0 / 81968},
        {"highest frequency", Page::kSquare, IDC_WAVEFORM_FREQUENCY, "999.3935", true, 999.3935, 10, 6, 0, 0},
        {"below the lowest", Page::kTriangle, IDC_WAVEFORM_FREQUENCY, "0.06", false, 1.0, nan, nan, nan, nan},
        {"above the highest", Page::kTriangle, IDC_WAVEFORM_FREQUENCY, "999.4", false, 1.0, nan, nan, nan, nan},
        {"symmetry 100", Page::kTriangle, IDC_WAVEFORM_SYMMETRY, "100", true, 100, 10000, 0, 1.0 / 10000, 0},
        {"symmetry 0", Page::kTriangle, IDC_WAVEFORM_SYMMETRY, "0", true, 0, 10000, 10001, 0, 1.0 / 10001},
        {"symmetry above 100", Page::kTriangle, IDC_WAVEFORM_SYMMETRY, "100.5", false, 50, nan, nan, nan, nan},
        {"triangle at 1 Hz and 50 %", Page::kTriangle, 0, "", true, 1.0, 10000, 5001, 1.0 / 4999, 1.0 / 5001},
        {"sinusoidal at 1 Hz and 50 %", Page::kSinusoidal, 0, "", true, 1.0, 10000, 5001, 1.0 / 159968, 1.0 / 160032},
        {"nan", Page::kTriangle, IDC_WAVEFORM_FREQUENCY, "nan", false, 1.0, nan, nan, nan, nan},
        {"beyond a double", Page::kTriangle, IDC_WAVEFORM_FREQUENCY, "1e999", false, 1.0, nan, nan, nan, nan},
        {"decimal comma", Page::kTriangle, IDC_WAVEFORM_SYMMETRY, "2,5", false, 50, nan, nan, nan, nan},
        {"trailing junk", Page::kTriangle, IDC_WAVEFORM_FREQUENCY, "3x", false, 1.0, nan, nan, nan, nan},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CreatePage();
        CheckEnabled(true);
        ChooseTarget("Current Loop");
        // The type is chosen before the calls are cleared, so that what is recorded afterwards
        // comes from the number entry alone. Rows with control 0 choose it after the clearing,
        // because there the type change is the thing under test.
        if (row.control != 0)
            ChooseType(row.type);
        fake->ClearCalls();
        const std::size_t boxesBefore = boxes->ShownBoxes().size();
        if (row.control == 0)
            ChooseType(row.type);
        else
            Enter(row.control, row.text);

        // Only the four rows whose text is not a number expect a box. A new row of that kind has
        // to be added to this list by name, or its box counts as unexpected.
        const bool invalid = std::string(row.name) == "nan" || std::string(row.name) == "beyond a double" ||
                             std::string(row.name) == "decimal comma" || std::string(row.name) == "trailing junk";
        const std::vector<std::string> all = BoxTexts();
        // The box list keeps growing over the rows, so only the boxes after the count taken before
        // the entry belong to this row.
        const std::vector<std::string> shown(all.begin() + boxesBefore, all.end());
        EXPECT_EQ(shown, invalid ? std::vector<std::string>{kInvalidNumber} : std::vector<std::string>{});
        EXPECT_DOUBLE_EQ(row.control == IDC_WAVEFORM_SYMMETRY ? page->GetSymmetry() : page->GetFrequency(), row.member);
        if (!row.written) {
            // A refused entry must reach neither the server's cache nor the drive. The page is
            // destroyed here as well, since the jump skips the end of the loop and the next row
            // creates its own.
            EXPECT_TRUE(fake->CallTexts({"WriteParameterToDrive", "SetParameterValueInt"}).empty());
            page->DestroyWindow();
            continue;
        }
        EXPECT_EQ(LastSet("SetParameterValueInt", Page::kPeriodCount), row.period);
        EXPECT_EQ(LastSet("SetParameterValueInt", Page::kDutyCycleCompareCount), row.compare);
        EXPECT_DOUBLE_EQ(LastSet("SetParameterValueDouble", Page::kLowerHalfSlope), row.lower);
        EXPECT_DOUBLE_EQ(LastSet("SetParameterValueDouble", Page::kUpperHalfSlope), row.upper);
        // Setting the values changes only the cache. The block also has to be written for the
        // drive to get them.
        EXPECT_EQ(CallsOf("WriteParameterToDrive", Page::kGeneratorBlock).empty(), false);
        page->DestroyWindow();
    }
}

// An entered position amount is turned into whole counts, and the page then shows what those
// counts stand for: 3 units are 1.5 counts, rounded to 2, and 2 / 0.5 shows as 4. With -3 the
// offset becomes -2 counts and shows -4, so the rounding goes away from zero on both sides.
TEST_F(WaveformPageTest, PositionAmountsRoundHalfAwayFromZeroAndShowTheStoredCounts)
{
    // 0.5 counts per unit: 3 units are 1.5 counts.
    struct Row {
        int control;
        const char* text;
        // The counts as a fraction of the full scale, which is 32767 for the amplitude and 65536
        // for the offset. Mixing up the two divisors gives values that differ by a factor of two.
        double stored;  // NaN: refused, nothing written
        // The value the page keeps after the entry. The refused amplitude of -3 leaves the 0 that
        // the target change had set, while a negative offset is a legal entry.
        double shown;
    };
    const Row rows[] = {
        {IDC_WAVEFORM_AMPLITUDE, "3", 2.0 / 32767, 4},
        {IDC_WAVEFORM_AMPLITUDE, "-3", std::nan(""), 0},
        {IDC_WAVEFORM_OFFSET, "3", 2.0 / 65536, 4},
        {IDC_WAVEFORM_OFFSET, "-3", -2.0 / 65536, -4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.control) + " " + row.text);
        CreatePage();
        CheckEnabled(true);
        ChooseTarget("Position Loop");
        ChooseType(Page::kSquare);
        // The offset of a position target starts at the measured position.
        EXPECT_DOUBLE_EQ(page->GetOffset(), 1234 / 0.5);
        fake->ClearCalls();
        Enter(row.control, row.text);
        const LONG code = row.control == IDC_WAVEFORM_AMPLITUDE ? Page::kAmplitude : Page::kOffset;
        const double member = row.control == IDC_WAVEFORM_AMPLITUDE ? page->GetAmplitude() : page->GetOffset();
        if (std::isnan(row.stored)) {
            EXPECT_TRUE(fake->CallTexts({"SetParameterValueDouble", "WriteParameterToDrive"}).empty());
        } else {
            // The whole list is compared, so a second write of the same value in another scale
            // would fail as well.
            EXPECT_EQ(CallsOf("SetParameterValueDouble", code),
                      std::vector<std::string>{PellixCall("SetParameterValueDouble", code, row.stored)});
            EXPECT_EQ(CallsOf("WriteParameterToDrive", Page::kGeneratorBlock).size(), 1u);
        }
        EXPECT_DOUBLE_EQ(member, row.shown);
        page->DestroyWindow();
    }
}

// The limit belongs to the motor and must hold whatever unit the user has chosen. 3000 rpm are
// 3000 x 16000 / 60 = 800000 counts per second, so 800100 is refused in ct/s just as 3001 is in
// rpm.
TEST_F(WaveformPageTest, VelocityAmountsAreLimitedByTheMotorsMaximumSpeedInDriveUnits)
{
    // The factory motor: 3000 rpm at most, 16000 counts per revolution; the
    // drive's velocity unit is counts per second.
    constexpr double kCountsPerSecondPerRpm = 16000.0 / 60.0;
    struct Row {
        const char* name;
        // With 1.0 the user already types counts per second, so 26666.67 means the same speed as
        // 100 in the rpm rows.
        double displayToDrive;    // the user's velocity unit to counts per second
        // Serves only to convert the motor's maximum speed. Where it is 0 no limit can be worked
        // out, and the entry is taken instead of being measured against a limit of 0.
        double motorPageToDrive;  // rpm to counts per second (0: no count rate)
        int control;
        const char* text;
        bool taken;
    };
    const Row rows[] = {
        {"100 rpm shown in rpm", kCountsPerSecondPerRpm, kCountsPerSecondPerRpm, IDC_WAVEFORM_AMPLITUDE, "100", true},
        {"100 rpm shown in ct/s", 1.0, kCountsPerSecondPerRpm, IDC_WAVEFORM_AMPLITUDE, "26666.67", true},
        {"offset -100 rpm shown in rpm", kCountsPerSecondPerRpm, kCountsPerSecondPerRpm, IDC_WAVEFORM_OFFSET, "-100",
         true},
        {"offset 100 rpm shown in ct/s", 1.0, kCountsPerSecondPerRpm, IDC_WAVEFORM_OFFSET, "26666.67", true},
        {"3001 rpm shown in rpm", kCountsPerSecondPerRpm, kCountsPerSecondPerRpm, IDC_WAVEFORM_AMPLITUDE, "3001",
         false},
        {"above 3000 rpm shown in ct/s", 1.0, kCountsPerSecondPerRpm, IDC_WAVEFORM_AMPLITUDE, "800100", false},
        {"offset -3001 rpm shown in rpm", kCountsPerSecondPerRpm, kCountsPerSecondPerRpm, IDC_WAVEFORM_OFFSET, "-3001",
         false},
        {"no count rate refuses nothing", kCountsPerSecondPerRpm, 0.0, IDC_WAVEFORM_AMPLITUDE, "100", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both factors are set before the page is created, so that its load and the entry work
        // with the same units.
        services->velocityFactor = row.displayToDrive;
        services->motorPageToDrive = row.motorPageToDrive;
        CreatePage();
        CheckEnabled(true);
        ChooseTarget("Velocity Loop");
        ChooseType(Page::kSquare);
        fake->ClearCalls();
        Enter(row.control, row.text);
        const bool amplitude = row.control == IDC_WAVEFORM_AMPLITUDE;
        const LONG code = amplitude ? Page::kAmplitude : Page::kOffset;
        const double entered = std::stod(row.text);
        if (row.taken) {
            // Amplitude scale: half the update rate; offset scale: the update rate.
            const double scale = amplitude ? services->updateRate / 2.0 : services->updateRate;
            // With 10000 updates per second, 100 rpm are 26666.67 counts per second, which gives
            // about 5.33 as an amplitude (divided by 5000) and about 2.67 in size as an offset
            // (divided by 10000).
            EXPECT_EQ(CallsOf("SetParameterValueDouble", code),
                      std::vector<std::string>{
                          PellixCall("SetParameterValueDouble", code, entered * row.displayToDrive / scale)});
            EXPECT_EQ(CallsOf("WriteParameterToDrive", Page::kGeneratorBlock).size(), 1u);
        } else {
            EXPECT_TRUE(fake->CallTexts({"SetParameterValueDouble", "WriteParameterToDrive"}).empty());
        }
        // A refused amount leaves the 0 with which a velocity target starts, for the amplitude and
        // for the offset.
        EXPECT_DOUBLE_EQ(amplitude ? page->GetAmplitude() : page->GetOffset(), row.taken ? entered : 0.0);
        page->DestroyWindow();
    }
}

// The cached counts are turned back into what the user sees: 10000 / 3000 is 3.333 Hz and is kept
// as 3.33, and 1001 of 3000 counts leave a symmetry of 66.6. The members themselves hold the
// shortened values, not just the text in the controls.
TEST_F(WaveformPageTest, FrequencyAndSymmetryReadBackFromTheCachedCounts)
{
    fake->SetAnswer("GetParameterValueInt", Page::kPeriodCount, ValueAnswer(3000));
    fake->SetAnswer("GetParameterValueInt", Page::kDutyCycleCompareCount, ValueAnswer(1001));
    CreatePage();
    EXPECT_DOUBLE_EQ(page->GetFrequency(), 3.33);
    EXPECT_DOUBLE_EQ(page->GetSymmetry(), 66.6);
    EXPECT_EQ(page->GetDlgItemText(IDC_WAVEFORM_FREQUENCY), "3.33");
    EXPECT_EQ(page->GetDlgItemText(IDC_WAVEFORM_SYMMETRY), "66.6");
    // The load wrote 1 Hz and 50 % at the update rate first.
    EXPECT_EQ(LastSet("SetParameterValueInt", Page::kPeriodCount), 10000);
    // The fake goes on answering 3000 and 1001 whatever is set, so these last sets show that
    // reading the counts back does not write them to the cache again.
    EXPECT_EQ(LastSet("SetParameterValueInt", Page::kDutyCycleCompareCount), 5001);
    EXPECT_EQ(page->GetAmplitudeLimit(), 1.0);
}

// The list is built from the mode state bits: 1 adds the velocity loop, 4 the position loop, and 8
// or 32 the command limiter. "Not Connected" and the current loop are there even with no bit set,
// so 13 = 8 + 4 + 1 gives all of them.
TEST_F(WaveformPageTest, TargetListFollowsTheDriveModeStateAndTheMotorType)
{
    const std::string nc = "Not Connected", cl = "Current Loop", vl = "Velocity Loop", pl = "Position Loop",
                      lim = "Command Limiter", flux = "Flux Reference Current Loop";
    struct Row {
        int bits;
        // The flux entry needs two things: the motor type must be available and must be 5 or 14.
        // The last two rows each take one of them away, with type 5 not available and then type 7
        // available, and the entry is gone in both.
        int available;
        int motorType;
        std::vector<std::string> list;
    };
    const Row rows[] = {
        {0, 1, 1, {nc, cl}},
        {1, 1, 1, {nc, cl, vl}},
        {4, 1, 1, {nc, cl, pl}},
        {8, 1, 1, {nc, cl, lim}},
        {32, 1, 1, {nc, cl, lim}},
        {5, 1, 5, {nc, cl, vl, pl, flux}},
        {13, 1, 14, {nc, cl, vl, pl, lim, flux}},
        {5, 0, 5, {nc, cl, vl, pl}},
        {5, 1, 7, {nc, cl, vl, pl}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.bits) + "/" + std::to_string(row.motorType));
        SetModeState(row.bits);
        FakePellix::Answer available;
        available.result = row.available;
        fake->SetAnswer("IsAvailable", Page::kMotorType, available);
        fake->SetAnswer("GetParameterValueInt", Page::kMotorType, ValueAnswer(row.motorType));
        CreatePage();
        EXPECT_EQ(TargetList(), row.list);
        // Whatever the list holds, a drive that is not generating starts the page on the first
        // entry, so opening the page connects nothing.
        EXPECT_EQ(Combo(IDC_WAVEFORM_TARGET).GetLBText(Combo(IDC_WAVEFORM_TARGET).GetCurSel()), nc);
        page->DestroyWindow();
    }
}

// Each row goes from another target, with amounts entered, to the target under test, and then
// checks what the page shows and the one mode record it writes.
TEST_F(WaveformPageTest, ATargetChangeResetsTheAmountsAndWritesTheActiveModeOfItsRow)
{
    fake->SetAnswer("GetParameterValueInt", Page::kMotorType, ValueAnswer(5));
    struct Row {
        int bits;
        int configuredProfiler;
        const char* target;
        // The mode expected in the drive. The command limiter has no loop of its own: it takes the
        // outermost one that the bits allow, so 13 and 12 work in position, 9 in velocity and 8 in
        // current. The flux row has the loops of the current loop and differs only in its source,
        // 14 instead of 1.
        int loops, profiler, modifiers, source;
        const char* unit;
        // Targets that work in position start at the measured position, 1234 counts at 0.5 counts
        // per unit or 2468, so that connecting the generator does not command a jump to zero. The
        // others start at 0.
        double offset;
        bool timer;
    };
    const Row rows[] = {
        {5, 4, "Current Loop", 1, 1, 1, 1, "Amps", 0, true},
        {5, 4, "Flux Reference Current Loop", 1, 1, 1, 14, "Amps", 0, true},
        {5, 4, "Velocity Loop", 2, 1, 1, 1, "rpm", 0, true},
        {5, 4, "Position Loop", 4, 1, 1, 1, "rev", 1234 / 0.5, true},
        {13, 4, "Command Limiter", 4, 4, 1, 1, "rev", 1234 / 0.5, true},
        {12, 2, "Command Limiter", 3, 2, 1, 1, "rev", 1234 / 0.5, true},
        {9, 0, "Command Limiter", 2, 1, 1, 1, "rpm", 0, true},
        {8, 5, "Command Limiter", 1, 1, 1, 1, "Amps", 0, true},
        {5, 4, "Not Connected", 4, 0, 0, 0, "", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.target) + " " + std::to_string(row.bits));
        SetModeState(row.bits);
        DriveModeConfiguration configuration{};
        // The "Not Connected" row expects this 4 back as its loop configuration: leaving the
        // generator restores the stored mode instead of writing a fixed one.
        configuration.StoredDriveMode.ActiveModeSelect = ControlLoopConfigurations(4);
        configuration.StoredDriveMode.CommandProfilerSelection = CommandProfilerSelect(row.configuredProfiler);
        fake->SetAnswer("GetDriveModeConfiguration", RecordAnswer(BytesOf(configuration)));
        CreatePage();
        CheckEnabled(true);
        // Another target first, with amounts entered.
        ChooseTarget(std::string(row.target) == "Current Loop" ? "Velocity Loop" : "Current Loop");
        ChooseType(Page::kSquare);
        Enter(IDC_WAVEFORM_AMPLITUDE, "1");
        Enter(IDC_WAVEFORM_OFFSET, "1");
        // The reset below can only be seen if the entry was really taken, so the test stops here
        // when it was not.
        ASSERT_EQ(page->GetAmplitude(), 1);
        fake->ClearCalls();
        const std::size_t pauses = services->clock.Pauses().size();

        ChooseTarget(row.target);
        // "Not Connected" keeps the amplitude (the generator drives no loop).
        const bool connected = row.timer;
        EXPECT_EQ(page->GetAmplitude(), connected ? 0 : 1);
        EXPECT_DOUBLE_EQ(page->GetOffset(), row.offset);
        EXPECT_EQ(page->GetDlgItemText(IDC_WAVEFORM_AMPLITUDE_UNIT), row.unit);
        EXPECT_EQ(page->GetDlgItemText(IDC_WAVEFORM_OFFSET_UNIT), row.unit);
        const std::vector<ActiveDriveMode> written = ModesWritten();
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].ControlLoopConfiguration, row.loops);
        EXPECT_EQ(written[0].CommandProfilerSelection, row.profiler);
        EXPECT_EQ(written[0].SourceModifierSelection, row.modifiers);
        // The row has one number for both the source modifier and the loop offset source, since
        // the two are switched together: 1 while connected and 0 otherwise.
        EXPECT_EQ(written[0].LoopOffsetSourceSelection, row.modifiers);
        EXPECT_EQ(written[0].CommandSourceControl, row.source);
        EXPECT_EQ(written[0].LoopConfiguration, Configuration1);
        EXPECT_EQ(fake->CallTexts({"SetActiveDriveMode"}),
                  std::vector<std::string>{PellixCall("SetActiveDriveMode", fake_pellix::Record{}, 2)});
        // A position target reads the measured position after a pause of
        // 200 ms; the amplitude is written as 0.
        if (row.offset != 0) {
            EXPECT_EQ(CallsOf("ReadParameterFromDrive", Page::kMeasuredPosition).size(), 1u);
            ASSERT_EQ(services->clock.Pauses().size(), pauses + 1);
            EXPECT_EQ(services->clock.Pauses().back(), 200);
        }
        // Scaled by the last target's scale (current: 0.1 x 20 A).
        EXPECT_EQ(LastSet("SetParameterValueDouble", Page::kAmplitude), connected ? 0 : 0.5);
        EXPECT_EQ(TimerRunning(), row.timer);
        page->DestroyWindow();
    }
}

// DC has no shape of its own in the drive here: it is sent as signal type 1 with an amplitude of
// 0, which leaves the offset as the whole command. The controls for frequency, amplitude and
// symmetry therefore go grey.
TEST_F(WaveformPageTest, DCWhileTheCurrentLoopIsTheTargetWritesType1AndAmplitude0)
{
    CreatePage();
    CheckEnabled(true);
    ChooseTarget("Current Loop");
    ChooseType(Page::kSquare);
    for (int id : {IDC_WAVEFORM_FREQUENCY, IDC_WAVEFORM_AMPLITUDE, IDC_WAVEFORM_ZERO_AMPLITUDE, IDC_WAVEFORM_SYMMETRY})
        EXPECT_TRUE(IsEnabled(id)) << id;
    // A non-zero amplitude first, so that the 0 expected below is the work of the type change and
    // not the starting value.
    Enter(IDC_WAVEFORM_AMPLITUDE, "1.5");
    fake->ClearCalls();
    ChooseType(Page::kDC);
    EXPECT_EQ(CallsOf("SetParameterValueInt", Page::kSignalType),
              std::vector<std::string>{PellixCall("SetParameterValueInt", Page::kSignalType, 1)});
    EXPECT_EQ(CallsOf("SetParameterValueDouble", Page::kAmplitude),
              std::vector<std::string>{PellixCall("SetParameterValueDouble", Page::kAmplitude, 0.0)});
    EXPECT_EQ(page->GetAmplitude(), 0);
    for (int id : {IDC_WAVEFORM_FREQUENCY, IDC_WAVEFORM_AMPLITUDE, IDC_WAVEFORM_ZERO_AMPLITUDE, IDC_WAVEFORM_SYMMETRY})
        EXPECT_FALSE(IsEnabled(id)) << id;
}

// Two different guards: a running routine stops the target change after the page was enabled,
// while an active motion engine stops the enabling itself.
TEST_F(WaveformPageTest, RoutinesRunningRefuseATargetChangeAndTheMotionEngineRefusesTheStart)
{
    struct Row {
        bool homing;
        bool phaseDetect;
        const char* text;
    };
    const Row rows[] = {
        {true, false, "Cannot make this change while Homing is asserted.  Please allow the routine to finish first."},
        {false, true,
         "Cannot make this change while Phase Detect is asserted.  Please allow the routine to finish first."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CreatePage();
        CheckEnabled(true);
        // Set only after the page is enabled, so that the refusal comes from the target change.
        // Both flags are cleared again before the window is destroyed, which keeps them out of the
        // closing and of the next row.
        services->homing = row.homing;
        services->phaseDetect = row.phaseDetect;
        fake->ClearCalls();
        ChooseTarget("Velocity Loop");
        EXPECT_EQ(BoxTexts().back(), row.text);
        // The page keeps the picked target although the drive was told nothing, and the timer
        // stays off because no waveform mode was entered.
        EXPECT_EQ(page->GetTarget(), Page::kVelocityLoop);
        EXPECT_TRUE(fake->CallTexts({"SetActiveDriveMode", "WriteParameterToDrive", "SetParameterValueInt",
                                     "SetParameterValueDouble"})
                        .empty());
        EXPECT_FALSE(TimerRunning());
        services->homing = services->phaseDetect = false;
        page->DestroyWindow();
    }

    CreatePage();
    services->motionEngineStatus = 2;
    fake->ClearCalls();
    CheckEnabled(true);
    EXPECT_EQ(BoxTexts().back(),
              "Motion Engine is active.\nPlease de-active the Motion Engine before enabling the Waveform generator.");
    EXPECT_EQ(boxes->ShownBoxes().back().type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_FALSE(page->IsEnabledChecked());
    // The motion engine is checked before anything is asked of the server, so not even a read is
    // recorded.
    EXPECT_TRUE(fake->Calls().empty());
}

// Filling the controls during the load must not act like a user's choice. Otherwise opening the
// page on a generating drive would write the mode again and reset its amounts while it moves.
TEST_F(WaveformPageTest, BeforeThePageIsInitialisedATargetChangeWritesNothing)
{
    // A drive already generating: the page's load checks "Enabled" and
    // selects the target during its initialisation.
    ActiveDriveMode generating = mode;
    // 1 is the command source that stands for the generator, the same value a connected target
    // writes.
    generating.CommandSourceControl = CommandSourceControls(1);
    SetMode(generating);
    CreatePage();
    EXPECT_TRUE(page->IsInitialised());
    EXPECT_TRUE(page->IsEnabledChecked());
    EXPECT_TRUE(ModesWritten().empty());
    EXPECT_TRUE(CallsOf("SetParameterValueDouble", Page::kAmplitude).empty());
    EXPECT_TRUE(CallsOf("SetParameterValueDouble", Page::kOffset).empty());
    EXPECT_FALSE(TimerRunning());
    // Once initialised, the same change writes the mode.
    ChooseTarget("Velocity Loop");
    EXPECT_EQ(ModesWritten().size(), 1u);
}

// How a running generator is ended.
enum class Way { kUncheck, kTurnOff, kTurnOffIfConnected, kTimer };

// Runs the four ways of stopping against a clean run and ten single failures, 43 runs in all
// because one pair is left out. A failing step must not keep the later ones from running: the
// signal still goes off and the drive still gets its mode back.
TEST_F(WaveformPageTest, EveryStopPathLeavesTheGeneratorOffEvenWhenOneServerCallFails)
{
    struct Failing {
        // A null method is the run without a failure, the yardstick for the others.
        const char* method;
        int64_t key;  // 0: every call of the method
    };
    const Failing failures[] = {
        {nullptr, 0},
        {"GetConnectionStatus", 0},
        {"CommandDisableBridge", 0},
        {"ReadParameterFromDrive", static_cast<int64_t>(Page::kDriveStatusBlock)},
        {"GetActiveDriveMode", 0},
        {"SetParameterValueInt", Page::kGainSelect},
        {"SetActiveDriveMode", 0},
        {"WriteParameterToDrive", Page::kGainSelect},
        {"SetParameterValueInt", Page::kSignalType},
        {"WriteParameterToDrive", Page::kSignalType},
        {"GetDriveModeState", 0},
    };
    for (Way way : {Way::kUncheck, Way::kTurnOff, Way::kTurnOffIfConnected, Way::kTimer}) {
        for (const Failing& failing : failures) {
            const std::string method = failing.method ? failing.method : "";
            // The timer's own read is the step that finds the drive out of
            // waveform mode; its failure is another case (below).
            if (way == Way::kTimer && method == "GetActiveDriveMode")
                continue;
            SCOPED_TRACE(std::to_string(static_cast<int>(way)) + " " + method);
            // The run before left its own mode in the fake, so the starting mode is put back
            // before a new page loads it.
            SetMode(mode);
            CreatePage();
            // With the drive enabled the stop has a bridge to disable, which brings the bridge
            // step and its notice into each run.
            services->driveEnabled = true;
            CheckEnabled(true);
            ChooseTarget("Velocity Loop");
            ChooseType(Page::kSquare);
            ASSERT_TRUE(TimerRunning());
            ASSERT_EQ(CurrentMode().CommandSourceControl, 1);
            fake->ClearCalls();
            const std::size_t boxesBefore = boxes->ShownBoxes().size();
            if (way == Way::kTimer) {
                // The drive leaves waveform mode by itself.
                ActiveDriveMode left = CurrentMode();
                left.CommandSourceControl = CommandSourceControls(0);
                SetMode(left);
            }
            if (!method.empty()) {
                // A key limits the failure to one parameter. "SetParameterValueInt" is used for
                // both the gain and the signal type, and failing every call of it would hide which
                // step the page got past.
                if (failing.key != 0)
                    fake->SetAnswer(method, failing.key, Failure());
                else
                    fake->Fail(method, E_FAIL);
            }

            // The drive is left in waveform mode only when its mode could
            // not be written back (unless it left by itself, as on the
            // timer's path); a failed read of it is made up by the mode read
            // at the start.
            const bool stillConnected = method == "SetActiveDriveMode" && way != Way::kTimer;
            switch (way) {
            case Way::kUncheck:
                CheckEnabled(false);
                break;
            case Way::kTurnOff:
                EXPECT_EQ(page->TurnOff(), !stillConnected);
                break;
            case Way::kTurnOffIfConnected:
                page->TurnOffIfConnected();
                break;
            case Way::kTimer:
                // One period is enough for a single poll, which finds the source at 0 and starts
                // the stop by itself.
                timers->Advance(Page::kTimerPeriodMs);
                break;
            }

            // The page shows what the drive does: off, or still on its
            // target (the generator's signal off) with the timer watching.
            EXPECT_EQ(page->IsEnabledChecked(), stillConnected);
            EXPECT_EQ(page->GetTarget(), stillConnected ? Page::kVelocityLoop : 0);
            EXPECT_EQ(page->GetType(), 0);
            EXPECT_EQ(Combo(IDC_WAVEFORM_TYPE).GetCurSel(), 0);
            EXPECT_EQ(Combo(IDC_WAVEFORM_TARGET).GetLBText(Combo(IDC_WAVEFORM_TARGET).GetCurSel()),
                      stillConnected ? "Velocity Loop" : "Not Connected");
            EXPECT_EQ(TimerRunning(), stillConnected);
            if (method != "SetParameterValueInt" || failing.key != Page::kSignalType) {
                // The signal type has to end at 0 even when the mode could not be written. The
                // count of one below also holds when that write fails, so it is tried once and not
                // repeated.
                EXPECT_EQ(LastSet("SetParameterValueInt", Page::kSignalType), 0);
                EXPECT_EQ(CallsOf("WriteParameterToDrive", Page::kSignalType).size(), 1u);
            }
            if (!stillConnected) {
                const std::vector<ActiveDriveMode> written = ModesWritten();
                // Failed attempts are recorded too. On the timer's path with "SetActiveDriveMode"
                // failing there is still one record here, and the source is 0 because the drive
                // had left by itself.
                ASSERT_EQ(written.size(), 1u);
                EXPECT_EQ(written[0].CommandProfilerSelection, 0);
                EXPECT_EQ(written[0].CommandSourceControl, 0);
                EXPECT_EQ(written[0].ControlLoopConfiguration, 0);
                EXPECT_EQ(written[0].LoopOffsetSourceSelection, 0);
                EXPECT_EQ(written[0].SourceModifierSelection, 0);
                EXPECT_EQ(written[0].LoopConfiguration, Configuration1);
                EXPECT_EQ(written[0].GainSet, 1);
                EXPECT_EQ(CurrentMode().CommandSourceControl, 0);
            }
            const bool bridgeStep = method != "GetConnectionStatus" && method != "CommandDisableBridge";
            // The connection is asked for first, and without an answer the bridge command is not
            // sent. A bridge command that fails is not sent again.
            EXPECT_EQ(fake->CountCalls("CommandDisableBridge"), method == "GetConnectionStatus" ? 0u : 1u);
            // Every failure is reported once; the bridge notice comes when
            // the bridge was disabled.
            // A generator left connected is said after the failure.
            std::vector<std::string> expected;
            if (bridgeStep)
                expected.push_back(kBridgeDisabled);
            if (stillConnected)
                expected.push_back(Page::kGeneratorStillConnected);
            const std::vector<std::string> all = BoxTexts();
            const std::vector<std::string> shown(all.begin() + boxesBefore, all.end());
            // The failure adds one box to the expected ones. For an uncheck with
            // "SetActiveDriveMode" failing that makes three, in this order: the bridge notice, the
            // failure and the generator still connected.
            EXPECT_EQ(shown.size(), expected.size() + (method.empty() ? 0 : 1));
            if (!shown.empty() && bridgeStep) {
                EXPECT_EQ(shown.front(), kBridgeDisabled);
            }
            if (stillConnected) {
                ASSERT_FALSE(shown.empty());
                EXPECT_EQ(shown.back(), Page::kGeneratorStillConnected);
            }
            // The failure is lifted before the window is destroyed, so that closing does not run
            // into it. The defaults come first because the fixture's own answers are laid over
            // them.
            fake->RestoreDefaults();
            SetUpAnswers();
            page->DestroyWindow();
        }
    }
}

// A stop that cannot give the drive its mode back (a routine runs, the
// program may not write, or the drive refuses the mode) says why, and the
// page stays on its target, watching the drive, for as long as the drive
// takes its command from the generator. Once the cause is gone the stop
// goes through.
TEST_F(WaveformPageTest, AStopTheDriveDoesNotTakeIsToldAndThePageStaysOn)
{
    enum class Cause { kHoming, kPhaseDetect, kNoAccess, kRefused };
    struct Row {
        Cause cause;
        std::string why;
        // The first three causes are found before the mode is sent, so nothing is written. A
        // refusal can only come from the drive, after one attempt.
        std::size_t modesWritten;
    };
    const Row rows[] = {
        {Cause::kHoming, "Cannot make this change while Homing is asserted.  Please allow the routine to finish first.",
         0},
        {Cause::kPhaseDetect,
         "Cannot make this change while Phase Detect is asserted.  Please allow the routine to finish first.", 0},
        {Cause::kNoAccess, Page::kNoWriteAccess, 0},
        {Cause::kRefused, Page::kModeRefused, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetMode(mode);
        CreatePage();
        CheckEnabled(true);
        ChooseTarget("Velocity Loop");
        ChooseType(Page::kSquare);
        ASSERT_EQ(CurrentMode().CommandSourceControl, 1);
        fake->ClearCalls();
        const std::size_t shown = boxes->ShownBoxes().size();
        services->homing = row.cause == Cause::kHoming;
        services->phaseDetect = row.cause == Cause::kPhaseDetect;
        services->exclusive = row.cause != Cause::kNoAccess;
        // The call itself succeeds here and its result of 0 says that the drive did not take the
        // mode. The page has to look at the result as well as at the error code.
        if (row.cause == Cause::kRefused)
            fake->SetResult("SetActiveDriveMode", 0);

        EXPECT_FALSE(page->TurnOff());
        EXPECT_EQ(ModesWritten().size(), row.modesWritten);
        EXPECT_EQ(CurrentMode().CommandSourceControl, 1) << "the drive still takes the generator";
        EXPECT_TRUE(page->IsEnabledChecked());
        EXPECT_EQ(page->GetTarget(), Page::kVelocityLoop);
        EXPECT_EQ(Combo(IDC_WAVEFORM_TARGET).GetLBText(Combo(IDC_WAVEFORM_TARGET).GetCurSel()), "Velocity Loop");
        EXPECT_TRUE(TimerRunning());
        const std::vector<std::string> all = BoxTexts();
        // One box carries both the state and its reason, with an empty line between them, instead
        // of two boxes in a row.
        EXPECT_EQ(std::vector<std::string>(all.begin() + shown, all.end()),
                  std::vector<std::string>{std::string(Page::kGeneratorStillConnected) + "\n\n" + row.why});

        // The cause gone: the stop gives the drive its mode back.
        services->homing = services->phaseDetect = false;
        services->exclusive = true;
        fake->SetResult("SetActiveDriveMode", 1);
        EXPECT_TRUE(page->TurnOff());
        EXPECT_EQ(CurrentMode().CommandSourceControl, 0);
        EXPECT_FALSE(page->IsEnabledChecked());
        EXPECT_EQ(page->GetTarget(), 0);
        EXPECT_FALSE(TimerRunning());
        // The stop that goes through says nothing, so the only box is still the one from the
        // refused attempt.
        EXPECT_EQ(boxes->ShownBoxes().size(), shown + 1);
        fake->RestoreDefaults();
        SetUpAnswers();
        page->DestroyWindow();
    }
}

// An unchecked page has nothing to stop and does not even ask the server. Without exclusive access
// "TurnOffIfConnected" gives way silently and leaves generator and timer running, whereas
// "TurnOff" in the test above reports the missing access.
TEST_F(WaveformPageTest, TurnOffOfAnUncheckedPageAndWithoutExclusiveAccessDoesNothing)
{
    CreatePage();
    fake->ClearCalls();
    page->TurnOff();
    page->TurnOffIfConnected();
    EXPECT_TRUE(fake->Calls().empty());

    CheckEnabled(true);
    ChooseTarget("Current Loop");
    services->exclusive = false;
    fake->ClearCalls();
    page->TurnOffIfConnected();
    EXPECT_TRUE(fake->Calls().empty());
    EXPECT_TRUE(page->IsEnabledChecked());
    EXPECT_TRUE(TimerRunning());
}

// A poll that cannot read the mode does not know whether the drive still generates, so it neither
// stops nor gives up watching. Three failed polls give one box; without that limit a lost
// connection would open a new one every period.
TEST_F(WaveformPageTest, AFailingTimerIsReportedOnceAndKeepsRunning)
{
    CreatePage();
    CheckEnabled(true);
    ChooseTarget("Current Loop");
    const std::size_t boxesBefore = boxes->ShownBoxes().size();
    fake->Fail("GetActiveDriveMode", E_FAIL);
    timers->Advance(3 * Page::kTimerPeriodMs);
    EXPECT_EQ(boxes->ShownBoxes().size(), boxesBefore + 1);
    EXPECT_TRUE(TimerRunning());
    EXPECT_TRUE(page->IsEnabledChecked());
    // Answered again, and then the drive is out of waveform mode.
    fake->RestoreDefaults();
    SetUpAnswers();
    // The first poll that is answered again ends the generator, which it could not do if the
    // failures had stopped the timer.
    timers->Advance(Page::kTimerPeriodMs);
    EXPECT_FALSE(page->IsEnabledChecked());
    EXPECT_FALSE(TimerRunning());
}

// The tips belong to the two buttons that act at once on the amplitude or the offset. The texts
// alone would not show that the tool tip is switched on, so that is checked too.
TEST_F(WaveformPageTest, TheButtonsCarryTheirTips)
{
    CreatePage();
    EXPECT_EQ(page->GetToolTip().GetToolText(page->GetDlgItem(IDC_WAVEFORM_ZERO_AMPLITUDE)),
              "Set the amplitude to zero");
    EXPECT_EQ(page->GetToolTip().GetToolText(page->GetDlgItem(IDC_WAVEFORM_OFFSET_BUTTON)),
              "Set the offset to the measured position");
    EXPECT_TRUE(page->GetToolTip().IsActive());
}

}  // namespace
}  // namespace loops_test
