#pragma once
// What the loop views' offscreen tests share: a main frame of the window
// layer's test rig with the real drive models, transfer manager and adapter
// over the recording fake server, which answers every value set as a drive
// holds it; editing services that record the project mark and the document
// updates and answer the access rules the test sets; the poll timers on a
// manual clock, the pauses on a virtual drive clock.

#include <gtest/gtest.h>

#include <QTest>

#include <list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "UserUnitsFixture.h"
#include "VirtualDriveClock.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/ResourceTable.h"

namespace loops_test {

using frame_test::TestChildFrame;
using frame_test::TestDoc;

// The application as the views see it: access rules, the project mark and
// the document updates are recorded.
class LoopServices : public test_services::AdapterServices {
public:
    bool HasExclusiveAccess() override { return exclusive; }
    int GetAccessLevel() override { return level; }
    void SetProjectModified() override { ++projectMarks; }
    void UpdateAllDocuments(CView* hint) override { updates.push_back(hint); }
    qvx_drive::IDriveClock* GetDriveClock() override { return &clock; }

    bool exclusive = true;
    int level = 0;
    int projectMarks = 0;
    std::vector<CView*> updates;
    VirtualDriveClock clock;
};

class LoopViewRig : public frame_test::FrameTest, public userunits_test::UnitsRig {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        loops.pellix = pellix;
        loops.adapter = adapter.get();
        m_previousServices = SetEditingServices(&loops);
        m_previousTranslation = SetUserUnitsTranslation(&translation);
        m_previousTimers = SetTimerService(timers);
        HoldSetValues();
        // The drive counts speed in rpm.
        AnswerScaling(1.0, 0x0201);
        translation.ReadDriveScaling();
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        SetTimerService(m_previousTimers);
        SetUserUnitsTranslation(m_previousTranslation);
        SetEditingServices(m_previousServices);
        Stop();
    }

    // The fake answers what it was last given, as a drive holds it.
    void HoldSetValues()
    {
        for (const char* kind : {"Int", "Double"}) {
            const std::string get = std::string("GetParameterValue") + kind;
            fake->OnCall(std::string("SetParameterValue") + kind, [this, get](const FakePellix::Call& call) {
                const long long code = std::stoll(call.text.substr(call.text.find('(') + 1));
                const double value = std::stod(call.text.substr(call.text.find(',') + 1));
                FakePellix::Answer answer;
                answer.value = static_cast<int64_t>(value);
                answer.real = value;
                fake->SetAnswer(get, code, answer);
            });
        }
    }
    void SetDouble(int code, double value)
    {
        FakePellix::Answer answer;
        answer.real = value;
        fake->SetAnswer("GetParameterValueDouble", code, answer);
    }
    void SetInt(int code, int64_t value)
    {
        FakePellix::Answer answer;
        answer.value = value;
        fake->SetAnswer("GetParameterValueInt", code, answer);
    }
    // A view template of the test frame, its document named by `name`.
    void AddView(UINT id, const char* name, const CRuntimeClass* view)
    {
        m_strings.push_back(std::string("\n") + name);
        const StringEntry entry{id, m_strings.back().c_str()};
        CResourceTable::Instance().AddStrings(std::span<const StringEntry>(&entry, 1));
        app->AddDocTemplate(new CMultiDocTemplate(id, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChildFrame), view));
    }
    double Drive(int code) { return fake->AnswerFor("GetParameterValueDouble", code).real; }
    int64_t DriveInt(int code) { return fake->AnswerFor("GetParameterValueInt", code).value; }
    // The codes written to the drive since the last ClearCalls.
    std::vector<int> Written() const
    {
        std::vector<int> codes;
        for (const FakePellix::Call& call : fake->Calls()) {
            if (call.method == "WriteParameterToDrive")
                codes.push_back(std::stoi(call.text.substr(call.text.find('(') + 1)));
        }
        return codes;
    }

    template <class View>
    View* OpenView(UINT id)
    {
        CDocument* doc = Open(id);
        Pump();
        return doc != nullptr ? dynamic_cast<View*>(doc->GetFirstView()) : nullptr;
    }
    void Close(CView* view)
    {
        FrameOf(view->GetDocument())->SendMessage(WM_CLOSE, 0, 0);
        Pump();
    }
    template <class Condition>
    static bool Until(Condition condition)
    {
        for (int i = 0; i < 200 && !condition(); ++i) {
            Pump();
            QTest::qWait(5);
        }
        return condition();
    }
    static void SelectMethod(CWnd* view, int comboId, int method)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(method);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
    }
    static int SelectedMethod(CWnd* view, int comboId)
    {
        auto* combo = view->GetDlgItemAs<CComboBox>(comboId);
        const int index = combo != nullptr ? combo->GetCurSel() : -1;
        return index >= 0 ? static_cast<int>(combo->GetItemData(index)) : -1;
    }
    // Types the text into the edit and moves the focus to `next`.
    void Type(CWnd* view, int editId, const std::string& text, int nextId)
    {
        CWnd* edit = view->GetDlgItem(editId);
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        ASSERT_TRUE(Until([&] { return CWnd::GetFocus() == edit; }));
        edit->SetWindowText(text);
        view->GetDlgItem(nextId)->SetFocus();
        Pump();
    }
    static void Key(CWnd* view, int sliderId, Qt::Key key)
    {
        QWidget* slider = view->GetDlgItem(sliderId)->GetWidget();
        slider->setFocus();
        QTest::keyClick(slider, key);
    }

    LoopServices loops;
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>();

private:
    std::list<std::string> m_strings;
    IEditingServices* m_previousServices = nullptr;
    CUserUnitsTranslation* m_previousTranslation = nullptr;
    std::shared_ptr<ITimerService> m_previousTimers;
};

}  // namespace loops_test
