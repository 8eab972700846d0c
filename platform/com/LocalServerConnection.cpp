/*
 * Lets a client process talk to one local server over a Unix stream socket. Connect opens the
 * socket and hands out a shared connection once the peer's user has been checked; Call then sends
 * the call number, object number and arguments and waits for the answer. The mutex spans both
 * halves, which pairs an answer with its request.
 */
#include "platform/com/LocalServerConnection.h"

#include "platform/com/LocalServer.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace qvx::com {

std::shared_ptr<LocalServerConnection> LocalServerConnection::Connect(const std::string& socketPath, bool& refused)
{
    refused = false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero: of the 108 bytes Linux gives sun_path, 107
    // characters fit.
    if (socketPath.size() >= sizeof address.sun_path)
        return nullptr;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (!wire::PeerIsSameUser(fd)) {
        refused = true;
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<LocalServerConnection>(new LocalServerConnection(fd));
}

LocalServerConnection::~LocalServerConnection()
{
    ::close(m_fd);
}

HRESULT LocalServerConnection::Call(wire::Call call, std::uint32_t object, const wire::Writer& arguments,
                                    std::vector<std::uint8_t>& results)
{
    results.clear();
    wire::Writer request;
    request.U32(call);
    request.U32(object);
    std::vector<std::uint8_t> body = request.Bytes();
    body.insert(body.end(), arguments.Bytes().begin(), arguments.Bytes().end());
    std::vector<std::uint8_t> answer;
    {
        std::lock_guard guard(m_lock);
        if (m_broken)
            return RPC_E_DISCONNECTED;
        // The time limit starts once the request is sent, because Receive's deadline is computed
        // after Send has succeeded.
        if (!wire::Send(m_fd, body) || !wire::Receive(m_fd, answer, std::chrono::steady_clock::now() + kCallTimeout)) {
            // A late answer would be taken for the next call's: the connection is done.
            m_broken = true;
            ::shutdown(m_fd, SHUT_RDWR);
            return RPC_E_DISCONNECTED;
        }
    }
    wire::Reader in(answer);
    std::int32_t hr = 0;
    if (!in.I32(hr))
        return RPC_E_INVALID_DATA;
    // The first 4 bytes were the HRESULT just read; a failed call has nothing behind them.
    results.assign(answer.begin() + 4, answer.end());
    return hr;
}

HRESULT LocalServerConnection::Call(wire::Call call, std::uint32_t object, const wire::Writer& arguments)
{
    std::vector<std::uint8_t> results;
    return Call(call, object, arguments, results);
}

}  // namespace qvx::com
