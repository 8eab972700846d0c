#include "server/link/CommunicationManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/registry/Registry.h"
#include "server/link/RegistryLinkSettings.h"
#include "tests/e2e/engine/EngineRig.h"

namespace {

using namespace std::chrono_literals;
using enginerig::FixedSettings;
using enginerig::TempFolder;

// A manager with no transport and no drive: its thread idles.
class Idle : public ::testing::Test {
protected:
    TempFolder folder;
    FixedSettings settings{folder.Prefix()};
    CCommunicationManager manager{settings};
};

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
    manager.SetTicketStatus(7, 5);
    manager.SetTicketStatus(9, 1);
    manager.SetTicketStatus(7, 1);
    std::int32_t status = -100;
    EXPECT_TRUE(manager.TakeTicketStatus(7, &status));
    EXPECT_EQ(status, 5);
    EXPECT_TRUE(manager.TakeTicketStatus(7, &status));
    EXPECT_EQ(status, 1);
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

    std::thread setter([&] {
        manager.SetTicketStatus(12, 3);  // another ticket does not end the wait
        manager.SetTicketStatus(11, 1);
    });
    EXPECT_TRUE(manager.WaitTicketStatus(11, 20s, &status));
    EXPECT_EQ(status, 1);
    setter.join();
    EXPECT_TRUE(manager.TakeTicketStatus(12, &status));
    EXPECT_EQ(status, 3);
}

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
        EXPECT_EQ(GetNewestCommunicationManager(), nullptr);
    }
    EXPECT_EQ(GetNewestCommunicationManager(), nullptr);
}

TEST(RegistryLinkSettings, ReadsAppPathUnderTheProgramVersion)
{
    EXPECT_EQ(CRegistryLinkSettings::KeyName("7.3.2.0"), "SOFTWARE\\Quivex\\Kavelin\\7.3");
    EXPECT_EQ(CRegistryLinkSettings::KeyName("8"), "SOFTWARE\\Quivex\\Kavelin\\8");

    TempFolder registry;
    ::setenv("QVX_REGISTRY_DIR", registry.Prefix().c_str(), 1);
    EXPECT_EQ(CRegistryLinkSettings().GetAppPath(), "");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quivex\\Kavelin\\7.3", &key), ERROR_SUCCESS);
    const std::string path = "/opt/quivex/";
    ASSERT_EQ(RegSetValueEx(key, "App Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                            static_cast<DWORD>(path.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(CRegistryLinkSettings().GetAppPath(), path);
    EXPECT_EQ(CRegistryLinkSettings("7.4.0.0").GetAppPath(), "");
    ::unsetenv("QVX_REGISTRY_DIR");
}

}  // namespace
