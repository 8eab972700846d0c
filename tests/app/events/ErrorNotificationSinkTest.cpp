// The error notification sink against a fake application and the fake
// server: events fired from a worker thread, handled on the user-interface
// thread one at a time.

#include "FakePellix.h"
#include "UiTestSupport.h"

#include "app/events/ErrorNotificationSink.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TextConversion.h"
#include "platform/ui/AppName.h"
#include "platform/ui/MessageBoxService.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace {

// Fires events from the fake server into a real sink and watches what reaches the application, the
// message boxes, the timers and the server. An event fired on a worker thread is only queued; it
// is handled when the test thread pumps its events, which is why tests fire, join and then pump.
// SinkTest connects the sink through the server's connection point, and a test may take that
// connection down itself. The reconnect timer is a plain callback, so its calls are counted in
// this global, which SetUp sets back to zero.
std::atomic<int> g_reconnects{0};
// Has the signature of a timer procedure. A plain function pointer carries no object, so the count
// cannot live in the fixture.
void CountReconnect(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_reconnects;
}

class FakeApplication : public IErrorSinkApplication {
public:
    explicit FakeApplication(FakePellix* pellix) : m_pellix(pellix) {}

    // Hands out a counted reference, as COM expects of a returned interface pointer: the caller
    // has to release it. Without the AddRef that release would take away a reference held by the
    // fixture.
    IPellix* GetPellix() override
    {
        if (m_pellix)
            m_pellix->AddRef();
        return m_pellix;
    }
    void SetAccessLevel(int level) override { levels.push_back(level); }
    HWND GetMainFrameWindow() override { return kMainFrame; }
    TIMERPROC GetReconnectTimerProc() override { return &CountReconnect; }

    // A made-up handle that does not belong to a window. It serves only as the key, together with
    // timer id 0, under which the tests find the reconnect timer.
    static inline const HWND kMainFrame = reinterpret_cast<HWND>(0x4711);
    std::vector<int> levels;

private:
    // Not counted or owned; the fixture's pointer has to keep the server alive longer than this
    // object.
    FakePellix* m_pellix;
};

class SinkTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // Borrowed from pellix for access to the fake's own calls, and valid only while pellix
        // holds its reference.
        fake = static_cast<FakePellix*>(pellix.p);
        app = std::make_unique<FakeApplication>(fake);
        CErrorNotificationSink* raw = nullptr;
        ASSERT_TRUE(SUCCEEDED(CErrorNotificationSink::Create(app.get(), &raw)));
        // Attach takes over the reference that Create returned, without adding another. A plain
        // assignment would add one that nobody releases.
        sink.Attach(raw);
        // Connected the way the program connects it: the server's
        // connection point asks for the event interface.
        CComPtr<IConnectionPointContainer> container;
        ASSERT_TRUE(
            SUCCEEDED(pellix->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container.p))));
        ASSERT_TRUE(SUCCEEDED(container->FindConnectionPoint(DIID__IPellixErrorEvents, &point.p)));
        // The cookie identifies this connection and is needed to end it with Unadvise.
        ASSERT_TRUE(SUCCEEDED(point->Advise(static_cast<IDispatch*>(sink.p), &cookie)));
        g_reconnects = 0;
    }
    void TearDown() override
    {
        // The pointers are tested because a test may already have disconnected and released them.
        // The order is that of a normal exit: no new events first, then close the sink, then
        // release it, and the server last.
        if (point)
            point->Unadvise(cookie);
        if (sink)
            sink->Close();
        sink.Release();
        point.Release();
        pellix.Release();
        UiTest::TearDown();
    }

    // Fires from a thread of its own, as the server does, and waits until
    // the user-interface thread has handled everything queued.
    void FireFromWorker(LONG code, LONG value)
    {
        std::thread worker([&] { fake->Fire(code, value); });
        // After the join everything the worker fired is in the queue, so a single pump on this
        // thread sees it all.
        worker.join();
        PumpEvents();
    }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    std::unique_ptr<FakeApplication> app;
    CComPtr<CErrorNotificationSink> sink;
    CComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
};

// The first four values are the input: the event, and what the server will answer about connection
// and status. The rest is the expected reaction.
struct SinkCase {
    LONG code, value;
    LONG connected, status;
    const char* message;  // null: no box
    bool levelSet, timerArmed, disconnected, statusRead;
};

const std::string kWriteAccess = " Kavelin does not have write access to the drive.";

