/*
 * Tests the communication manager without a drive: its ticket numbers and statuses, the pointer to
 * the newest manager, the choice of log file and folder, and the registry lookup that supplies
 * that folder. The managers get their folder from a settings object, mostly one that points into a
 * temporary folder, and take a log file there while they are constructed. Statuses are stored
 * under a ticket number and handed out later, by polling or by a timed wait from another thread.
 */
#include "server/link/CommunicationManager.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/registry/Registry.h"
#include "server/link/RegistryLinkSettings.h"
#include "tests/e2e/engine/EngineRig.h"

namespace {
namespace communication_manager_test {

using namespace std::chrono_literals;
using enginerig::FixedSettings;
using enginerig::TempFolder;

// A manager with no transport and no drive: its thread idles.
class Idle : public ::testing::Test {
protected:
    // The order of these members matters: the manager is built last from the settings, and
    // destroyed first, before the folder that holds its log goes away.
    TempFolder folder;
    FixedSettings settings{folder.Prefix()};
    CCommunicationManager manager{settings};
};

// Zero is the answer of a refused request, so it can't be a ticket. The first number is 2, the
// refused read spends 4, and after 0xFFFFFFFF the count goes on at 1.
TEST_F(Idle, HandsOutTicketsThatAreNeverZero)
{
    EXPECT_EQ(manager.NewTicket(), 2u);
    EXPECT_EQ(manager.NewTicket(), 3u);
    // A refused verified request uses its number up.
    EXPECT_EQ(manager.QueueVerifiedRead(0x300000), 0u);
    EXPECT_EQ(manager.NewTicket(), 5u);

    EXPECT_EQ(CCommunicationManager::NextTicket(1), 2u);
    EXPECT_EQ(CCommunicationManager::NextTicket(0xFFFFFFFE), 0xFFFFFFFFu);
    EXPECT_EQ(CCommunicationManager::NextTicket(0xFFFFFFFF), 1u);
}

TEST_F(Idle, CollectsStatusesOneAtATimeInTheOrderSet)
{
    // Ticket 7 gets two statuses with one of ticket 9 between them. Taking 7 must give 5, then 1,
    // then nothing, and leave the entry of 9 in place.
    manager.SetTicketStatus(7, 5);
    manager.SetTicketStatus(9, 1);
    manager.SetTicketStatus(7, 1);
    std::int32_t status = -100;
    EXPECT_TRUE(manager.TakeTicketStatus(7, &status));
    EXPECT_EQ(status, 5);
    EXPECT_TRUE(manager.TakeTicketStatus(7, &status));
    EXPECT_EQ(status, 1);
    // A value no ticket was given, so a write by the failing call would show.
    status = -100;
    EXPECT_FALSE(manager.TakeTicketStatus(7, &status));
    EXPECT_EQ(status, -100);

    manager.ForgetTicketStatuses();
    EXPECT_FALSE(manager.TakeTicketStatus(9, &status));
}

TEST_F(Idle, ForgetsOnlyTheTicketsItIsGiven)
{
    manager.SetTicketStatus(20, 1);  // another caller's
    manager.SetTicketStatus(21, 1);  // the resetting flow's, collected late
    // Forgetting works in two ways here. 21 already has a status, which is dropped. 22 has none
    // yet, so the number is remembered and its next status is swallowed: 1 is lost, the later 5 is
    // kept.
    manager.ForgetTickets({21, 22, 0});
    // 22 was given up before it ended: its status, when it comes, is not kept.
    manager.SetTicketStatus(22, 1);
    manager.SetTicketStatus(23, 4);
    std::int32_t status = 0;
    EXPECT_TRUE(manager.TakeTicketStatus(20, &status));
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(manager.TakeTicketStatus(21, &status));
    EXPECT_FALSE(manager.TakeTicketStatus(22, &status));
    EXPECT_TRUE(manager.TakeTicketStatus(23, &status));
    EXPECT_EQ(status, 4);
    // Only once: a later status of the same number is kept.
    manager.SetTicketStatus(22, 5);
    EXPECT_TRUE(manager.TakeTicketStatus(22, &status));
    EXPECT_EQ(status, 5);
}

TEST_F(Idle, AWaiterWakesWhenItsStatusIsSet)
{
    std::int32_t status = -100;
    // Nothing comes: the wait ends at its deadline, output untouched.
    EXPECT_FALSE(manager.WaitTicketStatus(11, 20ms, &status));
    EXPECT_EQ(status, -100);

    // The wait below may start before or after this thread sets the status. Both orders must work,
    // because a status is stored until it is collected.
    std::thread setter([&] {
        manager.SetTicketStatus(12, 3);  // another ticket does not end the wait
        manager.SetTicketStatus(11, 1);
    });
    // The 20 seconds are only an upper limit for a slow machine; the wait ends as soon as the
    // status is there.
    EXPECT_TRUE(manager.WaitTicketStatus(11, 20s, &status));
    EXPECT_EQ(status, 1);
    setter.join();
    EXPECT_TRUE(manager.TakeTicketStatus(12, &status));
    EXPECT_EQ(status, 3);
}

// Leading blanks are skipped, digits count up to the first other character, and text without a
// leading number gives 0.
TEST(CommunicationManager, ReadsTheBaudRateTextLikeADecimalNumber)
{
    const std::pair<const char*, std::int32_t> cases[] = {
        {"9600", 9600}, {"115200 baud", 115200}, {"  19200", 19200}, {"0", 0}, {"abc", 0}, {"", 0}, {"-5", -5},
    };
    for (const auto& [text, rate] : cases)
        EXPECT_EQ(CCommunicationManager::BaudRateFromText(text), rate) << text;
}

TEST(CommunicationManager, IsTheNewestManagerWhileItLives)
{
    TempFolder folder;
    FixedSettings settings(folder.Prefix());
    {
        CCommunicationManager first(settings);
        EXPECT_EQ(GetNewestCommunicationManager(), &first);
        {
            CCommunicationManager second(settings);
            EXPECT_EQ(GetNewestCommunicationManager(), &second);
            // The second log could not have the first one's file.
            EXPECT_EQ(second.GetLogPath(), folder.Prefix() + "CommErr1.txt");
        }
        // The first manager is still alive here, but the end of the second does not give it the
        // place back.
        EXPECT_EQ(GetNewestCommunicationManager(), nullptr);
    }
    EXPECT_EQ(GetNewestCommunicationManager(), nullptr);
}

// Names planted in the log folder by another user (the folder of a shared
// "App Path"): the log never follows a link or takes another user's file, and
// the settings are read only from the user's own file in a folder nobody else
// may change.
TEST(CommunicationManager, TheLogsTakeNothingAnotherUserPlanted)
{
    const passwd* nobody = ::getpwnam("nobody");
    // Only root can give files to another user, so the test is skipped elsewhere.
    if (nobody == nullptr || ::geteuid() != 0)
        GTEST_SKIP() << "another user's files are needed: run as root (with a user \"nobody\")";
    // Reports failure instead of asserting, so that a plant step can pass it on and the row stops
    // before it tests a folder that was not prepared.
    const auto giveAway = [&](const std::filesystem::path& path) {
        return ::lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
    };
    const struct {
        const char* name;
        std::function<bool(const TempFolder&)> plant;
        const char* logName;  // the file the log takes
        const char* notice;   // a line the log must hold, or nullptr for no notice about the settings
    } cases[] = {
        {"nothing planted", [](const TempFolder&) { return true; }, "CommErr.txt", nullptr},
        {"CommErr.txt links to another file",
         [](const TempFolder& f) { return ::symlink(f.File("victim").c_str(), f.File("CommErr.txt").c_str()) == 0; },
         "CommErr1.txt", nullptr},
        {"CommErr.txt is another user's",
         [&](const TempFolder& f) {
             f.Write("CommErr.txt", "theirs\n");
             return giveAway(f.File("CommErr.txt"));
         },
         "CommErr1.txt", nullptr},
        {"CommErr.txt is a second name of another file of the user's",
         [](const TempFolder& f) {
             // A hard link is a regular file of the right owner, so neither check would reject it.
             // Emptying CommErr.txt would empty "mine" as well, since both names lead to the same
             // data.
             f.Write("mine", "precious\n");
             return ::link(f.File("mine").c_str(), f.File("CommErr.txt").c_str()) == 0;
         },
         "CommErr1.txt", nullptr},
        {"CommErr.txt is a FIFO",
         [](const TempFolder& f) { return ::mkfifo(f.File("CommErr.txt").c_str(), 0600) == 0; }, "CommErr1.txt",
         nullptr},
        {"LogData.txt links to another file",
         [](const TempFolder& f) { return ::symlink(f.File("victim").c_str(), f.File("LogData.txt").c_str()) == 0; },
         "CommErr.txt", "LogData.txt is not read: it is a symbolic link."},
        {"LogData.txt is another user's",
         [&](const TempFolder& f) {
             f.Write("LogData.txt", "10\n");
             return giveAway(f.File("LogData.txt"));
         },
         "CommErr.txt", "LogData.txt is not read: it belongs to another user"},
        {"the folder is open to all",
         [](const TempFolder& f) {
             // The settings file is the user's own here; the folder's mode alone must keep it from
             // being read. The log still goes into this folder.
             f.Write("LogData.txt", "10\n");
             return ::chmod(f.File("").c_str(), 0777) == 0;
         },
         "CommErr.txt", "LogData.txt is not read: other users may write the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The target of the symbolic links planted in some rows. If the log followed one, this
        // text would be emptied or overwritten.
        folder.Write("victim", "precious\n");
        ASSERT_TRUE(giveAway(folder.File("victim")));
        ASSERT_TRUE(c.plant(folder));
        {
            // The inner scope ends the manager before its log is read below.
            CCommunicationManager manager{FixedSettings(folder.Prefix())};
            EXPECT_EQ(manager.GetLogPath(), folder.Prefix() + c.logName);
        }
        EXPECT_EQ(folder.Read("victim"), "precious\n");
        // Exists only in the row with the hard link.
        if (std::filesystem::exists(folder.File("mine"))) {
            EXPECT_EQ(folder.Read("mine"), "precious\n");
        }
        struct stat info {};
        // lstat looks at the name itself, so a symbolic link left in place fails the regular file
        // check instead of passing through its target.
        ASSERT_EQ(::lstat(folder.File(c.logName).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const std::string log = folder.Read(c.logName);
        if (c.notice) {
            EXPECT_NE(log.find(c.notice), std::string::npos) << log;
        } else {
            // Without a notice the log must not mention the settings file at all.
            EXPECT_EQ(log.find("LogData.txt"), std::string::npos) << log;
        }
    }
}

// Without an "App Path" the logs go to the user's private state folder,
// never to the current folder.
TEST(CommunicationManager, WithoutAnAppPathTheLogIsInTheStateFolder)
{
    TempFolder folder;
    ::setenv("XDG_STATE_HOME", folder.File("state").c_str(), 1);
    {
        CCommunicationManager manager{FixedSettings("")};
        EXPECT_EQ(manager.GetLogPath(), folder.File("state").string() + "/quivex/CommErr.txt");
    }
    ::unsetenv("XDG_STATE_HOME");
    // The temporary folder started empty, so the manager created this folder itself and chose its
    // mode.
    struct stat info {};
    ASSERT_EQ(::stat(folder.File("state/quivex").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(RegistryLinkSettings, ReadsAppPathUnderTheProgramVersion)
{
    EXPECT_EQ(CRegistryLinkSettings::KeyName("7.3.2.0"), "SOFTWARE\\Quivex\\Kavelin\\7.3");
    EXPECT_EQ(CRegistryLinkSettings::KeyName("8"), "SOFTWARE\\Quivex\\Kavelin\\8");

    // An empty folder serves as the registry, so the first lookup finds no key and must give an
    // empty path.
    TempFolder registry;
    ::setenv("QVX_REGISTRY_DIR", registry.Prefix().c_str(), 1);
    EXPECT_EQ(CRegistryLinkSettings().GetAppPath(), "");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quivex\\Kavelin\\7.3", &key), ERROR_SUCCESS);
    const std::string path = "/opt/quivex/";
    // The size counts the terminating NUL, which belongs to the data of a REG_SZ value.
    ASSERT_EQ(RegSetValueEx(key, "App Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                            static_cast<DWORD>(path.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(CRegistryLinkSettings().GetAppPath(), path);
    // The path was stored under 7.3, so another minor version must not see it.
    EXPECT_EQ(CRegistryLinkSettings("7.4.0.0").GetAppPath(), "");
    ::unsetenv("QVX_REGISTRY_DIR");
}

}  // namespace communication_manager_test
}  // namespace
