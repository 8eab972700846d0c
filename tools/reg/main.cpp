// qvxreg: reads and writes string values of our registry (the folder that
// QVX_REGISTRY_DIR names), for scripts.
//
//   qvxreg get ROOT KEY NAME                prints the value (a text or a number);
//                                           status 1 when it is missing
//   qvxreg set ROOT KEY NAME TEXT           writes it
//   qvxreg default ROOT KEY NAME TEXT       writes it only when there is no value of that name
//   qvxreg set-dword ROOT KEY NAME N        the same with a 32-bit number (what the
//   qvxreg default-dword ROOT KEY NAME N    program's profile numbers are)
//
// ROOT is HKLM, HKCU or HKCR; KEY uses backslashes ("Software\Quivex\Kavelin").

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qvxreg get ROOT KEY NAME | set ROOT KEY NAME TEXT | default ROOT KEY NAME TEXT\n"
                         "       | set-dword ROOT KEY NAME N | default-dword ROOT KEY NAME N\n"
                         "       | get-typed ROOT KEY NAME (prints \"sz TEXT\" or \"dword N\") | delete ROOT KEY NAME\n"
                         "       ROOT: HKLM, HKCU or HKCR\n");
    return 2;
}

HKEY RootOf(const char* name)
{
    if (std::strcmp(name, "HKLM") == 0)
        return HKEY_LOCAL_MACHINE;
    if (std::strcmp(name, "HKCU") == 0)
        return HKEY_CURRENT_USER;
    if (std::strcmp(name, "HKCR") == 0)
        return HKEY_CLASSES_ROOT;
    return nullptr;
}

int Fail(const char* what, LONG rc)
{
    const std::string detail = RegLastErrorText();
    std::fprintf(stderr, "qvxreg: %s failed (%ld)%s%s\n", what, static_cast<long>(rc), detail.empty() ? "" : ": ",
                 detail.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return Usage();
    const std::string verb = argv[1];
    HKEY root = RootOf(argv[2]);
    const char* key = argv[3];
    const char* name = argv[4];
    if (!root)
        return Usage();
    if (verb == "get" && argc == 5) {
        CRegKey k;
        std::string value;
        if (k.Open(root, key, KEY_READ) != ERROR_SUCCESS)
            return 1;
        DWORD number = 0;
        if (k.QueryStringValue(name, value) == ERROR_SUCCESS)
            std::printf("%s\n", value.c_str());
        else if (k.QueryDWORDValue(name, number) == ERROR_SUCCESS)
            std::printf("%lu\n", static_cast<unsigned long>(number));
        else
            return 1;
        return 0;
    }
    if (verb == "get-typed" && argc == 5) {
        // A value with its type, so that it can be put back as it was.
        CRegKey k;
        std::string value;
        DWORD number = 0;
        if (k.Open(root, key, KEY_READ) != ERROR_SUCCESS)
            return 1;
        if (k.QueryStringValue(name, value) == ERROR_SUCCESS)
            std::printf("sz %s\n", value.c_str());
        else if (k.QueryDWORDValue(name, number) == ERROR_SUCCESS)
            std::printf("dword %lu\n", static_cast<unsigned long>(number));
        else
            return 1;
        return 0;
    }
    if (verb == "delete" && argc == 5) {
        // A value that is not there is deleted already.
        CRegKey k;
        if (k.Open(root, key, KEY_READ | KEY_WRITE) != ERROR_SUCCESS)
            return 0;
        const LONG rc = k.DeleteValue(name);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? 0 : Fail("deleting the value", rc);
    }
    const bool dword = verb == "set-dword" || verb == "default-dword";
    if ((verb == "set" || verb == "default" || dword) && argc == 6) {
        DWORD number = 0;
        if (dword) {
            const std::string_view text = argv[5];
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (ec != std::errc() || end != text.data() + text.size())
                return Usage();
        }
        CRegKey k;
        if (verb == "default" || verb == "default-dword") {
            // Any value of that name is the user's: it stays, whatever its type.
            DWORD type = 0;
            std::vector<BYTE> data;
            if (k.Open(root, key, KEY_READ) == ERROR_SUCCESS && k.QueryValue(name, type, data) == ERROR_SUCCESS)
                return 0;
            k.Close();
        }
        if (LONG rc = k.Create(root, key); rc != ERROR_SUCCESS)
            return Fail("opening the key", rc);
        const LONG rc = dword ? k.SetDWORDValue(name, number) : k.SetStringValue(name, argv[5]);
        if (rc != ERROR_SUCCESS)
            return Fail("writing the value", rc);
        return 0;
    }
    return Usage();
}
