/*
 * Turns the command line into one run that registers, unregisters or serves the class and ends in
 * an exit code. While serving, the module's last unlock signals the shutdown watch, whose callback
 * is Quit; Quit sets a flag under the lock and wakes the waiting Serve. The watch lives on Serve's
 * stack, so the module must let go of it before Serve returns.
 */
#include "portsift/ExeModule.h"

#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/LocalServer.h"
#include "platform/com/TextConversion.h"
#include "platform/files/OwnFile.h"
#include "portsift/PortsiftClassFactory.h"
#include "portsift/PortsiftCommandLine.h"
#include "portsift/VirtualPortsifter.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

std::string ProgramPath(const char* argv0)
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero, so the string is built from the returned length.
    if (n <= 0)
        return argv0 ? argv0 : "";
    return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace

CExeModule::CExeModule()
    : m_module{{&CVirtualPortsifter::Registration(), &qvx::com::CreateComObject<CVirtualPortsifter>}}
{
}

int CExeModule::ExitCodeOf(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return 0;
    // 0x80070005 gives 5; 0x80040200 has low bits 0 and gives 1, so it cannot pass for success.
    const int low = static_cast<int>(static_cast<std::uint32_t>(hr) & 0xFFu);
    return low != 0 ? low : 1;
}

int CExeModule::Run(int argc, char** argv)
{
    CoInitialize(nullptr);
    int code = 0;
    switch (ParsePortsiftCommandLine(JoinCommandLine(argc, argv))) {
    case PortsiftAction::Register:
        code = Register(ProgramPath(argc > 0 ? argv[0] : nullptr));
        break;
    case PortsiftAction::Unregister:
        code = Unregister();
        break;
    case PortsiftAction::Serve:
        code = Serve();
        break;
    }
    CoUninitialize();
    return code;
}

int CExeModule::Register(const std::string& programPath)
{
    return ExitCodeOf(m_module.RegisterServer(programPath));
}

int CExeModule::Unregister()
{
    return ExitCodeOf(m_module.UnregisterServer());
}

void CExeModule::Log(const std::string& line)
{
    // Standard error comes first, so the line gets out even when the log cannot be opened.
    std::fprintf(stderr, "Portsift: %s\n", line.c_str());
    std::string path;
    std::string why;
    const int fd = qvx::files::OpenDebugLog({}, kLogName, true, true, &path, &why);
    if (fd < 0) {
        std::fprintf(stderr, "Portsift: the log %s is not written: %s\n", path.c_str(), why.c_str());
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const std::string text = std::string(stamp) + " [" + std::to_string(::getpid()) + "] " + line + "\n";
    if (const int error = qvx::files::WriteAll(fd, text); error != 0)
        std::fprintf(stderr, "Portsift: the log %s is not written: %s\n", path.c_str(), std::strerror(error));
    ::close(fd);
}

int CExeModule::Serve(CShutdownWatch::Clock* clock, std::chrono::milliseconds linger)
{
    // A runtime folder passed over (shared, or another user's) is said where the user finds it.
    {
        std::string why;
        std::string notice;
        qvx::com::LocalServerFolder(&why, &notice);
        if (!notice.empty())
            Log(notice);
    }
    {
        std::lock_guard guard(m_lock);
        // Clears the flag left by an earlier run, which would end this one at once; a Quit counts
        // only from here on.
        m_quit = false;
    }
    CShutdownWatch watch([this] { return static_cast<long>(m_module.GetLockCount()); }, [this] { Quit(); }, clock);
    // The callback refers to the local `watch`, so both ways out below clear it.
    m_module.SetOnLastUnlock([&watch] { watch.Signal(); });
    // Without the watch the server simply never ends by itself.
    watch.Start();

    IClassFactory* factory = nullptr;
    HRESULT hr = qvx::com::CreateComObject<CPortsiftClassFactory>(nullptr, nullptr, IID_IClassFactory,
                                                                  reinterpret_cast<void**>(&factory), m_module);
    DWORD cookie = 0;
    if (SUCCEEDED(hr)) {
        hr = CoRegisterClassObject(CLSID_VirtualPortsifter, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        // Drops the reference from creation; a successful registration holds its own.
        factory->Release();
    }
    if (FAILED(hr)) {
        IErrorInfo* info = nullptr;
        // Stands as the reason when no error description can be had.
        std::string why = "cannot serve its class";
        if (GetErrorInfo(0, &info) == S_OK && info) {
            BSTR text = nullptr;
            if (SUCCEEDED(info->GetDescription(&text)) && text)
                why = qvx::com::utf16ToUtf8(text);
            SysFreeString(text);
            info->Release();
        }
        Log(why);
        watch.Stop();
        m_module.SetOnLastUnlock(nullptr);
        return 1;
    }
    {
        std::unique_lock lock(m_lock);
        // Testing the flag covers a Quit that came before the wait as well as spurious wake-ups.
        m_changed.wait(lock, [this] { return m_quit; });
    }
    // Revoked first, so no new client is handed the factory while the watch is taken down.
    CoRevokeClassObject(cookie);
    watch.Stop();
    m_module.SetOnLastUnlock(nullptr);
    std::this_thread::sleep_for(linger);
    return 0;
}

void CExeModule::Quit()
{
    // Setting the flag under the lock keeps the wake-up from falling between the waiter's test and
    // its sleep.
    std::lock_guard guard(m_lock);
    m_quit = true;
    m_changed.notify_all();
}
