/*
 * Puts a waveform page on a host window, acts on it as a user would, and reads back what the page
 * sent. Answers set on the fake flow in through the services; recorded calls, shown boxes and
 * timer state are read out through the helpers. SetUp swaps the page services, message boxes and
 * timer service for substitutes and keeps the previous ones, which TearDown puts back. SetUp does
 * not make the page, so a test calls CreatePage before using a helper that reaches for it.
 */
#pragma once
// The waveform generator page offscreen against the recording fake server:
// services that answer the page's questions from fields, a host window, the
// manual timer clock, scripted message boxes and a virtual drive clock. The
// fake's active drive mode follows what the page writes, as the drive's does.

#include <gtest/gtest.h>

#include <QApplication>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakePellix.h"
#include "VirtualDriveClock.h"
#include "app/loops/WaveFormGeneratorPage.h"
#include "app/loops/WaveformPageServices.h"
#include "app/resources/LoopResources.h"
#include "platform/com/ComObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ScriptedMessageBox.h"
#include "platform/ui/TimerService.h"

namespace loops_test {

// Widgets can only be made once a QApplication exists, so this runs ahead of the first test rather
// than in each fixture.
class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
        // have to outlive SetUp; plain locals would be left dangling once it returns.
        static int argc = 1;
        static char name[] = "loops_test";
        static char* argv[] = {name, nullptr};
        // A process may hold only one QApplication, so an instance made elsewhere is used as it
        // is.
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};

