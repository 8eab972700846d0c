// The application's access level and disable-bridge option through the real
// drive-access server to the drive simulator over a pty: the two access
// words the level selects reach the drive and stay out of the traffic log,
// a drive below operational gets none, and the chosen disable-bridge option
// is the one the next bridge disable sends.

#include <QDir>
#include <QFile>
#include <chrono>
#include <sstream>
#include <thread>

#include "ShellFixture.h"
#include "platform/com/ComBSTR.h"
#include "platform/registry/RegKey.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

namespace shell_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The server's own settings key (its version up to the second dot).
constexpr const char* kServerSettingsKey = "SOFTWARE\\Quivex\\Kavelin\\7.3";

class ServicesEndToEndTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(logFolder.isValid());
    // The traffic of the access block is traced.
    QFile settings(logFolder.path() + "/LogData.txt");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(("circular buffer size =      64\n" + std::to_string(drivesim::kAccessIndex) + "\n").c_str());
    settings.close();
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kServerSettingsKey), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("App Path", logFolder.path().toStdString() + "/"), ERROR_SUCCESS);
  }
  void TearDown() override {
    sim.Stop();
    ShellTest::TearDown();
  }

  // The program on the real server, connected to the simulated drive.
  std::unique_ptr<TestApp> StartConnected(const drivesim::DriveProfile& profile) {
    profile.Apply(sim);
    const std::string port = sim.StartPty();
    RegisterRealServer();
    auto app = Start({});
    if (!app->IsServerReady()) return app;
    CComPtr<IPellix> pellix;
    GetPellix(pellix);
    PELLIX_INTERFACE_ERRORS error = PELLIX_INTERFACE_ERRORS(0);
    EXPECT_EQ(pellix->SetDriveCommunicationInterface(RS_232, &error), S_OK);
    CComBSTR name{std::string_view(port)};
    EXPECT_EQ(pellix->SetComPort(name, &error), S_OK);
    EXPECT_EQ(error, INTERFACE_OK);
    EXPECT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG status = 0;
    EXPECT_EQ(pellix->GetConnectionStatus(&status), S_OK);
    EXPECT_NE(status, 0) << "the simulated drive did not connect";
    return app;
  }

  Bytes AccessImage() const { return sim.GetBlockImage(drivesim::kAccessIndex).value_or(Bytes{}); }

  std::string Log() const {
    QFile file(logFolder.path() + "/CommErr.txt");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

  QTemporaryDir logFolder;
  drivesim::DriveSimulator sim;
};

TEST_F(ServicesEndToEndTest, TheAccessLevelsWordsReachAnOperationalDriveAndStayOutOfTheLog) {
  drivesim::DriveProfile profile;
  profile.operationalMode = 4;
  auto app = StartConnected(profile);
  ASSERT_TRUE(app->IsServerReady());

  app->SetAccessLevel(0);
  // A verified read behind the writes: they have been answered.
  EXPECT_FALSE(app->IsDriveBelowOperational());
  EXPECT_EQ(AccessImage(), (Bytes{255, 0, 0, 0}));
  EXPECT_TRUE(app->HasExclusiveAccess());

  sim.ClearJournal();
  app->SetAccessLevel(2);
  EXPECT_FALSE(app->IsDriveBelowOperational());
  EXPECT_EQ(AccessImage(), (Bytes{0, 0, 5, 0}));
  EXPECT_FALSE(app->HasExclusiveAccess());
  EXPECT_EQ(app->GetAccessLevel(), 2);
  int accessWrites = 0;
  for (const drivesim::JournalEntry& entry : sim.Journal()) {
    if (entry.request.operation == drivesim::kOperationWrite && entry.request.index == drivesim::kAccessIndex)
      ++accessWrites;
  }
  EXPECT_EQ(accessWrites, 2);

  // Every traced write of the access block shows its data masked.
  const std::string log = Log();
  std::istringstream lines(log);
  std::string line;
  int traced = 0;
  const std::string head = " 2 " + std::to_string(drivesim::kAccessIndex) + " 0 ";
  while (std::getline(lines, line)) {
    const size_t message = line.find("Log Message -> ");
    if (message == std::string::npos) continue;
    const size_t at = line.find(head, message);
    if (at == std::string::npos) continue;
    ++traced;
    std::istringstream rest(line.substr(at + head.size()));
    std::string token;
    rest >> token;  // the word count
    while (rest >> token && token != "Time") EXPECT_EQ(token, "*") << line;
  }
  EXPECT_GE(traced, 4) << log;
  EXPECT_TRUE(faults.empty());
  app->ExitInstance();
}

TEST_F(ServicesEndToEndTest, ADriveBelowOperationalOnlyKeepsTheLevel) {
  drivesim::DriveProfile profile;
  profile.operationalMode = 3;
  auto app = StartConnected(profile);
  ASSERT_TRUE(app->IsServerReady());
  const Bytes before = AccessImage();
  sim.ClearJournal();
  app->SetAccessLevel(2);
  EXPECT_TRUE(app->IsDriveBelowOperational());
  EXPECT_EQ(app->GetAccessLevel(), 2);
  EXPECT_EQ(AccessImage(), before);
  for (const drivesim::JournalEntry& entry : sim.Journal()) {
    EXPECT_FALSE(entry.request.operation == drivesim::kOperationWrite && entry.request.index == drivesim::kAccessIndex);
  }
  app->ExitInstance();
}

TEST_F(ServicesEndToEndTest, TheChosenDisableBridgeOptionIsWhatTheNextDisableSends) {
  drivesim::DriveProfile profile;
  auto app = StartConnected(profile);
  ASSERT_TRUE(app->IsServerReady());
  CComPtr<IPellix> pellix;
  GetPellix(pellix);
  const struct {
    void (CKavelin300App::*select)();
    std::uint16_t inhibit;
  } rows[] = {{&CKavelin300App::SelectBridgeQuickStop, 64},
              {&CKavelin300App::SelectBridgeDynamicBraking, 2},
              {&CKavelin300App::SelectBridgeDisable, 1}};
  for (const auto& row : rows) {
    (app.get()->*row.select)();
    ASSERT_EQ(pellix->CommandDisableBridge(), S_OK);
    app->IsDriveBelowOperational();  // a verified read behind the write
    const Bytes image = sim.GetBlockImage(drivesim::DriveProfile::kAmplifierEnableIndex).value_or(Bytes{});
    ASSERT_GE(image.size(), 2u);
    EXPECT_EQ((image[0] | image[1] << 8) & 0x43, row.inhibit);
  }
  pellix.Release();
  app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
