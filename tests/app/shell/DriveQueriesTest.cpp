// The small drive queries of the application as tables over the fake's
// answers: the effective command source, the hardware types, the resolver
// resolution, the commutation fields, the phase-detect state, the current
// scaling, the disable-bridge option; the serial port list over a device
// tree of the test's own; the drive reports and the drive information
// command.

#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <thread>

#include "ServicesFixture.h"
#include "app/motor/CommutationSettings.h"
#include "platform/com/ComError.h"
#include "platform/ui/PrintSetupService.h"

namespace shell_test {
namespace {

// Codes under which the tests store the fake's answers. An answer counts only if the application
// asks with the same code, so these must match the codes its queries use. kHardwareType and
// kOptionCode each take two separate answers, one for availability and one for the value.
constexpr int64_t kHardwareType = 0x2C000B;
constexpr int64_t kOptionCode = 0x2C000C;
constexpr int64_t kPowerBoard = 0x230000;
constexpr int64_t kModel = 0x230001;
constexpr int64_t kFeature = 0x2C0009;
constexpr int64_t kHallBlock = 0xB0000;
constexpr int64_t kStatusWord = 0xD0003;

// Runs each test against a started application whose server is the fake. A test stores the answers
// it needs, calls one query on the application, then checks the result and, where the path
// matters, the texts of the calls the fake recorded.
class DriveQueriesTest : public ServicesTest {
protected:
    // The application has to be started before Fake() is asked for the server. The assertion ends
    // SetUp on a null pointer, because each helper below dereferences it.
    void SetUp() override
    {
        ServicesTest::SetUp();
        app = StartWithServer();
        fake = Fake();
        ASSERT_NE(fake, nullptr);
    }
    // The application may be null if SetUp did not get that far, hence the test. It exits and is
    // destroyed before the base fixture takes down what it was started with.
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        ServicesTest::TearDown();
    }
    // Sets the value only. Availability is a separate answer, so a row can give a code a value and
    // still call it unavailable, which shows whether a query looks at availability first.
    void Int(int64_t code, int value) { fake->SetAnswer("GetParameterValueInt", code, ValueAnswer(value)); }
    void Available(int64_t code, bool available) { fake->SetResult("IsAvailable", code, available ? 1 : 0); }
    void Model(const std::u16string& text) { fake->SetAnswer("GetParameterString", kModel, TextAnswer(text)); }

