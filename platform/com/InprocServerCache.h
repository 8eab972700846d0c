#pragma once
// The in-process server libraries loaded so far, each loaded once and kept until it agrees to be
// unloaded.
//
// A library is unloaded only on a freeUnused call that comes at least the unload delay after its
// DllCanUnloadNow first answered S_OK, with no use in between: the thread that released the last
// object may still be returning through the library's code when the count reaches zero.

#include "platform/com/Guid.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qvx::com {

class InprocServerCache {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDefaultUnloadDelay{1000};

    static InprocServerCache& instance();

    // Loads the library when needed and asks its DllGetClassObject. A library that cannot be
    // loaded answers CO_E_DLLNOTFOUND, one without the export CO_E_ERRORINDLL; detail says why.
    HRESULT getClassObject(const std::string& path, REFCLSID rclsid, REFIID riid, void** ppv, std::string& detail);
    // Closes every library whose DllCanUnloadNow has answered S_OK for the unload delay.
    void freeUnused();
    bool isLoaded(const std::string& path);

    // For tests: the delay, and the clock it is measured with (null: the steady clock).
    void setUnloadDelay(std::chrono::milliseconds delay);
    void setClock(std::function<Clock::time_point()> now);

private:
    using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
    using CanUnloadNowFn = HRESULT (*)();
    struct Library {
        void* handle = nullptr;
        GetClassObjectFn getClassObject = nullptr;
        CanUnloadNowFn canUnloadNow = nullptr;
        std::optional<Clock::time_point> idleSince;  // when DllCanUnloadNow first answered S_OK
    };

    Clock::time_point now() const;

    std::recursive_mutex m_mutex;  // a server's DllGetClassObject may create other objects
    std::map<std::string, Library> m_libraries;
    std::chrono::milliseconds m_unloadDelay = kDefaultUnloadDelay;
    std::function<Clock::time_point()> m_now;
};

}  // namespace qvx::com
