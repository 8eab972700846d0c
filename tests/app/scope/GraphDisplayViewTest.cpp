// The oscilloscope window opened in the program on the fake server,
// offscreen: its signal menus and their commands, adding, changing and
// removing channels, the offset shown however a channel is selected, the
// trigger marker and the cursors, the keys, the settings page's time bases,
// run button, spins, trigger source and source menus, the presets, and the
// main frame's Disconnect with the scope open. Controls are found by id.

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <deque>
#include <memory>
#include <qcustomplot.h>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "app/loops/WaveFormGeneratorPage.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/LoopResources.h"
#include "app/resources/ScopeResources.h"
#include "app/scope/GraphDisplay.h"
#include "app/scope/ScopePresetRules.h"
#include "app/scope/ScopeSettingsPage.h"
#include "app/scope/ScopeTables.h"
#include "app/shell/MDIChildFrame.h"
#include "app/shell/ProcessFlags.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PlotCtrl.h"
#include "platform/ui/PopupMenuService.h"
#include "platform/ui/SpinButtonCtrl.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr UINT kScopeCommand = 32775;
constexpr UINT kDisconnectCommand = 32783;
constexpr UINT kSwitchConfigurationsCommand = 32911;
constexpr int kIqMeasured = 11;
constexpr int kCurrentTarget = 75;
constexpr int kCurrentMeasured = 76;
constexpr int kVelocityTarget = 1;
constexpr int kVelocityMeasured = 3;
constexpr int kPositionTarget = 48;
constexpr int kDrivePosition = 54;

// Popup menus answer the choices queued, one per menu shown (0: none).
class ScriptedPopups : public IPopupMenuService {
public:
    UINT Track(CMenu& menu, CPoint point) override
    {
        shown.push_back(&menu);
        points.push_back(point);
        if (choices.empty())
            return 0;
        const UINT choice = choices.front();
        choices.pop_front();
        return choice;
    }
    std::deque<UINT> choices;
    std::vector<CMenu*> shown;
    std::vector<CPoint> points;
};

std::vector<std::string> Titles(CMenu& menu)
{
    std::vector<std::string> titles;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        titles.push_back(menu.GetMenuString(static_cast<UINT>(i), MF_BYPOSITION));
    return titles;
}

bool Checked(CMenu* menu, int id)
{
    const UINT state = menu != nullptr ? menu->GetMenuState(static_cast<UINT>(id), MF_BYCOMMAND) : UINT(-1);
    EXPECT_NE(state, UINT(-1)) << "no item " << id;
    return state != UINT(-1) && (state & MF_CHECKED) != 0;
}

class GraphDisplayViewTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        savedPresets = ScopePresets();
        ResetScope();
        popups = std::make_shared<ScriptedPopups>();
        SetPopupMenuService(popups);
    }
    void TearDown() override
    {
        app.reset();
        SetPopupMenuService(nullptr);
        CDialog::SetModalDriver({});
        SetEngineeringMode(0);
        ScopePresets() = savedPresets;
        ResetScope();
        ServicesTest::TearDown();
    }
    static void ResetScope()
    {
        kv_scope::TheLastScopeSettings() = kv_scope::LastScopeSettings{};
        ScopeSignalTable().clear();
        ScopeSignalTableBuilt() = false;
        kv_scope::ScopePresetChannelsFilled() = false;
        CGraphDisplay::CursorPositions().fill(0.0);
        CScopeSettingsPage::TriggerPosition() = 50;
        kv_scope::TheScopeCaptureState().rowsPerFetch = 100;
    }

    // The program on the fake server with a ready project. The capture
    // thread finds its verified reads never answered and waits a poll
    // interval each time, so it stays quiet beside the test.
    void StartProgram()
    {
        app = StartWithServer();
        fake = Fake();
        ASSERT_NE(fake, nullptr);
        fake->SetClock(&qvx_drive::GetSteadyDriveClock());
        fake->SetAnswer("MessageVerifiedSentStatus", FakePellix::Answer{});
        fake->SetAnswer("GetParameterValueDouble", 0x190023, RealAnswer(20.0));
        app->SetProjectActive(1);
        app->Frame()->SetProjectReady(true);
        clock->Advance(3000);
    }
    CGraphDisplay* Open()
    {
        app->Frame()->SendMessage(WM_COMMAND, kScopeCommand);
        view = dynamic_cast<CGraphDisplay*>(app->FindOpenView("Scope"));
        page = view != nullptr ? view->SettingsPage() : nullptr;
        return view;
    }
    void Click(int id) { view->GetDlgItemAs<CButton>(id)->Click(); }
    void ClickPage(int id) { page->GetDlgItemAs<CButton>(id)->Click(); }
    // "+" and a choice from the menu it opens (and from the menus after).
    void AddThroughMenu(std::initializer_list<UINT> choices)
    {
        popups->choices.assign(choices.begin(), choices.end());
        Click(IDC_SCOPE_ADD_SIGNAL);
    }
    // A click on a row: the one selected before is deselected first.
    void ClickRow(int row)
    {
        CChannelListCtrl& list = view->ChannelList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (i != row)
                list.SetItemState(i, 0, LVIS_SELECTED);
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    int Rows() { return view->ChannelList().GetItemCount(); }
    std::string Row(int row, int column) { return view->ChannelList().GetItemText(row, column); }
    CComboBox* PageCombo(int id) { return page->GetDlgItemAs<CComboBox>(id); }
    std::vector<std::string> ComboItems(int id)
    {
        std::vector<std::string> items;
        for (int i = 0; i < PageCombo(id)->GetCount(); ++i)
            items.push_back(PageCombo(id)->GetLBText(i));
        return items;
    }
    std::string PageText(int id) { return page->GetDlgItemText(id); }
    void SetInt(int32_t code, int64_t value) { fake->SetAnswer("GetParameterValueInt", code, ValueAnswer(value)); }
    // Codes go as the server's signed 32-bit parameter codes.
    bool WroteInt(uint32_t code, int64_t value)
    {
        return Wrote(PellixCall("SetParameterValueInt", static_cast<int32_t>(code), value));
    }
    bool WroteDouble(uint32_t code, double value)
    {
        return Wrote(PellixCall("SetParameterValueDouble", static_cast<int32_t>(code), value));
    }
    bool Wrote(const std::string& call)
    {
        const std::vector<std::string> texts = fake->CallTexts({"SetParameterValueInt", "SetParameterValueDouble"});
        return std::find(texts.begin(), texts.end(), call) != texts.end();
    }
    void SelectMode(int mode)
    {
        PageCombo(IDC_SCOPE_MODE)->SetCurSel(mode);
        page->OnModeChange();
    }
    void SelectTimeBase(int index)
    {
        PageCombo(IDC_SCOPE_TIME_BASE)->SetCurSel(index);
        page->OnTimeBaseChange();
    }
    // A table row in millimetres, at the rung of 500 um, offset 0.5 mm.
    static void MakeMillimetreRow(int id)
    {
        ScopeChannel& row = ScopeSignalTable()[id];
        row.scale.SetUnit("mm", 1, ' ');
        while (row.scale.GetStepText() != "500 um" && row.scale.GetStepIndex() > 0)
            row.scale.StepDown();
        ASSERT_EQ(row.scale.GetStepText(), "500 um");
        row.offset = 0.5;
    }
    void SendLimit(UINT code, int limit)
    {
        NMPLOTLIMIT note;
        note.hdr.hwndFrom = view->Plot().Control().GetSafeHwnd();
        note.hdr.idFrom = IDC_SCOPE_PLOT;
        note.hdr.code = code;
        note.iLimit = limit;
        view->SendMessage(WM_NOTIFY, IDC_SCOPE_PLOT, reinterpret_cast<LPARAM>(&note));
    }

    std::array<ScopePreset, ScopePresetCount> savedPresets;
    std::unique_ptr<TestApp> app;
    FakePellix* fake = nullptr;
    CGraphDisplay* view = nullptr;
    CScopeSettingsPage* page = nullptr;
    std::shared_ptr<ScriptedPopups> popups;
};

