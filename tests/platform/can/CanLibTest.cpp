/*
 * Exercises the CAN library calls against a virtual bus kept in a folder on disk, then the checks
 * on who may reach that folder, and finally two small cases outside the virtual bus. Handles that
 * open the same channel in the same folder act as nodes on one bus, so a single process can play
 * sender and receiver. The folder is a setting shared by the whole process: tests that use the bus
 * choose a fresh temporary one before initializing the library and reset it before deleting the
 * directory. A write needs another node at the same bit rate to succeed, which is why most tests
 * open a peer even if they never read from it.
 */
#include "platform/can/CanLib.h"
#include "platform/can/VirtualCanBus.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Gives every test a bus folder of its own, so frames and nodes left by one test, or by another
// run on the same machine, cannot reach the next.
class VirtualBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qvx-can-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The folder is chosen before the library is initialized and before any channel is opened.
        qvx::can::SetVirtualCanFolder(folder_);
        canInitializeLibrary();
    }
    void TearDown() override
    {
        qvx::can::SetVirtualCanFolder("");
        std::filesystem::remove_all(folder_);
    }

    // Takes a node all the way onto the bus: open, set the rate, then go on the bus. The checks
    // are EXPECT because the ASSERT macros return without a value and cannot be used in a function
    // that returns a handle. After a failed open the later checks fail as well.
    static canHandle OpenAt(std::int32_t channel, std::int32_t freq)
    {
        const canHandle h = canOpenChannel(channel, 0);
        EXPECT_GE(h, 0);
        EXPECT_EQ(canSetBusParams(h, freq, 0, 0, 0, 0, 0), canOK);
        EXPECT_EQ(canBusOn(h), canOK);
        return h;
    }

    // Kept in the fixture so that TearDown can remove the directory after the test body has ended,
    // even when an ASSERT ended it early.
    std::string folder_;
};

