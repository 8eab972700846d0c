/*
 * Supplies the surroundings an editor needs under test and records what it does to them. Including
 * the header registers an environment that creates the QApplication before the first test runs.
 * RecordingServices installs itself as the application's services for as long as it lives, while
 * RecordingWindow and RecordingEditor stand at the two ends of an editor and log messages and
 * sets. Tests act on an editor or a control and then compare the public counters and vectors.
 */
#pragma once
// What the editing tests share: one QApplication, editing services that
// record what the framework asks of the application, and a bound window that
// records the messages it is sent.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <string>
#include <vector>

#include "app/framework/editing/EditingServices.h"
#include "platform/ui/Wnd.h"

namespace editing_test {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static int argc = 1;
        static char name[] = "editing_test";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is kept.
        if (!QApplication::instance()) {
            new QApplication(argc, argv);
        }
    }
};

// Being inline, the variable is one object however many sources include this header, so the
// environment is registered once. GoogleTest takes ownership of it.
inline ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// The application as the framework sees it.
class RecordingServices : public IEditingServices {
public:
    // The constructor swaps this object in and the destructor puts the previous services back.
    // Nested instances must therefore end in reverse order, as locals do, or a pointer to a dead
    // object would be reinstalled.
    RecordingServices() { m_previous = SetEditingServices(this); }
    ~RecordingServices() override { SetEditingServices(m_previous); }

    void GetPellix(CComPtr<IPellix>& out) override { out = pellix; }
    void SetProjectModified() override { ++projectMarks; }
    bool HasExclusiveAccess() override { return exclusive; }
    int GetAccessLevel() override { return accessLevel; }
    void ShowHelpContext(unsigned int selectTopic, unsigned int pageTopic, int show) override
    {
        help.push_back({selectTopic, pageTopic, show});
    }
    void UpdateApplyState() override { ++applyStateUpdates; }
    IDriveAdapter* GetDriveAdapter() override { return nullptr; }
    qvx_drive::TransferManager* GetTransferManager() override { return nullptr; }

    struct Help {
        unsigned int selectTopic;
        unsigned int pageTopic;
        int show;
        bool operator==(const Help&) const = default;
    };
    // Null until a test fills it; GetPellix then hands out null, which is the case of services
    // without a server.
    CComPtr<IPellix> pellix;
    int projectMarks = 0;
    bool exclusive = true;
    int accessLevel = 0;
    std::vector<Help> help;
    int applyStateUpdates = 0;

private:
    IEditingServices* m_previous = nullptr;
};

// A window without a widget that records what it is sent.
class RecordingWindow : public CWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    // Records the message and answers 0 without passing it to CWnd, so no default handling takes
    // place.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({message, wParam, lParam});
        return 0;
    }
    std::vector<Message> messages;
};

}  // namespace editing_test

#include <QTest>

#include "app/framework/editing/QVXDataEditor.h"

namespace editing_test {

// Events are processed while waiting, so queued work can make pred true. The result is false if it
// still fails after 10000 ms.
inline bool WaitUntil(const std::function<bool()>& pred)
{
    return QTest::qWaitFor(pred, 10000);
}

// Activation is granted by the window system some time after the request, hence the wait. A test
// should check the result before it relies on keyboard focus.
inline bool ActivateWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 10000);
}

// An editor of three fields that records every set: 1 a double, 2 an
// integer, 3 a choice. Values above 100 are refused ("Too big."); 50 is
// accepted as 40 with a notice.
class RecordingEditor : public QVXDataEditor {
public:
    bool Open() override { return true; }
    bool GetDouble(int field, double& value) override
    {
        if (field != 1) {
            return false;
        }
        value = number;
        return true;
    }
    bool GetInt(int field, int& value) override
    {
        if (field != 2) {
            return false;
        }
        value = integer;
        return true;
    }
    bool GetEnum(int field, int& value) override
    {
        if (field != 3) {
            return false;
        }
        value = choice;
        return true;
    }
    bool GetEnumEntries(int field, EnumEntries& out) override
    {
        out = field == 3 ? entries : EnumEntries{};
        return field == 3;
    }
    // The call is logged before the value is checked, so refused sets show up too: 101 adds
    // "SetDouble(1,101)", returns false and leaves number alone. The field is logged but not
    // tested.
    bool SetDouble(int field, double value) override
    {
        sets.push_back("SetDouble(" + std::to_string(field) + "," + FormatNumber(value) + ")");
        if (!Check(value)) {
            return false;
        }
        // Check only raises the notice; the replacement happens here, so after setting 50
        // GetDouble reads 40.
        number = value == 50 ? 40 : value;
        return true;
    }
    bool SetInt(int field, int value) override
    {
        sets.push_back("SetInt(" + std::to_string(field) + "," + std::to_string(value) + ")");
        if (!Check(value)) {
            return false;
        }
        integer = value;
        return true;
    }
    bool SetEnum(int field, int value) override
    {
        // Choices skip Check, so any value is stored, even one that has no entry.
        sets.push_back("SetEnum(" + std::to_string(field) + "," + std::to_string(value) + ")");
        choice = value;
        return true;
    }
    bool Validate() override
    {
        // Counts the call and returns the preset answer, so a test can make validation fail
        // through valid alone. Apply works the same way with applyResult.
        ++validates;
        return valid;
    }
    bool Apply() override
    {
        ++applies;
        return applyResult;
    }

    double number = 7;
    int integer = 3;
    int choice = 2;
    // The order follows neither value nor text, so a control that sorts its choices gives a
    // visibly different list.
    EnumEntries entries{{2, "b"}, {1, "A"}, {3, "c"}};
    std::vector<std::string> sets;
    int validates = 0;
    int applies = 0;
    bool valid = true;
    bool applyResult = true;

private:
    // The limit itself passes: 100 is accepted and 100.5 refused. A refusal sets the error and
    // leaves any earlier notice in place.
    bool Check(double value)
    {
        if (value > 100) {
            SetError("Too big.");
            return false;
        }
        if (value == 50) {
            SetNotice("Reduced.");
        }
        return true;
    }
    // std::to_string writes six decimals, which are trimmed to keep the log short: 2.5 goes from
    // "2.500000" to "2.5". For 100 the zeros are removed up to the point, which shields those of
    // the whole part, and then the point goes too, giving "100".
    static std::string FormatNumber(double value)
    {
        std::string text = std::to_string(value);
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
        return text;
    }
};

}  // namespace editing_test
