/*
 * Offers a class factory to other processes of the same user over a Unix socket.
 * CoRegisterClassObject builds a host and starts it; the host's thread then polls, reads requests
 * into a connection's input, runs them against the factory or the objects that connection holds,
 * and queues the answers in its output. The connections belong to that thread alone until Stop has
 * joined it, so they need no lock. CoRevokeClassObject takes the host out of the global tables and
 * stops it, which releases what the clients still held.
 */
#include "platform/com/LocalServerHost.h"

#include "platform/com/ErrorInfo.h"
#include "platform/com/LocalServer.h"
#include "platform/com/LocalServerStubs.h"
#include "platform/com/LocalServerWire.h"
#include "platform/com/TextConversion.h"
#include "platform/files/OwnFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

namespace qvx::com {

namespace {

// Objects one client may hold at once through one connection.
constexpr std::size_t kMaxObjectsPerConnection = 4096;

// Reads errno, so it must run before any call that could change it; Start builds its text before
// Stop closes and unlinks things.
std::string ErrnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

LocalServerHost::LocalServerHost(REFCLSID clsid, IClassFactory* factory) : m_clsid(clsid), m_factory(factory)
{
    m_factory->AddRef();
}

LocalServerHost::~LocalServerHost()
{
    // The serving thread and Close both use the factory, so serving ends before the reference
    // goes.
    Stop();
    m_factory->Release();
}

HRESULT LocalServerHost::Start(std::string& why)
{
    const std::string folder = LocalServerFolder(&why);
    if (folder.empty())
        return CO_E_SERVER_EXEC_FAILURE;
    // One server per user and class: the one that holds the lock file serves.
    std::string lockWhy;
    m_lock = qvx::files::OpenOwnFile(wire::LockPath(folder, m_clsid), qvx::files::OwnFileMode::Create, &lockWhy);
    if (m_lock < 0) {
        why = "the lock file cannot be opened: " + lockWhy;
        return CO_E_SERVER_EXEC_FAILURE;
    }
    // The lock, not the file's existence, marks a running server: the kernel drops it when the
    // descriptor closes, even after a crash. LOCK_NB makes a second server fail at once instead of
    // waiting.
    if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        why = "another server of this user serves the class";
        Stop();
        return CO_E_SERVER_EXEC_FAILURE;
    }
    m_socketPath = wire::SocketPath(folder, m_clsid);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_socketPath.size() >= sizeof address.sun_path) {
        why = "the socket path " + m_socketPath + " is too long";
        Stop();
        return CO_E_SERVER_EXEC_FAILURE;
    }
    std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
    // A socket left by a server that ended without cleaning up; we hold the lock, so no one
    // serves on it.
    ::unlink(m_socketPath.c_str());
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The chain stops at the first failure and so keeps its errno for the text below. The mode is
    // set before listen, since no client can connect until the socket listens.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(m_socketPath.c_str(), 0600) != 0 || ::listen(m_listen, 64) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        why = ErrnoText("the socket cannot be served");
        Stop();
        return CO_E_SERVER_EXEC_FAILURE;
    }
    try {
        // Comes last because Serve uses the listening socket and the wake pipe from its first
        // round.
        m_thread = std::thread([this] { Serve(); });
    } catch (...) {
        why = "the serving thread cannot be started";
        Stop();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Also undoes a Start that failed halfway: what was not opened is still negative and is skipped.
// Running it twice is harmless, as the destructor does after CoRevokeClassObject.
void LocalServerHost::Stop()
{
    m_stopping = true;
    if (m_thread.joinable()) {
        const char byte = 1;
        // The poll in Serve has no timeout, so the flag alone would not be seen until some client
        // stirred; the byte wakes it.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    // When another server holds the lock, Start got no listening socket, and this test keeps Stop
    // from deleting that server's socket file.
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
        ::unlink(m_socketPath.c_str());
    }
    for (auto& connection : m_connections)
        Close(*connection);
    m_connections.clear();
    // The lock goes after the socket file is unlinked. The other way round, a new server could
    // bind its socket in between and have it deleted here.
    for (int* fd : {&m_wake[0], &m_wake[1], &m_lock}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// The poll set is rebuilt every round: entry 0 is the wake pipe, entry 1 the listening socket, and
// entry i from 2 on belongs to m_connections[i - 2].
void LocalServerHost::Serve()
{
    std::vector<pollfd> fds;
    while (!m_stopping) {
        fds.clear();
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listen, static_cast<short>(m_acceptPaused ? 0 : POLLIN), 0});
        for (const auto& connection : m_connections) {
            short events = 0;
            // A client that does not take its answers sends no more requests for now.
            if (connection->Pending() < kMaxPendingOutput)
                events |= POLLIN;
            // At least one event is always asked for: with nothing pending it is POLLIN, with 100
            // bytes pending both, and with 65536 or more only POLLOUT.
            if (connection->Pending() > 0)
                events |= POLLOUT;
            fds.push_back({connection->fd, events, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents != 0)
            return;
        // Connections first, in the order polled; new ones join the next round.
        std::vector<Connection*> closing;
        // Connections to be closed are only collected here; erasing one inside the loop would
        // shift the rest and break the i - 2 match.
        for (std::size_t i = 2; i < fds.size(); ++i) {
            const short revents = fds[i].revents;
            if (revents == 0)
                continue;
            Connection& connection = *m_connections[i - 2];
            bool open = true;
            // Sending first makes room under the bound. AnswerWaiting then takes up requests
            // already read into input, which poll cannot report since they have left the socket.
            if (revents & POLLOUT)
                open = WriteTo(connection) && AnswerWaiting(connection);
            // A hangup is still read from, so requests sent just before it are seen and recv
            // reports the end itself. With the output at its bound nothing is read, and a hangup
            // without POLLOUT closes the connection, or poll would return at once again and again.
            if (open && (revents & (POLLIN | POLLHUP | POLLERR)) && connection.Pending() < kMaxPendingOutput)
                open = ReadFrom(connection);
            else if (open && (revents & (POLLHUP | POLLERR)) && !(revents & POLLOUT))
                open = false;
            if (!open)
                closing.push_back(&connection);
        }
        for (Connection* connection : closing) {
            Close(*connection);
            std::erase_if(m_connections, [&](const auto& c) { return c.get() == connection; });
        }
        // A descriptor and a place have come free, so the next round polls the listening socket
        // again.
        if (!closing.empty())
            m_acceptPaused = false;
        if (fds[1].revents != 0)
            Accept();
    }
}

bool LocalServerHost::MakeRoom()
{
    auto oldest = m_connections.end();
    // Of three connections last heard from 10, 40 and 90 seconds ago, the last still holding an
    // object, the one at 40 seconds is closed. Erasing here does not disturb Serve, which calls
    // Accept after it has finished with its poll entries.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        if ((*it)->HoldsNothing() && (oldest == m_connections.end() || (*it)->lastActive < (*oldest)->lastActive))
            oldest = it;
    if (oldest == m_connections.end())
        return false;
    Close(**oldest);
    m_connections.erase(oldest);
    return true;
}

void LocalServerHost::Accept()
{
    for (;;) {
        if (m_connections.size() >= kMaxConnections && !MakeRoom()) {
            // Clients not yet accepted stay in the socket's backlog; Serve lifts the pause after
            // it has closed a connection.
            m_acceptPaused = true;
            return;
        }
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // The call was interrupted, or the waiting client gave up before it was accepted;
            // neither says anything about the next one.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors: an idle connection makes way, else accepting waits until one
            // closes (the listening socket would otherwise wake the loop at once, again and
            // again).
            if ((errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) && MakeRoom())
                continue;
            // EAGAIN is the normal end of the loop: the backlog is empty and poll will tell of the
            // next client.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                m_acceptPaused = true;
            return;
        }
        // A client of another user never gets an answer.
        if (!wire::PeerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->lastActive = std::chrono::steady_clock::now();
        m_connections.push_back(std::move(connection));
    }
}

// Does one recv of at most 4096 bytes per round, so a client that sends without pause cannot keep
// the thread from the others.
bool LocalServerHost::ReadFrom(Connection& connection)
{
    std::uint8_t buffer[4096];
    const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    // The client closed its end; answers still pending are dropped with the connection.
    if (n == 0)
        return false;
    connection.lastActive = std::chrono::steady_clock::now();
    connection.input.insert(connection.input.end(), buffer, buffer + n);
    // Trying to send at once spares a round of poll when the socket has room.
    return AnswerWaiting(connection) && WriteTo(connection);
}

bool LocalServerHost::AnswerWaiting(Connection& connection)
{
    // Every whole message that has arrived, in order, while the client takes its answers. What
    // is held back stays below one message and one read.
    std::size_t used = 0;
    while (connection.input.size() - used >= 4 && connection.Pending() < kMaxPendingOutput) {
        const std::uint8_t* at = connection.input.data() + used;
        // The length is little-endian and does not count its own 4 bytes. A kCreateInstance
        // request has a body of 24 bytes (call, object, GUID), so it starts with 18 00 00 00 in
        // hex and takes 28 bytes of input.
        const std::uint32_t size = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                   static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
        // No way to find the next message after a length out of bounds.
        if (size < wire::kMinMessage || size > wire::kMaxMessage)
            return false;
        // The message is not whole yet; its beginning stays in input until a later read completes
        // it.
        if (connection.input.size() - used < 4 + size)
            break;
        const std::vector<std::uint8_t> request(at + 4, at + 4 + size);
        used += 4 + size;
        const std::vector<std::uint8_t> answer = Answer(connection, request);
        // The client's Receive turns down a message above this limit, so it is not sent and the
        // connection ends.
        if (answer.size() > wire::kMaxMessage)
            return false;
        // Sent bytes go before the buffer grows much.
        if (connection.outputSent > 0 && connection.outputSent >= connection.output.size() / 2) {
            connection.output.erase(connection.output.begin(),
                                    connection.output.begin() + static_cast<std::ptrdiff_t>(connection.outputSent));
            connection.outputSent = 0;
        }
        const auto length = static_cast<std::uint32_t>(answer.size());
        for (int i = 0; i < 4; ++i)
            connection.output.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        connection.output.insert(connection.output.end(), answer.begin(), answer.end());
    }
    connection.input.erase(connection.input.begin(), connection.input.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

bool LocalServerHost::WriteTo(Connection& connection)
{
    while (connection.Pending() > 0) {
        const ssize_t n = ::send(connection.fd, connection.output.data() + connection.outputSent, connection.Pending(),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // The socket is full. The rest stays pending, and that makes Serve ask for POLLOUT.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n <= 0)
            return false;
        connection.outputSent += static_cast<std::size_t>(n);
    }
    connection.output.clear();
    connection.outputSent = 0;
    return true;
}

// Runs one request: call number, object number, then the call's own arguments. Object 0 stands for
// the class itself, as objects are numbered from 1 within their connection. Failures become an
// HRESULT in the answer and leave the connection open.
std::vector<std::uint8_t> LocalServerHost::Answer(Connection& connection, const std::vector<std::uint8_t>& request)
{
    wire::Reader in(request);
    wire::Writer results;
    auto answer = [&](HRESULT hr) {
        wire::Writer out;
        out.I32(hr);
        std::vector<std::uint8_t> bytes = out.Bytes();
        // Results written before a call failed are left out, so a failed answer is just the 4
        // bytes of its HRESULT.
        if (SUCCEEDED(hr))
            bytes.insert(bytes.end(), results.Bytes().begin(), results.Bytes().end());
        return bytes;
    };
    std::uint32_t call = 0, object = 0;
    if (!in.U32(call) || !in.U32(object))
        return answer(RPC_E_INVALID_DATA);
    // An exception that left the serving thread would end the whole process, so whatever the
    // factory or an object throws becomes an HRESULT.
    try {
        GUID id{};
        switch (call) {
        case wire::kGetClassObject:
            if (object != 0 || !in.Guid(id) || !in.AtEnd())
                return answer(RPC_E_INVALID_DATA);
            return answer(id == m_clsid ? S_OK : CLASS_E_CLASSNOTAVAILABLE);
        case wire::kCreateInstance: {
            if (object != 0 || !in.Guid(id) || !in.AtEnd())
                return answer(RPC_E_INVALID_DATA);
            if (connection.objects.size() >= kMaxObjectsPerConnection)
                return answer(E_OUTOFMEMORY);
            IUnknown* created = nullptr;
            HRESULT hr = m_factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&created));
            if (FAILED(hr))
                return answer(hr);
            void* asked = nullptr;
            // Only tests that the object has the interface asked for. The reference is given back
            // at once, since the table keeps the IUnknown and later calls query again.
            hr = created->QueryInterface(id, &asked);
            if (FAILED(hr)) {
                created->Release();
                return answer(hr);
            }
            static_cast<IUnknown*>(asked)->Release();
            const std::uint32_t number = connection.nextObject++;
            // The reference from CreateInstance now belongs to the table, until kRelease or Close
            // gives it back.
            connection.objects[number] = created;
            results.U32(number);
            return answer(S_OK);
        }
        case wire::kLockServer: {
            std::int32_t lock = 0;
            if (object != 0 || !in.I32(lock) || !in.AtEnd() || (lock != 0 && lock != 1))
                return answer(RPC_E_INVALID_DATA);
            if (lock) {
                const HRESULT hr = m_factory->LockServer(TRUE);
                // Only locks that succeeded are counted, because Close undoes exactly this many
                // when the client goes away.
                if (SUCCEEDED(hr))
                    ++connection.serverLocks;
                return answer(hr);
            }
            // A client can release only the locks it took.
            if (connection.serverLocks == 0)
                return answer(E_UNEXPECTED);
            --connection.serverLocks;
            return answer(m_factory->LockServer(FALSE));
        }
        case wire::kRelease: {
            if (!in.AtEnd())
                return answer(RPC_E_INVALID_DATA);
            const auto found = connection.objects.find(object);
            if (found == connection.objects.end())
                return answer(CO_E_OBJNOTCONNECTED);
            IUnknown* held = found->second;
            // The number is gone before the object is released, so a second kRelease for it
            // answers CO_E_OBJNOTCONNECTED.
            connection.objects.erase(found);
            held->Release();
            return answer(S_OK);
        }
        case wire::kQueryInterface:
        case wire::kInvoke: {
            if (!in.Guid(id))
                return answer(RPC_E_INVALID_DATA);
            std::uint32_t method = 0;
            // A query ends after the interface id, while an invoke goes on with the method number;
            // what follows that is left in the reader for the stub.
            if (call == wire::kInvoke ? !in.U32(method) : !in.AtEnd())
                return answer(RPC_E_INVALID_DATA);
            const auto found = connection.objects.find(object);
            if (found == connection.objects.end())
                return answer(CO_E_OBJNOTCONNECTED);
            // Checked before the object is asked: an interface without a stub answers
            // E_NOINTERFACE even if the object has it.
            const LocalServerStub stub = FindLocalServerStub(id);
            if (!stub)
                return answer(E_NOINTERFACE);
            IUnknown* itf = nullptr;
            // This reference lasts for the one call; between calls only the table's IUnknown keeps
            // the object alive.
            HRESULT hr = found->second->QueryInterface(id, reinterpret_cast<void**>(&itf));
            if (FAILED(hr) || call == wire::kQueryInterface) {
                if (itf)
                    itf->Release();
                return answer(hr);
            }
            hr = stub(itf, method, in, results);
            itf->Release();
            return answer(hr);
        }
        default:
            return answer(RPC_E_INVALID_DATA);
        }
    } catch (const std::bad_alloc&) {
        return answer(E_OUTOFMEMORY);
    } catch (...) {
        return answer(E_UNEXPECTED);
    }
}

// Runs on the serving thread, or in Stop after that thread was joined. It leaves the connection
// empty but does not remove it from m_connections; the callers do that.
void LocalServerHost::Close(Connection& connection)
{
    // What a client held when it went away is released, as COM does for a dead client.
    for (auto& [number, object] : connection.objects)
        object->Release();
    connection.objects.clear();
    for (; connection.serverLocks > 0; --connection.serverLocks)
        m_factory->LockServer(FALSE);
    if (connection.fd >= 0)
        ::close(connection.fd);
    connection.fd = -1;
}

}  // namespace qvx::com

namespace {

// Guards both maps and the cookie counter. The maps hold the same cookies, so an entry is added to
// or removed from both under one lock.
std::mutex g_hostsMutex;
std::map<DWORD, std::unique_ptr<qvx::com::LocalServerHost>> g_hosts;
std::map<DWORD, CLSID> g_hostClasses;
DWORD g_nextCookie = 1;

}  // namespace

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags, DWORD* lpdwRegister)
{
    if (!pUnk || !lpdwRegister)
        return E_INVALIDARG;
    *lpdwRegister = 0;
    if (!(dwClsContext & CLSCTX_LOCAL_SERVER) || flags != REGCLS_MULTIPLEUSE)
        return E_INVALIDARG;
    IClassFactory* factory = nullptr;
    HRESULT hr = pUnk->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    // Held until the host has started, so two threads cannot both find the class free and register
    // it. A server in another process is caught by the lock file in Start.
    std::lock_guard guard(g_hostsMutex);
    for (const auto& [cookie, clsid] : g_hostClasses)
        if (clsid == rclsid) {
            factory->Release();
            return CO_E_OBJISREG;
        }
    std::unique_ptr<qvx::com::LocalServerHost> host;
    try {
        host = std::make_unique<qvx::com::LocalServerHost>(rclsid, factory);
    } catch (...) {
        factory->Release();
        return E_OUTOFMEMORY;
    }
    // The host took its own reference in its constructor, so the one from QueryInterface is given
    // back.
    factory->Release();
    std::string why;
    hr = host->Start(why);
    if (FAILED(hr))
        return qvx::com::ReportError(u"COM", IID_IClassFactory, qvx::com::utf8ToUtf16(why), hr);
    const DWORD cookie = g_nextCookie++;
    g_hosts[cookie] = std::move(host);
    g_hostClasses[cookie] = rclsid;
    *lpdwRegister = cookie;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    std::unique_ptr<qvx::com::LocalServerHost> host;
    {
        std::lock_guard guard(g_hostsMutex);
        const auto found = g_hosts.find(dwRegister);
        if (found == g_hosts.end())
            return E_INVALIDARG;
        // Taken out of the tables under the mutex but stopped after it is released: Stop waits for
        // the serving thread, and other registrations need not wait along.
        host = std::move(found->second);
        g_hosts.erase(found);
        g_hostClasses.erase(dwRegister);
    }
    host->Stop();
    return S_OK;
}
