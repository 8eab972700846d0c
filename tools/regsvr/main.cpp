// qvxregsvr [-u] <library.so>: registers (or with -u unregisters) a COM server library by
// calling its DllRegisterServer (DllUnregisterServer).

#include "platform/com/ComError.h"
#include "platform/registry/Registry.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

int main(int argc, char** argv)
{
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0)
            unregister = true;
        else if (!library)
            library = argv[i];
        else
            library = nullptr, i = argc;  // a second library name is a usage error
    }
    if (!library || argc > 3) {
        std::fprintf(stderr, "usage: qvxregsvr [-u] <library.so>\n");
        return 2;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // A relative name is a file in or below the current folder, never a library search.
    std::string path = library;
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "qvxregsvr: cannot load %s: %s\n", library, ::dlerror());
        return 1;
    }
    using EntryFn = HRESULT (*)();
    auto fn = reinterpret_cast<EntryFn>(::dlsym(handle, entry));
    if (!fn) {
        std::fprintf(stderr, "qvxregsvr: %s does not export %s\n", library, entry);
        ::dlclose(handle);
        return 1;
    }
    const HRESULT hr = fn();
    if (FAILED(hr)) {
        const std::string detail = RegLastErrorText();
        std::fprintf(stderr, "qvxregsvr: %s in %s failed: 0x%08X (%s)%s%s\n", entry, library, static_cast<unsigned>(hr),
                     qvx::com::HResultMessage(hr).c_str(), detail.empty() ? "" : ": ", detail.c_str());
        ::dlclose(handle);
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entry, library);
    ::dlclose(handle);
    return 0;
}