TEST_F(GraphDisplayViewTest, TheToolsCommandOpensTheScopeOnTheLastSettingsChannels)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(view->GetTemplateID(), IDD_SCOPE_VIEW);
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Scope");
    auto* frame = dynamic_cast<CMDIChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetCloseAlertText(), CGraphDisplay::kCloseQuestion);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTemplateID(), IDD_SCOPE_SETTINGS);
    ASSERT_NE(view->WaveformPage(), nullptr);
    // The last settings' channels: "Current Target" and "Current Measured".
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Row(0, 1), "Current Target");
    EXPECT_EQ(Row(1, 1), "Current Measured");
    EXPECT_EQ(ComboItems(IDC_SCOPE_MEASURE1), (std::vector<std::string>{"Off", "Channel 1", "Channel 2"}));
    EXPECT_TRUE(Checked(view->QuickMenu(), kCurrentTarget));
    EXPECT_TRUE(Checked(view->QuickMenu(), kCurrentMeasured));
    // The selectors of the two channels and their colours on the plot.
    EXPECT_TRUE(WroteInt(0x80000008, 1));
    EXPECT_TRUE(WroteInt(0x80000009, 4));
    EXPECT_EQ(view->Plot().GetChannelCount(), 2);
    // The graticule: three long lines and 49 ticks on each axis.
    EXPECT_EQ(view->Plot().Control().GetAnnotationCount(), 3 + 2 * 49);
    // "Data Capture" only in the engineering mode.
    EXPECT_FALSE(view->GetDlgItem(IDC_SCOPE_DATA_CAPTURE)->IsWindowVisible());
    EXPECT_EQ(view->GetDlgItemAs<CMFCButton>(IDC_SCOPE_ADD_SIGNAL)->GetTooltip(), "Add Signal");
    EXPECT_EQ(view->GetDlgItemText(IDC_SCOPE_REMOVE_SIGNAL), "Remove");
    EXPECT_EQ(view->GetDlgItemText(IDC_SCOPE_PRESETS), "Presets");
    EXPECT_TRUE(faults.empty());
}

TEST_F(GraphDisplayViewTest, TheScopeOpensWithItsPagesWholeInItsTab)
{
    StartProgram();
    QWidget* window = app->Frame()->GetWidget();
    ASSERT_NE(window, nullptr);
    window->show();
    PumpEvents();
    ASSERT_NE(Open(), nullptr);
    PumpEvents();
    auto* scroll = qobject_cast<QScrollArea*>(view->GetViewContainer());
    ASSERT_NE(scroll, nullptr);
    const QSize form = view->GetWidget()->size();
    QWidget* tab = view->GetParentFrame()->GetWidget();
    ASSERT_NE(tab->parentWidget(), nullptr);
    // The settings and waveform pages stand at the form's right edge: the
    // tab is not cut off by the document area, and the window grew until
    // the tab shows the whole form, or as far as its screen lets it, where
    // the scroll bars reach all of the form.
    EXPECT_TRUE(tab->parentWidget()->rect().contains(tab->geometry()));
    ASSERT_NE(view->SettingsPage(), nullptr);
    CRect settings;
    view->SettingsPage()->GetWindowRect(&settings);
    view->ScreenToClient(&settings);
    const QRect screen = window->screen()->availableGeometry();
    if (window->frameGeometry().width() < screen.width()) {
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisibleTo(scroll));
        EXPECT_GE(scroll->viewport()->width(), form.width());
        EXPECT_LE(settings.right, scroll->viewport()->width());
    } else {
        EXPECT_GE(scroll->horizontalScrollBar()->maximum(), form.width() - scroll->viewport()->width());
    }
    if (window->frameGeometry().height() < screen.height()) {
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisibleTo(scroll));
        EXPECT_GE(scroll->viewport()->height(), form.height());
    } else {
        EXPECT_GE(scroll->verticalScrollBar()->maximum(), form.height() - scroll->viewport()->height());
    }
    EXPECT_TRUE(faults.empty());
}

