#pragma once
// A client's connection to one local server: calls go out one at a time (a caller waits for
// the one before it), so several threads may share the connection and every proxy on it.

#include "platform/com/LocalServerWire.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvx::com {

class LocalServerConnection {
public:
    // How long one call may take before the server counts as gone.
    static constexpr std::chrono::seconds kCallTimeout{30};

    // Connects to the server at socketPath and checks that it runs as this user. Null when
    // nothing listens there (`refused` false) or the peer is another user (`refused` true).
    static std::shared_ptr<LocalServerConnection> Connect(const std::string& socketPath, bool& refused);

    LocalServerConnection(const LocalServerConnection&) = delete;
    LocalServerConnection& operator=(const LocalServerConnection&) = delete;
    ~LocalServerConnection();

    // Sends one request and answers the server's HRESULT; the results follow in `results`.
    // A connection that failed once answers RPC_E_DISCONNECTED from then on.
    HRESULT Call(wire::Call call, std::uint32_t object, const wire::Writer& arguments,
                 std::vector<std::uint8_t>& results);
    HRESULT Call(wire::Call call, std::uint32_t object, const wire::Writer& arguments);

private:
    explicit LocalServerConnection(int fd) : m_fd(fd) {}

    std::mutex m_lock;
    int m_fd;
    bool m_broken = false;
};

}  // namespace qvx::com
