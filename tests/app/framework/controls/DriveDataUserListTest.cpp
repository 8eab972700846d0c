// The list of windows that poll the drive: one entry per user, the list's
// own end with its last user, and the online answer of NotifyAll.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/framework/controls/DriveDataUserList.h"
#include "fakes/FakeParamTransfer.h"

namespace {

constexpr int kDriveStatus = 0x200000;

// Writes its calls to a log shared with the other users, so a test sees the order between users as
// well as the calls, for example "c online" followed by "a online".
class RecordingUser : public CDriveDataUser {
public:
    RecordingUser(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void SuspendDriveData() override { m_log->push_back(m_name + " suspend"); }
    void ResumeDriveData(bool online) override { m_log->push_back(m_name + (online ? " online" : " offline")); }

private:
    std::string m_name;
    // Not owned; the log must outlive the user's last call.
    std::vector<std::string>* m_log;
};

class DriveDataUserListTest : public ::testing::Test {
protected:
    // The list is one per process and holds plain pointers to the fixture's users, so it has to go
    // before they do.
    void TearDown() override { DriveDataUserList::DestroyInstance(); }

    std::vector<std::string> log;
    RecordingUser a{"a", &log}, b{"b", &log}, c{"c", &log};
};

// The second Add of a neither repeats it nor moves it behind b.
TEST_F(DriveDataUserListTest, AUserAddedTwiceIsOneEntry)
{
    DriveDataUserList::Instance()->Add(&a);
    DriveDataUserList::Instance()->Add(&b);
    DriveDataUserList::Instance()->Add(&a);
    EXPECT_EQ(DriveDataUserList::Instance()->Users(), (std::vector<CDriveDataUser*>{&a, &b}));
}

// Existence is asked through Exists because Instance creates the list when there is none, which
// would hide the deletion.
TEST_F(DriveDataUserListTest, RemovingTheLastUserDeletesTheListAndALaterAddStartsANewOne)
{
    DriveDataUserList::Instance()->Add(&a);
    DriveDataUserList::Instance()->Add(&b);
    DriveDataUserList::Instance()->Remove(&a);
    ASSERT_TRUE(DriveDataUserList::Exists());
    DriveDataUserList::Instance()->Remove(&c);  // not in the list: nothing changes
    ASSERT_TRUE(DriveDataUserList::Exists());
    DriveDataUserList::Instance()->Remove(&b);
    EXPECT_FALSE(DriveDataUserList::Exists());
    DriveDataUserList::Instance()->Add(&c);
    ASSERT_TRUE(DriveDataUserList::Exists());
    EXPECT_EQ(DriveDataUserList::Instance()->Users(), (std::vector<CDriveDataUser*>{&c}));
}

// The users are added as b, a, c, so a list sorted by name or by declaration would fail.
TEST_F(DriveDataUserListTest, SuspendingGoesThroughTheUsersInListOrder)
{
    for (CDriveDataUser* user :
         {static_cast<CDriveDataUser*>(&b), static_cast<CDriveDataUser*>(&a), static_cast<CDriveDataUser*>(&c)})
        DriveDataUserList::Instance()->Add(user);
    SuspendDriveDataUsers(DriveDataUserList::Instance());
    EXPECT_EQ(log, (std::vector<std::string>{"b suspend", "a suspend", "c suspend"}));
}

// One drive status and the answer that all users must get.
struct NotifyCase {
    const char* name;
    bool defined;  // the status parameter holds a value
    int status;
    bool readFails;
    bool online;
};

// Status 4 and 7 count as online; status 3, a failed read and a missing value count as offline.
TEST_F(DriveDataUserListTest, NotifyAllResumesInListOrderWithTheVerifiedStatus)
{
    const NotifyCase cases[] = {
        {"status 3", true, 3, false, false},  {"status 4", true, 4, false, true},   {"status 7", true, 7, false, true},
        {"read fails", true, 7, true, false}, {"no value", false, 0, false, false},
    };
    DriveDataUserList::Instance()->Add(&c);
    DriveDataUserList::Instance()->Add(&a);
    for (const NotifyCase& n : cases) {
        SCOPED_TRACE(n.name);
        // A new fake for each row starts with an empty call log, which the count of reads below
        // relies on.
        qvx_test::FakeParamTransfer params;
        if (n.defined)
            params.Define(kDriveStatus, n.status);
        // The failing row holds status 7, which would be online, so its offline answer can come
        // from the failure alone.
        params.Fail(kDriveStatus, qvx_test::FakeParamTransfer::kRead, n.readFails);
        log.clear();
        DriveDataUserList::Instance()->NotifyAll(&params);
        const char* state = n.online ? " online" : " offline";
        EXPECT_EQ(log, (std::vector<std::string>{std::string("c") + state, std::string("a") + state}));
        const auto reads = params.Calls(qvx_test::FakeParamTransfer::kRead);
        // One verified read serves both users.
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].code, kDriveStatus);
        EXPECT_TRUE(reads[0].verified);
    }
    log.clear();
    // Without a parameter access the users are still resumed, as offline.
    DriveDataUserList::Instance()->NotifyAll(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"c offline", "a offline"}));
}

}  // namespace