TEST_F(GraphDisplayViewTest, TheSignalMenusSwitchBetweenQuickAndAdvancedAndActOnlyForTheirButton)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    // The first "+" opens the quick menu; "Advanced Menu..." opens the
    // advanced one at the same place.
    AddThroughMenu({CGraphDisplay::kAdvancedMenuCommand, 0});
    ASSERT_EQ(popups->shown.size(), 2u);
    EXPECT_EQ(popups->shown[0], view->QuickMenu());
    EXPECT_EQ(popups->shown[1], view->AdvancedMenu());
    CRect button;
    view->GetDlgItem(IDC_SCOPE_ADD_SIGNAL)->GetWindowRect(&button);
    const int halfQuick = view->QuickMenu()->GetQMenu()->sizeHint().width() / 2;
    const int halfAdvanced = view->AdvancedMenu()->GetQMenu()->sizeHint().width() / 2;
    EXPECT_EQ(popups->points[0], CPoint(button.left + 125 - halfQuick, button.top));
    EXPECT_EQ(popups->points[1], CPoint(button.left + 125 - halfAdvanced, button.top));
    // Later clicks keep the advanced menu until "Basic Menu..." is chosen.
    AddThroughMenu({0});
    EXPECT_EQ(popups->shown.back(), view->AdvancedMenu());
    AddThroughMenu({CGraphDisplay::kBasicMenuCommand, 0});
    EXPECT_EQ(popups->shown.back(), view->QuickMenu());
    AddThroughMenu({0});
    EXPECT_EQ(popups->shown.back(), view->QuickMenu());
    // The quick menu: its groups with separators, then "Advanced Menu...".
    EXPECT_EQ(
        Titles(*view->QuickMenu()),
        (std::vector<std::string>{"Current Target", "Current Measured", "", "Velocity Target", "Velocity Measured",
                                  "Velocity Error", "", "Position Target", "Position Measured", "Position Error", "",
                                  "Hall State", "", "Advanced Menu..."}));
    // A signal's command while no signal menu is open changes nothing.
    view->SendMessage(WM_COMMAND, kIqMeasured, 0);
    EXPECT_EQ(Rows(), 2);
    EXPECT_FALSE(Checked(view->AdvancedMenu(), kIqMeasured));
}