TEST_F(SinkTest, EachEventShowsItsMessageAndReactsAsItsValueSays)
{
    // The table keeps only the c_str() pointer, so this string has to outlive it.
    const std::string hresult6 = qvx::com::HResultMessage(6);
    // In these rows value 6 lowers the access level and arms the timer without asking the server.
    // Other values above 0 lead to a status read only while connected, and a disconnect unless the
    // status is 3, which also keeps the box away: (3, 5) with status 4 disconnects, with status 3
    // it stays quiet.
    const SinkCase cases[] = {
        {4, 6, 1, 5, kWriteAccess.c_str(), true, true, false, false},
        {5, 6, 1, 5, hresult6.c_str(), true, true, false, false},
        {1, 0, 1, 5, nullptr, false, false, false, false},
        {3, 0, 1, 5, nullptr, false, false, false, false},
        {9, 0, 1, 5, nullptr, false, false, false, false},
        {2, 0, 1, 5, "Message response wrong size.", false, false, false, false},
        {0, 0, 1, 5,
         "WARNING: There are erroneous parameters found in the project file.  An error file was written in the same "
         "directory as the KDF file.",
         false, false, false, false},
        {8, 0, 1, 5, "File is not an QVX Kavelin project file.", false, false, false, false},
        {3, 5, 1, 4, "Crc error on received message.", false, false, true, true},
        {3, 5, 1, 3, nullptr, false, false, false, true},
        {3, 5, 0, 4, nullptr, false, false, false, false},
        {4, 4, 1, 5, " Command not valid.", false, false, true, true},
        {6, 2, 1, 9, "Parameter data read from the drive failed the checksum.", false, false, true, true},
    };
    for (const SinkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "event (" << c.code << ", " << c.value << ") connected " << c.connected
                                        << " status " << c.status);
        fake->ClearCalls();
        fake->SetResult("GetConnectionStatus", c.connected);
        FakePellix::Answer status;
        status.value = c.status;
        fake->SetAnswer("GetParameterValueInt", 0x200000, status);
        app->levels.clear();
        // A timer armed by an earlier case would still be running and make timerArmed look true.
        clock->KillTimer(FakeApplication::kMainFrame, 0);
        const std::size_t boxesBefore = boxes->ShownBoxes().size();

        FireFromWorker(c.code, c.value);

        const auto& shown = boxes->ShownBoxes();
        if (c.message) {
            ASSERT_EQ(shown.size(), boxesBefore + 1);
            EXPECT_EQ(shown.back().text, c.message);
            EXPECT_EQ(shown.back().caption, AfxGetAppName());
            // The mask keeps the icon bits of the box type, so the choice of buttons is not tested
            // here.
            EXPECT_EQ(shown.back().type & 0xF0u, MB_ICONWARNING);
        } else {
            EXPECT_EQ(shown.size(), boxesBefore);
        }
        EXPECT_EQ(app->levels, c.levelSet ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(clock->IsRunning(FakeApplication::kMainFrame, 0), c.timerArmed);
        if (c.timerArmed) {
            EXPECT_EQ(clock->Interval(FakeApplication::kMainFrame, 0), 50u);
        }
        EXPECT_EQ(fake->CountCalls("Disconnect"), c.disconnected ? 1u : 0u);
        // The read counts even when its outcome leads to nothing, as in the row with status 3;
        // without a connection there must be none.
        EXPECT_EQ(fake->CountCalls("GetParameterValueInt"), c.statusRead ? 1u : 0u);
        if (c.value == 6) {
            EXPECT_EQ(fake->CountCalls("GetConnectionStatus"), 0u);
        }
        // Every server call of the sink is made on the user-interface thread.
        for (const FakePellix::Call& call : fake->Calls())
            EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.text;
    }
    EXPECT_TRUE(faults.empty());
}

