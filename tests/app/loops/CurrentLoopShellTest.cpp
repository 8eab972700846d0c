// The current-loop views in the whole program: the Current Loop command
// opens the view the motor's model asks for, and, through the real server
// to the drive simulator over a pty, the flux view writes every change to
// the drive's current loop control block at once, gives the opening values
// back when it closes without Apply, and keeps them with Apply.

#include <QApplication>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DriveImages.h"
#include "ServicesFixture.h"
#include "app/loops/AdvancedLoopSettingsView.h"
#include "app/loops/BiquadSettingsPane.h"
#include "app/loops/CommandSourceView.h"
#include "app/loops/CurrentLoopFluxView.h"
#include "app/loops/CurrentLoopView.h"
#include "app/loops/CustomFiltersView.h"
#include "app/loops/LoopFilterSettingsView.h"
#include "app/loops/LoopGainsView.h"
#include "app/loops/PositionLoop.h"
#include "app/loops/VelocityLoop.h"
#include "app/resources/LoopResources.h"
#include "app/shell/PlaceholderView.h"
#include "app/units/NumberText.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SliderCtrl.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;
using Bytes = std::vector<std::uint8_t>;

constexpr UINT kCurrentLoopCommand = 1019;
constexpr int kMotorTypeCode = 0x30010;
constexpr int kInductionModelCode = 0x1E0018;

void SelectMethod(CWnd* view, int comboId, int method)
{
    auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(method);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
}

class CurrentLoopCommandTest : public ServicesTest {};