TEST_F(GraphDisplayViewTest, TheAdvancedMenuOrderFollowsTheMotorTypeAndTheOptionalSubmenusAsATable)
{
    struct Row {
        int motorType;
        bool optional;
        std::vector<std::string> titles;
    } rows[] = {
        {0,
         false,
         {"Current", "Velocity", "Position", "Commutation", "Voltage", "Command Limiter", "Temperatures", "Torque",
          "Drive", "Feedback", "Capture", "Basic Menu..."}},
        {3,
         false,
         {"Current", "Velocity", "Position", "Commutation", "Voltage", "Command Limiter", "Temperatures", "Force",
          "Drive", "Feedback", "Capture", "Basic Menu..."}},
        {6,
         false,
         {"Current", "Velocity", "Position", "Commutation", "Voltage", "Command Limiter", "Temperatures", "Feedback",
          "Drive", "Capture", "Basic Menu..."}},
        {1,
         true,
         {"Current", "Velocity", "Position", "Commutation", "Voltage", "Command Limiter", "Temperatures", "Torque",
          "Drive", "Interface Input Value", "Test", "DeadBand", "PWM Input", "PLS", "Feedback", "Basic Menu...",
          "Capture"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.motorType);
        ResetScope();
        StartProgram();
        SetEngineeringMode(row.optional ? 1 : 0);
        SetInt(0x2D0004, row.motorType);
        for (int code : {0x340003, 0x540000, 0x580000, 0x7B0000})
            fake->SetResult("IsAvailable", code, row.optional ? 1 : 0);
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(Titles(*view->AdvancedMenu()), row.titles);
        // "Data Capture" exists only in the engineering mode.
        EXPECT_EQ(view->GetDlgItem(IDC_SCOPE_DATA_CAPTURE)->IsWindowVisible() != FALSE, row.optional);
        // The page's source menu has the same popups in its fixed order,
        // "Basic Menu..." last.
        std::vector<std::string> source = Titles(*page->AdvancedMenu());
        EXPECT_EQ(source.back(), "Basic Menu...");
        EXPECT_EQ(std::count(source.begin(), source.end(), "Test"), row.optional ? 1 : 0);
        EXPECT_EQ(std::count(source.begin(), source.end(), "Torque") +
                      std::count(source.begin(), source.end(), "Force"),
                  row.motorType < 6 ? 1 : 0);
        app.reset();
    }
}

TEST_F(GraphDisplayViewTest, AddingChangingAndRemovingChannels)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    fake->ClearCalls();
    // "+" with "Iq - Measured" from the advanced menu's "Current" popup.
    AddThroughMenu({CGraphDisplay::kAdvancedMenuCommand, kIqMeasured});
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Row(2, 1), "Iq - Measured");
    EXPECT_TRUE(Checked(view->AdvancedMenu(), kIqMeasured));
    EXPECT_EQ(ComboItems(IDC_SCOPE_MEASURE2).back(), "Channel 3");
    EXPECT_TRUE(WroteInt(0x8000000A, 4));
    EXPECT_EQ(view->SelectedIndex(), 2);
    // A plotted signal is only selected.
    AddThroughMenu({kCurrentMeasured});
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(view->SelectedIndex(), 1);

    // Eight words: 75 (2), 76 (1), 11 (1), 1 (2), 3 (2).
    AddThroughMenu({CGraphDisplay::kBasicMenuCommand, kVelocityTarget});
    AddThroughMenu({kVelocityMeasured});
    ASSERT_EQ(Rows(), 5);
    EXPECT_FALSE(view->GetDlgItem(IDC_SCOPE_ADD_SIGNAL)->IsWindowEnabled());
    // Changing the one-word "Current Measured" for the two-word "Position
    // Target" would need a ninth word: refused, the channel stays.
    ClickRow(1);
    ASSERT_EQ(view->SelectedIndex(), 1);
    boxes->ShownBoxes();
    popups->choices = {kPositionTarget};
    Click(IDC_SCOPE_CHANGE_SIGNAL);
    ASSERT_FALSE(boxes->ShownBoxes().empty());
    EXPECT_EQ(boxes->ShownBoxes().back().text, "Could not change signal.");
    EXPECT_EQ(Row(1, 1), "Current Measured");
    EXPECT_TRUE(Checked(view->QuickMenu(), kCurrentMeasured));
    EXPECT_FALSE(Checked(view->QuickMenu(), kPositionTarget));
    // A one-word signal takes its place.
    popups->choices = {CGraphDisplay::kAdvancedMenuCommand, kIqMeasured - 1};
    Click(IDC_SCOPE_CHANGE_SIGNAL);
    EXPECT_EQ(Row(1, 1), "Iq - Demand");
    EXPECT_FALSE(Checked(view->QuickMenu(), kCurrentMeasured));
    EXPECT_TRUE(Checked(view->AdvancedMenu(), kIqMeasured - 1));

    // Removing every channel pauses the capture and shortens the trace.
    fake->ClearCalls();
    while (Rows() > 0)
        Click(IDC_SCOPE_REMOVE_SIGNAL);
    EXPECT_TRUE(view->Capture().Paused());
    EXPECT_TRUE(WroteInt(0x80000000, 1));
    EXPECT_TRUE(WroteInt(0x80000007, 12));
    EXPECT_FALSE(view->GetDlgItem(IDC_SCOPE_REMOVE_SIGNAL)->IsWindowEnabled());
    EXPECT_FALSE(view->GetDlgItem(IDC_SCOPE_CHANGE_SIGNAL)->IsWindowEnabled());
    EXPECT_EQ(ComboItems(IDC_SCOPE_MEASURE1), (std::vector<std::string>{"Off"}));
    // Adding one again resumes it.
    AddThroughMenu({kCurrentTarget});
    EXPECT_EQ(Rows(), 1);
    EXPECT_FALSE(view->Capture().Paused());
    EXPECT_TRUE(view->GetDlgItem(IDC_SCOPE_REMOVE_SIGNAL)->IsWindowEnabled());
    EXPECT_TRUE(faults.empty());
}

TEST_F(GraphDisplayViewTest, TheOffsetIsShownInTheStepsPrefixHoweverTheChannelIsSelected)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    MakeMillimetreRow(kDrivePosition);
    // Adding it selects it.
    AddThroughMenu({CGraphDisplay::kAdvancedMenuCommand, kDrivePosition});
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(PageText(IDC_SCOPE_OFFSET), "500");
    EXPECT_EQ(PageText(IDC_SCOPE_SCALE), "500 um/Div");
    EXPECT_EQ(Row(2, 3), view->ChannelList().Channels().GetChannelAt(2)->GetOffsetText());
    // A click on another row and back.
    ClickRow(0);
    EXPECT_EQ(PageText(IDC_SCOPE_OFFSET), "0");
    ClickRow(2);
    EXPECT_EQ(PageText(IDC_SCOPE_OFFSET), "500");
    // The removal of another channel selects its neighbour.
    ClickRow(1);
    Click(IDC_SCOPE_REMOVE_SIGNAL);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Row(1, 1), "Drive Position");
    EXPECT_EQ(PageText(IDC_SCOPE_OFFSET), "500");
    // A rebuild (the document's update).
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_EQ(Rows(), 2);
    ClickRow(1);
    EXPECT_EQ(PageText(IDC_SCOPE_OFFSET), "500");
    // Changing a signal into it.
    Click(IDC_SCOPE_REMOVE_SIGNAL);
    ClickRow(0);
    popups->choices = {CGraphDisplay::kAdvancedMenuCommand, kDrivePosition};
    Click(IDC_SCOPE_CHANGE_SIGNAL);
    EXPECT_EQ(Row(0, 1), "Drive Position");
    EXPECT_EQ(PageText(IDC_SCOPE_OFFSET), "500");
}

