// qvxreg: reads and writes string values of our registry (the folder that
// QVX_REGISTRY_DIR names), for scripts.
//
//   qvxreg get ROOT KEY NAME            prints the value; status 1 when it is missing
//   qvxreg set ROOT KEY NAME TEXT       writes it
//   qvxreg default ROOT KEY NAME TEXT   writes it only when there is no such value
//
// ROOT is HKLM, HKCU or HKCR; KEY uses backslashes ("Software\Quivex\Kavelin").

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qvxreg get ROOT KEY NAME | set ROOT KEY NAME TEXT | default ROOT KEY NAME TEXT\n"
               "       ROOT: HKLM, HKCU or HKCR\n");
  return 2;
}

HKEY RootOf(const char* name) {
  if (std::strcmp(name, "HKLM") == 0) return HKEY_LOCAL_MACHINE;
  if (std::strcmp(name, "HKCU") == 0) return HKEY_CURRENT_USER;
  if (std::strcmp(name, "HKCR") == 0) return HKEY_CLASSES_ROOT;
  return nullptr;
}

int Fail(const char* what, LONG rc) {
  const std::string detail = RegLastErrorText();
  std::fprintf(stderr, "qvxreg: %s failed (%ld)%s%s\n", what, static_cast<long>(rc), detail.empty() ? "" : ": ",
               detail.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const std::string verb = argv[1];
  HKEY root = RootOf(argv[2]);
  const char* key = argv[3];
  const char* name = argv[4];
  if (!root) return Usage();
  if (verb == "get" && argc == 5) {
    CRegKey k;
    std::string value;
    if (k.Open(root, key, KEY_READ) != ERROR_SUCCESS || k.QueryStringValue(name, value) != ERROR_SUCCESS) return 1;
    std::printf("%s\n", value.c_str());
    return 0;
  }
  if ((verb == "set" || verb == "default") && argc == 6) {
    CRegKey k;
    if (verb == "default") {
      std::string value;
      if (k.Open(root, key, KEY_READ) == ERROR_SUCCESS && k.QueryStringValue(name, value) == ERROR_SUCCESS) return 0;
      k.Close();
    }
    if (LONG rc = k.Create(root, key); rc != ERROR_SUCCESS) return Fail("opening the key", rc);
    if (LONG rc = k.SetStringValue(name, argv[5]); rc != ERROR_SUCCESS) return Fail("writing the value", rc);
    return 0;
  }
  return Usage();
}
