// An export replaces the file the user named and nothing else: a legal long
// name, the replaced file's mode, a link of the user's written through, a
// link another user planted refused.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/framework/files/ExportFile.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct Folder {
    Folder()
    {
        std::string name = (fs::temp_directory_path() / "qvx-export-XXXXXX").string();
        path = ::mkdtemp(name.data()) != nullptr ? fs::path(name) : fs::path();
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

TEST(ExportFile, ReplacesOnlyTheFileTheUserNamedAndKeepsItsMode)
{
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody != nullptr && ::geteuid() == 0) << "another user is needed: run as root";
    // A new export is an ordinary file under the usual mask.
    const mode_t mask = ::umask(022);
    const std::string longName = std::string(NAME_MAX - 4, 'e') + ".txt";
    const struct {
        const char* name;
        // Makes what the folder holds; answers the name the export is given.
        std::function<std::string(const fs::path&)> prepare;
        bool written;
        const char* changed;    // the file that takes the export
        const char* untouched;  // a file that must keep "precious", or null
        unsigned mode;          // of the written file
    } cases[] = {
        {"a new file", [](const fs::path&) { return std::string("new.txt"); }, true, "new.txt", nullptr, 0644},
        {"the longest legal name", [&](const fs::path&) { return longName; }, true, nullptr, nullptr, 0644},
        {"a private file keeps its mode",
         [](const fs::path& f) {
             Write(f / "private.txt", "old\n");
             ::chmod((f / "private.txt").c_str(), 0600);
             return std::string("private.txt");
         },
         true, "private.txt", nullptr, 0600},
        {"a link the user chose is written through",
         [](const fs::path& f) {
             fs::create_directory(f / "real");
             Write(f / "real" / "log.txt", "old\n");
             ::chmod((f / "real" / "log.txt").c_str(), 0640);
             fs::create_symlink("real/log.txt", f / "link.txt");
             return std::string("link.txt");
         },
         true, "real/log.txt", nullptr, 0640},
        {"a link another user planted in a shared folder",
         [&](const fs::path& f) {
             Write(f / "victim.txt", "precious");
             ::chmod(f.c_str(), 01777);
             fs::create_symlink(f / "victim.txt", f / "planted.txt");
             EXPECT_EQ(::lchown((f / "planted.txt").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             return std::string("planted.txt");
         },
         false, nullptr, "victim.txt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        ASSERT_FALSE(folder.path.empty());
        const fs::path target = folder.path / c.prepare(folder.path);
        std::string why;
        EXPECT_EQ(qvx_files::WriteWholeFile(target.string(), "exported\n", &why), c.written) << why;
        const fs::path changed = c.changed != nullptr ? folder.path / c.changed : target;
        if (c.written) {
            EXPECT_EQ(Read(changed), "exported\n");
            struct stat info {};
            ASSERT_EQ(::stat(changed.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.mode);
            if (c.changed != nullptr && changed != target)
                EXPECT_TRUE(fs::is_symlink(target)) << "the link stays";
        } else {
            EXPECT_NE(why.find("symbolic link of another user"), std::string::npos) << why;
            // An export is no project: the reason speaks of the file.
            EXPECT_EQ(why.rfind("The file " + target.string() + " could not be written: ", 0), 0u) << why;
        }
        if (c.untouched != nullptr)
            EXPECT_EQ(Read(folder.path / c.untouched), "precious");
        // Nothing temporary is left beside it.
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            ++files;
        }
        EXPECT_GT(files, 0);
    }
    ::umask(mask);
}

}  // namespace
