// The oscilloscope window through the whole program on the real drive-access
// server and the simulated drive over a pty, the drive's oscilloscope
// playing a recorded trace: the last settings' channels are plotted with the
// recorded values, "+" adds "Iq - Measured" and its trace appears, the
// trigger marker's move only changes the level text and its release writes
// the level, closing and reopening restores the settings, a lost drive shows
// "Off-Line" and the reconnection resumes, and a grab of the running scope
// shows its traces (written as a picture when QVX_SCREENS_DIR is set).

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "app/resources/ScopeResources.h"
#include "app/scope/GraphDisplay.h"
#include "app/scope/ScopePresetRules.h"
#include "app/scope/ScopeSettingsPage.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/PlotCtrl.h"
#include "platform/ui/PopupMenuService.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr UINT kScopeCommand = 32775;
constexpr int kIqMeasured = 11;
constexpr std::uint16_t kSetUpIndex = drivesim::ScopeTraceRecorder::kSetUpIndex;
constexpr std::uint8_t kWrite = 2;

class ScriptedPopups : public IPopupMenuService {
public:
    UINT Track(CMenu&, CPoint) override
    {
        if (choices.empty())
            return 0;
        const UINT choice = choices.front();
        choices.pop_front();
        return choice;
    }
    std::deque<UINT> choices;
};

// The drive's trace selectors of the plotted signals: "Current Target" (a
// 32-bit signal) and "Current Measured" and "Iq - Measured" (16 bits each).
constexpr LONG kTargetSelector = 1;
constexpr LONG kMeasuredSelector = 4;

// The recorded signals row by row, in the drive's counts: "Current Target"
// a sine, "Current Measured" a cosine and "Iq - Measured" a sine of another
// amplitude, each small enough to stay on the screen at 1 A a division.
std::int32_t RecordedCount(int channel, std::size_t row)
{
    const double phase = 2.0 * 3.14159265358979 * static_cast<double>(row) / 50.0;
    switch (channel) {
    case 0:
        return static_cast<std::int32_t>(std::lround(3000.0 * std::sin(phase)));
    case 1:
        return static_cast<std::int32_t>(std::lround(1000.0 * std::cos(phase)));
    default:
        return static_cast<std::int32_t>(std::lround(600.0 * std::sin(phase)));
    }
}

// The drive's recording: rows of the target's two words (low first) and the
// measured current's word, and the Iq word when `withIq`. It runs longer
// than one captured trace: the drive records only as many words as its
// buffer holds.
std::vector<std::uint16_t> RecordedTrace(std::size_t rows, bool withIq)
{
    std::vector<std::uint16_t> words;
    for (std::size_t r = 0; r < rows; ++r) {
        const auto target = static_cast<std::uint32_t>(RecordedCount(0, r));
        words.push_back(static_cast<std::uint16_t>(target & 0xFFFF));
        words.push_back(static_cast<std::uint16_t>(target >> 16));
        words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(RecordedCount(1, r))));
        if (withIq)
            words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(RecordedCount(2, r))));
    }
    return words;
}

class ScopeViewEndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ResetScope();
        popups = std::make_shared<ScriptedPopups>();
        SetPopupMenuService(popups);
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        drive.Sim().Stop();
        SetPopupMenuService(nullptr);
        ResetScope();
        ShellTest::TearDown();
    }
    static void ResetScope()
    {
        kv_scope::TheLastScopeSettings() = kv_scope::LastScopeSettings{};
        ScopeSignalTable().clear();
        ScopeSignalTableBuilt() = false;
        kv_scope::ScopePresetChannelsFilled() = false;
        CScopeSettingsPage::TriggerPosition() = 50;
    }
    CGraphDisplay* Open()
    {
        app->Frame()->SendMessage(WM_COMMAND, kScopeCommand);
        return dynamic_cast<CGraphDisplay*>(app->FindOpenView("Scope"));
    }
    // Runs the program's event loop until the plot's channel holds samples
    // (the capture thread posts its blocks to the window).
    static bool WaitForSamples(CGraphDisplay& view, int channel, std::size_t atLeast = 1)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents();
            if (view.Plot().GetChannelCount() > channel && view.Plot().Control().GetSampleCount(channel) >= atLeast)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    IPellix& Server()
    {
        app->GetPellix(pellix);
        return *pellix;
    }
    double CachedDouble(LONG code)
    {
        DOUBLE value = 0.0;
        PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
        EXPECT_EQ(Server().GetParameterValueDouble(code, &value, &error), S_OK);
        return value;
    }
    std::size_t SetUpWrites()
    {
        std::size_t writes = 0;
        for (const drivesim::JournalEntry& entry : drive.Sim().Journal())
            if (entry.request.index == kSetUpIndex && entry.request.operation == kWrite)
                ++writes;
        return writes;
    }
    // Amperes of one count of a trace selector, as the server converts the
    // trigger level of that signal (read before the view sets its trigger).
    double AmpsPerCount(LONG selector)
    {
        PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
        LONG source = 0;
        EXPECT_EQ(Server().GetParameterValueInt(0x80000001, &source, &error), S_OK);
        EXPECT_EQ(Server().SetParameterValueInt(0x80000001, selector, &error), S_OK);
        EXPECT_EQ(Server().SetParameterValueInt(0x60002, 1 << 20, &error), S_OK);
        const double perCount = CachedDouble(0x80000002) / (1 << 20);
        EXPECT_EQ(Server().SetParameterValueInt(0x60002, 0, &error), S_OK);
        EXPECT_EQ(Server().SetParameterValueInt(0x80000001, source, &error), S_OK);
        return perCount;
    }
    // Waits until the drive was armed with rows of `wordsPerRow` words (the
    // set-up names as many selector words and a buffer of whole rows), then
    // until it was armed once more, and drops what was plotted or posted
    // before: every capture plotted from then on was recorded with that
    // set-up.
    bool AwaitCaptureOf(CGraphDisplay& view, std::size_t wordsPerRow)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::optional<std::size_t> armed;
        while (std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents();
            const std::size_t armings = drive.Scope()->Armings();
            if (!armed) {
                const std::vector<std::uint8_t> setUp = drive.Scope()->SetUpImage();
                std::size_t words = 0;
                for (std::size_t at = 18; at + 1 < setUp.size(); at += 2)
                    words += (setUp[at] | setUp[at + 1]) != 0 ? 1 : 0;
                const std::size_t buffer = setUp[16] | setUp[17] << 8;
                if (words == wordsPerRow && buffer % wordsPerRow == 0 && drive.Scope()->Armings() == armings)
                    armed = armings;
            } else if (armings > *armed) {
                view.Capture().TakePlotBlock();
                view.Plot().ClearAllData();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The whole plotted capture: row r of every channel at r x 100 / depth
    // per cent of the screen, the recorded count in amperes with the
    // channel's offset and scale (two plot units a division), on the
    // screen.
    void ExpectPlottedAsRecorded(CGraphDisplay& view, int channels)
    {
        const std::size_t depth = static_cast<std::size_t>(kv_scope::TheScopeCaptureState().traceDepth.load());
        ASSERT_GE(depth, 50u) << "a whole period";
        ASSERT_TRUE(WaitForSamples(view, channels - 1, depth)) << "a whole capture";
        const CPlotCtrl& plot = view.Plot().Control();
        double lower = 0.0;
        double upper = 0.0;
        plot.GetAxisRange(CPlotCtrl::LeftAxis, lower, upper);
        const double step = 100.0 / static_cast<double>(depth);
        for (int c = 0; c < channels; ++c) {
            SCOPED_TRACE(c);
            ScopeChannel* channel = view.ChannelList().GetChannelAt(c);
            ASSERT_NE(channel, nullptr);
            const double perCount = c == 0 ? targetAmps : measuredAmps;
            const double gain = channel->scale.GetGain();
            ASSERT_EQ(plot.GetSampleCount(c), depth);
            for (std::size_t r = 0; r < depth; ++r) {
                const double want = (RecordedCount(c, r) * perCount + channel->offset) * 2.0 * gain;
                double shown = 0.0;
                ASSERT_TRUE(plot.GetValueAt(c, static_cast<double>(r) * step, shown)) << "row " << r;
                ASSERT_NEAR(shown, want, 1e-9 * (1.0 + std::fabs(want))) << "row " << r;
                ASSERT_GT(shown, lower) << "row " << r << " off the screen";
                ASSERT_LT(shown, upper) << "row " << r << " off the screen";
            }
        }
    }
    void SendLimit(CGraphDisplay& view, UINT code, int limit)
    {
        NMPLOTLIMIT note;
        note.hdr.hwndFrom = view.Plot().Control().GetSafeHwnd();
        note.hdr.idFrom = IDC_SCOPE_PLOT;
        note.hdr.code = code;
        note.iLimit = limit;
        view.SendMessage(WM_NOTIFY, IDC_SCOPE_PLOT, reinterpret_cast<LPARAM>(&note));
    }

    drivesim::SimulatedDrive drive;
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
    std::shared_ptr<ScriptedPopups> popups;
    double targetAmps = 0.0;
    double measuredAmps = 0.0;
};

TEST_F(ScopeViewEndToEndTest, TheScopePlotsTheDrivesTraceAndKeepsItsSettingsAcrossAReopening)
{
    ASSERT_NE(drive.Scope(), nullptr);
    drive.Scope()->SetRecording(RecordedTrace(2000, false));
    app = StartConnectedOnPort(drive.Sim().StartPty());
    ASSERT_TRUE(app->IsServerReady());
    targetAmps = AmpsPerCount(kTargetSelector);
    measuredAmps = AmpsPerCount(kMeasuredSelector);
    ASSERT_GT(targetAmps, 0.0);
    ASSERT_GT(measuredAmps, 0.0);
    app->SetProjectActive(1);
    app->Frame()->SetProjectReady(true);
    CGraphDisplay* view = Open();
    ASSERT_NE(view, nullptr);
    CScopeSettingsPage* page = view->SettingsPage();
    ASSERT_NE(page, nullptr);

    // The last settings' two channels, plotted from the drive's trace: every
    // capture (not only the first) shows the recorded rows.
    ASSERT_EQ(view->ChannelList().GetItemCount(), 2);
    ASSERT_TRUE(WaitForSamples(*view, 0)) << "a capture reached the plot";
    ASSERT_TRUE(AwaitCaptureOf(*view, 3));
    ExpectPlottedAsRecorded(*view, 2);
    ASSERT_TRUE(AwaitCaptureOf(*view, 3));
    ExpectPlottedAsRecorded(*view, 2);

    // "+" with "Iq - Measured" from the advanced menu: its trace appears.
    // The drive records the third signal from the arming the new channel
    // brings.
    drive.Scope()->SetRecording(RecordedTrace(2000, true));
    popups->choices = {CGraphDisplay::kAdvancedMenuCommand, kIqMeasured};
    view->GetDlgItemAs<CButton>(IDC_SCOPE_ADD_SIGNAL)->Click();
    ASSERT_EQ(view->ChannelList().GetItemCount(), 3);
    EXPECT_EQ(view->ChannelList().GetItemText(2, 1), "Iq - Measured");
    ASSERT_TRUE(AwaitCaptureOf(*view, 4)) << "the new channel's trace";
    ExpectPlottedAsRecorded(*view, 3);

    // The trigger on "Current Measured"; the marker dragged only changes the
    // level's text.
    popups->choices = {76};
    page->GetDlgItemAs<CButton>(IDC_SCOPE_SOURCE)->Click();
    ASSERT_EQ(page->GetDlgItemText(IDC_SCOPE_SOURCE), "Current Measured");
    const double levelBefore = CachedDouble(0x80000002);
    drive.Sim().ClearJournal();
    SendLimit(*view, PLN_LIMITGRABBED, CGraphDisplay::kTriggerMarker);
    view->Plot().SetLimitLine2(CGraphDisplay::kTriggerMarker, 60.0);
    SendLimit(*view, PLN_LIMITMOVED, CGraphDisplay::kTriggerMarker);
    const std::string levelText = page->GetDlgItemText(IDC_SCOPE_LEVEL);
    EXPECT_NE(levelText, "0.000");
    EXPECT_EQ(CachedDouble(0x80000002), levelBefore);
    // Let go: the level in drive units (amperes) to the cache, and the
    // set-up written to the drive by the capture thread.
    SendLimit(*view, PLN_LIMITCHANGED, CGraphDisplay::kTriggerMarker);
    ScopeChannel* channel = page->TriggerChannel();
    ASSERT_NE(channel, nullptr);
    // The server keeps it in the drive's counts.
    EXPECT_NEAR(CachedDouble(0x80000002), std::stod(levelText) * channel->scale.GetStepFactor(), 1e-3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (SetUpWrites() == 0 && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(SetUpWrites(), 0u);

    // A grab of the running scope is not blank: the plot shows trace colours
    // (after a whole capture since the re-arm cleared it).
    ASSERT_TRUE(WaitForSamples(*view, 2, 50));
    // The capture keeps drawing while the grab is taken: grab again until the
    // traces have grown (a loaded machine draws the first rows late).
    QImage grab;
    int traced = 0;
    const auto drawn = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        QApplication::processEvents();
        grab = view->GetWidget()->grab().toImage();
        ASSERT_FALSE(grab.isNull());
        traced = 0;
        for (int y = 0; y < grab.height(); y += 2)
            for (int x = 0; x < grab.width(); x += 2) {
                const QRgb pixel = grab.pixel(x, y);
                // Yellow (channel 2) or red (channel 3) on the dark screen.
                if ((qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 80) ||
                    (qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80))
                    ++traced;
            }
        if (traced <= 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (traced <= 20 && std::chrono::steady_clock::now() < drawn);
    EXPECT_GT(traced, 20);
    if (const char* folder = std::getenv("QVX_SCREENS_DIR"))
        grab.save(QString::fromUtf8(folder) + "/scope-running.png");

    // A lost drive: "Off-Line", paused; the connection back resumes.
    LONG closed = 0;
    Server().Disconnect(&closed);
    clock->Advance(1000);
    EXPECT_TRUE(view->ShowsOffline());
    EXPECT_TRUE(view->Capture().Paused());
    PELLIX_INTERFACE_ERRORS opened = MAX_INTERFACE_ERROR;
    ASSERT_EQ(Server().InitComPort(&opened), S_OK);
    ASSERT_EQ(Server().AttemptToConnect(), S_OK);
    clock->Advance(1000);
    EXPECT_FALSE(view->ShowsOffline());
    EXPECT_FALSE(view->Capture().Paused());
    view->Plot().ClearAllData();
    EXPECT_TRUE(WaitForSamples(*view, 0)) << "the capture resumed";

    // The time base, then close and reopen: the settings come back.
    page->GetDlgItemAs<CComboBox>(IDC_SCOPE_TIME_BASE)->SetCurSel(4);
    page->OnTimeBaseChange();
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    ASSERT_EQ(app->FindOpenView("Scope"), nullptr);
    view = Open();
    ASSERT_NE(view, nullptr);
    page = view->SettingsPage();
    ASSERT_EQ(view->ChannelList().GetItemCount(), 3);
    EXPECT_EQ(view->ChannelList().GetItemText(2, 1), "Iq - Measured");
    EXPECT_EQ(page->GetDlgItemText(IDC_SCOPE_TIME_BASE), "10 msec");
    EXPECT_EQ(page->GetDlgItemText(IDC_SCOPE_SOURCE), "Current Measured");
    EXPECT_EQ(page->GetDlgItemText(IDC_SCOPE_LEVEL), levelText);
    // Plotted as recorded at the restored time base as well.
    ASSERT_TRUE(AwaitCaptureOf(*view, 4));
    ExpectPlottedAsRecorded(*view, 3);
}

}  // namespace
}  // namespace shell_test
