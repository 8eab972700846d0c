// Files written in folders another user can reach: the path is walked once
// and everything after is done in the folder the walk holds, so a folder
// swapped for a link meanwhile redirects nothing; links reached through
// another user's folder are refused; temporary names cannot be taken in
// advance; a save that fails says why and that the old file was kept.

#include "platform/files/HeldPath.h"
#include "platform/files/OwnFile.h"
#include "platform/files/ProjectFileReplacement.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "FilesFixture.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class HeldPathTest : public FilesTest {
protected:
    // The victim's private folder, which nothing below may reach.
    void MakePrivate()
    {
        ASSERT_EQ(::mkdir(Path("private").c_str(), 0700), 0);
        std::ofstream(Path("private/motor.kdf")) << "private";
        std::ofstream(Path("private/axis.log")) << "precious";
    }
    void ExpectPrivateUntouched()
    {
        EXPECT_EQ(ReadText(Path("private/motor.kdf")), "private");
        EXPECT_EQ(ReadText(Path("private/axis.log")), "precious");
        EXPECT_EQ(NamesIn(Path("private")), (std::set<std::string>{"axis.log", "motor.kdf"}));
    }
};

// Another user swaps their own folder and a link to the victim's private
// folder in a shared sticky folder, as fast as they can, while the victim
// saves into the folder and appends to the log beside it: a save or an
// append either lands in the folder that was checked or is refused, and no
// temporary file is left anywhere.
TEST_F(HeldPathTest, AFolderSwappedForALinkDuringSavesAndAppendsRedirectsNothing)
{
    if (!OtherUser())
        GTEST_SKIP() << "another user's folder and link are needed: run as root";
    MakePrivate();
    const std::string shared = Path("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string team = shared + "/team";
    const std::string swap = shared + "/swap";
    ASSERT_EQ(::mkdir(team.c_str(), 0755), 0);
    ASSERT_TRUE(GiveAway(team));
    ASSERT_EQ(::symlink(Path("private").c_str(), swap.c_str()), 0);
    ASSERT_TRUE(GiveAway(swap));

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            if (::renameat2(AT_FDCWD, team.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    // Until enough saves and appends got through (each one a chance to land
    // in the wrong folder), or a bound.
    constexpr int kEnough = 20;
    constexpr int kMaxRounds = 3000;
    int rounds = 0;
    int saved = 0;
    int refused = 0;
    int appended = 0;
    for (; rounds < kMaxRounds && (saved < kEnough || appended < kEnough); ++rounds) {
        const std::string failure = ReplaceProjectFile(team + "/motor.kdf", "saved");
        if (failure.empty()) {
            ++saved;
        } else {
            ++refused;
            EXPECT_NE(failure.find("symbolic link of another user"), std::string::npos) << failure;
        }
        std::string why;
        const int fd = qvx::files::OpenOwnFile(team + "/axis.log", qvx::files::OwnFileMode::CreateAppend, &why);
        if (fd >= 0) {
            ++appended;
            EXPECT_EQ(::write(fd, "appended\n", 9), 9);
            ::close(fd);
        }
    }
    stop = true;
    swapper.join();
    EXPECT_GT(swaps.load(), 0) << "the folder and the link were never swapped";
    EXPECT_EQ(saved + refused, rounds);
    EXPECT_GT(saved, 0) << "no save ran while the folder was in place";
    ExpectPrivateUntouched();
    // The other user's folder, under whichever name it now has, holds what
    // was written there and nothing temporary.
    const std::string folder = std::filesystem::is_symlink(team) ? swap : team;
    for (const std::string& name : NamesIn(folder))
        EXPECT_TRUE(name == "motor.kdf" || name == "axis.log") << name;
}

// A link in a folder of another user's is theirs to change at any time: it
// is never followed, whoever made the link and whatever the folder's mode;
// the refusal names the link and the folder.
TEST_F(HeldPathTest, ALinkInAnotherUsersFolderIsRefusedWithTheReason)
{
    const auto other = OtherUser();
    if (!other)
        GTEST_SKIP() << "another user's folder is needed: run as root";
    MakePrivate();
    const std::string shared = Path("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string mal = shared + "/mal";
    ASSERT_EQ(::mkdir(mal.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(Path("private").c_str(), (mal + "/proj").c_str()), 0);
    ASSERT_EQ(::symlink(Path("private").c_str(), (mal + "/mine").c_str()), 0);
    ASSERT_TRUE(GiveAway(mal + "/proj"));
    ASSERT_TRUE(GiveAway(mal));
    for (const std::string link : {"proj", "mine"}) {
        SCOPED_TRACE(link);
        const std::string reason = "the folder " + mal + "/" + link +
                                   " on its way is a symbolic link reached through the folder " + mal +
                                   ", which belongs to another user (uid " + std::to_string(other->first) + ")";
        EXPECT_EQ(ReplaceProjectFile(mal + "/" + link + "/motor.kdf", "saved"),
                  "The project file " + mal + "/" + link + "/motor.kdf could not be written: " + reason +
                      "; nothing was changed.\n");
        std::string why;
        EXPECT_EQ(qvx::files::OpenOwnFile(mal + "/" + link + "/axis.log", qvx::files::OwnFileMode::CreateAppend, &why),
                  -1);
        EXPECT_EQ(why, reason);
    }
    ExpectPrivateUntouched();
}

// The temporary file's name cannot be known in advance: names another user
// made beforehand, such as the program's id with a count, block no save and
// are left alone.
TEST_F(HeldPathTest, TemporaryNamesTakenInAdvanceDoNotBlockASave)
{
    const std::string folder = Path("shared");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    std::ofstream(folder + "/motor.kdf") << "old";
    std::set<std::string> planted{"motor.kdf"};
    for (int i = 0; i < 200; ++i) {
        const std::string name = "motor.kdf.tmp" + std::to_string(::getpid()) + "-" + std::to_string(i);
        std::ofstream(folder + "/" + name) << "planted";
        planted.insert(name);
    }
    for (int save = 0; save < 3; ++save) {
        EXPECT_EQ(ReplaceProjectFile(folder + "/motor.kdf", "new " + std::to_string(save)), "");
        EXPECT_EQ(ReadText(folder + "/motor.kdf"), "new " + std::to_string(save));
    }
    EXPECT_EQ(NamesIn(folder), planted);
    EXPECT_EQ(ReadText(folder + "/motor.kdf.tmp" + std::to_string(::getpid()) + "-0"), "planted");
}

// A save that runs out of room (the file size limit stands for a full disk)
// says why, and that the old file was kept or that no file was made; an
// export's message speaks of a file, not of a project.
TEST_F(HeldPathTest, ASaveThatCannotBeWrittenSaysWhyAndKeepsTheOldFile)
{
    const struct {
        const char* name;
        bool existed;
        const char* kind;
        std::string message;
    } cases[] = {
        {"a project replaced", true, "project file",
         "The project file " + Path("kept.kdf") +
             " could not be written: File too large; the old file is kept as it "
             "was.\n"},
        {"a new project", false, "project file",
         "The project file " + Path("kept.kdf") + " could not be written: File too large; no file was made.\n"},
        {"an export replaced", true, "file",
         "The file " + Path("kept.kdf") + " could not be written: File too large; the old file is kept as it was.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Path("kept.kdf"));
        if (c.existed)
            std::ofstream(Path("kept.kdf")) << "old";
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const std::string message = ReplaceFileWhole(Path("kept.kdf"), std::string(65536, 'x'), c.kind);
            const ssize_t n = ::write(pipe[1], message.data(), message.size());
            ::_exit(n == static_cast<ssize_t>(message.size()) ? 0 : 1);
        }
        ::close(pipe[1]);
        std::string message;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, static_cast<std::size_t>(n));
        ::close(pipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(message, c.message);
        if (c.existed) {
            EXPECT_EQ(ReadText(Path("kept.kdf")), "old");
            EXPECT_EQ(NamesIn(root_), std::set<std::string>{"kept.kdf"});
        } else {
            EXPECT_TRUE(NamesIn(root_).empty());
        }
    }
}

}  // namespace
