#include "server/link/CommLogFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

#include "tests/e2e/engine/EngineRig.h"

namespace {
namespace comm_log_file_test {

using enginerig::TempFolder;

// Another process's hold on a file: its own open file with an advisory lock.
class ForeignHold {
public:
    explicit ForeignHold(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644))
    {
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~ForeignHold()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

TEST(CommLogFile, EmptiesTheFileItTakesAndWritesWholeRecords)
{
    TempFolder folder;
    folder.Write("CommErr.txt", "left from last time\n");
    CCommLogFile log;
    ASSERT_TRUE(log.Open(folder.Prefix()));
    EXPECT_EQ(log.Path(), folder.Prefix() + "CommErr.txt");
    log.Write("one\n");
    log.Write("two\n");
    EXPECT_EQ(folder.Read("CommErr.txt"), "one\ntwo\n");
    log.Close();
    log.Write("after closing\n");
    EXPECT_EQ(folder.Read("CommErr.txt"), "one\ntwo\n");
}

TEST(CommLogFile, FallsBackToNumberedNamesWhileAFileIsHeld)
{
    TempFolder folder;
    folder.Write("CommErr1.txt", "someone else's\n");
    ForeignHold foreign(folder.File("CommErr.txt"));
    ASSERT_TRUE(foreign.Locked());
    ForeignHold foreign1(folder.File("CommErr1.txt"));

    // The held files keep their contents; the next free name is created.
    CCommLogFile log;
    ASSERT_TRUE(log.Open(folder.Prefix()));
    EXPECT_EQ(log.Path(), folder.Prefix() + "CommErr2.txt");
    EXPECT_EQ(folder.Read("CommErr1.txt"), "someone else's\n");

    // A second log of this process is held off the same way.
    CCommLogFile second;
    ASSERT_TRUE(second.Open(folder.Prefix()));
    EXPECT_EQ(second.Path(), folder.Prefix() + "CommErr3.txt");

    // Once every name is held the log stays closed.
    std::vector<std::unique_ptr<ForeignHold>> holds;
    for (int n = 4; n <= CCommLogFile::kFallbackNames; ++n)
        holds.push_back(std::make_unique<ForeignHold>(folder.File(CCommLogFile::FileName(n))));
    CCommLogFile none;
    EXPECT_FALSE(none.Open(folder.Prefix()));
    EXPECT_FALSE(none.IsOpen());
    none.Write("lost\n");

    // Closing frees the name for the next one.
    second.Close();
    EXPECT_TRUE(none.Open(folder.Prefix()));
    EXPECT_EQ(none.Path(), folder.Prefix() + "CommErr3.txt");
}

}  // namespace comm_log_file_test
}  // namespace