    std::unique_ptr<TestApp> app;
    // Borrowed from Fake() and not deleted here.
    FakePellix* fake = nullptr;
};

// Controls 1, 2 and 3 name the source themselves, as 1, 28 and 19. Controls 0 and 4 fall back to
// the configuration's command source, which is set to 22, a value that none of the other rows
// expects.
TEST_F(DriveQueriesTest, TheActiveDriveModeIsTheControlsSourceOrTheConfigurationsCommandSource)
{
    DriveModeConfiguration configuration{};
    configuration.CommandSource = static_cast<COMMAND_SOURCE_INPUT>(22);
    // Stored under 1, the first argument of the GetDriveModeConfiguration call expected below. The
    // active mode names that configuration in LoopConfiguration.
    fake->SetAnswer("GetDriveModeConfiguration", 1, RecordAnswer(BytesOf(configuration)));
    const struct {
        int control;
        int source;
    } rows[] = {{1, 1}, {2, 28}, {3, 19}, {0, 22}, {4, 22}};
    for (const auto& row : rows) {
        ActiveDriveMode mode{};
        mode.LoopConfiguration = Configuration1;
        mode.CommandSourceControl = static_cast<CommandSourceControls>(row.control);
        fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
        // Drops the calls of the row before, so that the list compared below holds this row's
        // calls alone.
        fake->ClearCalls();
        EXPECT_EQ(app->GetActiveDriveMode(), row.source) << row.control;
        // Control 0 also checks the path: the active mode is read first, and the configuration
        // second. For control 4 only the resulting source is checked.
        if (row.control == 0) {
            EXPECT_EQ(fake->CallTexts({"GetActiveDriveMode", "GetDriveModeConfiguration"}),
                      (std::vector<std::string>{PellixCall("GetActiveDriveMode", 0),
                                                PellixCall("GetDriveModeConfiguration", 1, 0)}));
        }
        // Only source 1 counts as the waveform generator, so this is true for the first row alone.
        // It comes after the comparison of calls because its own queries would otherwise be in
        // that list.
        EXPECT_EQ(app->IsWaveformGeneratorOn(), row.source == 1);
    }
    // A failure code from the server must reach the caller as an exception and not as some default
    // source.
    fake->Fail("GetActiveDriveMode", E_NOTIMPL);
    EXPECT_THROW(app->GetActiveDriveMode(), qvx::com::_com_error);
}

// The rows set the type value and the model against each other to show which one decides. An
// available value of 1 gives type 1 although the model is an SW, and an SW model without an
// available value gives type 2 although the value is 1. In the last row the value 2 is ignored as
// unavailable and the QX model gives neither type.
TEST_F(DriveQueriesTest, HardwareTypeTwoIsTheTypeWhenAvailableElseTheModelFamily)
{
    const struct {
        bool available;
        int type;
        std::u16string model;
        bool type2;
        bool type1;
    } rows[] = {
        {true, 2, u"QX 10", true, false},
        {true, 1, u"SW 25L", false, true},
        {false, 1, u"SW 25L", true, false},
        {false, 2, u"QX 25L", false, false},
    };
    for (const auto& row : rows) {
        Available(kHardwareType, row.available);
        Int(kHardwareType, row.type);
        Model(row.model);
        EXPECT_EQ(app->IsHardwareType2(), row.type2);
        EXPECT_EQ(app->IsHardwareType1(), row.type1);
        EXPECT_FALSE(app->IsHardwareTypeRestricted());
    }
}

// An available option code settles the matter by itself: option 2 yields 0 even though board 304
// and the model ending in -10 would each give a resolution. The board and the model are consulted
// only in rows where the option is unavailable.
TEST_F(DriveQueriesTest, TheResolverResolutionComesFromTheOptionCodeThePowerBoardOrTheModel)
{
    struct Row {
        const char* what;
        bool optionAvailable;
        int option;
        int board;
        std::u16string model;
        int resolution;
    };
    // The model rows turn on what follows the L: -10 and -16 select their own values, an X without
    // a dash gives 0xE000C, and nothing after the L gives 0. The last row passes the length 11
    // because the constructor would otherwise stop at the first NUL. Without its NULs the text
    // reads SW 25L-16, so it must give the same as that row. Its literal is split after each \0
    // because a digit following directly would be read as part of the octal escape.
    const Row rows[] = {
        {"option 1", true, 1, 0, u"", 0xE000C},
        {"option 4", true, 4, 0, u"", 0xC000A},
        {"option 5", true, 5, 0, u"", 0x10000E},
        {"option 2", true, 2, 304, u"SW 25L-10", 0},
        {"board 304", false, 0, 304, u"", 0xE000C},
        {"board 305", false, 0, 305, u"", 0xE000C},
        {"model -10", false, 0, 0, u"SW 25L-10", 0xC000A},
        {"model -16", false, 0, 0, u"SW 25L-16", 0x10000E},
        {"model without -", false, 0, 0, u"SW 25LX", 0xE000C},
        {"one character taken", false, 0, 0, u"SW 25L", 0},
        {"no L", false, 0, 0, u"SW 25AB", 0},
        {"embedded NULs", false, 0, 0,
         std::u16string(u"SW 2\0"
                        u"5L-1\0"
                        u"6",
                        11),
         0x10000E},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Available(kOptionCode, row.optionAvailable);
        Int(kOptionCode, row.option);
        Int(kPowerBoard, row.board);
        Model(row.model);
        EXPECT_EQ(app->GetResolverResolution(), row.resolution);
    }
}

// Each row fills the settings with starting values, runs InitMotorCommutationFields once and
// compares the fields. A field the call should leave alone is expected to keep its starting value,
// so the table covers what is written as well as what is not.
TEST_F(DriveQueriesTest, TheCommutationFieldsFollowMotorTypeModeHallsAndTheDrive)
{
    using Angles = CommutationSettings::HallAngles;
    const Angles none{};
    // Indexed by hall state 0 to 7, in multiples of 65536/6 cut to whole numbers. A zero is either
    // a real angle or an unused state, and the mask tells which: 219 is binary 11011011, so states
    // 2 and 5 are unused while the zero of state 3 is an angle. For the 120 spacing 126 is
    // 01111110, which leaves out states 0 and 7.
    const Angles sixty{21845, 10922, 0, 0, 32768, 0, 43690, 54613};
    const Angles hundredTwenty{0, 10922, 54613, 0, 32768, 21845, 43690, 0};
    struct Row {
        const char* motor;
        int device;
        const char* spacing;
        int indexValid;
        int feature;
        bool hallBlock;
        // results
        const char* spacingOut;
        Angles angles;
        int mask;
        std::array<double, 2> hallAngles;
        std::array<double, 2> indexAngles;
        int commutation;
        int synchronization;
        int feedback;
    };
    // The index angles before the call. Device 2 overwrites both with -1, while DC Brush with
    // feature 2 sets only the clockwise one to 0 and keeps -3.0.
    const std::array<double, 2> untouched{12.5, -3.0};
    // Hall spacing survives only in rows with device 2 or 3. Wherever the spacing comes out as
    // Other, the angles are all zero, the mask is 255 and both hall angles are -1. For DC Brush,
    // feature 3 instead of 2 changes the commutation from 3 to 2. With device 4 and feature 3, its
    // feedback is 5 only when the index angles are not valid and the hall block is available,
    // otherwise 3.
    const Row rows[] = {
        {"DC Brush", 1, "60", 0, 2, true, "Other", none, 255, {-1, -1}, {0, -3.0}, 3, 5, 5},
        {"DC Brush", 4, "60", 0, 2, true, "Other", none, 255, {-1, -1}, {0, -3.0}, 3, 5, 5},
        {"DC Brush", 4, "60", 0, 3, true, "Other", none, 255, {-1, -1}, {0, 0}, 2, 5, 5},
        {"DC Brush", 4, "60", 1, 3, true, "Other", none, 255, {-1, -1}, {0, 0}, 2, 5, 3},
        {"DC Brush", 4, "60", 0, 3, false, "Other", none, 255, {-1, -1}, {0, 0}, 2, 5, 3},
        {"Brushless", 1, "60", 1, 2, true, "Other", none, 255, {-1, -1}, untouched, 2, 5, 6},
        {"AC Induction", 1, "60", 0, 2, false, "Other", none, 255, {-1, -1}, untouched, 2, 8, 4},
        {"Brushless", 2, "60", 0, 2, true, "60", sixty, 219, {0, 180}, {-1, -1}, 1, 4, 0},
        {"Brushless", 2, "120", 0, 2, true, "120", hundredTwenty, 126, {240, 60}, {-1, -1}, 1, 4, 0},
        {"Brushless", 2, "Other", 0, 2, true, "Other", none, 255, {-1, -1}, untouched, 1, 4, 0},
        {"Brushless", 3, "60", 0, 2, true, "60", sixty, 219, {0, 180}, untouched, 2, 4, 19},
        {"AC Induction", 3, "120", 0, 2, true, "120", hundredTwenty, 126, {240, 60}, untouched, 2, 4, 19},
        {"Brushless", 3, "Other", 0, 2, true, "Other", none, 255, {-1, -1}, untouched, 2, 4, 0},
        {"Brushless", 4, "60", 0, 2, true, "Other", none, 255, {-1, -1}, {0, 0}, 2, 5, 5},
        {"Brushless", 4, "60", 1, 2, true, "Other", none, 255, {-1, -1}, {0, 0}, 2, 5, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.motor) + " device " + std::to_string(row.device) + " " + row.spacing +
                     " index valid " + std::to_string(row.indexValid) + " feature " + std::to_string(row.feature) +
                     " block " + std::to_string(row.hallBlock));
        Int(kFeature, row.feature);
        Available(kHallBlock, row.hallBlock);
        CommutationSettings settings;
        settings.motorType = row.motor;
        settings.feedbackDevice = row.device;
        settings.hallSpacing = row.spacing;
        settings.indexAnglesValid = row.indexValid;
        // From here on the starting values of the result fields, apart from the index angles, are
        // ones that no row expects. A field the call forgets to write therefore fails the
        // comparison.
        settings.hallAngles = {1, 2, 3, 4, 5, 6, 7, 8};
        settings.validHallMask = 0;
        settings.hallAngleClockwise = 9;
        settings.hallAngleCounterClockwise = 9;
        settings.indexAngleClockwise = untouched[0];
        settings.indexAngleCounterClockwise = untouched[1];
        settings.commutationMode = 9;
        settings.synchronizationMode = 0xF;
        settings.feedbackCode = 99;
        fake->ClearCalls();
        app->InitMotorCommutationFields(settings);
        // Calling front() on an empty vector is undefined, so the list is checked first. The
        // feature code must be the first thing read.
        ASSERT_FALSE(fake->CallTexts().empty());
        EXPECT_EQ(fake->CallTexts().front(), PellixCall("GetParameterValueInt", kFeature));
        EXPECT_EQ(settings.hallSpacing, row.spacingOut);
        EXPECT_EQ(settings.hallAngles, row.angles);
        EXPECT_EQ(settings.validHallMask, row.mask);
        EXPECT_EQ((std::array<double, 2>{settings.hallAngleClockwise, settings.hallAngleCounterClockwise}),
                  row.hallAngles);
        EXPECT_EQ((std::array<double, 2>{settings.indexAngleClockwise, settings.indexAngleCounterClockwise}),
                  row.indexAngles);
        EXPECT_EQ(settings.commutationMode, row.commutation);
        EXPECT_EQ(settings.synchronizationMode, row.synchronization);
        EXPECT_EQ(settings.feedbackCode, row.feedback);
    }
}

