/*
 * Exercises a registry kept in text files, one per root key, through the CRegKey wrapper, the raw
 * Reg calls and the in-memory node tree. The fixture points QVX_REGISTRY_DIR at a new folder
 * before each of its tests, so keys written by one test are not seen by another. Tests either
 * write through a key and read back through a second one or from the file itself, or they plant a
 * file and watch how calls react. Failures are judged by the returned code together with
 * RegLastErrorText, which describes the latest call and so has to be read before the next one.
 */
#include "platform/registry/Registry.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/RegistryKeyNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh registry folder.
class RegistryTest : public ::testing::Test {
protected:
    // The variable has to be set before a test's first registry call. mkdtemp makes the folder
    // with mode 0700, which matters because a folder that others may write is refused.
    void SetUp() override
    {
        char tmpl[] = "/tmp/qvxregXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ::setenv("QVX_REGISTRY_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("QVX_REGISTRY_DIR");
        fs::remove_all(m_dir);
    }
    std::string file(const char* root) const { return m_dir + "/" + root + ".reg"; }
    // Reads in binary so that contents can be compared byte for byte. A file that cannot be opened
    // gives an empty string rather than an error.
    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string m_dir;
};

TEST_F(RegistryTest, ValuesOfEachTypeSurviveReopen)
{
    using namespace std::string_literals;
    // The s suffix keeps the literal's full length. As a plain C string the text would end at the
    // embedded NUL, and the part after it would never be tested.
    const std::string text = "with \"quotes\", \\ back\\slash, a\nnewline, \x01\x7f\xff and \0 nul"s;
    const std::vector<BYTE> blob = {0, 1, 0x7f, 0x80, 0xff, '\n', ']', '"'};
    // The name holds characters that mean something in the file, such as the bracket that closes a
    // key line, so it comes back intact only if the writer escapes them and the reader undoes it.
    const std::string keyName = std::string("Odd%Name\x02") + "]";
    {
        CRegKey key;
        DWORD disposition = 0;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "Software\\Quivex\\Test", KEY_ALL_ACCESS, &disposition), ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
        EXPECT_EQ(key.SetStringValue("Text", text), ERROR_SUCCESS);
        // A null name and an empty name both mean the key's default value: it is written with null
        // here and read with an empty name below.
        EXPECT_EQ(key.SetStringValue(nullptr, "default"), ERROR_SUCCESS);
        EXPECT_EQ(key.SetStringValue("Expand", "%HOME%/x", REG_EXPAND_SZ), ERROR_SUCCESS);
        EXPECT_EQ(key.SetDWORDValue("Number", 0xDEADBEEF), ERROR_SUCCESS);
        EXPECT_EQ(key.SetQWORDValue("Big", 0x0123456789ABCDEFull), ERROR_SUCCESS);
        EXPECT_EQ(key.SetBinaryValue("Blob", blob.data(), static_cast<DWORD>(blob.size())), ERROR_SUCCESS);
        EXPECT_EQ(key.SetBinaryValue("Empty", nullptr, 0), ERROR_SUCCESS);
        // The arguments are subkey, data and value name, in that order. The call makes the subkey,
        // which is opened further down and asked for "V\W".
        EXPECT_EQ(key.SetKeyValue(keyName.c_str(), "x\"y", "v\\w"), ERROR_SUCCESS);
        // Same name in another case replaces the value and keeps the first spelling.
        EXPECT_EQ(key.SetDWORDValue("NUMBER", 7), ERROR_SUCCESS);
    }
    CRegKey key;
    // The path is spelled in another case than at creation and must lead to the same key.
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "software\\QUIVEX\\test"), ERROR_SUCCESS);
    std::string s;
    EXPECT_EQ(key.QueryStringValue("text", s), ERROR_SUCCESS);
    EXPECT_EQ(s, text);
    EXPECT_EQ(key.QueryStringValue("", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "default");
    DWORD type = 0;
    std::vector<BYTE> raw;
    EXPECT_EQ(key.QueryValue("Expand", type, raw), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    DWORD number = 0;
    EXPECT_EQ(key.QueryDWORDValue("Number", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);
    ULONGLONG big = 0;
    EXPECT_EQ(key.QueryQWORDValue("Big", big), ERROR_SUCCESS);
    EXPECT_EQ(big, 0x0123456789ABCDEFull);
    std::vector<BYTE> got;
    EXPECT_EQ(key.QueryBinaryValue("Blob", got), ERROR_SUCCESS);
    EXPECT_EQ(got, blob);
    // The vector still holds the blob from the query before, so an empty result also shows that
    // old contents are cleared.
    EXPECT_EQ(key.QueryBinaryValue("Empty", got), ERROR_SUCCESS);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(key.QueryDWORDValue("Text", number), ERROR_INVALID_PARAMETER) << "type mismatch";
    EXPECT_EQ(key.QueryStringValue("Missing", s), ERROR_FILE_NOT_FOUND);

    CRegKey odd;
    ASSERT_EQ(odd.Open(key, keyName.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(odd.QueryStringValue("V\\W", s), ERROR_SUCCESS);
    EXPECT_EQ(s, "x\"y");
    std::string name;
    // Values are listed in creation order: Text, the default, Expand, Number. Index 3 is therefore
    // Number, and the later write as "NUMBER" neither moved nor renamed it.
    EXPECT_EQ(key.EnumValue(3, name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Number") << "first spelling kept";

    // The raw call: size query, too small a buffer, terminating NUL of texts.
    DWORD size = 0;
    // With no buffer the call only reports the size. For a text this counts the terminating NUL: 7
    // letters of "default" plus 1 gives 8.
    ASSERT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    BYTE small[4];
    DWORD smallSize = sizeof small;
    // A buffer that is too small is an error, but the size variable is still set to the 8 bytes
    // needed, so a caller can allocate and try again.
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, small, &smallSize), ERROR_MORE_DATA);
    EXPECT_EQ(smallSize, 8u);
    BYTE buf[8];
    // Here size is an input as well: it still holds the 8 from the size query and tells the call
    // how large buf is.
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), std::string("default", 8));
    // A REG_DWORD must be exactly 4 bytes, so 3 are refused when written instead of surfacing
    // later as a bad read.
    EXPECT_EQ(RegSetValueEx(key, "Bad", 0, REG_DWORD, buf, 3), ERROR_INVALID_PARAMETER);

    // The file is text a person can read.
    const std::string content = slurp(file("HKEY_CURRENT_USER"));
    EXPECT_NE(content.find("[Software\\Quivex\\Test]\n\"Text\"="), std::string::npos) << content;
    EXPECT_NE(content.find("\n\"Number\"=dword:00000007\n"), std::string::npos) << content;
    EXPECT_FALSE(fs::exists(file("HKEY_LOCAL_MACHINE"))) << "roots are separate files";
}

TEST_F(RegistryTest, DeleteAndEnumerate)
{
    CRegKey root;
    ASSERT_EQ(root.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quivex"), ERROR_SUCCESS);
    // The first path also creates the levels between, "b" and "b\deep". Only "b" is a direct
    // subkey, so the counts below expect three, and the unsorted order lets the sorting show.
    for (const char* sub : {"b\\deep\\deeper", "C", "a"}) {
        CRegKey k;
        ASSERT_EQ(k.Create(root, sub), ERROR_SUCCESS);
    }
    for (const char* v : {"z", "y", "x"})
        ASSERT_EQ(root.SetDWORDValue(v, 1), ERROR_SUCCESS);

    auto keys = [&] {
        std::vector<std::string> out;
        std::string name;
        // The loop ends at the first result other than success, so an error in the middle would
        // show up as a list that is too short.
        for (DWORD i = 0; root.EnumKey(i, name) == ERROR_SUCCESS; ++i)
            out.push_back(name);
        return out;
    };
    auto values = [&] {
        std::vector<std::string> out;
        std::string name;
        for (DWORD i = 0; root.EnumValue(i, name) == ERROR_SUCCESS; ++i)
            out.push_back(name);
        return out;
    };
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "b", "C"})) << "keys in name order, case folded";
    EXPECT_EQ(values(), (std::vector<std::string>{"z", "y", "x"})) << "values in creation order";
    DWORD subKeys = 0, valueCount = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKey(root, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &valueCount, nullptr,
                              &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(valueCount, 3u);
    // The longest data is one DWORD, hence 4 bytes.
    EXPECT_EQ(maxData, 4u);
    char tiny[1];
    DWORD cch = sizeof tiny;
    // The name "a" needs two characters with its NUL, one more than the buffer holds. The next
    // call fails for another reason: with three subkeys the last valid index is 2.
    EXPECT_EQ(RegEnumKeyEx(root, 0, tiny, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(RegEnumKeyEx(root, 3, tiny, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    EXPECT_EQ(root.DeleteValue("Y"), ERROR_SUCCESS);
    EXPECT_EQ(root.DeleteValue("y"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(values(), (std::vector<std::string>{"z", "x"}));

    // A plain delete takes only a key without subkeys, and "b" still has "deep". The recursive
    // delete below takes the whole branch.
    EXPECT_EQ(root.DeleteSubKey("B"), ERROR_ACCESS_DENIED) << "has subkeys";
    CRegKey held;
    // This handle is opened before its key is deleted and kept open on purpose. Writing through it
    // later must fail with its own error and must not bring the key back.
    ASSERT_EQ(held.Open(root, "b\\deep"), ERROR_SUCCESS);
    EXPECT_EQ(root.RecurseDeleteKey("B"), ERROR_SUCCESS);
    EXPECT_EQ(root.DeleteSubKey("c"), ERROR_SUCCESS);
    EXPECT_EQ(root.DeleteSubKey("c"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(keys(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(held.SetDWORDValue("v", 1), ERROR_KEY_DELETED) << "a handle to a deleted key";
    CRegKey gone;
    EXPECT_EQ(gone.Open(root, "b\\deep\\deeper"), ERROR_FILE_NOT_FOUND);

    // A null subkey name means the contents of the key itself: subkeys and values go, but the key
    // remains and can be opened again below.
    EXPECT_EQ(RegDeleteTree(root, nullptr), ERROR_SUCCESS) << "empties the key itself";
    EXPECT_TRUE(keys().empty());
    EXPECT_TRUE(values().empty());
    CRegKey still;
    EXPECT_EQ(still.Open(HKEY_LOCAL_MACHINE, "Software\\Quivex"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    constexpr int kPerProcess = 60;
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "Shared"), ERROR_SUCCESS);
    // Closed before the fork so that the children do not inherit an open handle. Each child opens
    // the key itself for every write, as unrelated programs would.
    key.Close();
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child counts failures instead of using test assertions, whose results would stay in
        // its own copy of memory. It leaves through _exit, so it neither continues with the
        // parent's tests nor flushes output buffers copied from the parent.
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < kPerProcess; ++i) {
                CRegKey k;
                const std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
                if (k.Open(HKEY_CURRENT_USER, "Shared") != ERROR_SUCCESS ||
                    k.SetDWORDValue(name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS)
                    ++failures;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Shared"), ERROR_SUCCESS);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kPerProcess; ++i) {
            // Stored values run from 0 to 59, so 999 cannot be mistaken for one if the query
            // leaves the variable untouched. All 2 x 60 values must be there; a writer saving from
            // a stale copy would lose some of the other's.
            DWORD v = 999;
            const std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
            EXPECT_EQ(key.QueryDWORDValue(name.c_str(), v), ERROR_SUCCESS) << name;
            EXPECT_EQ(v, static_cast<DWORD>(i));
        }
    }
}

TEST_F(RegistryTest, DamagedFileIsReportedAndLeftAlone)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "CLSID\\{1}"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(nullptr, "Class"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue("N", 5), ERROR_SUCCESS);
    key.Close();
    // A file the registry wrote itself. The first and last rows are derived from it, so there the
    // cut or the added text is the only thing wrong.
    const std::string whole = slurp(file("HKEY_CLASSES_ROOT"));

    struct Case {
        const char* what;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"cut short", whole.substr(0, whole.size() - 6)},
        {"empty", ""},
        {"garbled value", "QUIVEX REGISTRY 1\n[CLSID]\n\"N\"=dword:zz\nEND\n"},
        {"garbled key", "QUIVEX REGISTRY 1\n[CLSID\n@=\"x\"\nEND\n"},
        {"backslash inside a key name", "QUIVEX REGISTRY 1\n[CLSID\\a%5cb]\n@=\"x\"\nEND\n"},
        {"open quote", "QUIVEX REGISTRY 1\n[CLSID]\n@=\"x\nEND\n"},
        {"no header", "[CLSID]\nEND\n"},
        {"text after end", whole + "junk\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block closes the stream, so the bytes are in the file before the registry
            // opens it.
            std::ofstream out(file("HKEY_CLASSES_ROOT"), std::ios::binary | std::ios::trunc);
            out << c.content;
        }
        CRegKey k;
        EXPECT_EQ(k.Open(HKEY_CLASSES_ROOT, "CLSID"), ERROR_REGISTRY_CORRUPT);
        EXPECT_NE(RegLastErrorText().find("HKEY_CLASSES_ROOT.reg is damaged"), std::string::npos) << RegLastErrorText();
        // Writing calls have to read the file first and stop at the damage. If they started from
        // an empty tree instead, saving would replace what could still be rescued by hand.
        EXPECT_EQ(k.Create(HKEY_CLASSES_ROOT, "Other"), ERROR_REGISTRY_CORRUPT);
        HKEY root = HKEY_CLASSES_ROOT;
        EXPECT_EQ(RegSetValueEx(root, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("a"), 2), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(slurp(file("HKEY_CLASSES_ROOT")), c.content) << "never overwritten";
    }
    // The other roots work on.
    EXPECT_EQ(key.Create(HKEY_CURRENT_USER, "Fine"), ERROR_SUCCESS);
    // A successful call clears the error text, so an old message is not taken for a new one.
    EXPECT_TRUE(RegLastErrorText().empty());
}

TEST_F(RegistryTest, KeyDepthIsBoundedInFilesAndCalls)
{
    // Builds a key line with the given number of levels: 3 gives [a\a\a].
    auto keyLine = [](std::size_t levels) {
        std::string line = "[a";
        for (std::size_t i = 1; i < levels; ++i)
            line += "\\a";
        return line + "]\n";
    };
    struct Case {
        std::size_t levels;
        LONG expected;
    };
    // 512 is the deepest path accepted and 513 the first refused. 300000 shows that a hostile
    // depth ends in the same orderly error and does not exhaust the stack.
    for (const Case& c :
         {Case{512, ERROR_SUCCESS}, Case{513, ERROR_REGISTRY_CORRUPT}, Case{300000, ERROR_REGISTRY_CORRUPT}}) {
        SCOPED_TRACE(c.levels);
        const std::string content = "QUIVEX REGISTRY 1\n" + keyLine(c.levels) + "@=\"deep\"\nEND\n";
        {
            std::ofstream out(file("HKEY_CURRENT_USER"), std::ios::binary | std::ios::trunc);
            out << content;
        }
        CRegKey k;
        EXPECT_EQ(k.Open(HKEY_CURRENT_USER, "a"), c.expected);
        if (c.expected != ERROR_SUCCESS) {
            EXPECT_NE(RegLastErrorText().find("line 2: a key path with more than 512 levels"), std::string::npos)
                << RegLastErrorText();
            EXPECT_EQ(slurp(file("HKEY_CURRENT_USER")), content) << "never overwritten";
        }
    }

    // Calls create keys down to the bound and no further, so they never write a file that
    // every reader would refuse.
    fs::remove(file("HKEY_CURRENT_USER"));
    std::string path = "a";
    // The path starts with one level and gains 510 more, so parent is at level 511, "b" below it
    // at 512 and "c" at 513.
    for (int i = 1; i < 511; ++i)
        path += "\\a";
    CRegKey parent;
    ASSERT_EQ(parent.Create(HKEY_CURRENT_USER, path.c_str()), ERROR_SUCCESS);
    CRegKey deepest, tooDeep;
    EXPECT_EQ(deepest.Create(parent, "b"), ERROR_SUCCESS) << "level 512";
    // The depth is counted from the root, not from the key the call starts at: a single new level
    // below an open key is refused just like the full path is further down.
    EXPECT_EQ(tooDeep.Create(deepest, "c"), ERROR_BADKEY) << "level 513";
    EXPECT_NE(RegLastErrorText().find("more than 512 levels"), std::string::npos) << RegLastErrorText();
    EXPECT_EQ(tooDeep.Create(HKEY_CURRENT_USER, (path + "\\b\\c").c_str()), ERROR_BADKEY);
    EXPECT_EQ(deepest.SetDWORDValue("v", 1), ERROR_SUCCESS);
    CRegKey reopened;
    EXPECT_EQ(reopened.Open(HKEY_CURRENT_USER, (path + "\\B").c_str()), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "A"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, FileSizeIsBoundedWhenReadAndWhenWritten)
{
    // 64 shifted left by 20 is 67108864 bytes, that is 64 MiB.
    constexpr std::size_t kLimit = std::size_t{64} << 20;
    // A file that is whole and well formed but larger than the limit is refused unread.
    const std::string head = "QUIVEX REGISTRY 1\n[Big]\n@=\"x\"\n;";
    const std::string tail = "\nEND\n";
    {
        std::ofstream out(file("HKEY_CURRENT_USER"), std::ios::binary | std::ios::trunc);
        // The filler brings head, filler and tail to exactly one byte over the limit, so size is
        // the only ground for refusing the file.
        out << head << std::string(kLimit + 1 - head.size() - tail.size(), 'c') << tail;
    }
    CRegKey big;
    EXPECT_EQ(big.Open(HKEY_CURRENT_USER, "Big"), ERROR_REGISTRY_CORRUPT);
    EXPECT_NE(RegLastErrorText().find("HKEY_CURRENT_USER.reg is damaged (larger than 64 MiB)"), std::string::npos)
        << RegLastErrorText();
    fs::remove(file("HKEY_CURRENT_USER"));

    // A change that would make the file larger is refused and writes nothing.
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "Blobs"), ERROR_SUCCESS);
    const std::string before = slurp(file("HKEY_CURRENT_USER"));
    // At three characters per byte, 22369621 + 1024 bytes take 67111935 characters, just above the
    // limit of 67108864, although the blob itself is only about a third of it.
    const std::vector<BYTE> blob(kLimit / 3 + 1024, 0xAB);  // "ab," per byte in the file
    EXPECT_EQ(key.SetBinaryValue("Blob", blob.data(), static_cast<DWORD>(blob.size())), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_NE(RegLastErrorText().find("larger than 64 MiB; nothing was written"), std::string::npos)
        << RegLastErrorText();
    EXPECT_EQ(slurp(file("HKEY_CURRENT_USER")), before);
    std::vector<BYTE> got;
    // The refused value must be missing from what later queries see as well, not only from the
    // file.
    EXPECT_EQ(key.QueryBinaryValue("Blob", got), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.SetBinaryValue("Blob", blob.data(), 4096), ERROR_SUCCESS) << "a value that fits";
}

TEST_F(RegistryTest, PredefinedKeysThatDoNotExistHereAreInvalidHandles)
{
    for (const std::uintptr_t value : {0x80000003u, 0x80000005u, 0x80000050u}) {
        SCOPED_TRACE(value);
        const HKEY other = reinterpret_cast<HKEY>(value);  // HKEY_USERS, HKEY_CURRENT_CONFIG, ...
        // Starts out as a non-null dummy, so the null expected below proves that the failing call
        // cleared it.
        HKEY out = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyEx(other, "Software", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(RegCreateKey(other, "Software", &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetValueEx(other, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("a"), 2), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(other), ERROR_SUCCESS) << "closing a predefined key is allowed";
    }
}

TEST(RegistryKeyNodeTest, DeepTreesAreDestroyedWithoutRecursion)
{
    using qvx::registry::RegistryKeyNode;
    // A destructor that called itself for each level would need this many stack frames at once.
    // The test passes by finishing without a crash.
    constexpr int kLevels = 300000;
    // The three rounds cover the ways a deep branch goes away: destroying the root, removing one
    // subkey by name, and clearing the root while it stays alive.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        auto root = std::make_unique<RegistryKeyNode>();
        // This pointer refers to nodes owned by the tree under root, so it must not be used once
        // the tree is taken down below.
        RegistryKeyNode* node = &root->obtainSubkey("top");
        // A second, short branch makes the tree more than a single chain, so teardown has siblings
        // to deal with too.
        root->obtainSubkey("other").obtainSubkey("x");
        for (int i = 0; i < kLevels; ++i)
            node = &node->obtainSubkey(i % 2 ? "a" : "b");
        // Four zero bytes are a DWORD of 0, placed on the deepest node so that the far end carries
        // data.
        node->setValue("v", REG_DWORD, std::string(4, '\0'));
        if (how == 0)
            root.reset();
        else if (how == 1)
            EXPECT_TRUE(root->removeSubkey("TOP"));
        else
            EXPECT_TRUE(root->clear());
    }
}

// The registry names the libraries and programs that get started: a file or
// folder another user could have written is never read or written, and there
// is no fallback to a folder users share.
TEST_F(RegistryTest, FilesAndFoldersAnotherUserCouldHaveWrittenAreRefused)
{
    {
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "QVX_Pellix300.Pellix.7_3_2\\CLSID"), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(nullptr, "{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}"), ERROR_SUCCESS);
    }
    // getpwnam returns a pointer into storage it reuses. The rows read through it later, so
    // another call of that kind before the loop ends could change the ids they use.
    const passwd* nobody = ::getpwnam("nobody");
    // Giving files away needs root. The kernel's permission bits do not hold root back, so the
    // refusals below have to come from the registry's own checks of owner and mode.
    ASSERT_TRUE(nobody != nullptr && ::geteuid() == 0) << "another user is needed: run as root";
    const std::string hkcr = file("HKEY_CLASSES_ROOT");
    ASSERT_TRUE(fs::exists(hkcr)) << "the classes root is " << hkcr;
    const std::string planted = m_dir + "/planted.reg";
    // The rows share one file and one folder, so each undo must restore exactly what its plant
    // changed, or the next row would be refused for the wrong reason.
    const struct {
        const char* name;
        std::function<bool()> plant;
        std::function<void()> undo;
        const char* refusal;
    } cases[] = {
        {"the file is another user's", [&] { return ::chown(hkcr.c_str(), nobody->pw_uid, nobody->pw_gid) == 0; },
         [&] { [[maybe_unused]] int r = ::chown(hkcr.c_str(), 0, 0); }, "not a regular file of this user"},
        {"others may write the file", [&] { return ::chmod(hkcr.c_str(), 0666) == 0; },
         [&] { ::chmod(hkcr.c_str(), 0600); }, "others may write it"},
        {"the file is a link",
         [&] { return ::rename(hkcr.c_str(), planted.c_str()) == 0 && ::symlink(planted.c_str(), hkcr.c_str()) == 0; },
         [&] {
             ::unlink(hkcr.c_str());
             ::rename(planted.c_str(), hkcr.c_str());
         },
         "symbolic link"},
        {"the folder is another user's", [&] { return ::chown(m_dir.c_str(), nobody->pw_uid, nobody->pw_gid) == 0; },
         [&] { [[maybe_unused]] int r = ::chown(m_dir.c_str(), 0, 0); }, "belongs to another user"},
        {"others may write the folder", [&] { return ::chmod(m_dir.c_str(), 01777) == 0; },
         [&] { ::chmod(m_dir.c_str(), 0700); }, "other users may write the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant());
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "QVX_Pellix300.Pellix.7_3_2\\CLSID", 0, KEY_READ, &key),
                  ERROR_ACCESS_DENIED);
        // Read before the next registry call, which would replace the text. It shows that the row
        // was refused for its own reason, since the code is the same for all of them.
        EXPECT_NE(RegLastErrorText().find(c.refusal), std::string::npos) << RegLastErrorText();
        HKEY created = nullptr;
        // Creating must fail as well, but only success is ruled out here; which error comes back
        // is left open.
        EXPECT_NE(
            RegCreateKeyEx(HKEY_CLASSES_ROOT, "Planted", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
            ERROR_SUCCESS);
        c.undo();
        // With the state restored the same key opens again, so a refusal is neither remembered nor
        // has it harmed the file.
        ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "QVX_Pellix300.Pellix.7_3_2\\CLSID", 0, KEY_READ, &key),
                  ERROR_SUCCESS)
            << RegLastErrorText();
        RegCloseKey(key);
    }

    // Without QVX_REGISTRY_DIR, XDG_CONFIG_HOME or a home folder there is no
    // registry, rather than one in a folder others could make first.
    ::unsetenv("QVX_REGISTRY_DIR");
    const char* home = std::getenv("HOME");
    // Copied into a string because the setenv calls that follow may invalidate the pointer from
    // getenv.
    const std::string savedHome = home ? home : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = config ? config : "";
    ::setenv("HOME", (m_dir + "/home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(qvx::registry::registryFolder(), m_dir + "/home/.config/quivex");
    ::setenv("HOME", "relative", 1);
    // rfind with position 0 tests only the start of the text, so this says that a relative HOME
    // must not lead to a folder under /tmp.
    EXPECT_NE(qvx::registry::registryFolder().rfind("/tmp", 0), 0u) << qvx::registry::registryFolder();
    ::setenv("HOME", savedHome.c_str(), 1);
    // The pointer now serves only as a sign that the variable was set before; the value comes from
    // the copy. If it was not set, it stays unset.
    if (config)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

}  // namespace
