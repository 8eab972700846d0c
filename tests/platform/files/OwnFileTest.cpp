// Opening files in folders others may write: links, other users' files,
// FIFOs and devices are refused, and a refusal changes nothing.

#include "platform/files/OwnFile.h"

#include <fcntl.h>

#include <fstream>
#include <sstream>

#include "FilesFixture.h"

namespace {

using qvx::files::OpenOwnFile;
using qvx::files::OwnFileMode;

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OwnFileTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        // The file a planted link points at: another user's, as in a
        // shared folder it would be the victim's.
        std::ofstream(Path("victim")) << "precious\n";
        std::ofstream(Path("own.txt")) << "old\n";
        std::ofstream(Path("others.txt")) << "theirs\n";
        std::ofstream(Path("big.txt")) << std::string(100, 'x');
        ASSERT_TRUE(GiveAway(Path("others.txt"))) << "another user is needed: run as root";
        ASSERT_EQ(::symlink(Path("victim").c_str(), Path("link.txt").c_str()), 0);
        ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("dangling.txt").c_str()), 0);
        ASSERT_EQ(::symlink("/dev/zero", Path("device.txt").c_str()), 0);
        ASSERT_EQ(::mkfifo(Path("fifo.txt").c_str(), 0600), 0);
    }
};

TEST_F(OwnFileTest, OnlyARegularFileOfTheUsersOwnIsOpenedAndNothingIsFollowedOrMadeOtherwise)
{
    const struct {
        const char* name;
        OwnFileMode mode;
        const char* refusal;  // nullptr: opened
    } cases[] = {
        {"own.txt", OwnFileMode::CreateAppend, nullptr},
        {"new.txt", OwnFileMode::CreateAppend, nullptr},
        {"own.txt", OwnFileMode::Read, nullptr},
        {"link.txt", OwnFileMode::CreateAppend, "symbolic link"},
        {"link.txt", OwnFileMode::Write, "symbolic link"},
        {"link.txt", OwnFileMode::Read, "symbolic link"},
        {"dangling.txt", OwnFileMode::Create, "symbolic link"},
        {"device.txt", OwnFileMode::Write, "symbolic link"},
        {"others.txt", OwnFileMode::CreateAppend, "another user"},
        {"others.txt", OwnFileMode::Read, "another user"},
        {"fifo.txt", OwnFileMode::Write, "not a regular file"},
        {"fifo.txt", OwnFileMode::Read, "not a regular file"},
        {"missing.txt", OwnFileMode::Write, "No such file"},
        {"big.txt", OwnFileMode::Read, "larger than 64 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(static_cast<int>(c.mode)));
        std::string why;
        const int fd = OpenOwnFile(Path(c.name), c.mode, &why, 64);
        if (c.refusal == nullptr) {
            ASSERT_GE(fd, 0) << why;
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again when handed out";
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            if (c.mode != OwnFileMode::Read) {
                EXPECT_EQ(::write(fd, "new\n", 4), 4);
            }
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
    EXPECT_EQ(Read(Path("own.txt")), "old\nnew\n");
    EXPECT_EQ(ModeOf(Path("new.txt")), 0600u);
    EXPECT_EQ(Read(Path("victim")), "precious\n");
    EXPECT_EQ(Read(Path("others.txt")), "theirs\n");
    EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
    EXPECT_FALSE(std::filesystem::exists(Path("missing.txt")));
}

TEST_F(OwnFileTest, AFileTheUserChoseIsReadThroughALinkButNeverAFifoADeviceOrAnOversizedFile)
{
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"own.txt", nullptr},
        {"link.txt", nullptr},
        {"others.txt", nullptr},
        {"fifo.txt", "not a regular file"},
        {"device.txt", "not a regular file"},
        {"big.txt", "larger than 64 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const int fd = qvx::files::OpenRegularFileForReading(Path(c.name), 64, &why);
        if (c.refusal == nullptr) {
            EXPECT_GE(fd, 0) << why;
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
        if (fd >= 0)
            ::close(fd);
    }
}

}  // namespace
