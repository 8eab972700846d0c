// Opening files in folders others may write: links, other users' files,
// FIFOs and devices are refused, and a refusal changes nothing.

#include "platform/files/OwnFile.h"

#include "platform/files/HeldPath.h"

#include <fcntl.h>

#include <fstream>
#include <sstream>

#include "FilesFixture.h"

namespace {

using qvx::files::OpenOwnFile;
using qvx::files::OwnFileMode;

// The tests open planted files and links in a temporary folder and compare the outcome with a
// table: a null refusal means the open must succeed, other text must appear in the reason given.
// The fixture plants the same files before each test, and Read then shows whether their contents
// changed. Cases that need a second user are noted and passed over when there is none, and the
// test reports them at its end. The tests cover the user's own files, hard links, links along the
// path, and files chosen for reading.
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
        // This comes first because it creates the folder that Path builds on.
        FilesTest::SetUp();
        // The file a planted link points at: another user's, as in a
        // shared folder it would be the victim's.
        std::ofstream(Path("victim")) << "precious\n";
        std::ofstream(Path("own.txt")) << "old\n";
        std::ofstream(Path("others.txt")) << "theirs\n";
        // At 100 bytes it exceeds the limit of 64 that the tests pass.
        std::ofstream(Path("big.txt")) << std::string(100, 'x');
        // Without another user the file stays the user's own, and the cases
        // that need it are left out (NotRun).
        othersIsForeign_ = GiveAway(Path("others.txt"));
        ASSERT_EQ(::symlink(Path("victim").c_str(), Path("link.txt").c_str()), 0);
        // The target is never made, so an open that followed the link and created a file would
        // leave "nowhere" behind, which the first test looks for.
        ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("dangling.txt").c_str()), 0);
        ASSERT_EQ(::symlink("/dev/zero", Path("device.txt").c_str()), 0);
        // A plain blocking open of a FIFO for reading waits for a writer, so a wrong open here
        // could hang instead of failing.
        ASSERT_EQ(::mkfifo(Path("fifo.txt").c_str(), 0600), 0);
    }

    // True only when others.txt really changed owner; the rows that expect "another user" depend
    // on it.
    bool othersIsForeign_ = false;
};

TEST_F(OwnFileTest, OnlyARegularFileOfTheUsersOwnIsOpenedAndNothingIsFollowedOrMadeOtherwise)
{
    // The rows run in order on the same files, and the contents are compared once at the end. Of
    // the rows for own.txt only the first writes, so exactly one "new" line is expected there.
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
        // Still owned by the user, the file would be opened rather than refused, and the row would
        // fail for the wrong reason.
        if (std::string(c.name) == "others.txt" && !othersIsForeign_) {
            NotRun(std::string(c.name) + " mode " + std::to_string(static_cast<int>(c.mode)));
            continue;
        }
        std::string why;
        // The limit of 64 matters to the big.txt row; own.txt holds only 8 bytes when it is read.
        const int fd = OpenOwnFile(Path(c.name), c.mode, &why, 64);
        if (c.refusal == nullptr) {
            ASSERT_GE(fd, 0) << why;
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again when handed out";
            // Close-on-exec keeps the descriptor from leaking into a program started later.
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            // A descriptor from Read mode is not open for writing, so only the other modes try it.
            if (c.mode != OwnFileMode::Read) {
                EXPECT_EQ(::write(fd, "new\n", 4), 4);
            }
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
    // The old 4 bytes followed by the new 4 show that CreateAppend neither emptied the file nor
    // wrote over its start.
    EXPECT_EQ(Read(Path("own.txt")), "old\nnew\n");
    // The created file gives no rights to group or others.
    EXPECT_EQ(ModeOf(Path("new.txt")), 0600u);
    EXPECT_EQ(Read(Path("victim")), "precious\n");
    EXPECT_EQ(Read(Path("others.txt")), "theirs\n");
    EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
    // Write mode opens only what exists; its refusal must not leave a new file.
    EXPECT_FALSE(std::filesystem::exists(Path("missing.txt")));
    // Placed after the checks, so the rows that did run are judged before the test is marked
    // skipped.
    SkipWhatWasNotRun();
}

// A second name of a file of the user's (a hard link planted beside it) is
// never appended to or emptied: it is read only.
TEST_F(OwnFileTest, AFileWithASecondNameIsNotWritten)
{
    // Both names now lead to one file with a link count of 2, so own.txt would be refused for
    // writing just the same.
    ASSERT_EQ(::link(Path("own.txt").c_str(), Path("second.txt").c_str()), 0);
    for (const OwnFileMode mode : {OwnFileMode::Write, OwnFileMode::Create, OwnFileMode::CreateAppend}) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::string why;
        EXPECT_EQ(OpenOwnFile(Path("second.txt"), mode, &why), -1);
        EXPECT_NE(why.find("it has other names (2 hard links)"), std::string::npos) << why;
    }
    std::string why;
    const int fd = OpenOwnFile(Path("second.txt"), OwnFileMode::Read, &why);
    EXPECT_GE(fd, 0) << why;
    if (fd >= 0)
        ::close(fd);
    // Read through the first name, this would show a write or a truncation made through the
    // second.
    EXPECT_EQ(Read(Path("own.txt")), "old\n");
}

