// The drive search's worker against the fake server: the order in which it
// tries ports, rates and addresses, what it reports on the way (status,
// progress, the find, the end), refused ports and rates, a failed server
// call, and Cancel, which returns only once the worker has made its last
// call.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScanDriveTable.h"
#include "app/connection/SerialPortScan.h"
#include "platform/com/ComError.h"

namespace {

using Kind = CSerialPortScan::Event::Kind;
using scan_test::DriveAt;

// List order is search order, and the tests refer to entries by index. The two-digit name shows
// whether statuses carry the whole port name.
const std::vector<std::string> kPorts = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB10", "/dev/pts/4"};
// Addresses run from 63 down to 1; 0 is not tried.
constexpr int kAttemptsPerRate = 63;

// Drives the worker directly, without a dialog. The table's hooks and the wake callback run on the
// worker's thread, while the tests look at events and calls mostly after Wait has returned.
class SerialPortScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // A borrowed pointer: pellix holds the reference that keeps the object alive. The cast is
        // valid because the object was created as a FakePellix just above.
        fake = static_cast<FakePellix*>(pellix.p);
        table.Install(*fake);
    }

    // Runs a whole scan and answers its events; the wake came from the
    // worker thread each time.
    std::vector<CSerialPortScan::Event> Run(std::vector<std::string> ports)
    {
        EXPECT_TRUE(scan.Start(pellix, std::move(ports)));
        // Events are taken only after the worker is done, so the answer is the complete run and
        // the next Run starts without leftovers.
        scan.Wait();
        EXPECT_FALSE(scan.IsRunning());
        return scan.TakeEvents();
    }
    static std::vector<int> Positions(const std::vector<CSerialPortScan::Event>& events)
    {
        std::vector<int> positions;
        for (const auto& event : events)
            if (event.kind == Kind::Progress)
                positions.push_back(event.position);
        return positions;
    }
    // Leaves out progress and status, so tests can compare how a scan ended without depending on
    // how many reports came before.
    static std::vector<Kind> Outcome(const std::vector<CSerialPortScan::Event>& events)
    {
        std::vector<Kind> kinds;
        for (const auto& event : events)
            if (event.kind != Kind::Progress && event.kind != Kind::Status)
                kinds.push_back(event.kind);
        return kinds;
    }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    scan_test::ScanDriveTable table;
    // Atomic because the worker's thread increments it.
    std::atomic<int> wakes{0};
    // Initialised when the fixture is constructed, which happens on the thread that runs the test.
    std::thread::id testThread = std::this_thread::get_id();
    std::atomic<bool> wokeOnTestThread{false};
    // Declared last so that it is destroyed first, while the counters its callback writes and the
    // table its hooks use still exist.
    CSerialPortScan scan{[this] {
        ++wakes;
        if (std::this_thread::get_id() == testThread)
            wokeOnTestThread = true;
    }};
};