// The axes read in the user's units: up, the selected channel's value at
// each division (its scale step's unit, its offset taken off); across, the
// time from the left edge in the time base's unit.
TEST_F(GraphDisplayViewTest, TheAxesAreLabelledInTheChannelsUnitAndTheTimeBasesUnit)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    QCustomPlot* plot = view->Plot().Control().Plot();
    ASSERT_NE(plot, nullptr);
    const auto labels = [&](QCPAxis* axis) {
        plot->replot();
        std::vector<std::string> texts;
        for (const QString& text : axis->tickVectorLabels())
            texts.push_back(text.toStdString());
        return texts;
    };
    MakeMillimetreRow(kDrivePosition);
    AddThroughMenu({CGraphDisplay::kAdvancedMenuCommand, kDrivePosition});
    ASSERT_EQ(PageText(IDC_SCOPE_SCALE), "500 um/Div");
    ASSERT_EQ(PageText(IDC_SCOPE_OFFSET), "500");
    // 500 um a division, the trace raised by 500 um: the centre line reads
    // -500 um, the top 2000 um.
    EXPECT_EQ(labels(plot->yAxis),
              (std::vector<std::string>{"-3000 um", "-2500 um", "-2000 um", "-1500 um", "-1000 um", "-500 um", "0 um",
                                        "500 um", "1000 um", "1500 um", "2000 um"}));
    EXPECT_EQ(plot->yAxis->label().toStdString(), "Channel 3: 500 um/Div");
    SelectTimeBase(3);  // 5 msec
    EXPECT_EQ(labels(plot->xAxis),
              (std::vector<std::string>{"0 msec", "10 msec", "20 msec", "30 msec", "40 msec", "50 msec"}));
    SelectTimeBase(10);  // 1 sec
    EXPECT_EQ(labels(plot->xAxis), (std::vector<std::string>{"0 sec", "2 sec", "4 sec", "6 sec", "8 sec", "10 sec"}));
    // Another channel: its own unit.
    ClickRow(0);
    const ScopeChannel* first = view->ChannelList().Channels().GetChannelAt(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->scale.GetStepText(), "1  Amps") << "the test follows the first preset channel";
    EXPECT_EQ(labels(plot->yAxis).back(), "5 Amps");
    EXPECT_EQ(labels(plot->yAxis).front(), "-5 Amps");
}

TEST_F(GraphDisplayViewTest, TheOffsetAndScaleSpinsOfAMillimetreChannel)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    ScopeChannel& row = ScopeSignalTable()[kDrivePosition];
    row.scale.SetUnit("mm", 1, ' ');
    while (row.scale.GetStepText() != "500 nm" && row.scale.GetStepIndex() > 0)
        row.scale.StepDown();
    ASSERT_EQ(row.scale.GetStepText(), "500 nm");
    AddThroughMenu({CGraphDisplay::kAdvancedMenuCommand, kDrivePosition});
    ScopeChannel* channel = view->ChannelList().GetChannelAt(2);
    ASSERT_NE(channel, nullptr);
    // Typed 1.5 (in the 500 nm step's prefix) with Enter.
    page->GetDlgItem(IDC_SCOPE_OFFSET)->SetWindowText("1.5");
    page->OnOffsetKillFocus();
    EXPECT_DOUBLE_EQ(channel->offset, 1.5e-6);
    // Up to 1 um: the same offset in micrometres.
    page->StepScale(1);
    EXPECT_EQ(channel->scale.GetStepText(), "1 um");
    EXPECT_EQ(PageText(IDC_SCOPE_SCALE), "1 um/Div");
    EXPECT_EQ(PageText(IDC_SCOPE_OFFSET), "0.0015");
    // The scale spin's up arrow makes the scale coarser, its down arrow finer.
    auto* scaleSpin = page->GetDlgItemAs<CSpinButtonCtrl>(IDC_SCOPE_SCALE_SPIN);
    ASSERT_NE(scaleSpin, nullptr);
    scaleSpin->Step(1);
    EXPECT_EQ(channel->scale.GetStepText(), "2 um");
    EXPECT_EQ(PageText(IDC_SCOPE_SCALE), "2 um/Div");
    scaleSpin->Step(-1);
    scaleSpin->Step(-1);
    EXPECT_EQ(channel->scale.GetStepText(), "500 nm");
    page->StepScale(1);
    ASSERT_EQ(channel->scale.GetStepText(), "1 um");
    // Text that is not a number is refused with the field's message.
    const std::size_t before = boxes->ShownBoxes().size();
    page->GetDlgItem(IDC_SCOPE_OFFSET)->SetWindowText("1.5x");
    page->OnOffsetKillFocus();
    ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
    EXPECT_EQ(boxes->ShownBoxes().back().text, "Please enter a number.");
    EXPECT_DOUBLE_EQ(channel->offset, 1.5e-6);
    // The offset spin's up arrow adds one whole unit of the step.
    page->GetDlgItem(IDC_SCOPE_OFFSET)->SetWindowText("0");
    page->GetDlgItemAs<CSpinButtonCtrl>(IDC_SCOPE_OFFSET_SPIN)->Step(1);
    EXPECT_EQ(PageText(IDC_SCOPE_OFFSET), "1");
    EXPECT_DOUBLE_EQ(channel->offset, 1e-3);
}