// The words isolate the bit: 0x800 has it alone, 0x7FF has all the bits below it but not the bit
// itself, and 0xFFFF has it among others. The filter names all three calls, so a verified read or
// a wait in the plain case would also show up and fail.
TEST_F(DriveQueriesTest, PhaseDetectionIsBit11OfTheStatusWordReadPlainlyOrWithOneVerifiedWait)
{
    for (const int word : {0x800, 0x7FF, 0xFFFF}) {
        Int(kStatusWord, word);
        fake->ClearCalls();
        EXPECT_EQ(app->IsPhaseDetectActive(true), (word & 0x800) != 0);
        EXPECT_EQ(
            fake->CallTexts({"ReadParameterFromDrive", "ReadParameterVerifiedFromDrive", "MessageVerifiedSentStatus"}),
            std::vector<std::string>{PellixCall("ReadParameterFromDrive", kStatusWord)});
        fake->ClearCalls();
        // With false the read is the verified one, followed by exactly one wait with the arguments
        // 1 and 500, in that order.
        EXPECT_EQ(app->IsPhaseDetectActive(false), (word & 0x800) != 0);
        EXPECT_EQ(
            fake->CallTexts({"ReadParameterFromDrive", "ReadParameterVerifiedFromDrive", "MessageVerifiedSentStatus"}),
            (std::vector<std::string>{PellixCall("ReadParameterVerifiedFromDrive", kStatusWord),
                                      PellixCall("MessageVerifiedSentStatus", 1, 500)}));
    }
}

