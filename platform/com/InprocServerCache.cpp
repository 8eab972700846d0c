/*
 * Loads server libraries on demand, asks them for class objects and closes them once they have
 * been idle long enough. getClassObject finds or loads the library by path, clears its idle time
 * and forwards the request. freeUnused has to be called repeatedly: with a nonzero delay, one call
 * starts the idle time and a later one closes the library. The public methods that touch the map
 * or the settings take the same mutex, which stays held during calls into a server.
 */
#include "platform/com/InprocServerCache.h"

#include <dlfcn.h>

namespace qvx::com {

InprocServerCache& InprocServerCache::instance()
{
    static InprocServerCache* cache = new InprocServerCache;  // outlives every static destructor
    return *cache;
}

HRESULT InprocServerCache::getClassObject(const std::string& path, REFCLSID rclsid, REFIID riid, void** ppv,
                                          std::string& detail)
{
    std::lock_guard lock(m_mutex);
    auto it = m_libraries.find(path);
    if (it == m_libraries.end()) {
        // RTLD_NOW makes unresolved functions fail here, with a message, and not in a later call
        // into the library.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror clears its message when read, so it is called once and the result kept.
            const char* why = ::dlerror();
            detail = "cannot load the server library " + path + ": " + (why ? why : "unknown reason");
            return CO_E_DLLNOTFOUND;
        }
        Library lib;
        lib.handle = handle;
        lib.getClassObject = reinterpret_cast<GetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
        lib.canUnloadNow = reinterpret_cast<CanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
        if (!lib.getClassObject) {
            ::dlclose(handle);
            detail = "the server library " + path + " does not export DllGetClassObject";
            return CO_E_ERRORINDLL;
        }
        it = m_libraries.emplace(path, lib).first;
    }
    it->second.idleSince.reset();  // in use again: the delay starts afresh
    return it->second.getClassObject(rclsid, riid, ppv);
}

void InprocServerCache::freeUnused()
{
    std::lock_guard lock(m_mutex);
    const Clock::time_point at = now();
    for (auto it = m_libraries.begin(); it != m_libraries.end();) {
        Library& lib = it->second;
        // A library without DllCanUnloadNow is kept for good; one that is busy again loses the
        // idle time it had gathered.
        if (!lib.canUnloadNow || lib.canUnloadNow() != S_OK) {
            lib.idleSince.reset();
            ++it;
            continue;
        }
        if (!lib.idleSince)
            lib.idleSince = at;
        // With a delay of 1000 ms and a first S_OK at 0, a call at 400 keeps the library and one
        // at 1000 closes it. A zero delay closes it on the first call.
        if (at - *lib.idleSince < m_unloadDelay) {
            ++it;
            continue;
        }
        ::dlclose(lib.handle);
        it = m_libraries.erase(it);
    }
}

bool InprocServerCache::isLoaded(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    return m_libraries.count(path) != 0;
}

void InprocServerCache::setUnloadDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    // Idle times already running are measured against the new delay at the next freeUnused.
    m_unloadDelay = delay;
}

void InprocServerCache::setClock(std::function<Clock::time_point()> now)
{
    std::lock_guard lock(m_mutex);
    m_now = std::move(now);
}

// Call with m_mutex held, because setClock may replace m_now.
InprocServerCache::Clock::time_point InprocServerCache::now() const
{
    return m_now ? m_now() : Clock::now();
}

}  // namespace qvx::com