TEST_F(GraphDisplayViewTest, TheTriggerMarkerTheCursorsAndTheLevel)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    // The source "Current Measured" is plotted: the marker follows it.
    popups->choices = {kCurrentMeasured};
    ClickPage(IDC_SCOPE_SOURCE);
    EXPECT_EQ(PageText(IDC_SCOPE_SOURCE), "Current Measured");
    EXPECT_TRUE(view->Plot().Control().IsLimitShown(CGraphDisplay::kTriggerMarker));
    EXPECT_EQ(kv_scope::TheLastScopeSettings().triggerSource, kCurrentMeasured);
    ScopeChannel* channel = page->TriggerChannel();
    ASSERT_EQ(channel, view->ChannelList().FindChannelBySignal(kCurrentMeasured));
    const double gain = channel->scale.GetGain();
    // Line 2 moved: line 1 follows, and the level shows three decimals in
    // the step's unit; nothing goes to the drive until the marker is let go.
    SendLimit(PLN_LIMITGRABBED, CGraphDisplay::kTriggerMarker);
    double line1 = 0;
    view->Plot().GetLimitLine1(CGraphDisplay::kTriggerMarker, line1);
    view->Plot().SetLimitLine2(CGraphDisplay::kTriggerMarker, 70.0);
    fake->ClearCalls();
    SendLimit(PLN_LIMITMOVED, CGraphDisplay::kTriggerMarker);
    view->Plot().GetLimitLine1(CGraphDisplay::kTriggerMarker, line1);
    EXPECT_DOUBLE_EQ(line1, 70.0);
    const double level = 2.0 / gain - channel->offset;
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%.3f", level / channel->scale.GetStepFactor());
    EXPECT_EQ(PageText(IDC_SCOPE_LEVEL), expected);
    EXPECT_EQ(fake->CountCalls("SetParameterValueDouble"), 0u);
    // Line 1 moved: line 2 follows.
    SendLimit(PLN_LIMITGRABBED, CGraphDisplay::kTriggerMarker);
    view->Plot().SetLimitLine1(CGraphDisplay::kTriggerMarker, 40.0);
    SendLimit(PLN_LIMITMOVED, CGraphDisplay::kTriggerMarker);
    double line2 = 0;
    view->Plot().GetLimitLine2(CGraphDisplay::kTriggerMarker, line2);
    EXPECT_DOUBLE_EQ(line2, 40.0);
    // Let go: the level in drive units.
    SendLimit(PLN_LIMITCHANGED, CGraphDisplay::kTriggerMarker);
    EXPECT_TRUE(WroteDouble(0x80000002, -1.0 / gain - channel->offset));

    // The time cursors measure in the time base's unit; a value cursor in
    // the channel's.
    SelectTimeBase(4);  // "10 msec"
    page->CheckDlgButton(IDC_SCOPE_TIME_CHECK, BST_CHECKED);
    page->OnTimeMeasureCheck();
    view->Plot().SetLimitLine1(CGraphDisplay::kTimeCursors, 20.0);
    view->Plot().SetLimitLine2(CGraphDisplay::kTimeCursors, 45.0);
    SendLimit(PLN_LIMITMOVED, CGraphDisplay::kTimeCursors);
    EXPECT_EQ(PageText(IDC_SCOPE_TIME_TEXT), "25.000 msec");
    PageCombo(IDC_SCOPE_MEASURE1)->SetCurSel(2);
    page->OnMeasureChannel1Change();
    EXPECT_TRUE(view->Plot().Control().IsLimitShown(1));
    view->Plot().SetLimitLine1(1, 50.0);
    view->Plot().SetLimitLine2(1, 80.0);
    SendLimit(PLN_LIMITMOVED, 1);
    const std::string unit = channel->scale.GetUnitText();
    char value[64];
    std::snprintf(value, sizeof(value), "%.3f %s", channel->scale.GetStepCount() * 3.0, unit.c_str());
    EXPECT_EQ(PageText(IDC_SCOPE_MEASURE1_TEXT), value);

    // A source that is not plotted: marker off, only the selector written.
    fake->ClearCalls();
    popups->choices = {kVelocityTarget};
    ClickPage(IDC_SCOPE_SOURCE);
    EXPECT_FALSE(view->Plot().Control().IsLimitShown(CGraphDisplay::kTriggerMarker));
    EXPECT_TRUE(WroteInt(0x80000001, 20));
    EXPECT_EQ(fake->CountCalls("SetParameterValueDouble"), 0u);
    // Plotted later and chosen again: the level is written too.
    AddThroughMenu({kVelocityTarget});
    fake->ClearCalls();
    popups->choices = {kVelocityTarget};
    ClickPage(IDC_SCOPE_SOURCE);
    EXPECT_TRUE(view->Plot().Control().IsLimitShown(CGraphDisplay::kTriggerMarker));
    EXPECT_EQ(fake->CountCalls("SetParameterValueDouble"), 1u);
    EXPECT_TRUE(faults.empty());
}

