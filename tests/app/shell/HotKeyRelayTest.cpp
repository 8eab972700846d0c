// The relay of disable hot-key presses between instances of the program: the
// private folder, a press delivered once with its receipt, what a receiver
// refuses (another message, another user), sockets left by ended instances,
// and the frame acting on a relayed press without relaying it again.

#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "MainFrameFixture.h"
#include "app/shell/HotKeyRelay.h"

namespace shell_test {
namespace {

int ConnectTo(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class HotKeyRelayTest : public ::testing::Test {
 protected:
  std::string Folder() const { return dir.path().toStdString() + "/relay"; }
  QTemporaryDir dir;
};

TEST_F(HotKeyRelayTest, APressReachesTheOtherInstanceOnceInAPrivateFolder)
{
  CHotKeyRelay sender;
  CHotKeyRelay receiver;
  ASSERT_TRUE(sender.Listen(Folder()));
  // Two instances of one program: the same folder, one socket each.
  ASSERT_TRUE(receiver.Listen(Folder()));
  struct stat info{};
  ASSERT_EQ(::stat(Folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  std::atomic<int> presses{0};
  std::thread serving([&] {
    if (receiver.ServeOne(5000))
      ++presses;
  });
  EXPECT_EQ(sender.Broadcast(), 1);
  serving.join();
  EXPECT_EQ(presses, 1);
  // The sender's own socket got nothing.
  EXPECT_FALSE(sender.ServeOne(0));
}

TEST_F(HotKeyRelayTest, AnotherMessageAFolderOthersCanReachAndEndedInstancesAreRefused)
{
  CHotKeyRelay receiver;
  ASSERT_TRUE(receiver.Listen(Folder()));
  // Another message.
  const int fd = ConnectTo(receiver.SocketPath());
  ASSERT_GE(fd, 0);
  const char other[] = "KAVELIN300 ENABLE HOT KEY\n";
  ASSERT_EQ(::send(fd, other, sizeof other - 1, 0), static_cast<ssize_t>(sizeof other - 1));
  EXPECT_FALSE(receiver.ServeOne(5000));
  ::close(fd);

  // A socket left by an ended instance is skipped and removed.
  const std::string stale = Folder() + "/999999.sock";
  {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, stale.c_str(), sizeof address.sun_path - 1);
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(left);
  }
  CHotKeyRelay sender;
  ASSERT_TRUE(sender.Listen(Folder()));
  std::thread serving([&] { receiver.ServeOne(5000); });
  EXPECT_EQ(sender.Broadcast(), 1) << "the stale socket does not count";
  serving.join();
  EXPECT_NE(::access(stale.c_str(), F_OK), 0);

  // A folder that others can reach is refused.
  receiver.Close();
  sender.Close();
  ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
  std::string reason;
  EXPECT_FALSE(receiver.Listen(Folder(), &reason));
  EXPECT_FALSE(reason.empty());
}

TEST_F(HotKeyRelayTest, APeerOfAnotherUserCannotDeliverAPress)
{
  if (::getuid() != 0)
    GTEST_SKIP() << "only a test run as root can drop to another user";
  CHotKeyRelay receiver;
  ASSERT_TRUE(receiver.Listen(Folder()));
  // The temporary folder above the relay's must let the other user pass.
  ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
      ::_exit(2);
    const int fd = ConnectTo(receiver.SocketPath());
    if (fd < 0)
      ::_exit(1);
    (void)::send(fd, CHotKeyRelay::kMessage, sizeof CHotKeyRelay::kMessage - 1, 0);
    ::_exit(0);
  }
  EXPECT_FALSE(receiver.ServeOne(1000));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not change its user";
}

// The frame whose own drive commands are counted.
class RelayFrameTest : public MainFrameTest {
 protected:
  void SetUp() override {
    // The frames of this test listen in a folder of their own.
    savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    MainFrameTest::SetUp();
  }
  void TearDown() override {
    MainFrameTest::TearDown();
    if (savedRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
  }
  QTemporaryDir runtime;
  QByteArray savedRuntime;
};

TEST_F(RelayFrameTest, ARelayedPressActsOnThisDriveAndIsNotRelayedAgain)
{
  auto app = StartFrame();
  FrameUnderTest* frame = app->Frame();
  ASSERT_NE(frame, nullptr);
  FakePellix* fake = Fake();
  ASSERT_NE(fake, nullptr);
  fake->SetAnswer("GetConnectionStatus", ResultAnswer(1));
  frame->SetDriveEnabledFlag(true);
  app->SetAccessLevel(0);

  // Another instance, listening too: it must not hear the relayed press again.
  CHotKeyRelay other;
  ASSERT_TRUE(other.Listen(CHotKeyRelay::DefaultFolder()));
  std::atomic<bool> done{false};
  int confirmed = 0;
  std::thread pressing([&] {
    confirmed = other.Broadcast();
    done = true;
  });
  while (!done)
    PumpEvents();
  pressing.join();
  PumpEvents();
  EXPECT_EQ(confirmed, 1);
  const auto calls = fake->Calls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.method == "CommandDisableBridge"; }),
            1);
  EXPECT_FALSE(other.ServeOne(0)) << "not relayed again";
  app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
