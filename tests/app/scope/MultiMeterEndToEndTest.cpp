// The multimeter through the whole program on the real drive-access server
// and the simulated drive over a pty: "DC Bus Voltage" shows the bus
// voltage the drive serves, each 250 ms tick asks the drive for exactly one
// read of it (counted in the drive's journal), and a change in the drive
// shows within two ticks.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "app/scope/MultiMeter.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr UINT kMultimeterCommand = 32818;
constexpr UINT kDcBus = 19;
constexpr LONG kDcBusCode = 0x70000;
// The drive's power bridge block: the bus voltage first, in counts of 2^-14
// of the board's voltage range.
constexpr std::uint16_t kPowerBridgeIndex = 0x0F;
constexpr std::uint8_t kRead = 1;

std::string Shown(double value)
{
    CSevenSegmentDisplay display;
    display.SetDigits(6, 3);
    display.SetShowSign(TRUE);
    display.SetDisplayValue(value);
    return display.GetDisplayText();
}

class MultiMeterEndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CMultiMeter::Shared() = CMultiMeter::SharedState{};
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        drive.Sim().Stop();
        CMultiMeter::Shared() = CMultiMeter::SharedState{};
        ShellTest::TearDown();
    }

    void ServeBusVoltage(std::uint16_t counts)
    {
        std::vector<std::uint8_t> image =
            drive.Sim().GetBlockImage(kPowerBridgeIndex).value_or(std::vector<std::uint8_t>{});
        ASSERT_GE(image.size(), 2u);
        image[0] = static_cast<std::uint8_t>(counts & 0xFF);
        image[1] = static_cast<std::uint8_t>(counts >> 8);
        drive.Sim().SetBlockImage(kPowerBridgeIndex, image);
    }
    std::size_t BusReads()
    {
        const std::vector<drivesim::JournalEntry> journal = drive.Sim().Journal();
        return static_cast<std::size_t>(std::count_if(journal.begin(), journal.end(), [](const auto& entry) {
            return entry.request.index == kPowerBridgeIndex && entry.request.operation == kRead;
        }));
    }
    // One tick of the value timer; then the drive's answer to the read it
    // queued is waited for in the server's cache (it reads on its own
    // thread).
    void TickAndWaitForTheRead(std::size_t readsBefore)
    {
        clock->Advance(CMultiMeter::kValuePeriodMs);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (BusReads() <= readsBefore && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The answer lands in the cache after the request reached the drive.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    double ServerValue()
    {
        CComPtr<IPellix> pellix;
        app->GetPellix(pellix);
        DOUBLE value = 0.0;
        PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
        EXPECT_EQ(pellix->GetParameterValueDouble(kDcBusCode, &value, &error), S_OK);
        return value;
    }

    drivesim::SimulatedDrive drive;
    std::unique_ptr<TestApp> app;
};

TEST_F(MultiMeterEndToEndTest, TheBusVoltageOfTheDriveShowsAndEachTickReadsItOnce)
{
    ServeBusVoltage(8192);  // half the range
    app = StartConnectedOnPort(drive.Sim().StartPty());
    ASSERT_TRUE(app->IsServerReady());
    app->SetProjectActive(1);
    app->Frame()->SetProjectReady(true);
    app->Frame()->SendMessage(WM_COMMAND, kMultimeterCommand);
    auto* view = dynamic_cast<CMultiMeter*>(app->FindOpenView("Multimeter"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsTimerRunning(CMultiMeter::kValueTimer)) << "the drive is connected";
    ASSERT_EQ(view->Catalog().count(kDcBus), 1u);

    view->SendMessage(WM_COMMAND, kDcBus, 0);
    // The two settling ticks read the value for the third.
    drive.Sim().ClearJournal();
    TickAndWaitForTheRead(0);
    TickAndWaitForTheRead(1);
    EXPECT_EQ(BusReads(), 2u);
    // What the server made of the drive's counts; the view shows just that.
    const double volts = ServerValue();
    ASSERT_GT(volts, 1.0);
    TickAndWaitForTheRead(2);
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(volts));
    EXPECT_EQ(view->GetDlgItemText(2847), " Volts");
    EXPECT_EQ(BusReads(), 3u);

    // A change in the drive: the next tick shows the value read before it,
    // and asks again; the one after shows the new value.
    ServeBusVoltage(12288);  // three quarters of the range
    TickAndWaitForTheRead(3);
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(volts));
    TickAndWaitForTheRead(4);
    const double newVolts = ServerValue();
    EXPECT_NEAR(newVolts / volts, 1.5, 1e-9) << "the drive's new counts";
    EXPECT_EQ(view->ValueDisplay().GetDisplayText(), Shown(newVolts));
    EXPECT_EQ(view->MaximumDisplay().GetDisplayText(), Shown(newVolts));
    EXPECT_EQ(view->MinimumDisplay().GetDisplayText(), Shown(volts));

    // Exactly one read a tick, over many ticks.
    for (std::size_t tick = 0; tick < 8; ++tick)
        TickAndWaitForTheRead(5 + tick);
    EXPECT_EQ(BusReads(), 13u);
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace shell_test