// The server fires a file it could not write on the caller's thread, the
// reason as that thread's error information: the box says the file was not
// written, that the file there was kept, and why. Error information of
// another kind, or none, leaves the open's message.
TEST_F(SinkTest, AFileTheServerCouldNotWriteIsToldWithItsReason)
{
    const std::string reason = "The project file /p/motor.kdf could not be written: No space left on device.";
    const std::string openMessage = CErrorNotificationSink::MessageFor(UNABLE_TO_OPEN_FILE_EVENT, 0);
    const struct {
        const char* name;
        const IID* from;  // null: no error information
        std::string shown;
    } cases[] = {
        {"the server's reason", &IID_IPellix, std::string(CErrorNotificationSink::kNotWritten) + "\n\n" + reason},
        {"information of another interface", &IID_IDispatch, openMessage},
        {"none", nullptr, openMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = boxes->ShownBoxes().size();
        const unsigned long errors = sink->FileErrorCount();
        // Error information belongs to the thread and outlasts a case, so what an earlier case
        // left is removed first.
        SetErrorInfo(0, nullptr);
        if (c.from)
            qvx::com::ReportError(u"QVX_Pellix300.Pellix", *c.from, qvx::com::utf8ToUtf16(reason + "\n"), S_OK);
        // Fired on this thread and not from a worker, because the sink can find the error
        // information only on the thread that set it.
        fake->Fire(UNABLE_TO_OPEN_FILE_EVENT, 0);
        // Checked before the pump: the count rises while the event is being fired, and only the
        // box waits for the queue.
        EXPECT_EQ(sink->FileErrorCount(), errors + 1);
        PumpEvents();
        ASSERT_EQ(boxes->ShownBoxes().size(), before + 1);
        EXPECT_EQ(boxes->ShownBoxes().back().text, c.shown);
    }
    // Only a file-error event takes the information.
    qvx::com::ReportError(u"QVX_Pellix300.Pellix", IID_IPellix, u"left", S_OK);
    fake->Fire(MESSAGE_WRONG_SIZE_EVENT, 0);
    PumpEvents();
    EXPECT_EQ(boxes->ShownBoxes().back().text, "Message response wrong size.");
    SetErrorInfo(0, nullptr);
}

TEST_F(SinkTest, TheReconnectTimerRunsTheApplicationsProcedure)
{
    FireFromWorker(STATUS_ERROR_EVENT, 6);
    ASSERT_TRUE(clock->IsRunning(FakeApplication::kMainFrame, 0));
    // The timer is set to 50 ms, so nothing may happen at 49 and the call must come with the next
    // one.
    clock->Advance(49);
    EXPECT_EQ(g_reconnects, 0);
    clock->Advance(1);
    EXPECT_EQ(g_reconnects, 1);
}

TEST_F(SinkTest, AFailingServerCallIsReportedAndTheNextEventIsStillHandled)
{
    fake->Fail("GetConnectionStatus", E_FAIL);
    // Both events come from one worker, so they are queued in this order before either is handled.
    // The first fails as it asks for the connection.
    std::thread worker([&] {
        fake->Fire(RX_MESSAGE_CRC_ERROR_EVENT, 5);
        fake->Fire(MESSAGE_WRONG_SIZE_EVENT, 0);
    });
    worker.join();
    PumpEvents();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(qvx::com::HResultMessage(E_FAIL)), std::string::npos) << faults[0];
    // Only the second event shows a box; the failed one ends as a fault without its message.
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Message response wrong size.");
}

// A message box that runs the event loop while it is open, as a modal box
// does, and fires a further event from a worker thread meanwhile.
class NestedLoopBox : public IMessageBoxService {
public:
    explicit NestedLoopBox(FakePellix* fake) : m_fake(fake) {}
    int Show(CWnd*, const std::string& text, const std::string&, UINT) override
    {
        log.push_back("open " + text);
        // True only while the first box is open. Without this test the box of the second event
        // would fire another event, and so on.
        if (log.size() == 1) {
            std::thread worker([this] { m_fake->Fire(MESSAGE_WRONG_SIZE_EVENT, 0); });
            worker.join();
            // Gives the new event several chances to be handled too early; the log would then show
            // a second "open" before the first "close".
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        log.push_back("close " + text);
        return IDOK;
    }
    std::vector<std::string> log;

private:
    FakePellix* m_fake;
};

TEST_F(SinkTest, AnEventArrivingWhileABoxIsOpenWaitsUntilItIsClosed)
{
    auto nested = std::make_shared<NestedLoopBox>(fake);
    SetMessageBoxService(nested);
    FireFromWorker(UNABLE_TO_OPEN_FILE_EVENT, 0);
    PumpEvents();
    const std::string first = CErrorNotificationSink::MessageFor(0, 0);
    const std::string second = "Message response wrong size.";
    EXPECT_EQ(nested->log,
              (std::vector<std::string>{"open " + first, "close " + first, "open " + second, "close " + second}));
}

TEST_F(SinkTest, EventsStillQueuedWhenTheSinkGoesAreDropped)
{
    std::thread worker([&] {
        fake->Fire(MESSAGE_WRONG_SIZE_EVENT, 0);
        fake->Fire(STATUS_ERROR_EVENT, 6);
    });
    // No pump after the join, so both events are still waiting when the sink is closed and
    // released.
    worker.join();
    // The application's exit: disconnect, close and release the sink
    // before the user-interface thread gets to the events.
    point->Unadvise(cookie);
    point.Release();
    sink->Close();
    sink.Release();
    // The queued events come up only now, with the sink gone: no box, no change of access level,
    // and no access to the released object.
    PumpEvents();
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    EXPECT_TRUE(app->levels.empty());
    EXPECT_EQ(fake->SinkCount(), 0u);
}

TEST_F(SinkTest, TheSinkAnswersTheEventInterfaceAndTheEventByName)
{
    CComPtr<IDispatch> events;
    // The event interface is a dispatch interface with an id of its own. The connection point asks
    // for that id, so answering to IDispatch alone would not be enough.
    ASSERT_TRUE(SUCCEEDED(sink->QueryInterface(DIID__IPellixErrorEvents, reinterpret_cast<void**>(&events.p))));
    LPOLESTR name = const_cast<LPOLESTR>(u"ErrorEvent");
    DISPID id = 0;
    ASSERT_TRUE(SUCCEEDED(events->GetIDsOfNames(IID_NULL, &name, 1, 0, &id)));
    // The name must lead to the id under which the event is fired, here 1.
    EXPECT_EQ(id, 1);
}

}  // namespace