TEST_F(GraphDisplayViewTest, TimeBasesRollAndTheRunButton)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(PageCombo(IDC_SCOPE_TIME_BASE)->GetCount(), 12);
    // "1 sec" and "500 usec": their dividers and units.
    fake->ClearCalls();
    SelectTimeBase(10);
    EXPECT_TRUE(WroteInt(0x60006, 1999));
    EXPECT_EQ(page->TimeUnit(), "sec");
    EXPECT_EQ(page->TimeBaseCount(), 1);
    SelectTimeBase(0);
    EXPECT_TRUE(WroteInt(0x60006, 0));
    EXPECT_EQ(page->TimeUnit(), "usec");

    // Roll keeps the four long time bases: "500 msec" stays, "5 msec"
    // becomes "200 msec"; leaving Roll maps back.
    SelectTimeBase(9);
    SelectMode(3);
    EXPECT_EQ(ComboItems(IDC_SCOPE_TIME_BASE), (std::vector<std::string>{"200 msec", "500 msec", "1 sec", "2 sec"}));
    EXPECT_EQ(PageCombo(IDC_SCOPE_TIME_BASE)->GetCurSel(), 1);
    EXPECT_EQ(view->AcquisitionRange(), 2);
    EXPECT_EQ(PageText(IDC_SCOPE_RUN), "Stop");
    EXPECT_FALSE(page->GetDlgItem(IDC_SCOPE_RUN)->IsWindowEnabled());
    SelectMode(0);
    EXPECT_EQ(PageCombo(IDC_SCOPE_TIME_BASE)->GetCount(), 12);
    EXPECT_EQ(PageText(IDC_SCOPE_TIME_BASE), "500 msec");
    SelectTimeBase(3);
    SelectMode(3);
    EXPECT_EQ(PageText(IDC_SCOPE_TIME_BASE), "200 msec");
    SelectMode(0);

    // Single: "Run" writes the trigger type of the slope, arms, and shows
    // "Stop"; "Stop" writes nothing and cancels the armed capture (the
    // capture thread, which reads the engine's copy of the button, plots
    // nothing when its trigger comes).
    SelectMode(1);
    EXPECT_EQ(PageText(IDC_SCOPE_RUN), "Run");
    EXPECT_EQ(view->Capture().GetRunButton(), kv_scope::RunButton::ShowsRun);
    for (int slope : {0, 1}) {
        PageCombo(IDC_SCOPE_SLOPE)->SetCurSel(slope);
        page->OnSlopeChange();
        fake->ClearCalls();
        ClickPage(IDC_SCOPE_RUN);
        EXPECT_TRUE(WroteInt(0x80000000, 4 + slope));
        EXPECT_EQ(PageText(IDC_SCOPE_RUN), "Stop");
        EXPECT_EQ(view->Capture().GetRunButton(), kv_scope::RunButton::ShowsStop);
        fake->ClearCalls();
        ClickPage(IDC_SCOPE_RUN);
        EXPECT_EQ(PageText(IDC_SCOPE_RUN), "Run");
        EXPECT_EQ(view->Capture().GetRunButton(), kv_scope::RunButton::ShowsRun);
        EXPECT_EQ(fake->CountCalls("SetParameterValueInt"), 0u);
    }

    // The horizontal location moves by ten and stops at 100 % and 0 %.
    auto* spin = page->GetDlgItemAs<CSpinButtonCtrl>(IDC_SCOPE_HORIZONTAL_SPIN);
    for (int i = 0; i < 7; ++i)
        spin->Step(1);
    EXPECT_EQ(PageText(IDC_SCOPE_HORIZONTAL), "100%");
    for (int i = 0; i < 12; ++i)
        spin->Step(-1);
    EXPECT_EQ(PageText(IDC_SCOPE_HORIZONTAL), "0%");
    spin->Step(1);
    EXPECT_EQ(PageText(IDC_SCOPE_HORIZONTAL), "10%");
    EXPECT_TRUE(faults.empty());
}

TEST_F(GraphDisplayViewTest, ClosingAndReopeningRestoresTheSettings)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    AddThroughMenu({CGraphDisplay::kAdvancedMenuCommand, kIqMeasured});
    SelectTimeBase(10);
    PageCombo(IDC_SCOPE_SLOPE)->SetCurSel(1);
    page->OnSlopeChange();
    popups->choices = {kIqMeasured};
    ClickPage(IDC_SCOPE_SOURCE);
    // Escape closes the window without asking.
    auto* frame = dynamic_cast<CMDIChildFrame*>(view->GetParentFrame());
    frame->SetCloseAlert(true);
    const std::size_t boxesBefore = boxes->ShownBoxes().size();
    // Escape in an edit of the settings page.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page->GetDlgItem(IDC_SCOPE_LEVEL)->GetWidget(), &escape);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(app->FindOpenView("Scope"), nullptr);
    EXPECT_EQ(boxes->ShownBoxes().size(), boxesBefore);
    // The capture thread was stopped and joined.
    EXPECT_FALSE(kv_scope::TheScopeCaptureState().thread);
    EXPECT_EQ(kv_scope::TheLastScopeSettings().channels,
              (std::array<int32_t, 8>{kCurrentTarget, kCurrentMeasured, kIqMeasured, 0, 0, 0, 0, 0}));
    // Reopened: the channels, the time base, the slope and the source.
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Row(2, 1), "Iq - Measured");
    EXPECT_EQ(PageText(IDC_SCOPE_TIME_BASE), "1 sec");
    EXPECT_EQ(PageText(IDC_SCOPE_SLOPE), "Down");
    EXPECT_EQ(PageText(IDC_SCOPE_SOURCE), "Iq - Measured");
    EXPECT_TRUE(faults.empty());
}

TEST_F(GraphDisplayViewTest, EnterInTheLevelEditGoesToTheEditAndNotToADefaultButton)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    SelectMode(1);
    ASSERT_EQ(PageText(IDC_SCOPE_RUN), "Run");
    auto* level = page->GetDlgItemAs<CEdit>(IDC_SCOPE_LEVEL);
    level->SetWindowText("2");
    level->SetFocus();
    fake->ClearCalls();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(level->GetWidget(), &enter);
    // The level went to the drive; the run button was not pressed.
    EXPECT_EQ(fake->CountCalls("SetParameterValueDouble"), 1u);
    EXPECT_EQ(PageText(IDC_SCOPE_RUN), "Run");
    EXPECT_NE(app->FindOpenView("Scope"), nullptr);
    // Not a number: refused, nothing sent.
    level->SetWindowText("two");
    fake->ClearCalls();
    QApplication::sendEvent(level->GetWidget(), &enter);
    EXPECT_EQ(fake->CountCalls("SetParameterValueDouble"), 0u);
    EXPECT_EQ(boxes->ShownBoxes().back().text, "Please enter a number.");
}

