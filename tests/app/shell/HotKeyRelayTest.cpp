// The relay of disable hot-key presses between instances of the program: the
// private folder, a press delivered once with its receipt, what a receiver
// refuses (another message, another user), sockets left by ended instances,
// the frame acting on a relayed press without relaying it again, and a press
// between two processes of the program (the second is this test program run
// again with one test selected).

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <pwd.h>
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
    struct stat info {};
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

// Set to a ready file's path, it makes a run of this program the second
// process of the two-process relay test.
constexpr const char* kChildReadyVariable = "QVX_HOT_KEY_RELAY_CHILD_READY";

int DisableCommands(FakePellix& fake)
{
    const auto calls = fake.Calls();
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.method == "CommandDisableBridge"; }));
}

// Pumps the event loop until `done` holds or `limit` passes.
template <class Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The frame whose own drive commands are counted.
class RelayFrameTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        // The frames of this test listen in a folder of their own.
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        MainFrameTest::SetUp();
    }
    void TearDown() override
    {
        MainFrameTest::TearDown();
        if (savedRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }
    // The frame on a connected drive whose bridge is on, with exclusive access.
    FakePellix* Armed(FrameApp& app)
    {
        FakePellix* fake = Fake();
        if (!fake || !app.Frame())
            return nullptr;
        fake->SetAnswer("GetConnectionStatus", ResultAnswer(1));
        app.Frame()->SetDriveEnabledFlag(true);
        app.SetAccessLevel(0);
        fake->ClearCalls();
        return fake;
    }
    QTemporaryDir runtime;
    QByteArray savedRuntime;
};

TEST_F(RelayFrameTest, ARelayedPressActsOnThisDriveAndIsNotRelayedAgain)
{
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    FakePellix* fake = Armed(*app);
    ASSERT_NE(fake, nullptr);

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
    EXPECT_EQ(DisableCommands(*fake), 1);
    EXPECT_FALSE(other.ServeOne(0)) << "not relayed again";
    app->ExitInstance();
}

// A relay folder another user made first keeps the relay from starting: the
// frame says so beside the disable key in its status bar (a press here no
// longer reaches the other instances), and carries on.
TEST_F(RelayFrameTest, ARelayFolderTakenByAnotherUserIsShownInTheStatusBarAndStays)
{
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody != nullptr && ::geteuid() == 0) << "another user is needed: run as root";
    const std::string planted = runtime.path().toStdString() + "/kavelin300-hotkey-" + std::to_string(::getuid());
    ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
    ASSERT_EQ(::chown(planted.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    auto app = StartFrame();
    FrameUnderTest* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->GetRelayWarning().find("belongs to another user"), std::string::npos) << frame->GetRelayWarning();
    // The notice shows whole, at once; the folder and its owner are in its
    // tool tip.
    const std::string hint = "Disable Key: " + frame->GetDisableKeyText() + ", not relayed to other instances";
    EXPECT_EQ(frame->GetStatusBar().GetShownText(0), hint);
    const std::string tip = frame->GetStatusBar().GetTipText(0);
    EXPECT_EQ(tip.rfind(hint + " (", 0), 0u) << tip;
    EXPECT_NE(tip.find(planted + " belongs to another user (uid " + std::to_string(nobody->pw_uid) + ")"),
              std::string::npos)
        << tip;
    // It stays: the hint's timer never blanks it, and a prompt that comes
    // and goes (the pointer over a button) gives it back at once.
    CStatusBar& bar = frame->GetStatusBar();
    for (const UINT step : {5000u, 2600u, 2600u, 2600u}) {
        clock->Advance(step);
        EXPECT_EQ(bar.GetShownText(0), hint) << "after " << step << " ms";
    }
    frame->SetMessageText("Open an existing project");
    EXPECT_EQ(bar.GetShownText(0), "Open an existing project");
    clock->Advance(2600);
    EXPECT_EQ(bar.GetShownText(0), "Open an existing project") << "a prompt is left alone";
    frame->SetMessageText("");
    EXPECT_EQ(bar.GetShownText(0), hint);
    EXPECT_EQ(bar.GetTipText(0), tip);
    app->ExitInstance();
}

// Without a runtime directory the relay listens in the user's own cache
// folder, never in a folder of the shared temporary directory.
TEST_F(HotKeyRelayTest, WithoutARuntimeDirectoryTheRelayFolderIsInTheUsersCache)
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", (dir.path() + "/cache").toLocal8Bit());
    std::string reason;
    const std::string folder = CHotKeyRelay::DefaultFolder(&reason);
    EXPECT_EQ(folder, dir.path().toStdString() + "/cache/kavelin300-hotkey-" + std::to_string(::getuid())) << reason;
    CHotKeyRelay relay;
    EXPECT_TRUE(relay.Listen(folder, &reason)) << reason;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    if (savedRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedCache.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedCache);
}

// The second process: it shows the main frame, says it is ready, and passes
// when its drive got exactly one bridge disable from a relayed press.
TEST_F(RelayFrameTest, SecondProcess)
{
    const QByteArray ready = qgetenv(kChildReadyVariable);
    if (ready.isEmpty())
        GTEST_SKIP() << "run only as the second process of the test below";
    // The first process's runtime folder, so both listen in one relay folder.
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    auto app = StartFrame();
    FakePellix* fake = Armed(*app);
    ASSERT_NE(fake, nullptr);
    std::ofstream(ready.toStdString()) << "ready\n";
    EXPECT_TRUE(PumpUntil([&] { return DisableCommands(*fake) > 0; }, std::chrono::seconds(60)));
    // A second action would come from the same event loop turn or the next.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(DisableCommands(*fake), 1);
    app->ExitInstance();
}

TEST_F(RelayFrameTest, APressInOneProcessMakesTheOtherActOnceAndRelayNothing)
{
    if (!qgetenv(kChildReadyVariable).isEmpty())
        GTEST_SKIP() << "this is the second process";
    auto app = StartFrame();
    FakePellix* fake = Armed(*app);
    ASSERT_NE(fake, nullptr);

    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    const std::string ready = runtime.path().toStdString() + "/second-process-ready";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kChildReadyVariable, ready.c_str(), 1);
        ::execl(self, self, "--gtest_filter=RelayFrameTest.SecondProcess", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = -1;
    auto childEnded = [&] { return ::waitpid(child, &status, WNOHANG) == child; };
    const bool started =
        PumpUntil([&] { return ::access(ready.c_str(), F_OK) == 0 || childEnded(); }, std::chrono::seconds(60));
    if (!started || status != -1) {
        if (status == -1) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        FAIL() << "the second process did not start its frame";
    }

    app->Frame()->SendMessage(WM_HOTKEY, CMainFrame::kHotKeyId, 0);
    EXPECT_EQ(DisableCommands(*fake), 1) << "this drive acts on the press";
    // This process keeps serving its own relay socket while the other acts.
    if (!PumpUntil(childEnded, std::chrono::seconds(60))) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process acted once on the relayed press";
    PumpEvents();
    EXPECT_EQ(DisableCommands(*fake), 1) << "the second process relayed nothing back";
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