TEST_F(VirtualBusTest, NodesAtOneRateHearEachOtherAndSpecificReadsLeaveTheRestQueued)
{
    const canHandle a = OpenAt(0, canBITRATE_1M);
    const canHandle b = OpenAt(0, canBITRATE_1M);
    const std::uint8_t first[3] = {1, 2, 3};
    const std::uint8_t second[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    // The result canOK also shows that b acknowledged the frame, since a write nobody takes times
    // out.
    ASSERT_EQ(canWriteWait(a, 0x581, first, 3, 0, 100), canOK);
    ASSERT_EQ(canWriteWait(a, 0x605, second, 8, 0, 100), canOK);

    // The later frame is taken first; the earlier one stays queued.
    ASSERT_EQ(canReadSyncSpecific(b, 0x605, 2000), canOK);
    std::uint8_t data[8] = {};
    std::uint32_t dlc = 0;
    // The wait above only reports that the frame is there; this call removes it. Asking again for
    // the same identifier therefore finds nothing.
    ASSERT_EQ(canReadSpecific(b, 0x605, data, &dlc, nullptr, nullptr), canOK);
    EXPECT_EQ(dlc, 8u);
    EXPECT_EQ(std::memcmp(data, second, 8), 0);
    EXPECT_EQ(canReadSpecific(b, 0x605, data, &dlc, nullptr, nullptr), canERR_NOMSG);

    std::int32_t id = 0;
    ASSERT_EQ(canReadWait(b, &id, data, &dlc, nullptr, nullptr, 2000), canOK);
    EXPECT_EQ(id, 0x581);
    EXPECT_EQ(dlc, 3u);
    // The buffer still held 6 at this index from the eight-byte frame, so a 3 proves that the
    // shorter frame was copied in.
    EXPECT_EQ(data[2], 3);
    // A node does not hear itself.
    EXPECT_EQ(canReadWait(a, &id, data, &dlc, nullptr, nullptr, 50), canERR_NOMSG);
    // Other channels are other buses.
    const canHandle other = OpenAt(1, canBITRATE_1M);
    // Node b is still on channel 0 and acknowledges this write, so the silence on channel 1 is not
    // caused by a failed send.
    ASSERT_EQ(canWriteWait(a, 0x100, first, 1, 0, 100), canOK);
    EXPECT_EQ(canReadWait(other, &id, data, &dlc, nullptr, nullptr, 100), canERR_NOMSG);
    for (canHandle h : {a, b, other})
        EXPECT_EQ(canClose(h), canOK);
}

TEST_F(VirtualBusTest, AFrameNobodyAtItsRateTakesIsNotAcknowledged)
{
    const canHandle fast = OpenAt(0, canBITRATE_1M);
    const canHandle slow = OpenAt(0, canBITRATE_50K);
    const std::uint8_t data[2] = {0x82, 5};
    // The slow node is on the same channel but at another rate, so it does not count as a receiver
    // and the write gives up after its 30 ms.
    EXPECT_EQ(canWriteWait(fast, 0, data, 2, 0, 30), canERR_TIMEOUT);
    std::int32_t id = 0;
    std::uint8_t got[8] = {};
    EXPECT_EQ(canReadWait(slow, &id, got, nullptr, nullptr, nullptr, 100), canERR_NOMSG);

    // A node that moves to the other rate hears it from then on.
    ASSERT_EQ(canSetBusParams(slow, canBITRATE_1M, 0, 0, 0, 0, 0), canOK);
    // The rate was changed while the node stayed on the bus; no second canBusOn is needed before
    // it acknowledges and receives.
    EXPECT_EQ(canWriteWait(fast, 0, data, 2, 0, 30), canOK);
    EXPECT_EQ(canReadWait(slow, &id, got, nullptr, nullptr, nullptr, 2000), canOK);
    EXPECT_EQ(got[0], 0x82);
    canClose(fast);
    canClose(slow);
}

TEST_F(VirtualBusTest, AClosedHandleFailsAndIsNeverGivenAgain)
{
    const canHandle first = OpenAt(0, canBITRATE_1M);
    // Stays open throughout so that the last write, from the second handle, has someone to
    // acknowledge it.
    const canHandle peer = OpenAt(0, canBITRATE_1M);
    ASSERT_EQ(canClose(first), canOK);
    const canHandle second = OpenAt(0, canBITRATE_1M);
    // If the number were given out again, code still holding the closed handle would silently act
    // on the new channel instead of getting canERR_INVHANDLE.
    EXPECT_NE(second, first);
    const std::uint8_t data[1] = {1};
    std::uint8_t got[8] = {};
    EXPECT_EQ(canWriteWait(first, 0x10, data, 1, 0, 30), canERR_INVHANDLE);
    EXPECT_EQ(canReadSyncSpecific(first, 0x10, 10), canERR_INVHANDLE);
    EXPECT_EQ(canReadSpecific(first, 0x10, got, nullptr, nullptr, nullptr), canERR_INVHANDLE);
    EXPECT_EQ(canBusOn(first), canERR_INVHANDLE);
    EXPECT_EQ(canClose(first), canERR_INVHANDLE);
    // The failed calls on the old handle, including the second close, leave the new one working.
    EXPECT_EQ(canWriteWait(second, 0x10, data, 1, 0, 30), canOK);
    canClose(second);
    canClose(peer);
}

TEST_F(VirtualBusTest, BadFramesAreRefusedAndTheReceiveQueueIsBounded)
{
    const canHandle a = OpenAt(0, canBITRATE_500K);
    const canHandle b = OpenAt(0, canBITRATE_500K);
    // Nine bytes long, so that the oversized length below does not refer to memory beyond the
    // array.
    std::uint8_t data[9] = {};
    EXPECT_EQ(canWriteWait(a, 0x10, data, 9, 0, 30), canERR_PARAM);
    // With no flags the identifier is a standard 11-bit one, whose largest value is 0x7FF; 0x800
    // is the first out of range.
    EXPECT_EQ(canWriteWait(a, 0x800, data, 1, 0, 30), canERR_PARAM);

    // One hundred more than fit, so exactly the frames numbered 0 to 99 must be pushed out.
    const std::size_t sent = qvx::can::kReceiveQueueCapacity + 100;
    for (std::size_t i = 0; i < sent; ++i) {
        // Each frame carries its index, low byte first: 300 is sent as 44 and 1 and read back as
        // 44 + 256. Two bytes are enough only while fewer than 65537 frames are sent.
        data[0] = static_cast<std::uint8_t>(i);
        data[1] = static_cast<std::uint8_t>(i >> 8);
        // The last one under an identifier of its own: when it is queued, all are.
        ASSERT_EQ(canWriteWait(a, i + 1 == sent ? 0x21 : 0x20, data, 2, 0, 1000), canOK);
    }
    ASSERT_EQ(canReadSyncSpecific(b, 0x21, 5000), canOK);
    std::uint8_t got[8] = {};
    std::size_t taken = 0;
    std::int32_t id = 0;
    std::uint16_t first = 0;
    // A timeout of 0 drains what is queued without waiting. The read that ends the loop must leave
    // id alone, because the check after it expects the identifier of the last frame taken.
    while (canReadWait(b, &id, got, nullptr, nullptr, nullptr, 0) == canOK) {
        if (taken++ == 0)
            first = static_cast<std::uint16_t>(got[0] | got[1] << 8);
    }
    EXPECT_EQ(taken, qvx::can::kReceiveQueueCapacity);
    EXPECT_EQ(first, sent - qvx::can::kReceiveQueueCapacity) << "the newest frames are kept";
    EXPECT_EQ(id, 0x21);
    canClose(a);
    canClose(b);
}

// The bus folder another user made first, or one others can enter, is
// refused (they could read, acknowledge and inject frames); what the bus
// makes itself is the user's alone. A group shares a bus only through a
// folder set up for it and named in QVX_VIRTUAL_CAN_GROUP.
TEST(VirtualBusFolderTest, OnlyAFolderNobodyElseCanReachCarriesTheBus)
{
    const passwd* nobody = ::getpwnam("nobody");
    // Handing a directory to another user with chown needs root, so without it the test fails with
    // this message rather than passing unchecked.
    ASSERT_TRUE(nobody != nullptr && ::geteuid() == 0) << "another user is needed: run as root";
    const gid_t groupId = nobody->pw_gid;
    const struct group* entry = ::getgrgid(groupId);
    ASSERT_NE(entry, nullptr);
    // Copied into a string because getgrgid returns storage that a later group lookup may
    // overwrite.
    const std::string groupName = entry->gr_name;
    // The mode passed to mkdir is cut down by the umask, so chmod sets it exactly; with a umask of
    // 022, a requested 0777 would otherwise become 0755.
    const auto made = [](const std::string& folder, mode_t mode) {
        return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), mode) == 0;
    };
    // Each case prepares the disk through plant, then states either the words of the refusal or
    // the permissions expected on the socket. In refused cases the socket mode is not looked at.
    const struct {
        const char* name;
        std::function<bool(const std::string& folder)> plant;  // the bus folder is <folder>, bus 0 <folder>/bus0
        bool sharedGroup;                                      // QVX_VIRTUAL_CAN_GROUP names nobody's group
        const char* refusal;                                   // nullptr: the node goes on the bus
        mode_t socketMode;
    } cases[] = {
        {"made by the bus", [](const std::string&) { return true; }, false, nullptr, 0600},
        {"another user made the folder first",
         [&](const std::string& f) { return made(f, 0777) && ::chown(f.c_str(), nobody->pw_uid, groupId) == 0; }, false,
         "belongs to another user", 0},
        {"another user made the bus first",
         [&](const std::string& f) {
             // The outer folder is in order here, so only a check of the bus directory inside it
             // can produce the refusal.
             return made(f, 0700) && made(f + "/bus0", 0777) &&
                    ::chown((f + "/bus0").c_str(), nobody->pw_uid, groupId) == 0;
         },
         false, "belongs to another user", 0},
        {"the user's folder, open to all", [&](const std::string& f) { return made(f, 0777); }, false,
         "open to other users", 0},
        {"a group folder, no group named",
         [&](const std::string& f) { return made(f, 0770) && ::chown(f.c_str(), ::geteuid(), groupId) == 0; }, false,
         "open to other users", 0},
        {"a group folder set up for the named group",
         [&](const std::string& f) {
             return made(f, 0770) && ::chown(f.c_str(), ::geteuid(), groupId) == 0 && made(f + "/bus0", 0770) &&
                    ::chown((f + "/bus0").c_str(), ::geteuid(), groupId) == 0;
         },
         true, nullptr, 0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/qvx-can-folder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const std::string root = pattern;
        // One level below the directory mkdtemp made, so the folder does not exist yet and the
        // first case can see the bus create it.
        const std::string folder = root + "/can";
        ASSERT_TRUE(c.plant(folder));
        if (c.sharedGroup)
            ::setenv("QVX_VIRTUAL_CAN_GROUP", groupName.c_str(), 1);
        qvx::can::SetVirtualCanFolder(folder);
        canInitializeLibrary();
        const canHandle h = canOpenChannel(0, 0);
        // Opening succeeds even with a folder that will be refused; the refusal appears only when
        // the node goes on the bus.
        ASSERT_GE(h, 0);
        EXPECT_EQ(canSetBusParams(h, canBITRATE_500K, 0, 0, 0, 0, 0), canOK);
        const canStatus on = canBusOn(h);
        if (c.refusal == nullptr) {
            EXPECT_EQ(on, canOK) << qvx::can::VirtualCanBus::LastError();
            struct stat info {};
            ASSERT_EQ(::stat(folder.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, c.sharedGroup ? 0770u : 0700u);
            // One handle is on the bus, so apart from the lock file exactly one entry is expected.
            std::vector<std::string> sockets;
            for (const auto& node : std::filesystem::directory_iterator(folder + "/bus0"))
                if (node.path().filename() != "lock")
                    sockets.push_back(node.path());
            ASSERT_EQ(sockets.size(), 1u);
            ASSERT_EQ(::stat(sockets[0].c_str(), &info), 0);
            EXPECT_TRUE(S_ISSOCK(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, c.socketMode);
            // The bus's lock file is closed to others as the sockets are.
            ASSERT_EQ(::stat((folder + "/bus0/lock").c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            // Only the bits for others are tested, so the group bits may differ between a private
            // and a shared bus.
            EXPECT_EQ(info.st_mode & 0007, 0u);
        } else {
            EXPECT_EQ(on, canERR_HARDWARE);
            const std::string why = qvx::can::VirtualCanBus::LastError();
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            // Also holds when the refused directory is bus0, since its path begins with the
            // folder's.
            EXPECT_NE(why.find(folder), std::string::npos) << why;
        }
        canClose(h);
        ::unsetenv("QVX_VIRTUAL_CAN_GROUP");
        qvx::can::SetVirtualCanFolder("");
        std::filesystem::remove_all(root);
    }
}

TEST(SocketCanTest, AnInterfaceThatDoesNotExistIsNotFound)
{
    // No virtual folder applies here, so the channel numbers must be looked up elsewhere. The
    // check relies on the host having no interface for channel 97; a negative number gets the same
    // answer.
    qvx::can::SetVirtualCanFolder("");
    canInitializeLibrary();
    EXPECT_EQ(canOpenChannel(97, 0), canERR_NOTFOUND);
    EXPECT_EQ(canOpenChannel(-1, 0), canERR_NOTFOUND);
}

TEST(CanBitRateTest, PredefinedConstantsNameTheirRates)
{
    EXPECT_EQ(CanBitRateOf(canBITRATE_1M), 1000000);
    EXPECT_EQ(CanBitRateOf(canBITRATE_50K), 50000);
    // The constant's name shortens the rate: it is 83333 bit/s, not 83000. A value of 0 yields 0.
    EXPECT_EQ(CanBitRateOf(canBITRATE_83K), 83333);
    EXPECT_EQ(CanBitRateOf(0), 0);
}

}  // namespace