TEST_F(GraphDisplayViewTest, PresetsLoadTheSavedLayoutAndKeepTheTriggerOfAnUnavailableSource)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Titles(*view->PresetsMenu()->GetSubMenu(0)),
              (std::vector<std::string>{"Current", "Velocity", "Position"}));
    // Save the layout (75, 76, 11; "1 sec"; source 11, slope "Down") into
    // "Velocity".
    AddThroughMenu({CGraphDisplay::kAdvancedMenuCommand, kIqMeasured});
    SelectTimeBase(10);
    PageCombo(IDC_SCOPE_SLOPE)->SetCurSel(1);
    page->OnSlopeChange();
    popups->choices = {CScopeSettingsPage::kAdvancedMenuCommand, kIqMeasured};
    ClickPage(IDC_SCOPE_SOURCE);
    CDialog::SetModalDriver([](CDialog& dialog) {
        dialog.GetDlgItemAs<CButton>(IDC_PRESET_SAVE)->Click();
        dialog.GetDlgItem(IDC_PRESET_NAME)->SetWindowText("Mine");
        dialog.GetDlgItemAs<CButton>(IDOK)->Click();
    });
    popups->choices = {ID_SCOPE_PRESET_VELOCITY};
    Click(IDC_SCOPE_PRESETS);
    EXPECT_EQ(ScopePresets()[1].name, "Mine");
    EXPECT_EQ(view->PresetsMenu()->GetSubMenu(0)->GetMenuString(ID_SCOPE_PRESET_VELOCITY, MF_BYCOMMAND), "Mine");

    // Change the layout, then load it back.
    while (Rows() > 1)
        Click(IDC_SCOPE_REMOVE_SIGNAL);
    SelectTimeBase(2);
    PageCombo(IDC_SCOPE_SLOPE)->SetCurSel(0);
    page->OnSlopeChange();
    CDialog::SetModalDriver([](CDialog& dialog) { dialog.GetDlgItemAs<CButton>(IDOK)->Click(); });
    popups->choices = {ID_SCOPE_PRESET_VELOCITY};
    Click(IDC_SCOPE_PRESETS);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Row(0, 1), "Current Target");
    EXPECT_EQ(Row(2, 1), "Iq - Measured");
    EXPECT_EQ(PageText(IDC_SCOPE_TIME_BASE), "1 sec");
    EXPECT_EQ(PageText(IDC_SCOPE_SLOPE), "Down");
    EXPECT_EQ(PageText(IDC_SCOPE_SOURCE), "Iq - Measured");
    EXPECT_TRUE(Checked(view->AdvancedMenu(), kIqMeasured));

    // "Position" (48, 50; source 48) on a drive without position signals:
    // no channels are added, the trigger settings stay.
    ScopeSignalTable()[kPositionTarget].available = false;
    ScopeSignalTable()[50].available = false;
    popups->choices = {ID_SCOPE_PRESET_POSITION};
    Click(IDC_SCOPE_PRESETS);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(PageText(IDC_SCOPE_SOURCE), "Iq - Measured");
    EXPECT_EQ(PageText(IDC_SCOPE_SLOPE), "Down");
    EXPECT_EQ(PageText(IDC_SCOPE_TIME_BASE), "10 msec");
    EXPECT_TRUE(faults.empty());
}

TEST_F(GraphDisplayViewTest, SwitchConfigurationsTurnsTheGeneratorOffAndALostDriveShowsOffLine)
{
    StartProgram();
    ASSERT_NE(Open(), nullptr);
    const int annotations = view->Plot().Control().GetAnnotationCount();
    EXPECT_FALSE(view->ShowsOffline());
    // The generator is on, as the page's "Enabled" box shows it.
    CWaveFormGeneratorPage* generator = view->WaveformPage();
    generator->CheckDlgButton(IDC_WAVEFORM_ENABLED, BST_CHECKED);
    ASSERT_TRUE(generator->IsEnabledChecked());
    // Switch Configurations with the scope open.
    app->Frame()->SetConnectedFlag(true);
    app->Frame()->SetDriveControlAllowed(true);
    app->Frame()->SetSwitchingAllowed(true, true);
    app->SetAccessLevel(0);
    app->Frame()->SendMessage(WM_COMMAND, kSwitchConfigurationsCommand);
    ASSERT_EQ(app->FindOpenView("Scope"), view);
    EXPECT_FALSE(generator->IsEnabledChecked());
    EXPECT_TRUE(view->ShowsOffline());
    EXPECT_EQ(view->Plot().Control().GetAnnotationCount(), annotations + 1);
    // The connection timer's next tick finds the drive there: resumed.
    clock->Advance(1000);
    EXPECT_FALSE(view->ShowsOffline());
    EXPECT_FALSE(view->Capture().Paused());
    EXPECT_EQ(view->Plot().Control().GetAnnotationCount(), annotations);
    // The drive lost: "Off-Line" and the capture paused; back: resumed.
    fake->SetResult("GetConnectionStatus", 0);
    clock->Advance(1000);
    EXPECT_TRUE(view->ShowsOffline());
    EXPECT_TRUE(view->Capture().Paused());
    fake->SetResult("GetConnectionStatus", 1);
    clock->Advance(1000);
    EXPECT_FALSE(view->ShowsOffline());
    EXPECT_FALSE(view->Capture().Paused());
    EXPECT_TRUE(faults.empty());

    // A server call that fails in a timer tick is reported once, however
    // often it fails, and the scope goes on when it succeeds again.
    // (The analog input offsets of timer 90.)
    FakePellix::Answer failing;
    failing.hr = E_FAIL;
    fake->SetAnswer("GetParameterValueDouble", 0x150000, failing);
    clock->Advance(1000);
    clock->Advance(1000);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("Scope"), std::string::npos);
    faults.clear();
    fake->SetAnswer("GetParameterValueDouble", 0x150000, RealAnswer(0.0));
    fake->SetResult("GetConnectionStatus", 0);
    clock->Advance(1000);
    EXPECT_TRUE(view->ShowsOffline());
    // Closed while off-line and paused: the capture thread is joined.
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    EXPECT_EQ(app->FindOpenView("Scope"), nullptr);
    EXPECT_FALSE(kv_scope::TheScopeCaptureState().thread);
}

}  // namespace
}  // namespace shell_test