TEST_F(CurrentLoopCommandTest, TheCommandOpensTheViewOfTheMotorsModel)
{
    auto app = StartWithServer();
    ASSERT_NE(app->Frame(), nullptr);
    app->SetProjectActive(1);
    FakePellix* fake = Fake();
    ASSERT_NE(fake, nullptr);
    const struct {
        int motorType;
        int inductionModel;
        const char* document;
        bool flux;
    } rows[] = {
        {0, 0, "Current Loop", false},
        {4, 0, "Current Loop AC Induction", true},
        {4, 1, "Current Loop AC Induction", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document + std::string(" ") + std::to_string(row.inductionModel));
        fake->SetAnswer("GetParameterValueInt", kMotorTypeCode, ValueAnswer(row.motorType));
        fake->SetAnswer("GetParameterValueInt", kInductionModelCode, ValueAnswer(row.inductionModel));
        app->CloseAllDocuments(TRUE);
        app->ReleaseDriveObjects();
        app->Frame()->SendMessage(WM_COMMAND, kCurrentLoopCommand);
        PumpEvents();
        CView* view = app->FindOpenView(row.document);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(dynamic_cast<CPlaceholderView*>(view), nullptr);
        EXPECT_EQ(dynamic_cast<CCurrentLoopFluxView*>(view) != nullptr, row.flux);
        EXPECT_EQ(dynamic_cast<CCurrentLoopView*>(view) != nullptr, !row.flux);
        EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Current Loop Gains");
    }
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(CurrentLoopCommandTest, TheConfigurationCommandsOpenTheCommandSourceViews)
{
    auto app = StartWithServer();
    ASSERT_NE(app->Frame(), nullptr);
    app->SetProjectActive(1);
    const struct {
        UINT command;
        const char* document;
        int configuration;
    } rows[] = {
        {32906, "Configure Command Source 0", 0},
        {32907, "Configure Command Source 1", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        app->Frame()->SendMessage(WM_COMMAND, row.command);
        PumpEvents();
        auto* view = dynamic_cast<CCommandSourceView*>(app->FindOpenView(row.document));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetConfigurationIndex(), row.configuration);
        EXPECT_EQ(
            view->GetParentFrame()->GetWindowText().rfind("Configuration " + std::to_string(row.configuration), 0), 0u);
    }
    app->ExitInstance();
}

// The current loop control block (serial index 0x34) at the newest
// firmware: torque Kp and Ki are its first two 16-bit words, the flux Kp and
// Ki the two 32-bit words from byte 14.
constexpr std::size_t kTorqueKpOffset = 0;
constexpr std::size_t kFluxKiOffset = 18;

class CurrentLoopEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    std::unique_ptr<TestApp> StartInduction()
    {
        // An induction motor, tuned: every gain away from 0 and its limits.
        SetMotorType(sim, 4);
        Bytes image = Image();
        EXPECT_GE(image.size(), kFluxKiOffset + 4);
        if (image.size() >= kFluxKiOffset + 4) {
            Put16(image, kTorqueKpOffset, 256);      // 0.5
            Put16(image, kTorqueKpOffset + 2, 128);  // 0.25
            Put32(image, 14, 131072);                // 2
            Put32(image, kFluxKiOffset, 524288);     // 0.125
            sim.SetBlockImage(kCurrentLoopIndex, image);
        }
        if (beforeStart)
            beforeStart();
        port = sim.StartPty();
        auto app = StartConnectedOnPort(port);
        if (!app->IsServerReady())
            return app;
        // Exclusive access, as the connection flow gives it.
        app->SetAccessLevel(0);
        // The drive objects are made again for the project read.
        app->ReleaseDriveObjects();
        CComPtr<IPellix> pellix;
        app->GetPellix(pellix);
        LONG result = 0;
        EXPECT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
        EXPECT_EQ(result, 1);
        app->SetProjectActive(1);
        return app;
    }
    Bytes Image() const { return sim.GetBlockImage(kCurrentLoopIndex).value_or(Bytes{}); }
    static void Put16(Bytes& image, std::size_t at, std::uint16_t value)
    {
        image[at] = static_cast<std::uint8_t>(value);
        image[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    static void Put32(Bytes& image, std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    static std::uint32_t Word(const Bytes& image, std::size_t at, int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes && at + i < image.size(); ++i)
            value |= static_cast<std::uint32_t>(image[at + i]) << (8 * i);
        return value;
    }
    // Waits (pumping the program) until the drive's image satisfies `done`.
    bool ImageUntil(const std::function<bool(const Bytes&)>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done(Image())) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    CCurrentLoopFluxView* OpenFluxView(TestApp& app)
    {
        // The user's window: shown and active, so that its controls take
        // the focus and the keys.
        QWidget* window = app.Frame()->GetMainWindow();
        window->show();
        window->activateWindow();
        app.Frame()->SendMessage(WM_COMMAND, kCurrentLoopCommand);
        PumpEvents();
        auto* view = dynamic_cast<CCurrentLoopFluxView*>(app.FindOpenView("Current Loop AC Induction"));
        if (view != nullptr) {
            SelectMethod(view, IDC_CL_TORQUE_METHOD, 0);
            SelectMethod(view, IDC_CL_FLUX_METHOD, 0);
        }
        return view;
    }
    static void TypeInto(CWnd* view, int editId, const std::string& text, int nextId)
    {
        CWnd* edit = view->GetDlgItem(editId);
        edit->SetFocus();
        for (int i = 0; i < 100 && CWnd::GetFocus() != edit; ++i) {
            PumpEvents();
            QTest::qWait(5);
        }
        ASSERT_EQ(CWnd::GetFocus(), edit);
        edit->SetWindowText(text);
        view->GetDlgItem(nextId)->SetFocus();
        PumpEvents();
    }

    // The profile's images alone: the tests tune the current loop block.
    drivesim::SimulatedDrive drive{drivesim::DriveSetup::ProfileOnly({})};
    drivesim::DriveSimulator& sim = drive.Sim();
    std::string port;
    // Runs on the simulated drive's images before it starts.
    std::function<void()> beforeStart;
};

TEST_F(CurrentLoopEndToEndTest, TheFluxViewWritesAtOnceRevertsOnCloseAndKeepsOnApply)
{
    auto app = StartInduction();
    ASSERT_TRUE(app->IsServerReady());
    const Bytes opening = Image();
    ASSERT_EQ(Word(opening, kTorqueKpOffset, 2), 256u);

    CCurrentLoopFluxView* view = OpenFluxView(*app);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), "0.5");
    EXPECT_EQ(view->GetDlgItemText(IDC_CL_FLUX_LAG), "0.125");

    // The torque Kp slider one step up: the drive holds the new gain.
    QWidget* slider = view->GetDlgItem(IDC_CL_TORQUE_GAIN_SLIDER)->GetWidget();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_TRUE(ImageUntil([](const Bytes& image) { return Word(image, kTorqueKpOffset, 2) != 256u; }));
    const std::uint32_t movedKp = Word(Image(), kTorqueKpOffset, 2);
    double shown = 0;
    ASSERT_TRUE(ParseDecimal(view->GetDlgItemText(IDC_CL_TORQUE_GAIN), shown));
    EXPECT_NEAR(shown, movedKp / 512.0, 0.5 / 512) << "the edit shows what the drive holds";

    // A typed flux Ki.
    TypeInto(view, IDC_CL_FLUX_LAG, "0.25", IDC_CL_TORQUE_GAIN);
    EXPECT_TRUE(ImageUntil([](const Bytes& image) { return Word(image, kFluxKiOffset, 4) == 1048576u; }));
    EXPECT_TRUE(view->IsDriveChanged());

    // Closed without Apply (the save question answered No): the drive
    // holds its opening values again.
    onDialog = [](CDialog& dialog) { dialog.EndDialog(IDNO); };
    view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    PumpEvents();
    EXPECT_EQ(app->FindOpenView("Current Loop AC Induction"), nullptr);
    EXPECT_TRUE(ImageUntil([&](const Bytes& image) { return image == opening; }));
    EXPECT_FALSE(app->IsProjectModified());

    // Again, this time applied: the change stays and the project is
    // marked.
    view = OpenFluxView(*app);
    ASSERT_NE(view, nullptr);
    TypeInto(view, IDC_CL_TORQUE_GAIN, "0.75", IDC_CL_FLUX_LAG);
    EXPECT_TRUE(ImageUntil([](const Bytes& image) { return Word(image, kTorqueKpOffset, 2) == 384u; }));
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_EQ(app->FindOpenView("Current Loop AC Induction"), nullptr) << "Apply closes the view";
    EXPECT_TRUE(app->IsProjectModified());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PumpEvents();
    EXPECT_EQ(Word(Image(), kTorqueKpOffset, 2), 384u);
    EXPECT_TRUE(faults.empty());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(CurrentLoopCommandTest, TheGainSetAndFilterCommandsOpenTheirViews)
{
    auto app = StartWithServer();
    ASSERT_NE(app->Frame(), nullptr);
    app->SetProjectActive(1);
    const struct {
        UINT command;
        const char* document;
        const char* title;
    } rows[] = {
        {32908, "Configure Gain Set 0", "Gain Set 0"},
        {32909, "Configure Gain Set 1", "Gain Set 1"},
        {32914, "Loop Filter Configuration", "Velocity Feedback Filters"},
        {32916, "Configure Custom Filters", "Custom Filters"},
        {32910, "Advanced Loop Configuration", "Advanced Settings"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        app->CloseAllDocuments(TRUE);
        app->Frame()->SendMessage(WM_COMMAND, row.command);
        PumpEvents();
        CView* view = app->FindOpenView(row.document);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(dynamic_cast<CPlaceholderView*>(view), nullptr);
        EXPECT_EQ(view->GetParentFrame()->GetWindowText(), row.title);
        if (auto* gains = dynamic_cast<CLoopGainsView*>(view))
            EXPECT_EQ(gains->GetGainSet(), row.command == 32909 ? 1 : 0);
        else if (row.command == 32910)
            EXPECT_NE(dynamic_cast<CAdvancedLoopSettingsView*>(view), nullptr);
        else if (row.command == 32916)
            EXPECT_NE(dynamic_cast<CCustomFiltersView*>(view), nullptr);
        else
            EXPECT_NE(dynamic_cast<CLoopFilterSettingsView*>(view), nullptr);
    }
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

// The functionality table (serial index 0x8E) at the newest firmware: its
// first support word (bytes 0 and 1) has the velocity loop in bit 0 and the
// position loop in bit 2. The simulated drive starts with every word 0.
constexpr std::uint16_t kFunctionalityIndex = 0x8E;
constexpr std::size_t kSupportWord1 = 0;

class LoopGainsEndToEndTest : public CurrentLoopEndToEndTest {
protected:
    void SetUp() override
    {
        CurrentLoopEndToEndTest::SetUp();
        // A drive that has both loops.
        beforeStart = [this] {
            Bytes table = sim.GetBlockImage(kFunctionalityIndex).value_or(Bytes{});
            ASSERT_GT(table.size(), kSupportWord1);
            table[kSupportWord1] |= 0x05;
            sim.SetBlockImage(kFunctionalityIndex, table);
        };
    }
    using Images = std::map<std::uint16_t, Bytes>;
    // The blocks whose images differ from `before`.
    std::vector<std::uint16_t> Changed(const Images& before) const
    {
        std::vector<std::uint16_t> changed;
        for (const auto& [index, image] : sim.BlockImages()) {
            const auto old = before.find(index);
            if (old == before.end() || old->second != image)
                changed.push_back(index);
        }
        return changed;
    }
    bool ChangedUntil(const Images& before)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Changed(before).empty()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    CView* OpenByCommand(TestApp& app, UINT command, const char* document)
    {
        QWidget* window = app.Frame()->GetMainWindow();
        window->show();
        window->activateWindow();
        app.Frame()->SendMessage(WM_COMMAND, command);
        PumpEvents();
        return app.FindOpenView(document);
    }
};

TEST_F(LoopGainsEndToEndTest, GainSetZeroWritesTheLoopsAndSetPulsesThePresetBit)
{
    auto app = StartInduction();
    ASSERT_TRUE(app->IsServerReady());
    auto* view = dynamic_cast<CLoopGainsView*>(OpenByCommand(*app, 32908, "Configure Gain Set 0"));
    ASSERT_NE(view, nullptr);
    VelocityLoop* velocity = view->GetVelocityPane();
    PositionLoop* position = view->GetPositionPane();
    ASSERT_NE(velocity, nullptr);
    ASSERT_NE(position, nullptr);

    ASSERT_TRUE(velocity->GetDlgItem(IDC_VL_KP_SLIDER)->IsWindowEnabled());
    // The velocity Kp slider: one block changes at once, and only one.
    Images before = sim.BlockImages();
    QWidget* slider = velocity->GetDlgItem(IDC_VL_KP_SLIDER)->GetWidget();
    // Page Up: a page up the scale.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);
    ASSERT_TRUE(ChangedUntil(before));
    const std::vector<std::uint16_t> velocityBlock = Changed(before);
    EXPECT_EQ(velocityBlock.size(), 1u);

    // A position Kp entry (half its maximum): another block.
    double resolution = 0;
    double minimum = 0;
    double maximum = 0;
    app->GetTransferManager()->GetRange(31, 0x10000, &resolution, &minimum, &maximum);
    ASSERT_GT(maximum, 0.0);
    before = sim.BlockImages();
    TypeInto(position, IDC_PL_KP, FormatGeneral(maximum / 2, 6), IDC_PL_KI);
    ASSERT_TRUE(ChangedUntil(before));
    const std::vector<std::uint16_t> positionBlock = Changed(before);
    ASSERT_EQ(positionBlock.size(), 1u);
    EXPECT_NE(positionBlock, velocityBlock);

    // The preset, then "Set": Drive_Control's bit 3 goes 0, 1, 0.
    before = sim.BlockImages();
    TypeInto(position, IDC_PL_PRESET, "3", IDC_PL_KP);
    ASSERT_TRUE(ChangedUntil(before));
    const std::size_t words = sim.ReceivedControlWords().size();
    position->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PL_SET, BN_CLICKED), 0);
    std::vector<int> bits;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (bits.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        bits.clear();
        const std::vector<std::uint16_t> received = sim.ReceivedControlWords();
        for (std::size_t i = words; i < received.size(); ++i)
            bits.push_back((received[i] >> 3) & 1);
    }
    EXPECT_EQ(bits, (std::vector<int>{0, 1, 0}));
    EXPECT_TRUE(faults.empty());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

TEST_F(LoopGainsEndToEndTest, TheFiltersViewClosedWithoutKeepingRestoresTheDrive)
{
    auto app = StartInduction();
    ASSERT_TRUE(app->IsServerReady());
    const Images opening = sim.BlockImages();
    auto* view = dynamic_cast<CLoopFilterSettingsView*>(OpenByCommand(*app, 32914, "Loop Filter Configuration"));
    ASSERT_NE(view, nullptr);
    TypeInto(view, IDC_LF_FREQUENCY, "800", IDC_LF_FREQUENCY_SLIDER);
    EXPECT_TRUE(view->IsChanged());
    ASSERT_TRUE(ChangedUntil(opening));
    EXPECT_FALSE(Changed(opening).empty());
    onDialog = [](CDialog& dialog) { dialog.EndDialog(IDNO); };
    view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    PumpEvents();
    EXPECT_EQ(app->FindOpenView("Loop Filter Configuration"), nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Changed(opening).empty() && std::chrono::steady_clock::now() < deadline) {
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Changed(opening).empty()) << "the drive holds its opening filter again";
    app->ExitInstance();
}

// The simulated drive's serial indexes of the blocks these views write:
// the bi-quad filters (class 0x5E), the drive configuration (0x2F) and the
// velocity loop (0x1F).
constexpr std::uint16_t kBiquadBlock = 0x3B;
constexpr std::uint16_t kConfigurationBlock = 0xD0;
constexpr std::uint16_t kVelocityLoopBlock = 0x36;

TEST_F(LoopGainsEndToEndTest, TheAdvancedSettingsWriteAtOnceAndClosingRestoresTheDrive)
{
    auto app = StartInduction();
    ASSERT_TRUE(app->IsServerReady());
    const Images opening = sim.BlockImages();
    auto* view = dynamic_cast<CAdvancedLoopSettingsView*>(OpenByCommand(*app, 32910, "Advanced Loop Configuration"));
    ASSERT_NE(view, nullptr);
    // The simulated drive starts with a velocity window of 0: decay off.
    auto* enabled = view->GetDlgItemAs<CButton>(IDC_ALS_VELOCITY_ENABLED);
    ASSERT_TRUE(enabled->IsWindowEnabled());
    if (enabled->GetCheck() != BST_CHECKED) {
        enabled->SetCheck(BST_CHECKED);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ALS_VELOCITY_ENABLED, BN_CLICKED),
                          reinterpret_cast<LPARAM>(enabled->m_hWnd));
        PumpEvents();
    }
    ASSERT_TRUE(view->GetDlgItem(IDC_ALS_VELOCITY_RATE)->IsWindowEnabled());
    TypeInto(view, IDC_ALS_VELOCITY_RATE, "50", IDC_ALS_VELOCITY_WINDOW);
    ASSERT_TRUE(view->IsChanged());
    ASSERT_TRUE(ChangedUntil(opening));
    const std::vector<std::uint16_t> changed = Changed(opening);
    EXPECT_NE(std::find(changed.begin(), changed.end(), kVelocityLoopBlock), changed.end());
    onDialog = [](CDialog& dialog) { dialog.EndDialog(IDNO); };
    view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    PumpEvents();
    EXPECT_EQ(app->FindOpenView("Advanced Loop Configuration"), nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Changed(opening).empty() && std::chrono::steady_clock::now() < deadline) {
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Changed(opening).empty()) << "the drive holds its opening decay settings again";
    app->ExitInstance();
}