TEST_F(SerialPortScanTest, ScanOrderRunsFromStartToEndAndBackwardsWhenTheEndComesFirst)
{
    // Both ends are included, so equal names give one port. A name that is not in the list gives
    // an empty order, not a partial one.
    struct Case {
        std::string start, end;
        std::vector<std::string> order;
    } cases[] = {
        {kPorts[0], kPorts[3], kPorts},
        {kPorts[1], kPorts[2], {kPorts[1], kPorts[2]}},
        {kPorts[2], kPorts[2], {kPorts[2]}},
        {kPorts[3], kPorts[0], {kPorts[3], kPorts[2], kPorts[1], kPorts[0]}},
        {"", "", {}},
        {kPorts[0], "/dev/gone", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSerialPortScan::ScanOrder(kPorts, c.start, c.end), c.order) << c.start << " to " << c.end;
}

TEST_F(SerialPortScanTest, ADriveIsFoundAfterEveryEarlierPortRateAndAddressWasTriedAndIsLeftDisconnected)
{
    // Two full ports are 2 x 5 x 63 = 630 attempts, three rates of the third add 189, and 63 down
    // to 5 adds 59: 878 in all.
    table.drive = DriveAt{kPorts[2], "57600", 5};
    const auto events = Run(kPorts);

    ASSERT_EQ(Outcome(events), (std::vector<Kind>{Kind::Found, Kind::Ended}));
    for (const auto& event : events) {
        if (event.kind == Kind::Found) {
            EXPECT_EQ(event.address, "5");
            EXPECT_EQ(event.baud, "57600");
            EXPECT_EQ(event.port, kPorts[2]);
        }
    }
    // The whole port name, then the find.
    std::vector<std::string> statuses;
    for (const auto& event : events)
        if (event.kind == Kind::Status)
            statuses.push_back(event.text);
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Searching for drive on /dev/ttyS0.", "Searching for drive on /dev/ttyS1.",
                                        "Searching for drive on /dev/ttyUSB10.", "Found drive"}));
    // A find fills the bar even though the search stopped partway through a port.
    EXPECT_EQ(Positions(events).back(), CSerialPortScan::kProgressRange);

    const auto calls = fake->CallTexts();
    ASSERT_FALSE(calls.empty());
    // The interface is chosen before any port is set.
    EXPECT_EQ(calls.front(), PellixCall("SetDriveCommunicationInterface", RS_232));
    EXPECT_EQ(calls.back(), PellixCall("Disconnect"));
    EXPECT_EQ(fake->CallTexts({"SetComPort"}),
              (std::vector<std::string>{PellixCall("SetComPort", kPorts[0]), PellixCall("SetComPort", kPorts[1]),
                                        PellixCall("SetComPort", kPorts[2])}));
    // Two whole ports, three rates of the third, then 63 down to 5.
    EXPECT_EQ(fake->CountCalls("AttemptToConnect"), std::size_t(2 * 5 * kAttemptsPerRate + 3 * kAttemptsPerRate + 59));
    // Each rate starts again at 63, so index 62 holds the last address of the first rate, which is
    // 1.
    const auto addresses = fake->CallTexts({"SetDriveAddress"});
    EXPECT_EQ(addresses.front(), PellixCall("SetDriveAddress", 63));
    EXPECT_EQ(addresses[kAttemptsPerRate - 1], PellixCall("SetDriveAddress", 1));
    EXPECT_EQ(addresses.back(), PellixCall("SetDriveAddress", 5));
    // Only a lower bound: the number of wakes need not match the number of events.
    EXPECT_GE(wakes.load(), 1);
    EXPECT_FALSE(wokeOnTestThread.load());
}

TEST_F(SerialPortScanTest, TheBarMovesEveryTenthAttemptAndByAFifthForARefusedRateAndFillsForAPortThatCannotOpen)
{
    // Each rate is worth 200 of 1000 and each attempt 3.175, so 40 attempts give 127 and 50 give
    // 158.75, cut to 158. The count runs on across rates: 70 attempts give 222, although the
    // seventieth is the seventh of the second rate. After a closed port has filled the bar, the
    // next port starts from zero.
    struct Case {
        const char* name;
        std::set<std::string> closed;
        std::set<std::string> refused;
        std::vector<int> firstPositions;
    } cases[] = {
        // 10 attempts are 31.75, 20 are 63.5: the position is truncated.
        {"every tenth attempt", {}, {}, {31, 63, 95, 127, 158, 190, 222}},
        {"a refused rate adds 200", {}, {"9600"}, {200, 231, 263}},
        {"two refused rates", {}, {"9600", "19200"}, {200, 400, 431}},
        {"a port that cannot open", {kPorts[0]}, {}, {1000, 31, 63}},
    };
    for (const Case& c : cases) {
        // The hooks read these sets at call time, so changing them needs no new Install. No worker
        // is running here, because Run has waited for the last one.
        table.closedPorts = c.closed;
        table.refusedRates = c.refused;
        fake->ClearCalls();
        const auto events = Run({kPorts[0], kPorts[1]});
        const auto positions = Positions(events);
        // Guards the range built next, which would otherwise run past the end.
        ASSERT_GE(positions.size(), c.firstPositions.size()) << c.name;
        EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + c.firstPositions.size()), c.firstPositions)
            << c.name;
        EXPECT_EQ(Outcome(events), (std::vector<Kind>{Kind::NotFound, Kind::Ended})) << c.name;
        // A port that cannot open is left at once; a refused rate is not tried.
        const std::size_t openPorts = 2 - c.closed.size();
        // A refused rate still costs one SetBaudRate call, so the count is five per open port
        // whatever is refused.
        EXPECT_EQ(fake->CountCalls("SetBaudRate"), openPorts * 5) << c.name;
        // With two rates refused this is 2 x 3 x 63 = 378; with one port closed it is 1 x 5 x 63 =
        // 315.
        EXPECT_EQ(fake->CountCalls("AttemptToConnect"), openPorts * (5 - c.refused.size()) * kAttemptsPerRate)
            << c.name;
    }
}

