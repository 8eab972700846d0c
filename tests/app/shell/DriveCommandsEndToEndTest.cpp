// The main frame's Store and Restore through the real drive-access server to
// the drive simulator over a pty: Store on an RS-232 link writes the link's
// address and baud-rate parameters and then the store series, which the
// simulated drive's non-volatile memory takes; Restore brings the stored
// images back and the project read afterwards has the stored values.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DriveImages.h"
#include "ShellFixture.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/NonVolatileMemory.h"

namespace shell_test {
namespace {

// The store command object of the serial frame.
constexpr std::uint16_t kStoreIndex = 0x0A;
// The drive connection block (address and baud rates of the links).
constexpr std::uint16_t kDriveConnectionIndex = 0x05;
// The motor type's code at the server (in the current loop block).
constexpr LONG kMotorType = 0x30010;

class DriveCommandsEndToEndTest : public ShellTest {
 protected:
  void TearDown() override {
    sim.Stop();
    ShellTest::TearDown();
  }
  std::unique_ptr<TestApp> StartConnected() {
    profile.Apply(sim);
    memory = std::make_unique<drivesim::NonVolatileMemory>(sim, profile.featureLevel);
    auto app = StartConnectedOnPort(sim.StartPty());
    if (app->IsServerReady()) {
      app->SetAccessLevel(0);
      EXPECT_TRUE(app->HasExclusiveAccess());
    }
    return app;
  }
  void SetMotorType(std::uint16_t type) { shell_test::SetMotorType(sim, type); }
  static LONG ServerInt(IPellix& pellix, LONG code) {
    LONG value = -1;
    PARAMETER_ERRORS error{};
    EXPECT_EQ(pellix.GetParameterValueInt(code, &value, &error), S_OK);
    return value;
  }
  std::vector<drivesim::JournalEntry> Journal() { return sim.Journal(); }
  // The server's link thread works on its own: wait for what it does.
  static bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  drivesim::DriveProfile profile;
  drivesim::DriveSimulator sim;
  std::unique_ptr<drivesim::NonVolatileMemory> memory;
};

TEST_F(DriveCommandsEndToEndTest, StoreOverRs232WritesTheLinkParametersAndTheDriveTakesTheStoreSeries)
{
  auto app = StartConnected();
  ASSERT_TRUE(app->IsServerReady());
  TestMainFrame* frame = app->Frame();
  ASSERT_NE(frame, nullptr);
  CComPtr<IPellix> pellix;
  app->GetPellix(pellix);
  LONG read = 0;
  ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
  ASSERT_EQ(read, 1);
  sim.ClearJournal();
  boxes->Answer(IDOK);
  frame->OnStore();
  ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
  EXPECT_EQ(boxes->ShownBoxes()[0].text, "Press OK to store drive parameters to non-volatile memory");
  EXPECT_TRUE(frame->IsStoreDone());
  ASSERT_TRUE(WaitUntil([&] { return memory->StoresAccepted() == 1; })) << "the store series did not reach the drive";
  EXPECT_EQ(memory->BrokenSeries(), 0u);
  // The link's address and baud rate (the drive connection block) are the
  // only writes before the first word of the series.
  const auto journal = Journal();
  std::vector<std::uint16_t> writesBefore;
  bool storeSeen = false;
  for (const auto& entry : journal) {
    if (entry.request.operation != drivesim::kOperationWrite) continue;
    if (entry.request.index == kStoreIndex) {
      storeSeen = true;
      break;
    }
    writesBefore.push_back(entry.request.index);
  }
  EXPECT_TRUE(storeSeen);
  EXPECT_EQ(writesBefore, (std::vector<std::uint16_t>{kDriveConnectionIndex, kDriveConnectionIndex}));
  EXPECT_TRUE(faults.empty());
  pellix.Release();
  app->ExitInstance();
}

TEST_F(DriveCommandsEndToEndTest, RestoreBringsTheStoredValuesBackIntoTheProject)
{
  auto app = StartConnected();
  ASSERT_TRUE(app->IsServerReady());
  TestMainFrame* frame = app->Frame();
  ASSERT_NE(frame, nullptr);
  CComPtr<IPellix> pellix;
  app->GetPellix(pellix);
  SetMotorType(2);
  memory->Snapshot();
  SetMotorType(4);
  LONG read = 0;
  ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
  ASSERT_EQ(ServerInt(*pellix, kMotorType), 4);

  boxes->Answer(IDOK);
  frame->OnRestore();
  ASSERT_FALSE(boxes->ShownBoxes().empty());
  EXPECT_EQ(boxes->ShownBoxes()[0].text,
            "Press OK to restore drive parameters to the parameters in non-volatile memory.\n The bridge will be "
            "disabled with the commanded inhibit.");
  EXPECT_TRUE(WaitUntil([&] { return memory->RestoresAccepted() == 1; }));
  EXPECT_EQ(ServerInt(*pellix, kMotorType), 2) << "the project read after the restore has the stored value";
  EXPECT_TRUE(faults.empty());
  pellix.Release();
  app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
