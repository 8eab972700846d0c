// The private-folder rule and the folders built on it: where the runtime,
// state and documents folders are, and what is refused.

#include "platform/files/UserFolders.h"

#include <fstream>
#include <functional>

#include "FilesFixture.h"

namespace {

using qvx::files::MakePrivateFolder;
using qvx::files::PrivateRuntimeFolder;

class UserFoldersTest : public FilesTest {};

TEST_F(UserFoldersTest, APrivateFolderIsMadeOrCheckedAndAnythingOthersCouldReachIsRefused)
{
    // Each row uses a path of its own: plant puts the starting state there, then MakePrivateFolder
    // runs on that same path. The refusal is a fragment looked for inside the message, so wording
    // around it may change without breaking the row.
    const struct {
        const char* name;
        std::string folder;
        std::function<bool(const std::string&)> plant;  // false: the case cannot be set up here
        const char* refusal;                            // nullptr: accepted
    } cases[] = {
        {"missing, with missing parents", Path("a/b/c"), [](const std::string&) { return true; }, nullptr},
        {"the user's own, closed", Path("own"), [](const std::string& f) { return ::mkdir(f.c_str(), 0700) == 0; },
         nullptr},
        {"the user's own, open to others", Path("open"),
         [](const std::string& f) { return ::mkdir(f.c_str(), 0700) == 0 && ::chmod(f.c_str(), 0755) == 0; },
         "open to other users"},
        {"another user's", Path("planted"),
         [](const std::string& f) { return ::mkdir(f.c_str(), 0700) == 0 && GiveAway(f); }, "belongs to another user"},
        {"a link to a private folder", Path("link"),
         [this](const std::string& f) {
             // The target is itself closed to others with mode 0700, so being a link is the one
             // thing left that can get this row refused.
             return ::mkdir(Path("target").c_str(), 0700) == 0 && ::symlink(Path("target").c_str(), f.c_str()) == 0;
         },
         "symbolic link"},
        {"a file", Path("file"), [](const std::string& f) { return static_cast<bool>(std::ofstream(f)); },
         "not a folder"},
        {"a relative path", "relative/folder", [](const std::string&) { return true; }, "not an absolute path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This compares the row's text, so renaming the row without changing this line sends it on
        // to plant even where there is no other user, and the assertion on plant then decides the
        // outcome.
        if (std::string(c.name) == "another user's" && !OtherUser()) {
            NotRun(c.name);
            continue;
        }
        ASSERT_TRUE(c.plant(c.folder)) << "could not set the case up";
        std::string why;
        const bool made = MakePrivateFolder(c.folder, &why);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(made) << why;
            // The whole mode is compared, not just the bits for others, so a folder that lacks one
            // of the user's own permissions fails too.
            EXPECT_EQ(ModeOf(c.folder), 0700u);
        } else {
            EXPECT_FALSE(made);
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
    // Parents made on the way are the user's alone too.
    EXPECT_EQ(ModeOf(Path("a")), 0700u);
    EXPECT_EQ(ModeOf(Path("a/b")), 0700u);
    // A relative path would be resolved against the working directory, so this looks there to show
    // that the refusal came before anything was made.
    EXPECT_FALSE(std::filesystem::exists("relative"));
    // Called after the loop, so that a row left out through NotRun does not keep the remaining
    // rows from being checked.
    SkipWhatWasNotRun();
}

TEST_F(UserFoldersTest, TheRuntimeFolderIsUnderTheRuntimeDirectoryElseTheUsersCacheNeverTheSharedTemporaryFolder)
{
    // Of the folders named in the rows, this test makes only "run". The cache and home paths are
    // left to PrivateRuntimeFolder, and "missing" is never made, which is what sends that row on
    // to the home folder.
    ASSERT_EQ(::mkdir(Path("run").c_str(), 0700), 0);
    const struct {
        const char* name;
        const char* runtime;  // XDG_RUNTIME_DIR, nullptr: unset
        const char* cache;    // XDG_CACHE_HOME
        const char* home;     // HOME
        std::string expected;
    } cases[] = {
        {"the runtime directory", "run", "cache", "home", Path("run/qvx-test")},
        {"no runtime directory: the cache folder", nullptr, "cache", "home", Path("cache/qvx-test")},
        {"no cache folder either: the home's", nullptr, nullptr, "home", Path("home/.cache/qvx-test")},
        {"a runtime directory that is not there", "missing", nullptr, "home", Path("home/.cache/qvx-test")},
        {"a relative runtime directory is ignored", "", "cache", "home", Path("cache/qvx-test")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null value unsets the variable, an empty one stands for the relative path "run", and
        // anything else is placed under the test's folder. So "cache" becomes Path("cache"), while
        // the empty runtime entry becomes plain "run" and has to be ignored although Path("run")
        // exists.
        auto set = [&](const char* variable, const char* value) {
            if (value == nullptr)
                ::unsetenv(variable);
            else if (*value == '\0')
                ::setenv(variable, "run", 1);
            else
                ::setenv(variable, Path(value).c_str(), 1);
        };
        set("XDG_RUNTIME_DIR", c.runtime);
        set("XDG_CACHE_HOME", c.cache);
        set("HOME", c.home);
        std::string why;
        const std::string folder = PrivateRuntimeFolder("qvx-test", &why);
        EXPECT_EQ(folder, c.expected) << why;
        EXPECT_EQ(ModeOf(folder), 0700u);
        // This looks at the machine's real /tmp, so a folder of that name left there by anything
        // else also fails the check.
        EXPECT_FALSE(std::filesystem::exists("/tmp/qvx-test"));
    }

    // Another user who made the folder first keeps nobody from being warned.
    ::setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
    ASSERT_EQ(::mkdir(Path("run/qvx-planted").c_str(), 0777), 0);
    // The skip leaves the test at once, which is why this part stands after the table: the rows
    // above have been checked by then.
    if (!GiveAway(Path("run/qvx-planted")))
        GTEST_SKIP() << "the folder another user made first is not tried without another user (run as root)";
    std::string why;
    // The last row left XDG_CACHE_HOME pointing at a usable folder, yet the result is empty. A
    // runtime directory that is fine itself but holds a bad folder is an error, not a reason to
    // fall back.
    EXPECT_EQ(PrivateRuntimeFolder("qvx-planted", &why), "");
    EXPECT_NE(why.find(Path("run/qvx-planted")), std::string::npos) << why;
}

// A runtime directory others share (/tmp in a container, another user's
// passed on by su) is passed over for the user's cache folder, and the
// reason is said: another user who made the folder there first changes
// nothing.
TEST_F(UserFoldersTest, ARuntimeDirectoryThatIsNotTheUsersOwnAndClosedIsPassedOver)
{
    // The reasons are matched as text: the mode is expected as four octal digits, and the last one
    // stops after "(uid " because the number depends on the machine.
    const struct {
        const char* name;
        mode_t mode;
        bool others;
        const char* reason;  // nullptr: taken
    } cases[] = {
        {"the user's own, closed", 0700, false, nullptr},
        {"shared, sticky and open to all", 01777, false, "is open to other users (mode 1777)"},
        {"the user's own, readable by others", 0755, false, "is open to other users (mode 0755)"},
        {"another user's", 0700, true, "belongs to another user (uid "},
    };
    ::setenv("XDG_CACHE_HOME", Path("cache").c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index comes from its address within the array, so the third row gets "run-2".
        // This needs the loop variable to be a reference; with a copy the subtraction would be
        // meaningless.
        const std::string run = Path(std::string("run-") + std::to_string(&c - cases));
        if (c.others && !OtherUser()) {
            NotRun(c.name);
            continue;
        }
        ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
        // mkdir reduces its mode by the umask, so the exact mode is set with chmod. Without it the
        // 01777 row could end up with fewer bits than its reason text names.
        ASSERT_EQ(::chmod(run.c_str(), c.mode), 0);
        if (c.others) {
            ASSERT_TRUE(GiveAway(run));
        }
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        // Another user was there first (where there is another user).
        if (c.reason != nullptr && c.mode == 01777) {
            if (OtherUser()) {
                ASSERT_EQ(::mkdir((run + "/qvx-test").c_str(), 0777), 0);
                ASSERT_TRUE(GiveAway(run + "/qvx-test"));
            } else {
                // Only the planted folder is left out here. The row itself goes on, since a shared
                // runtime directory must be passed over whether or not somebody has made a folder
                // in it.
                NotRun(std::string(c.name) + ": another user's folder made there first");
            }
        }
        std::string why;
        std::string notice;
        ::testing::internal::CaptureStderr();
        // Standard error is captured around this one call, so the text compared below is what the
        // call itself printed.
        const std::string folder = PrivateRuntimeFolder("qvx-test", &why, &notice);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (c.reason == nullptr) {
            EXPECT_EQ(folder, run + "/qvx-test") << why;
            EXPECT_EQ(notice, "");
        } else {
            // The refused rows share one cache folder: the first of them gets it made, and the
            // later ones must accept it as it stands.
            EXPECT_EQ(folder, Path("cache/qvx-test")) << why;
            EXPECT_NE(notice.find("XDG_RUNTIME_DIR is not used for qvx-test: the folder " + run + " " + c.reason),
                      std::string::npos)
                << notice;
            // An empty notice would be found in any text, so this check means something only
            // together with the one before it, which requires the notice to have content.
            EXPECT_NE(said.find(notice), std::string::npos) << said;
        }
        EXPECT_EQ(ModeOf(folder), 0700u);
    }
    SkipWhatWasNotRun();
}

TEST_F(UserFoldersTest, LogsGoToThePrivateStateFolderAndProjectsToTheDocumentsFolder)
{
    ::setenv("HOME", Path("home").c_str(), 1);
    // These first expectations are for HOME alone. The XDG variables set further down take
    // precedence over it, so they must not be set yet at this point.
    EXPECT_EQ(qvx::files::StateFolder(), Path("home/.local/state/quivex"));
    EXPECT_EQ(ModeOf(Path("home/.local/state/quivex")), 0700u);
    EXPECT_EQ(qvx::files::DocumentsFolder(), Path("home/Documents"));

    ::setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", Path("papers").c_str(), 1);
    EXPECT_EQ(qvx::files::StateFolder(), Path("state/quivex"));
    // The documents path is used as given, without the "quivex" part that is added to the state
    // path.
    EXPECT_EQ(qvx::files::DocumentsFolder(), Path("papers"));

    // A state folder left open to others is not used for logs.
    ASSERT_EQ(::chmod(Path("state/quivex").c_str(), 0777), 0);
    std::string why;
    // The folder exists because the earlier call made it. Its mode is not quietly tightened again:
    // the caller gets an empty path and the reason.
    EXPECT_EQ(qvx::files::StateFolder(&why), "");
    EXPECT_NE(why.find("open to other users"), std::string::npos) << why;
}

}  // namespace
