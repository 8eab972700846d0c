// The caption bar's drive summary: its texts as tables, the line it shows,
// and the application's rebuild of it from the server's active mode.

#include <QWidget>

#include "ServicesFixture.h"
#include "app/model/transfer/TransferManager.h"
#include "app/shell/CaptionBar.h"

namespace shell_test {
namespace {

// The drive configuration's transfer class.
constexpr int kDriveConfigurationClass = 13;

// Takes a plain number so that the tables can pass any control value. The other fields stay zero
// through the empty braces.
ActiveDriveMode ModeWithControl(int control)
{
    ActiveDriveMode mode{};
    mode.CommandSourceControl = static_cast<CommandSourceControls>(control);
    return mode;
}

class CaptionBarTest : public ServicesTest {};

TEST_F(CaptionBarTest, TheCommandTextComesFromTheSourceThenTheControlThenPhaseDetection)
{
    // The bar is used without Create here: the texts are worked out from the values passed in,
    // with no window needed.
    CCaptionBar bar;
    const struct {
        int source;
        DWORD state;
        const char* text;
    } sources[] = {
        {0, 0, "No Command"},
        {1, 0, "Waveform Generator"},
        {8, 0, "Interface Input 5"},
        {9, 0, "Interface Input 6"},
        {10, 0, "Interface Input 7"},
        {11, 0, "Interface Input 8"},
        {16, 0, "PWM && Direction"},
        {17, 0, "PWM && Direction"},
        {18, 0, "Encoder Following"},
        {19, 0, "PVT"},
        {20, 0, "Analog Input 1"},
        {21, 0, "Analog Input 2"},
        {22, 0, "Analog Input 3"},
        {23, 0, "Analog Input 4"},
        {24, 0, "Interface Input 1"},
        {25, 0, "Interface Input 2"},
        {26, 0, "Interface Input 3"},
        {27, 0, "Interface Input 4"},
        {28, 0x100, "Encoder Following"},
        {28, 0xFF, "Network"},
        {30, 0, "Step && Direction"},
        {29, 0, "Unknown"},
        {12, 0, "Unknown"},
        {31, 0, "Unknown"},
    };
    for (const auto& row : sources) {
        // Control 0 and no phase detection leave the choice to the source.
        bar.SetCommandSource(row.source, row.state, ModeWithControl(0), false);
        EXPECT_EQ(bar.GetCommandText(), row.text) << row.source;
    }
    const struct {
        int control;
        const char* text;
    } overrides[] = {{14, "Flux Reference"}, {15, "AutoComm"}, {16, "Base Motion"}, {17, "Motion Engine"},
                     {18, "Base Motion"},    {13, "PVT"},      {19, "PVT"}};
    for (const auto& row : overrides) {
        // Source 19 alone reads "PVT", so "Flux Reference" for control 14 shows that the control
        // is looked at before the source.
        bar.SetCommandSource(19, 0, ModeWithControl(row.control), false);
        EXPECT_EQ(bar.GetCommandText(), row.text) << row.control;
        // The same source and control with phase detection running: it overrides both.
        bar.SetCommandSource(19, 0, ModeWithControl(row.control), true);
        EXPECT_EQ(bar.GetCommandText(), "Phase Detect") << row.control;
    }
}

TEST_F(CaptionBarTest, LoopsAndFeedbackTexts)
{
    CCaptionBar bar;
    // Bit 2 selects a position loop and bit 0 a velocity loop: 0x5 has both, 0x4 has position
    // directly around current, and 0x0 has neither. 0xFE has bit 2 set and bit 0 clear, so it
    // reads like 0x4 and its other bits are ignored.
    const std::pair<DWORD, const char*> loops[] = {{0x5, "Position around Velocity"},
                                                   {0x4, "Position around Current"},
                                                   {0x1, "Velocity"},
                                                   {0x0, "Current"},
                                                   {0xFE, "Position around Current"}};
    for (const auto& [state, text] : loops) {
        bar.SetLoops(state);
        EXPECT_EQ(bar.GetLoopsText(), text) << state;
    }
    const struct {
        int source;
        int option;
        const char* velocity;
        const char* position;
    } feedback[] = {
        {4, 1, "Resolver", "Unknown"},
        {4, 4, "Resolver", "Unknown"},
        {4, 5, "Resolver", "Unknown"},
        {4, 2, "Motor Encoder", "Unknown"},
        {7, 1, "Unknown", "Resolver"},
        {7, 4, "Unknown", "Resolver"},
        {7, 5, "Unknown", "Resolver"},
        {7, 0, "Unknown", "Motor Encoder"},
        {8, 0, "Interface Input 5", "Interface Input 5"},
        {11, 0, "Interface Input 8", "Interface Input 8"},
        {20, 0, "Analog Input 1", "Analog Input 1"},
        {23, 0, "Analog Input 4", "Analog Input 4"},
        {24, 0, "Interface Input 1", "Interface Input 1"},
        {27, 0, "Interface Input 4", "Interface Input 4"},
        {18, 0, "Unknown", "Auxiliary Encoder"},
        {29, 0, "Hall Velocity", "Unknown"},
        {34, 0, "Voltage Mode", "Unknown"},
        {12, 0, "Unknown", "Unknown"},
    };
    for (const auto& row : feedback) {
        // Both setters get the same pair, so a source that suits one kind of feedback must come
        // out as "Unknown" for the other.
        bar.SetVelocityFeedback(row.source, row.option);
        bar.SetPositionFeedback(row.source, row.option);
        EXPECT_EQ(bar.GetVelocityFeedbackText(), row.velocity) << row.source << " " << row.option;
        EXPECT_EQ(bar.GetPositionFeedbackText(), row.position) << row.source << " " << row.option;
    }
}

TEST_F(CaptionBarTest, TheSummaryShowsTheFiveValuesInBoldAndAMessageReplacesIt)
{
    // Declared before the bar, so it is destroyed after it.
    QWidget parent;
    CCaptionBar bar;
    ASSERT_TRUE(bar.Create(&parent, CCaptionBar::kId));
    bar.SetGainsText("Gain 1");
    bar.SetCommandSource(16, 0, ModeWithControl(0), false);
    bar.SetLoops(0x5);
    bar.SetVelocityFeedback(29, 0);
    bar.SetPositionFeedback(18, 0);
    // Called once the five values are set, because the line is put together from all of them.
    bar.ShowDriveSummary();
    // A \b character switches bold on and the next one switches it off, so they have to come in
    // pairs. The doubled ampersand is still present in this text.
    EXPECT_EQ(bar.GetText(),
              "  Command : \bPWM && Direction\b     |     Gains : \bGain 1\b     |     Loops : \bPosition around "
              "Velocity\b     |     Velocity FB : \bHall Velocity\b     |     Position FB : \bAuxiliary Encoder\b");
    // Each \b pair becomes a b element, and the doubled ampersand becomes a single one, escaped
    // for HTML. The white-space:pre style keeps the runs of spaces, which HTML would otherwise
    // collapse to one.
    EXPECT_EQ(
        bar.GetShownHtml().toStdString(),
        "<span style=\"white-space:pre\">  Command : <b>PWM &amp; Direction</b>     |     Gains : <b>Gain "
        "1</b>     |     Loops : <b>Position around Velocity</b>     |     Velocity FB : <b>Hall Velocity</b>     "
        "|     Position FB : <b>Auxiliary Encoder</b></span>");
    // The message replaces the whole summary, with the same two leading spaces and bold marks.
    bar.ShowMessage("Uploading project data from the drive...");
    EXPECT_EQ(bar.GetText(), "  \bUploading project data from the drive...\b");
}

TEST_F(CaptionBarTest, TheApplicationRebuildsTheSummaryFromTheServer)
{
    auto app = StartWithServer();
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    ASSERT_NE(app->Frame(), nullptr);
    CCaptionBar* bar = app->Frame()->GetCaptionBar();
    ASSERT_NE(bar, nullptr);

    ActiveDriveMode mode{};
    mode.GainSet = static_cast<ActiveConfigurationStatuses>(1);
    mode.CommandSourceControl = static_cast<CommandSourceControls>(3);  // PVT
    fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
    // Bit 2 without bit 0, which the loops table turns into "Position around Current".
    fake->SetAnswer("GetDriveModeState", ResultAnswer(0x4));
    // Bit 0x800 of this word reports phase detection; it is clear for now.
    fake->SetAnswer("GetParameterValueInt", 0xD0003, ValueAnswer(0));
    fake->SetAnswer("GetParameterValueInt", 0x2C000C, ValueAnswer(1));
    // Answers for both feedback layouts are set together, so the texts show which one was read.
    // Sources 4 and 7 with option 1 give "Resolver" twice; 29 and 18, from the other two
    // parameters, give "Hall Velocity" and "Auxiliary Encoder".
    fake->SetAnswer("GetParameterValueInt", 0x2F0003, ValueAnswer(4));
    fake->SetAnswer("GetParameterValueInt", 0x2F0006, ValueAnswer(7));
    fake->SetAnswer("GetParameterValueInt", 0x2F0013, ValueAnswer(29));
    fake->SetAnswer("GetParameterValueInt", 0x2F0017, ValueAnswer(18));

    // Connected, new feedback layout.
    fake->SetResult("GetConnectionStatus", 1);
    app->UpdateCaptionBar();
    EXPECT_EQ(bar->GetGainsText(), "Gain 1");
    EXPECT_EQ(bar->GetCommandText(), "PVT");
    EXPECT_EQ(bar->GetLoopsText(), "Position around Current");
    EXPECT_EQ(bar->GetVelocityFeedbackText(), "Resolver");
    EXPECT_EQ(bar->GetPositionFeedbackText(), "Resolver");
    EXPECT_NE(bar->GetText().find("\bPVT\b"), std::string::npos);

    // Not connected, the older layout, gain set 0, phase detection running.
    fake->SetResult("GetConnectionStatus", 0);
    // Making the first velocity source unavailable moves the application to the other pair of
    // feedback parameters.
    fake->SetResult("IsAvailable", 0x2F0003, 0);
    fake->SetAnswer("GetParameterValueInt", 0xD0003, ValueAnswer(0x800));
    // Differs on purpose from the gain set that the project's configuration selects, so that the
    // two origins can be told apart in the caption.
    mode.GainSet = static_cast<ActiveConfigurationStatuses>(0);
    fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(mode)));
    // Offline no gain set is active: the caption names the one that the
    // project's configuration 0 selects (bit 13 of its word), whatever the
    // cached record says.
    fake->SetAnswer("GetParameterValueInt", 0x2F0047, ValueAnswer(1 << 13));
    // The configuration is read again, as opening the project reads it: the
    // application's timers may have read it before the answer was set.
    ASSERT_NE(app->GetTransferManager(), nullptr);
    app->GetTransferManager()->ReadTransfer(kDriveConfigurationClass, 0);
    app->UpdateCaptionBar();
    EXPECT_EQ(bar->GetGainsText(), "Gain 1");
    EXPECT_NE(bar->GetText().find("Gains : \bGain 1\b"), std::string::npos);
    // The record still holds control 3, which read "PVT" above; the 0x800 bit now set in the
    // status word takes over.
    EXPECT_EQ(bar->GetCommandText(), "Phase Detect");
    EXPECT_EQ(bar->GetVelocityFeedbackText(), "Hall Velocity");
    EXPECT_EQ(bar->GetPositionFeedbackText(), "Auxiliary Encoder");

    // Connected again, the active record decides: its gain set 0 is shown although bit 13 of the
    // project's word is still set.
    fake->SetResult("GetConnectionStatus", 1);
    app->UpdateCaptionBar();
    EXPECT_EQ(bar->GetGainsText(), "Gain 0");
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
