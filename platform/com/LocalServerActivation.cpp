#include "platform/com/LocalServerActivation.h"

#include "platform/com/ClassFactoryProxy.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/LocalServer.h"
#include "platform/com/TextConversion.h"
#include "platform/files/OwnFile.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace qvx::com {

namespace {

HRESULT Fail(HRESULT hr, const std::string& why)
{
    return ReportError(u"COM", IID_IClassFactory, utf8ToUtf16(why), hr);
}

// Starts `program -Embedding` in a session of its own, not as our child (it outlives us and
// leaves no zombie). Answers 0 or the errno of the failed start.
int StartDetached(const std::string& program)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const char* logPath = std::getenv("QVX_COM_SERVER_LOG");
    // Appended to a regular file of the user's only, never through a planted link.
    const int log = logPath && *logPath ? qvx::files::OpenOwnFile(logPath, qvx::files::OwnFileMode::CreateAppend) : -1;
    std::vector<char> path(program.begin(), program.end());
    path.push_back('\0');
    char embedding[] = "-Embedding";
    char* argv[] = {path.data(), embedding, nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(log >= 0 ? log : null, 2);
        }
        ::execv(argv[0], argv);
        const int error = errno;
        [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = child < 0 ? errno : 0;
    ::close(report[1]);
    if (null >= 0)
        ::close(null);
    if (log >= 0)
        ::close(log);
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    int error = forkError;
    if (child > 0) {
        // End of file: the program runs (the pipe closed on exec).
        ssize_t n;
        while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (n != static_cast<ssize_t>(sizeof error))
            error = 0;
    }
    ::close(report[0]);
    return error;
}

}  // namespace

HRESULT ActivateLocalServer(REFCLSID rclsid, const std::string& localServer32, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    std::string why;
    const std::string folder = LocalServerFolder(&why);
    if (folder.empty())
        return Fail(E_ACCESSDENIED, why);
    const std::string socketPath = wire::SocketPath(folder, rclsid);
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    auto lastStart = std::chrono::steady_clock::time_point{};
    bool started = false;
    for (;;) {
        bool refused = false;
        if (auto connection = LocalServerConnection::Connect(socketPath, refused)) {
            wire::Writer arguments;
            arguments.Guid(rclsid);
            const HRESULT hr = connection->Call(wire::kGetClassObject, 0, arguments);
            if (FAILED(hr) && hr != RPC_E_DISCONNECTED)
                return hr;
            if (SUCCEEDED(hr)) {
                IUnknown* factory = nullptr;
                HRESULT made = CreateComObject<CClassFactoryProxy>(nullptr, nullptr, IID_IUnknown,
                                                                   reinterpret_cast<void**>(&factory), connection);
                if (FAILED(made))
                    return made;
                made = factory->QueryInterface(riid, ppv);
                factory->Release();
                return made;
            }
            // A server that was ending as we came: start another.
        } else if (refused) {
            return Fail(E_ACCESSDENIED, "the server at " + socketPath + " runs as another user");
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return Fail(CO_E_SERVER_EXEC_FAILURE, localServer32 + " did not offer its class in time");
        // Start the server, and again now and then when the one started has not come up (it
        // may have met a server that was just ending and left).
        if (!started || now - lastStart > std::chrono::seconds(3)) {
            const int error = StartDetached(localServer32);
            if (error != 0)
                return Fail(CO_E_SERVER_EXEC_FAILURE, "cannot start " + localServer32 + ": " + std::strerror(error));
            started = true;
            lastStart = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace qvx::com
