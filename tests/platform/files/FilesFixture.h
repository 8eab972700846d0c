#pragma once
// A temporary folder of its own for each test, the environment variables the
// folder rules read saved and put back, and "another user" for planted files
// (the tests run as root: nobody's files are another user's).

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            ::unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }

    // A user the test does not run as, when there is one to give files to.
    static std::optional<std::pair<uid_t, gid_t>> OtherUser()
    {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || nobody->pw_uid == ::geteuid() || ::geteuid() != 0)
            return std::nullopt;
        return std::make_pair(nobody->pw_uid, nobody->pw_gid);
    }
    static bool GiveAway(const std::string& path)
    {
        const auto other = OtherUser();
        return other && ::lchown(path.c_str(), other->first, other->second) == 0;
    }
    static mode_t ModeOf(const std::string& path)
    {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }

    // A case of a table that needs another user, left out when there is
    // none; the rest of the table still runs.
    void NotRun(const std::string& name) { notRun_ += (notRun_.empty() ? "" : "; ") + name; }
    // At the end of a test: marks it skipped, naming what was left out and
    // why, when anything was.
    void SkipWhatWasNotRun()
    {
        if (!notRun_.empty())
            GTEST_SKIP() << "not run without another user to give files to (run as root): " << notRun_;
    }

    std::string root_;
    std::string notRun_;
    std::map<std::string, std::optional<std::string>> saved_;
};