TEST_F(DriveQueriesTest, OptionCodeOrvaneCurrentScalingAndTheDisableBridgeOption)
{
    // The value 3 is stored from the start and only the availability changes. An unavailable code
    // must read as 0 whatever value lies behind it.
    Available(kOptionCode, false);
    Int(kOptionCode, 3);
    EXPECT_EQ(app->GetOptionCode(), 0);
    EXPECT_FALSE(app->HasOptionCode2Or3());
    Available(kOptionCode, true);
    EXPECT_EQ(app->GetOptionCode(), 3);
    EXPECT_TRUE(app->HasOptionCode2Or3());

    fake->ClearCalls();
    // Cleared first so that the flag found at the end can only come from SetOrvaneEnabled.
    app->SetProjectModified(0);
    app->SetOrvaneEnabled(true);
    // The value must be set before the write that sends it. The two calls carry different codes:
    // the value goes to 0x240029, while the write names 0x40240000.
    EXPECT_EQ(fake->CallTexts({"SetParameterValueInt", "WriteParameterToDrive"}),
              (std::vector<std::string>{PellixCall("SetParameterValueInt", 0x240029, 1),
                                        PellixCall("WriteParameterToDrive", 0x40240000)}));
    EXPECT_EQ(app->IsProjectModified(), 1);

    // The callers take the scaling as the switching frequency's update rate.
    fake->SetAnswer("GetParameterValueDouble", 0x190023, RealAnswer(0.25));
    // Returned through the reference, so it starts at 0 to show that the call filled it in.
    double scaling = 0;
    app->GetCurrentScaling(scaling);
    EXPECT_DOUBLE_EQ(scaling, 125.0);

    EXPECT_EQ(app->GetDisableBridgeOption(), 1);
    fake->ClearCalls();
    // The three selections send 64, 2 and 1. The disabling one comes last, so the option reads 1
    // afterwards, as it did at the start.
    app->SelectBridgeQuickStop();
    app->SelectBridgeDynamicBraking();
    app->SelectBridgeDisable();
    EXPECT_EQ(app->GetDisableBridgeOption(), 1);
    EXPECT_EQ(
        fake->CallTexts({"SetDisableBridgeOption"}),
        (std::vector<std::string>{PellixCall("SetDisableBridgeOption", 64), PellixCall("SetDisableBridgeOption", 2),
                                  PellixCall("SetDisableBridgeOption", 1)}));
    app->SetHotKeyStop(1);
    EXPECT_EQ(app->IsHotKeyStop(), 1);
}

