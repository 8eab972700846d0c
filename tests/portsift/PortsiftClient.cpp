// A client of the registry in a process of its own, for the registry's tests:
//   PortsiftClient hold <address> <connection>   reserves, prints "ready" and waits to be killed
//   PortsiftClient stranger <uid> <socket>       runs as another user; exits 0 when refused everywhere

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "interfaces/IVirtualPortsifter.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/LocalServerWire.h"

namespace {

HRESULT Create(IVirtualPortsifter** registry)
{
    CLSID clsid{};
    const HRESULT hr = CLSIDFromProgID(PROGID_VirtualPortsifter.wide, &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IVirtualPortsifter, reinterpret_cast<void**>(registry));
}

int Hold(int address, int connection)
{
    IVirtualPortsifter* registry = nullptr;
    if (FAILED(Create(&registry)) || FAILED(registry->AddAddress(address, connection)))
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int Stranger(int uid, const std::string& socketPath)
{
    if (::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(static_cast<uid_t>(uid)) != 0) {
        std::perror("setuid");
        return 3;
    }
    IVirtualPortsifter* registry = nullptr;
    if (SUCCEEDED(Create(&registry))) {
        std::fprintf(stderr, "another user's registry was reached through COM\n");
        return 1;
    }
    // Straight at the socket: the server must not answer.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 0;
    qvx::com::wire::Writer request;
    request.U32(qvx::com::wire::kGetClassObject);
    request.U32(0);
    request.Guid(CLSID_VirtualPortsifter);
    std::vector<std::uint8_t> answer;
    if (qvx::com::wire::Send(fd, request.Bytes()) &&
        qvx::com::wire::Receive(fd, answer, std::chrono::steady_clock::now() + std::chrono::seconds(30))) {
        std::fprintf(stderr, "the server answered another user\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold" && argc == 4)
        return Hold(std::stoi(argv[2]), std::stoi(argv[3]));
    if (mode == "stranger" && argc == 4)
        return Stranger(std::stoi(argv[2]), argv[3]);
    std::fprintf(stderr, "usage: PortsiftClient hold <address> <connection> | stranger <uid> <socket>\n");
    return 64;
}
