#pragma once
// What the editing tests share: one QApplication, editing services that
// record what the framework asks of the application, and a bound window that
// records the messages it is sent.

#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "app/framework/editing/EditingServices.h"
#include "platform/ui/Wnd.h"

namespace editing_test {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "editing_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) {
            new QApplication(argc, argv);
        }
    }
};

inline ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// The application as the framework sees it.
class RecordingServices : public IEditingServices {
public:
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
    kv_drive::COMDriveAdapter* GetDriveAdapter() override { return nullptr; }
    qvx_drive::TransferManager* GetTransferManager() override { return nullptr; }

    struct Help {
        unsigned int selectTopic;
        unsigned int pageTopic;
        int show;
        bool operator==(const Help&) const = default;
    };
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
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({message, wParam, lParam});
        return 0;
    }
    std::vector<Message> messages;
};

}  // namespace editing_test