// A report made on another thread is held until the user interface thread handles its events,
// whereas one made on that thread shows its box before the call returns.
TEST_F(DriveQueriesTest, AReportFromAWorkerThreadWaitsForTheUserInterfaceThread)
{
    std::thread worker([&] { app->ReportFromDrive("Homing", "limit reached"); });
    // Joining first means the report has been made by the time the boxes are counted, and it keeps
    // the captured references valid for the worker's whole life.
    worker.join();
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << "no box from another thread";
    PumpEvents();
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Report from Homing:\n limit reached");
    // The mask 0xF0 keeps the icon bits of the box type and drops the button bits.
    EXPECT_EQ(boxes->ShownBoxes()[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
    app->ReportFromDrive("Jog", "stopped");
    ASSERT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_EQ(boxes->ShownBoxes()[1].text, "Report from Jog:\n stopped");
}

TEST_F(DriveQueriesTest, PrintSetUpRunsThroughTheDialogService)
{
    // Stands in for the dialog: it notes the owner and answers IDOK at once, so the command does
    // not wait for a user.
    struct RecordingPrintSetup : IPrintSetupService {
        int ShowPrintSetup(CWnd* owner) override
        {
            owners.push_back(owner);
            return IDOK;
        }
        std::vector<CWnd*> owners;
    };
    // The test keeps its own shared pointer, so the recorded owners can still be read after the
    // service has been taken out again below.
    auto service = std::make_shared<RecordingPrintSetup>();
    SetPrintSetupService(service);
    ASSERT_NE(app->Frame(), nullptr);
    app->Frame()->SendMessage(WM_COMMAND, 57606, 0);
    SetPrintSetupService(nullptr);
    // Comparing the whole vector checks both that the dialog ran once and that the frame was its
    // owner.
    EXPECT_EQ(service->owners, std::vector<CWnd*>{app->Frame()});
}

// Goes through three states: neither project nor connection gives the box, a connection alone
// gives the dialog, and a project alone gives it too. The box count is checked again at the end to
// show that the last two added none.
TEST_F(DriveQueriesTest, AboutDriveRunsTheDialogWithAProjectOrADriveElseSaysThereIsNoProject)
{
    fake->SetResult("GetConnectionStatus", 0);
    app->SetProjectActive(0);
    app->GetMainFrameWindow();
    ASSERT_NE(app->Frame(), nullptr);
    app->Frame()->SendMessage(WM_COMMAND, 32805, 0);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].caption, "No Active Project");
    EXPECT_EQ(app->driveInformationDialogs, 0);
    fake->SetResult("GetConnectionStatus", 1);
    app->Frame()->SendMessage(WM_COMMAND, 32805, 0);
    EXPECT_EQ(app->driveInformationDialogs, 1);
    fake->SetResult("GetConnectionStatus", 0);
    app->SetProjectActive(1);
    app->Frame()->SendMessage(WM_COMMAND, 32805, 0);
    EXPECT_EQ(app->driveInformationDialogs, 2);
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
}