// googletest takes ownership of the environment, so nothing here deletes it. As an inline variable
// it is registered once, however many test sources include this header.
inline ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// Copies the object representation, padding included, so T must be trivially copyable. The readers
// in this header copy such bytes back into a struct of the same type.
template <class T>
std::vector<uint8_t> BytesOf(const T& value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Result 1 together with the bytes stands for a record that was delivered; the same result 1 is
// what the mode write hook takes as "accepted".
inline FakePellix::Answer RecordAnswer(std::vector<uint8_t> bytes)
{
    FakePellix::Answer answer;
    answer.result = 1;
    answer.bytes = std::move(bytes);
    return answer;
}

// Fills only the integer value. A float parameter is answered through `real` instead, as
// SetUpAnswers does for the motor speed.
inline FakePellix::Answer ValueAnswer(int64_t value)
{
    FakePellix::Answer answer;
    answer.value = value;
    return answer;
}

// Given as the answer to SetActiveDriveMode, this makes SUCCEEDED false in the fixture's hook, so
// the active mode stays as it was before the write.
inline FakePellix::Answer Failure()
{
    FakePellix::Answer answer;
    answer.hr = E_FAIL;
    return answer;
}

// The application as the page sees it.
class TestPageServices : public IWaveformPageServices {
public:
    // The fake is borrowed. The fixture's `pellix` holds the reference and is declared before
    // `services`, so it is destroyed after them.
    explicit TestPageServices(FakePellix* fake) : fake_(fake) {}

    void GetPellix(CComPtr<IPellix>& pellix) override
    {
        // Assigning to the CComPtr takes a reference of the caller's own. With serverPresent false
        // the argument is not touched, so a caller that passes an empty pointer gets it back
        // empty.
        if (serverPresent)
            pellix = static_cast<IPellix*>(fake_);
    }
    void SetProjectModified() override { ++projectMarks; }
    bool HasExclusiveAccess() override { return exclusive; }
    // The command source in use follows the fake's active mode.
    int GetActiveDriveMode() override
    {
        // The zeroed record and the bounded copy cover a short or empty answer: bytes that were
        // not delivered read as 0, and the method then returns 0.
        ActiveDriveMode mode{};
        const FakePellix::Answer answer = fake_->AnswerFor("GetActiveDriveMode", std::nullopt);
        std::memcpy(&mode, answer.bytes.data(), std::min(answer.bytes.size(), sizeof mode));
        return mode.CommandSourceControl == 1 ? 1 : 0;
    }
    void GetCurrentScaling(double& scaling) override { scaling = updateRate; }
    bool IsHomingActive() override { return homing; }
    bool IsPhaseDetectActive() override { return phaseDetect; }
    bool IsDriveEnabled() override { return driveEnabled; }
    int GetMotionEngineStatus() override { return motionEngineStatus; }
    // Inverse of ToDisplayPosition. With countsPerUnit at 0.5, a display value of 10 becomes 5
    // drive units, and 5 / 0.5 gives 10 again; a test that changes the factor must keep it
    // nonzero.
    double ToDrivePosition(double value) override { return value * countsPerUnit; }
    double ToDisplayPosition(double value) override { return value / countsPerUnit; }
    double ToDriveVelocity(double value) override { return value * velocityFactor; }
    double DriveUnitToDisplay(double value) override { return value; }
    double MotorPageToDriveVelocity(double value) override { return value * motorPageToDrive; }
    std::string GetPositionUnitLabel() override { return "rev"; }
    std::string GetVelocityUnitLabel() override { return "rpm"; }
    qvx_drive::IDriveClock& GetDriveClock() override { return clock; }

    // The methods above read these fields at the moment of the call, so a test can change one
    // while the page is open and the next question gets the new answer.
    bool serverPresent = true;
    bool exclusive = true;
    double updateRate = 10000.0;
    bool homing = false;
    bool phaseDetect = false;
    bool driveEnabled = false;
    int motionEngineStatus = 0;
    double countsPerUnit = 0.5;
    double velocityFactor = 1.0;
    // Drive velocity units per motor-page unit (0: no count rate).
    double motorPageToDrive = 1.0;
    int projectMarks = 0;
    VirtualDriveClock clock;

private:
    FakePellix* fake_;
};

// host.Create finds the template by this id, so SetUp adds kHost to the resource table first.
constexpr UINT kHostTemplate = 9300;
constexpr DlgTemplate kHost{kHostTemplate, "Scope", 0, 0, 200, 160, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};

class WaveformPageTest : public ::testing::Test {
protected:
    static constexpr LONG kStatusWordGain = CWaveFormGeneratorPage::kGainSelect;

    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // Borrowed from `pellix` and valid only while that holds its reference; it gives access to
        // the scripting side of the fake, which IPellix does not offer.
        fake = static_cast<FakePellix*>(pellix.p);
        services = std::make_unique<TestPageServices>(fake);
        previousServices = SetWaveformPageServices(services.get());
        boxes = std::make_shared<ScriptedMessageBox>();
        previousBoxes = SetMessageBoxService(boxes);
        timers = std::make_shared<ManualTimerService>();
        previousTimers = SetTimerService(timers);
        CResourceTable::Instance().AddDialog(kHost);
        ASSERT_TRUE(host.Create(kHostTemplate));
        SetUpAnswers();
        // The drive's active mode is what was last written and taken: a
        // failed or refused write leaves it as it was.
        fake->OnCall("SetActiveDriveMode", [this](const FakePellix::Call& call) {
            // Looks up what the test scripted as the answer to the write itself, so the stored
            // mode and the answer given to the page follow the same script.
            const FakePellix::Answer answer = fake->AnswerFor("SetActiveDriveMode", std::nullopt);
            // Both checks are needed, because a call can succeed as a COM call and still be
            // refused through a result other than 1.
            if (SUCCEEDED(answer.hr) && answer.result == 1)
                fake->SetAnswer("GetActiveDriveMode", RecordAnswer(call.bytes));
        });
    }

    // The drive of every test (again after RestoreDefaults).
    void SetUpAnswers()
    {
        // A drive in its configured mode: configuration 1, gain set 1.
        mode = ActiveDriveMode{};
        mode.LoopConfiguration = Configuration1;
        mode.GainSet = ActiveConfigurationStatuses(1);
        mode.ControlLoopConfiguration = ControlLoopConfigurations(4);
        // The record is copied into the answer here. Changing the field `mode` later has no effect
        // on the fake until SetMode is called again.
        SetMode(mode);
        DriveModeConfiguration configuration{};
        configuration.StoredDriveMode.ActiveModeSelect = ControlLoopConfigurations(4);
        configuration.StoredDriveMode.CommandProfilerSelection = CommandProfilerSelect(4);
        fake->SetAnswer("GetDriveModeConfiguration", RecordAnswer(BytesOf(configuration)));
        SetModeState(CWaveFormGeneratorPage::kVelocityBit | CWaveFormGeneratorPage::kPositionBit);
        fake->SetAnswer("GetParameterValueInt", CWaveFormGeneratorPage::kRatedPeakCurrent, ValueAnswer(20));
        fake->SetAnswer("GetParameterValueInt", CWaveFormGeneratorPage::kPeriodCount, ValueAnswer(10000));
        fake->SetAnswer("GetParameterValueInt", CWaveFormGeneratorPage::kDutyCycleCompareCount, ValueAnswer(5001));
        fake->SetAnswer("GetParameterValueInt", CWaveFormGeneratorPage::kMeasuredPosition, ValueAnswer(1234));
        FakePellix::Answer speed;
        speed.real = 3000.0;
        fake->SetAnswer("GetParameterValueFloat", CWaveFormGeneratorPage::kMotorMaximumSpeed, speed);
    }

    // The page goes first, while its parent window and the substitute services are still in place;
    // only then does the host go and the earlier services return. A test that made no page is
    // covered by the null check.
    void TearDown() override
    {
        if (page) {
            page->DestroyWindow();
            page.reset();
        }
        host.DestroyWindow();
        SetTimerService(previousTimers);
        SetMessageBoxService(previousBoxes);
        SetWaveformPageServices(previousServices);
    }

    void SetMode(const ActiveDriveMode& value) { fake->SetAnswer("GetActiveDriveMode", RecordAnswer(BytesOf(value))); }
    // Reads the mode back from the fake rather than from the field `mode`, so after an accepted
    // write it shows what the page wrote.
    ActiveDriveMode CurrentMode() const
    {
        ActiveDriveMode value{};
        const FakePellix::Answer answer = fake->AnswerFor("GetActiveDriveMode", std::nullopt);
        std::memcpy(&value, answer.bytes.data(), std::min(answer.bytes.size(), sizeof value));
        return value;
    }
    // The state bits travel in `result`, not in `value`, so ValueAnswer would not do here.
    void SetModeState(int bits)
    {
        FakePellix::Answer answer;
        answer.result = bits;
        fake->SetAnswer("GetDriveModeState", answer);
    }

    // The page made as the oscilloscope view makes it.
    void CreatePage()
    {
        page = std::make_unique<CWaveFormGeneratorPage>();
        ASSERT_TRUE(page->Create(kv_resources::IDD_WAVEFORM_GENERATOR, &host));
    }

    // The pointer is dereferenced unchecked: the id must name a control of this type on a page
    // that already exists.
    CComboBox& Combo(int id) { return *page->GetDlgItemAs<CComboBox>(id); }
    CButton& Button(int id) { return *page->GetDlgItemAs<CButton>(id); }
    bool IsEnabled(int id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    std::vector<std::string> TargetList()
    {
        std::vector<std::string> items;
        CComboBox& list = Combo(kv_resources::IDC_WAVEFORM_TARGET);
        for (int i = 0; i < list.GetCount(); ++i)
            items.push_back(list.GetLBText(i));
        return items;
    }

    // The user's steps.
    void CheckEnabled(bool on)
    {
        // The control's state is set before the handler is called, so the handler finds the new
        // choice in place. The other user steps keep the same order.
        Button(kv_resources::IDC_WAVEFORM_ENABLED).SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        page->OnEnabled();
    }
    void ChooseTarget(const std::string& text)
    {
        CComboBox& list = Combo(kv_resources::IDC_WAVEFORM_TARGET);
        // Searching from -1 covers the whole list. A missing text ends only this helper, before
        // the selection changes; the calling test goes on unless it checks for a fatal failure.
        ASSERT_NE(list.FindStringExact(-1, text), CB_ERR) << text;
        list.SetCurSel(list.FindStringExact(-1, text));
        page->OnTargetChanged();
    }
    void ChooseType(int type)
    {
        Combo(kv_resources::IDC_WAVEFORM_TYPE).SetCurSel(type);
        page->OnTypeChanged();
    }
    void Enter(int id, const std::string& text)
    {
        // Setting the text alone stands for typing; the kill-focus handler called below stands for
        // leaving the field.
        page->SetDlgItemText(id, text);
        switch (id) {
        case kv_resources::IDC_WAVEFORM_FREQUENCY:
            page->OnKillFocusFrequency();
            break;
        case kv_resources::IDC_WAVEFORM_SYMMETRY:
            page->OnKillFocusSymmetry();
            break;
        case kv_resources::IDC_WAVEFORM_AMPLITUDE:
            page->OnKillFocusAmplitude();
            break;
        // An id other than the three above ends up in the offset handler, so pass only ids of
        // these four fields.
        default:
            page->OnKillFocusOffset();
            break;
        }
    }

    // The recorded calls of the method whose first argument is `code`.
    std::vector<std::string> CallsOf(const std::string& method, LONG code) const
    {
        std::vector<std::string> out;
        // The prefix stops short of the separator so that both call forms can be checked below.
        // For code 12, "Set(12, 5)" and "Set(12)" match, while "Set(120, 5)" does not.
        const std::string prefix = method + "(" + std::to_string(code);
        for (const std::string& text : fake->CallTexts({method})) {
            if (text.rfind(prefix + ",", 0) == 0 || text == prefix + ")")
                out.push_back(text);
        }
        return out;
    }
    // The value of the last set of `code` (NaN when none).
    double LastSet(const std::string& method, LONG code) const
    {
        const std::vector<std::string> calls = CallsOf(method, code);
        // NaN equals nothing, itself included, so an equality check on a value that was never set
        // fails instead of passing by chance.
        if (calls.empty())
            return std::nan("");
        const std::string& text = calls.back();
        const std::size_t comma = text.find(", ");
        double value = 0;
        // For "Set(12, 5.5)" the range starts after the comma and blank and ends before the
        // closing bracket, which leaves "5.5". The method must therefore take a value after the
        // code; if that text is no number, the 0 above stays.
        std::from_chars(text.data() + comma + 2, text.data() + text.size() - 1, value);
        return value;
    }
    // The records written with SetActiveDriveMode.
    std::vector<ActiveDriveMode> ModesWritten() const
    {
        // Answers are not looked at, so the list is not filtered by whether a write was taken.
        // CurrentMode tells which mode is in effect.
        std::vector<ActiveDriveMode> out;
        for (const FakePellix::Call& call : fake->Calls()) {
            if (call.method != "SetActiveDriveMode")
                continue;
            ActiveDriveMode value{};
            std::memcpy(&value, call.bytes.data(), std::min(call.bytes.size(), sizeof value));
            out.push_back(value);
        }
        return out;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const ScriptedMessageBox::Shown& shown : boxes->ShownBoxes())
            out.push_back(shown.text);
        return out;
    }
    bool TimerRunning() const { return timers->IsRunning(page->m_hWnd, CWaveFormGeneratorPage::kTimerId); }

    // Holds the reference that keeps the fake alive. Members are destroyed in reverse order, so
    // keep it ahead of the services and the page, which use the fake.
    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    std::unique_ptr<TestPageServices> services;
    std::shared_ptr<ScriptedMessageBox> boxes;
    std::shared_ptr<ManualTimerService> timers;
    CDialog host;
    std::unique_ptr<CWaveFormGeneratorPage> page;
    ActiveDriveMode mode{};

private:
    IWaveformPageServices* previousServices = nullptr;
    std::shared_ptr<IMessageBoxService> previousBoxes;
    std::shared_ptr<ITimerService> previousTimers;
};

}  // namespace loops_test