// Where the simulated drive (firmware level 54) keeps a stage's six
// coefficients and the filter placement masks: the bi-quad block holds six
// stages of K, B0, B1, B2, A1, A2, 32-bit signed values of 2^-30; the drive
// configuration block holds 16-bit words, and its placement masks of points
// 1 to 6 take turns between configuration 0 and 1 from its thirteenth word.
constexpr std::size_t kStageBytes = 6 * 4;
constexpr std::size_t kFirstPlacementOffset = 2 * 12;
constexpr std::size_t PlacementOffset(int configuration, int point)
{
    return kFirstPlacementOffset + 4 * static_cast<std::size_t>(point - 1) +
           2 * static_cast<std::size_t>(configuration);
}

TEST_F(LoopGainsEndToEndTest, ACustomFilterAppliedReachesTheDrive)
{
    auto app = StartInduction();
    ASSERT_TRUE(app->IsServerReady());
    const Images opening = sim.BlockImages();
    ASSERT_TRUE(opening.count(kBiquadBlock) && opening.count(kConfigurationBlock));
    const Bytes& biquadBefore = opening.at(kBiquadBlock);
    const Bytes& configurationBefore = opening.at(kConfigurationBlock);
    ASSERT_GE(biquadBefore.size(), 6 * kStageBytes);
    ASSERT_GE(configurationBefore.size(), PlacementOffset(1, 6) + 2);
    auto* view = dynamic_cast<CCustomFiltersView*>(OpenByCommand(*app, 32916, "Configure Custom Filters"));
    ASSERT_NE(view, nullptr);
    CBiquadSettingsPane* pane = view->GetPane(0);
    ASSERT_NE(pane, nullptr);
    // "Velocity Command ": the fourth entry, filter point 5.
    auto* combo = pane->GetDlgItemAs<CComboBox>(IDC_BQ_LOCATION);
    combo->SetCurSel(3);
    pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BQ_LOCATION, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
    PumpEvents();
    constexpr int kPoint = 5;
    struct Coefficient {
        int edit;
        const char* text;
        std::uint32_t counts;  // 0 for a coefficient left as the drive had it
    };
    const Coefficient coefficients[6] = {
        {IDC_BQ_K, "1.5", 0x60000000u},     {IDC_BQ_B0, "0.5", 0x20000000u},
        {IDC_BQ_B1, "-0.125", 0xF8000000u}, {IDC_BQ_B2, "", 0},
        {IDC_BQ_A1, "0.25", 0x10000000u},   {IDC_BQ_A2, "-0.375", 0xE8000000u},
    };
    for (const Coefficient& c : coefficients)
        if (*c.text != '\0')
            TypeInto(pane, c.edit, c.text, c.edit == IDC_BQ_K ? IDC_BQ_B0 : IDC_BQ_K);
    // Nothing reaches the drive before Apply.
    EXPECT_TRUE(Changed(opening).empty());
    ASSERT_TRUE(view->Validate());
    view->ApplyChanges();
    auto has = [&](std::uint16_t index) {
        const std::vector<std::uint16_t> changed = Changed(opening);
        return std::find(changed.begin(), changed.end(), index) != changed.end();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(has(kBiquadBlock) && has(kConfigurationBlock)) && std::chrono::steady_clock::now() < deadline) {
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(has(kBiquadBlock)) << "the stage's coefficients";
    ASSERT_TRUE(has(kConfigurationBlock)) << "the location masks";

    // Stage 0's coefficients, each at its offset; the other stages as they were.
    const Bytes biquad = sim.GetBlockImage(kBiquadBlock).value_or(Bytes{});
    ASSERT_EQ(biquad.size(), biquadBefore.size());
    for (std::size_t term = 0; term < 6; ++term) {
        SCOPED_TRACE(term);
        const std::size_t at = 4 * term;
        const std::uint32_t expected =
            coefficients[term].counts != 0 ? coefficients[term].counts : Word(biquadBefore, at, 4);
        EXPECT_EQ(Word(biquad, at, 4), expected);
    }
    EXPECT_TRUE(std::equal(biquad.begin() + kStageBytes, biquad.end(), biquadBefore.begin() + kStageBytes))
        << "only stage 0 changes";

    // The placement masks bit by bit: filter 1 at point 5 of configuration
    // 0, nothing else placed; the other words of the block as they were.
    const Bytes configuration = sim.GetBlockImage(kConfigurationBlock).value_or(Bytes{});
    ASSERT_EQ(configuration.size(), configurationBefore.size());
    for (int c = 0; c < 2; ++c) {
        for (int point = 1; point <= 6; ++point) {
            const std::uint32_t mask = Word(configuration, PlacementOffset(c, point), 2);
            for (int bit = 0; bit < 16; ++bit) {
                const bool placed = c == 0 && point == kPoint && bit == 0;
                EXPECT_EQ((mask >> bit) & 1u, placed ? 1u : 0u)
                    << "configuration " << c << ", point " << point << ", filter " << bit + 1;
            }
        }
    }
    for (std::size_t at = 0; at + 1 < configuration.size(); at += 2) {
        if (at >= kFirstPlacementOffset && at < PlacementOffset(1, 6) + 2)
            continue;
        EXPECT_EQ(Word(configuration, at, 2), Word(configurationBefore, at, 2)) << "word at byte " << at;
    }
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