// A link on a folder of the path is followed as the kernel follows a last
// component, whatever the component, and only where every folder on the way
// is the user's or root's: not another user's link in a folder others may
// write, and nothing reached through another user's folder, whatever its
// mode and whoever made the link.
TEST_F(OwnFileTest, ALinkOnTheWayIsFollowedOnlyWhenNobodyElseCouldHavePlantedIt)
{
    ASSERT_EQ(::mkdir(Path("private").c_str(), 0700), 0);
    std::ofstream(Path("private/log.txt")) << "precious\n";
    // The folder's owner decides before the link's: the fifth row has both foreign, yet expects
    // the reason about the folder. With the folder the user's own, a foreign link is followed at
    // 0755 but refused at 0777 and 01777, where others can write.
    const struct {
        const char* name;
        mode_t sharedMode;
        bool linkOfOthers;
        bool folderOfOthers;
        const char* refusal;  // nullptr: followed
    } cases[] = {
        {"the user's own link in a sticky open folder", 01777, false, false, nullptr},
        {"another user's link in a folder only its owner writes", 0755, true, false, nullptr},
        {"another user's link in a sticky open folder", 01777, true, false,
         "on its way is a symbolic link of another user (uid "},
        {"another user's link in an open folder", 0777, true, false, "on its way is a symbolic link of another user"},
        {"the folder owner's link in another user's sticky open folder", 01777, true, true,
         "on its way is a symbolic link reached through the folder "},
        {"another user's link in another user's closed folder", 0755, true, true,
         "on its way is a symbolic link reached through the folder "},
        {"the user's own link in another user's closed folder", 0755, false, true,
         "on its way is a symbolic link reached through the folder "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.linkOfOthers || c.folderOfOthers) && !OtherUser()) {
            NotRun(c.name);
            continue;
        }
        // The row's index makes the name, shared-0 for the first, so each case starts with a fresh
        // folder and no link from an earlier one.
        const std::string shared = Path(std::string("shared-") + std::to_string(&c - cases));
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::symlink(Path("private").c_str(), (shared + "/team").c_str()), 0);
        if (c.linkOfOthers) {
            ASSERT_TRUE(GiveAway(shared + "/team"));
        }
        if (c.folderOfOthers) {
            ASSERT_TRUE(GiveAway(shared));
        }
        // mkdir's mode is cut by the umask, for example 0777 to 0755 under 022, which would turn
        // an open folder into a closed one. chmod sets the exact bits.
        ASSERT_EQ(::chmod(shared.c_str(), c.sharedMode), 0);
        std::string why;
        qvx::files::HeldPath held;
        // The walk alone and the open must reach the same verdict on the same path.
        const bool walked = held.Walk(shared + "/team/log.txt", qvx::files::LastLink::Keep, &why);
        const int fd = OpenOwnFile(shared + "/team/log.txt", OwnFileMode::CreateAppend, &why);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(walked);
            // The held path names the real folder, with the link "team" replaced by its target.
            EXPECT_EQ(held.Path(), Path("private/log.txt"));
            EXPECT_GE(fd, 0) << why;
        } else {
            EXPECT_FALSE(walked);
            EXPECT_EQ(fd, -1);
            EXPECT_NE(why.find("the folder " + shared + "/team " + c.refusal), std::string::npos) << why;
            if (c.folderOfOthers) {
                EXPECT_NE(why.find(shared + ", which belongs to another user (uid "), std::string::npos) << why;
            }
        }
        if (fd >= 0)
            ::close(fd);
        // Nothing is written even when the open succeeds, so the text must be unchanged in every
        // case, which also rules out truncation.
        EXPECT_EQ(Read(Path("private/log.txt")), "precious\n");
    }
    // Links within links, "..", "." and repeated slashes resolve as the
    // system resolves them; a missing folder and a loop are refused.
    ASSERT_EQ(::symlink("private/../private/./", Path("relative").c_str()), 0);
    // This makes a chain of two links: twice leads to relative, and relative to private.
    ASSERT_EQ(::symlink(Path("relative").c_str(), Path("twice").c_str()), 0);
    // An empty string stands for a refused walk. The path is returned as a string because the held
    // folder ends with the lambda.
    auto walk = [](const std::string& path, qvx::files::LastLink last, std::string* why = nullptr) {
        qvx::files::HeldPath held;
        return held.Walk(path, last, why) ? held.Path() : std::string();
    };
    EXPECT_EQ(walk(Path("twice//log.txt"), qvx::files::LastLink::Keep), Path("private/log.txt"));
    // The ".." applies after the link is resolved: twice becomes private, its parent is the test's
    // folder, and twice leads to private again. The last name may be missing, since the walk only
    // has to hold its folder.
    EXPECT_EQ(walk(Path("twice/../twice/missing.txt"), qvx::files::LastLink::Keep), Path("private/missing.txt"));
    // Keep and Follow differ only in the last component: the first names the link itself, the
    // second its target.
    EXPECT_EQ(walk(Path("link.txt"), qvx::files::LastLink::Keep), Path("link.txt"));
    EXPECT_EQ(walk(Path("link.txt"), qvx::files::LastLink::Follow), Path("victim"));
    std::string why;
    // Here the missing name is a folder in the middle, so the walk fails, and the reason gives the
    // resolved path rather than "twice/missing".
    EXPECT_EQ(walk(Path("twice/missing/x.txt"), qvx::files::LastLink::Keep, &why), "");
    EXPECT_NE(why.find("the folder " + Path("private/missing") + " cannot be opened: No such file"), std::string::npos)
        << why;
    ASSERT_EQ(::symlink(Path("loop").c_str(), Path("loop").c_str()), 0);
    // The extra "/x" makes the loop a folder on the way, which has to be followed even with Keep.
    EXPECT_EQ(walk(Path("loop/x"), qvx::files::LastLink::Keep, &why), "");
    EXPECT_NE(why.find("Too many levels of symbolic links"), std::string::npos) << why;
    SkipWhatWasNotRun();
}

TEST_F(OwnFileTest, AFileTheUserChoseIsReadThroughALinkButNeverAFifoADeviceOrAnOversizedFile)
{
    // Ownership does not count here, so others.txt must open whether or not it was given away, and
    // no row is left out. The device row is refused for what its link leads to, not for being a
    // link as in the first test.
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
