/*
 * Keeps the process's one adapter library behind a mutex and creates it when first asked for: the
 * virtual one if the environment variable is set and parses, else the system's. Installing null
 * empties the slot, so the next Adapters() call chooses again.
 */
#include "platform/usb/AdapterLibrary.h"

#include <cstdlib>
#include <mutex>

#include "platform/usb/SystemAdapterLibrary.h"
#include "platform/usb/VirtualAdapterLibrary.h"

namespace qvx::usb {

namespace {

constexpr const char* kVirtualAdaptersVariable = "QVX_VIRTUAL_USB_ADAPTERS";

std::mutex& InstalledLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Library>& Installed()
{
    static std::shared_ptr<Library> library;
    return library;
}

std::shared_ptr<Library> FromEnvironment()
{
    const char* text = std::getenv(kVirtualAdaptersVariable);
    if (text != nullptr) {
        if (auto adapters = VirtualAdapterLibrary::Parse(text))
            return std::make_shared<VirtualAdapterLibrary>(std::move(*adapters));
    }
    return std::make_shared<SystemAdapterLibrary>();
}

}  // namespace

std::shared_ptr<Library> Adapters()
{
    std::lock_guard guard(InstalledLock());
    std::shared_ptr<Library>& library = Installed();
    if (!library)
        library = FromEnvironment();
    // Returned as a shared owner, so a caller's library survives a later InstallAdapters().
    return library;
}

void InstallAdapters(std::shared_ptr<Library> library)
{
    std::lock_guard guard(InstalledLock());
    Installed() = std::move(library);
}

}  // namespace qvx::usb