TEST_F(SerialPortScanTest, AFailedServerCallEndsTheScanWithItsMessageAndNothingAfterIt)
{
    // The table has a drive, but at the second port; the failure on the very first attempt must
    // stop the search before it gets there.
    table.drive = DriveAt{kPorts[1], "9600", 3};
    fake->Fail("AttemptToConnect", E_ACCESSDENIED);
    const auto events = Run(kPorts);
    ASSERT_EQ(Outcome(events), (std::vector<Kind>{Kind::Failed, Kind::Ended}));
    for (const auto& event : events) {
        if (event.kind == Kind::Failed) {
            EXPECT_EQ(event.text, qvx::com::_com_error(E_ACCESSDENIED).Description());
        }
    }
    // The failure is not retried at the next address, and neither a status query nor a disconnect
    // follows it.
    EXPECT_EQ(fake->CountCalls("AttemptToConnect"), 1u);
    EXPECT_EQ(fake->CallTexts().back(), PellixCall("AttemptToConnect"));

    // The scan can run again afterwards.
    fake->RestoreDefaults();
    table.Install(*fake);
    // The same scan object is started a second time, and now reaches the drive.
    EXPECT_EQ(Outcome(Run(kPorts)), (std::vector<Kind>{Kind::Found, Kind::Ended}));
}

TEST_F(SerialPortScanTest, CancelReturnsAfterTheAttemptUnderWayAndTheScanEndsSilently)
{
    // Each connection attempt lasts until the test lets it go, as the
    // server's attempt lasts its wait.
    std::mutex lock;
    std::condition_variable changed;
    int attempts = 0;
    bool released = false;
    // Runs on the worker's thread, so the counter and the flag are touched only under the lock.
    // The first two attempts pass and the third blocks; waiting gives up the lock, which lets the
    // test see the count and later set the flag.
    table.onAttempt = [&] {
        std::unique_lock guard(lock);
        ++attempts;
        changed.notify_all();
        if (attempts == 3)
            changed.wait(guard, [&] { return released; });
    };
    ASSERT_TRUE(scan.Start(pellix, kPorts));
    {
        std::unique_lock guard(lock);
        // Waits until the worker is held inside the third attempt, with a time limit in case it
        // never arrives.
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return attempts == 3; }));
    }
    // Cancel only asks for the stop. It has to return while the attempt is still held, because the
    // thread that releases it is started afterwards; the waiting is done by Wait.
    scan.Cancel();
    // A separate thread is needed because Wait blocks this one until the attempt is let go.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    });
    const auto before = std::chrono::steady_clock::now();
    scan.Wait();
    const auto waited = std::chrono::steady_clock::now() - before;
    // Joined before the mutex, condition and flag it refers to go out of scope.
    release.join();
    std::cout << "[ measure  ] Cancel waited " << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
              << " ms for an attempt held 50 ms\n";

    // The attempt under way was finished (its status asked) and nothing followed.
    const auto calls = fake->CallTexts();
    EXPECT_EQ(calls.back(), PellixCall("GetConnectionStatus"));
    // Exactly three: the worker notices the request before starting a fourth attempt.
    EXPECT_EQ(fake->CountCalls("AttemptToConnect"), 3u);
    // A cancelled scan reports its end but neither a find nor that nothing was found.
    EXPECT_EQ(Outcome(scan.TakeEvents()), std::vector<Kind>{Kind::Ended});
    EXPECT_FALSE(scan.IsRunning());
    // Gives a worker that was still alive time to betray itself with another call.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(fake->CallTexts().size(), calls.size());
}

TEST_F(SerialPortScanTest, NoServerStartsNothing)
{
    // Without a server Start answers false and queues nothing, not even an end event, so a caller
    // must not wait for one.
    EXPECT_FALSE(scan.Start(CComPtr<IPellix>(), kPorts));
    EXPECT_FALSE(scan.IsRunning());
    EXPECT_TRUE(scan.TakeEvents().empty());
}

}  // namespace
