// The error notification sink on the real server object: the events a
// simulated drive provokes reach it on the server's thread, and are handled
// on the user-interface thread, where a message box held open leaves the
// link free.

#include "AdapterRig.h"
#include "UiTestSupport.h"

#include "app/events/ErrorNotificationSink.h"
#include "platform/ui/MessageBoxService.h"
#include "tools/drivesim/SimTypes.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace {

using namespace adapterrig;

constexpr int kDriveStatus = 0x200000;

class Application : public IErrorSinkApplication {
public:
    explicit Application(IPellix* pellix) : m_pellix(pellix) {}
    IPellix* GetPellix() override
    {
        m_pellix->AddRef();
        return m_pellix;
    }
    void SetAccessLevel(int level) override { levels.push_back(level); }
    HWND GetMainFrameWindow() override { return kMainFrame; }
    TIMERPROC GetReconnectTimerProc() override { return &Reconnect; }

    static void Reconnect(HWND, UINT, UINT_PTR, DWORD) {}
    static inline const HWND kMainFrame = reinterpret_cast<HWND>(0x5150);
    std::vector<int> levels;

private:
    IPellix* m_pellix;
};

class SinkEndToEnd : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(rig.Connect());
        CErrorNotificationSink* raw = nullptr;
        ASSERT_EQ(CErrorNotificationSink::Create(&app, &raw), S_OK);
        sink.Attach(raw);
        CComQIPtr<IConnectionPointContainer> container(rig.pellix.p);
        ASSERT_TRUE(container);
        ASSERT_EQ(container->FindConnectionPoint(DIID__IPellixErrorEvents, &point), S_OK);
        ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.p), &cookie), S_OK);
    }
    void TearDown() override
    {
        if (point)
            point->Unadvise(cookie);
        if (sink)
            sink->Close();
        sink.Release();
        point.Release();
        UiTest::TearDown();
    }

    // Three tries, each refused with `status`.
    void RefuseEveryTry(int status)
    {
        for (int i = 0; i < 3; ++i)
            rig.Sim().QueueFault(drivesim::Fault{drivesim::FaultKind::Status, status});
    }

    AdapterRig rig;
    Application app{rig.pellix.p};
    CComPtr<CErrorNotificationSink> sink;
    CComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
};

TEST_F(SinkEndToEnd, AWriteRefusedForWantOfAccessLowersTheLevelAndArmsTheReconnect)
{
    ASSERT_TRUE(rig.adapter->SetParameterValueInt(kGearInputCount, 0x0707));
    RefuseEveryTry(6);
    EXPECT_TRUE(rig.adapter->WriteParameterToDrive(kGearInputCount, false));
    ASSERT_TRUE(WaitUntil([&] { return !app.levels.empty(); }));
    EXPECT_EQ(app.levels, std::vector<int>{1});
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, " Kavelin does not have write access to the drive.");
    EXPECT_TRUE(clock->IsRunning(Application::kMainFrame, 0));
    EXPECT_EQ(clock->Interval(Application::kMainFrame, 0), 50u);
    EXPECT_TRUE(rig.adapter->IsConnected());
    EXPECT_TRUE(faults.empty());
}

TEST_F(SinkEndToEnd, AWrongSizeAnswerToAPlainReadIsShown)
{
    for (int i = 0; i < 3; ++i)
        rig.Sim().QueueFault(drivesim::Fault{drivesim::FaultKind::WrongSize, -2});
    EXPECT_TRUE(rig.adapter->ReadParameterFromDrive(kSerialNumber, false));
    ASSERT_TRUE(WaitUntil([&] { return !boxes->ShownBoxes().empty(); }));
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Message response wrong size.");
    EXPECT_TRUE(faults.empty());
}

// A message box that stays open, running the event loop as a modal box
// does, until it is told to close; while it is open it runs `whileOpen`.
class HeldBox : public IMessageBoxService {
public:
    int Show(CWnd*, const std::string& text, const std::string&, UINT) override
    {
        shown.push_back(text);
        std::thread other([this] {
            if (whileOpen)
                whileOpen();
            release = true;
        });
        const bool closed = WaitUntil([&] { return release.load(); }, 20000);
        other.join();
        closedByRelease = closedByRelease && closed;
        return IDOK;
    }
    std::function<void()> whileOpen;
    std::vector<std::string> shown;
    std::atomic<bool> release{false};
    bool closedByRelease = true;
};

TEST_F(SinkEndToEnd, ADriveFaultWhileConnectedShowsItsTextAndDisconnectsAndTheLinkServesWhileTheBoxIsOpen)
{
    // The drive reports itself in a fault state, and the server holds it.
    drivesim::DriveProfile profile = rig.Profile();
    profile.operationalMode = 4;
    profile.Apply(rig.Sim());
    ASSERT_TRUE(rig.ReadFromDrive(kDriveStatus));
    int status = 0;
    ASSERT_TRUE(rig.adapter->GetParameterValueInt(kDriveStatus, status));
    ASSERT_EQ(status, 4);

    auto held = std::make_shared<HeldBox>();
    std::atomic<bool> servedWhileOpen{false};
    IPellix* pellix = rig.pellix.p;
    held->whileOpen = [&, pellix] {
        // Another request through the server, from another thread, while the
        // box is open: the link is not held up by it.
        ULONG handle = 0, ticket = 0, sent = 0;
        LONG queued = 0;
        if (SUCCEEDED(pellix->ReadParameterVerifiedFromDrive(kSerialNumber, &handle, &queued)) && queued == 1 &&
            SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &ticket, 10000, &sent)))
            servedWhileOpen = sent == 1 && ticket == 1;
    };
    SetMessageBoxService(held);

    ASSERT_TRUE(rig.adapter->SetParameterValueInt(kGearInputCount, 0x0404));
    RefuseEveryTry(4);
    EXPECT_TRUE(rig.adapter->WriteParameterToDrive(kGearInputCount, false));
    // The box is shown, closed, and then the sink disconnects from the
    // user-interface thread.
    ASSERT_TRUE(WaitUntil([&] { return !rig.adapter->IsConnected(); }, 20000));
    EXPECT_EQ(held->shown, std::vector<std::string>{" Command not valid."});
    EXPECT_TRUE(held->closedByRelease);
    EXPECT_TRUE(servedWhileOpen);
    EXPECT_TRUE(app.levels.empty());
    EXPECT_TRUE(faults.empty());
}

}  // namespace
