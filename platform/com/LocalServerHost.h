#pragma once
// The serving side of one class registered with CoRegisterClassObject: the listening socket,
// the connections of its clients and the objects each of them holds. One thread serves every
// connection, one call at a time.

#include "platform/com/Unknown.h"

#include <atomic>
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

private:
    struct Connection {
        int fd = -1;
        std::vector<std::uint8_t> input;
        std::map<std::uint32_t, IUnknown*> objects;
        std::uint32_t nextObject = 1;
        std::int32_t serverLocks = 0;
    };

    void Serve();
    void Accept();
    // False when the connection must be closed.
    bool ReadFrom(Connection& connection);
    std::vector<std::uint8_t> Answer(Connection& connection, const std::vector<std::uint8_t>& request);
    void Close(Connection& connection);

    CLSID m_clsid;
    IClassFactory* m_factory;
    std::string m_socketPath;
    int m_listen = -1;
    int m_lock = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::thread m_thread;
};

}  // namespace qvx::com