// Opens of files under a folder, as inotify tells them.
class OpenWatch {
public:
    // Non-blocking, because OpenedFiles reads until nothing is left and would otherwise hang on an
    // empty queue. The watch covers the folder's direct entries, not those of subfolders.
    explicit OpenWatch(const std::string& folder) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, folder.c_str(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Valid() const { return m_fd >= 0; }
    // Drains the queue, so a second call returns only what was opened since the first.
    std::vector<std::string> OpenedFiles()
    {
        std::vector<std::string> names;
        // Aligned for inotify_event because the loop below reads the records in place through a
        // cast pointer.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event without a name concerns the watched folder itself, and IN_ISDIR marks
                // the opening of a directory. Listing the folder causes such events, and they must
                // not count as opening a port.
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names.emplace_back(event->name);
                // Records vary in length: len counts the name with its padding, so the next record
                // starts after the header plus len.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
};

// Builds a small device tree and checks the list for content and order. The numbers sort by value,
// so ttyS2 comes before ttyS10, and the added port stands last. null and tty1 are not serial
// devices, and ttyS1 drops out because of its type file.
TEST_F(DriveQueriesTest, TheComPortsAreTheDeviceTreesSerialDevicesAndTheAddedPortNoneOpened)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString dev = tree.path() + "/dev";
    const QString sys = tree.path() + "/sys";
    ASSERT_TRUE(QDir().mkpath(dev));
    ASSERT_TRUE(QDir().mkpath(sys + "/ttyS1"));
    for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB0", "ttyACM3", "null", "tty1", "simulated"}) {
        QFile file(dev + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        // The inner block closes the file, so its 0 is written out before the ports are listed.
        // Only ttyS1 has a type file; the other serial devices are listed without one.
        QFile type(sys + "/ttyS1/type");
        ASSERT_TRUE(type.open(QIODevice::WriteOnly));
        type.write("0\n");
    }
    // The name simulated does not look like a serial device, so it can reach the list only through
    // the environment variable.
    const std::string added = (dev + "/simulated").toStdString();
    qputenv("QVX_EXTRA_SERIAL_PORTS", added.c_str());
    // Set up only after the files were created, since creating them opens them too and would be
    // recorded.
    OpenWatch watch(dev.toStdString());
    ASSERT_TRUE(watch.Valid());
    // The old entry must be gone afterwards: the call replaces the contents and does not append.
    std::vector<std::string> ports{"stale"};
    CKavelin300App::EnumerateComPorts(ports, dev.toStdString(), sys.toStdString());
    // Removed before the checks so that the setting does not carry over into later tests.
    qunsetenv("QVX_EXTRA_SERIAL_PORTS");
    const std::string d = dev.toStdString();
    EXPECT_EQ(ports, (std::vector<std::string>{d + "/ttyACM3", d + "/ttyS0", d + "/ttyS2", d + "/ttyS10",
                                               d + "/ttyUSB0", added}));
    EXPECT_TRUE(watch.OpenedFiles().empty()) << "listing the ports opens none";
}

}  // namespace
}  // namespace shell_test
