#pragma once
// The serving side of one class registered with CoRegisterClassObject: the listening socket,
// the connections of its clients and the objects each of them holds. One thread serves every
// connection, one call at a time, and never waits on a client: sockets are non-blocking, each
// connection keeps the answers its client has not read yet (up to a bound, after which its
// further requests wait in its socket until it reads), so a client that never reads, or one
// that connects and stays idle, holds up no other.

#include "platform/com/Unknown.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qvx::com {

class LocalServerHost {
public:
    // Takes a reference to the factory. Throws nothing; Start answers the failure.
    LocalServerHost(REFCLSID clsid, IClassFactory* factory);
    LocalServerHost(const LocalServerHost&) = delete;
    LocalServerHost& operator=(const LocalServerHost&) = delete;
    // Stops serving (if started) and releases the factory.
    ~LocalServerHost();

    // Takes the class's lock file, binds the socket and starts the serving thread.
    HRESULT Start(std::string& why);
    // Stops accepting, closes every connection (releasing what its client held) and joins the
    // serving thread. The socket file is gone and the lock file free afterwards.
    void Stop();

    // Connections served at once; at the limit the longest idle one that holds nothing makes
    // room for a new one.
    static constexpr std::size_t kMaxConnections = 1024;
    // Answers a connection keeps for a client that does not read them; beyond it the
    // connection's requests wait.
    static constexpr std::size_t kMaxPendingOutput = 64 * 1024;

private:
    struct Connection {
        int fd = -1;
        std::vector<std::uint8_t> input;
        std::vector<std::uint8_t> output;  // answers not yet taken by the client
        std::size_t outputSent = 0;        // of output
        std::map<std::uint32_t, IUnknown*> objects;
        std::uint32_t nextObject = 1;
        std::int32_t serverLocks = 0;
        std::chrono::steady_clock::time_point lastActive;
        bool HoldsNothing() const { return objects.empty() && serverLocks == 0; }
        std::size_t Pending() const { return output.size() - outputSent; }
    };

    void Serve();
    void Accept();
    // Makes room for one more connection by closing the longest idle one that holds nothing;
    // false when every connection holds something.
    bool MakeRoom();
    // Reads what arrived; false when the connection must be closed.
    bool ReadFrom(Connection& connection);
    // Answers the whole requests that arrived while the answers pending stay below the bound;
    // false when the connection must be closed.
    bool AnswerWaiting(Connection& connection);
    // Sends what the socket takes of the answers pending; false when the connection must be
    // closed.
    bool WriteTo(Connection& connection);
    std::vector<std::uint8_t> Answer(Connection& connection, const std::vector<std::uint8_t>& request);
    void Close(Connection& connection);

    CLSID m_clsid;
    IClassFactory* m_factory;
    std::string m_socketPath;
    int m_listen = -1;
    int m_lock = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    // Accepting waits until a connection closes (no descriptor, or no room).
    bool m_acceptPaused = false;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::thread m_thread;
};

}  // namespace qvx::com
