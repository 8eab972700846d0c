// The serial address registry through the real program and the COM layer's local-server
// transport, its command line, and its idle shut-down (with a clock the test moves, and once
// in real time).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "interfaces/IVirtualPortsifter.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/LocalServer.h"
#include "platform/com/LocalServerWire.h"
#include "platform/registry/RegKey.h"
#include "portsift/ExeModule.h"
#include "portsift/PortsiftCommandLine.h"
#include "portsift/ReservationList.h"

namespace {

using namespace std::chrono_literals;

// Runs the address registry as a real server process and talks to it through COM proxies, raw
// socket messages and its command line. Two environment variables steer everything: one names the
// folder with the program's registration, written once for the suite, the other the socket folder,
// which is new for each test so that no test meets another's server. They must be set before a
// client is created, since child processes inherit them. The helpers find servers by socket
// credentials or /proc and wait for their end. The idle test instead serves from a thread of its
// own process, on a clock it moves by hand.
std::string MakeFolder(const char* stem)
{
    // mkdtemp writes the final name over the X characters, so the pattern has to be a string that
    // can be changed. An empty result means that no folder was made.
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

// Runs a program to its end; its exit code, or -1.
int RunProgram(std::vector<std::string> args)
{
    // The pointers refer to the strings in args, a copy of the caller's list that lives until the
    // program has ended. execv needs the null pointer at the end.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // If execv fails, the child leaves through _exit, so it neither returns into the test program
    // nor runs its exit handlers. The parent then sees 127.
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program killed by a signal has no exit code and gives -1, which keeps a crash apart from
    // an ordinary failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The wire layer derives the path from the folder and the class id, so the raw connections here
// meet the same socket as the proxies.
std::string SocketPath(const std::string& folder)
{
    return qvx::com::wire::SocketPath(folder, CLSID_VirtualPortsifter);
}

// The process serving the folder's socket (from its credentials), or 0.
pid_t ServerPid(const std::string& folder)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, SocketPath(folder).c_str(), sizeof address.sun_path - 1);
    pid_t pid = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        ucred credentials{};
        socklen_t length = sizeof credentials;
        // On the connecting side, SO_PEERCRED names the process that listens on the socket. This
        // works for a server that is no child of the test.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0)
            pid = credentials.pid;
    }
    ::close(fd);
    return pid;
}

// Tells whether the process still runs. One that has ended but was not yet waited for, state Z,
// counts as gone.
bool Running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    // The program name stands in parentheses and may contain some itself, so the last one is
    // searched. In "42 (portsift) S 1" it is at index 12 and the state letter at 14.
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Polls /proc because waitpid works only for the caller's own children. Returns false if the
// process is still there after the limit.
bool WaitGone(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Running(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Running registry programs whose environment names the folder.
int ServersOf(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only the entries of /proc whose names are all digits are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
        // Entries in environ end with a zero byte. Including it in the search keeps /tmp/x-ab from
        // matching a server of /tmp/x-abc. An environ that cannot be read gives an empty text and
        // is skipped.
        if (all.find("QVX_COM_DIR=" + folder + '\0') == std::string::npos)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        std::string program;
        // The first zero-terminated item of cmdline is the program as it was started. Comparing it
        // leaves out the test itself, which has the same variable set.
        std::getline(cmdline, program, '\0');
        if (program == QVX_PORTSIFT && Running(std::stoi(name)))
            ++count;
    }
    return count;
}

// Goes through the version-independent name, so the registration made by the suite must be in
// place. On success the caller holds a reference and must release it; the server counts it as a
// client.
HRESULT CreateRegistry(IVirtualPortsifter** registry)
{
    CLSID clsid{};
    const HRESULT hr = CLSIDFromProgID(PROGID_VirtualPortsifter_VersionIndependent.wide, &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IVirtualPortsifter, reinterpret_cast<void**>(registry));
}

// Gives the suite one registration and each test its own socket folder. The variables belong to
// the whole process, so a test that changes them has to put them back.
class PortsiftTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registryFolder_ = MakeFolder("qvx-portsift-registry");
        ::setenv("QVX_REGISTRY_DIR", registryFolder_.c_str(), 1);
        // The program inherits QVX_REGISTRY_DIR, so the variable had to be set before this run.
        ASSERT_EQ(RunProgram({QVX_PORTSIFT, "/RegServer"}), 0);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("QVX_REGISTRY_DIR");
        std::filesystem::remove_all(registryFolder_);
    }
    void SetUp() override
    {
        // Each test its own server: its own socket folder.
        comFolder_ = MakeFolder("qvx-portsift-com");
        ASSERT_FALSE(comFolder_.empty());
        ::setenv("QVX_COM_DIR", comFolder_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("QVX_COM_DIR");
        // A server still running ends by itself; its socket goes with the folder.
        std::error_code ignored;
        std::filesystem::remove_all(comFolder_, ignored);
    }

    // Shared by the whole suite; a test that registers elsewhere points the variable back at this
    // folder.
    static inline std::string registryFolder_;
    std::string comFolder_;
};

// One step of a table for Play. For Available and Add, a is the address and b the connection;
// Remove uses only a, and Id uses neither.
struct Call {
    enum Kind { Available, Add, Remove, Id } kind;
    INT a = 0, b = 0;
    INT expected = 0;  // the result of Available and Id
};

// Plays a table against the registry, by vtable and by IDispatch (dispid and name).
void Play(IVirtualPortsifter* registry, const std::vector<Call>& calls, const char* table)
{
    int step = 0;
    for (const Call& call : calls) {
        ++step;
        // Starts at -1, which no table expects, so a call that succeeds without writing its result
        // is noticed.
        INT out = -1;
        switch (call.kind) {
        case Call::Available:
            // A failed ASSERT leaves Play only; the calling test goes on after it.
            ASSERT_EQ(registry->IsAddressAvailable(call.a, call.b, &out), S_OK);
            EXPECT_EQ(out, call.expected) << table << " step " << step;
            break;
        case Call::Add:
            ASSERT_EQ(registry->AddAddress(call.a, call.b), S_OK);
            break;
        case Call::Remove:
            ASSERT_EQ(registry->RemoveAddress(call.a), S_OK);
            break;
        case Call::Id:
            ASSERT_EQ(registry->GetConnectionId(&out), S_OK);
            EXPECT_EQ(out, call.expected) << table << " step " << step;
            break;
        }
    }
}

TEST_F(PortsiftTest, ReservationsThroughTheProgram)
{
    IVirtualPortsifter* registry = nullptr;
    ASSERT_EQ(CreateRegistry(&registry), S_OK);
    using C = Call;
    // An address is available to a connection when it is not reserved or when its first entry is
    // that connection's own. After adding 5 for 1 and then for 2, removing 5 drops the entry of
    // connection 1, so connection 1 now gets 0 and connection 2 gets 1. Connection ids count up
    // from 1.
    Play(registry,
         {
             {C::Id, 0, 0, 1},        {C::Id, 0, 0, 2},        {C::Available, 5, 1, 1},  // empty list
             {C::Add, 5, 1},          {C::Available, 5, 1, 1}, {C::Available, 5, 2, 0},
             {C::Available, 6, 2, 1}, {C::Add, 5, 1},  // twice, then removed once: one entry left
             {C::Remove, 5},          {C::Available, 5, 2, 0}, {C::Remove, 5},
             {C::Available, 5, 2, 1}, {C::Add, 5, 1},  // the first entry of an address goes, whatever its connection
             {C::Add, 5, 2},          {C::Remove, 5},          {C::Available, 5, 1, 0},
             {C::Remove, 7},  // absent: nothing changes
             {C::Available, 5, 1, 0}, {C::Available, 5, 2, 1}, {C::Remove, 5},
         },
         "through the proxy");

    // IDispatch by dispid and by name gives the same answers.
    for (const bool byName : {false, true}) {
        // Returns the fixed id in the first pass. In the second it asks the registry for the id by
        // name, so both ways run through the same calls.
        auto dispid = [&](const char16_t* name, DISPID fixed) {
            if (!byName)
                return fixed;
            DISPID found = -1;
            LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
            EXPECT_EQ(registry->GetIDsOfNames(IID_NULL, names, 1, 0, &found), S_OK);
            return found;
        };
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(qvx::com::InvokeMethod(registry, dispid(u"AddAddress", DISPID_AddAddress), nullptr, INT{9}, INT{4}),
                  S_OK);
        // The lower-case spelling matters only in the pass by name: names must be found whatever
        // their case.
        ASSERT_EQ(qvx::com::InvokeMethod(registry, dispid(u"isaddressavailable", DISPID_IsAddressAvailable), &result,
                                         INT{9}, INT{3}),
                  S_OK);
        EXPECT_EQ(result.vt, VT_I4);
        // Address 9 is held by connection 4, so connection 3 is refused until the removal below.
        EXPECT_EQ(result.lVal, 0);
        ASSERT_EQ(qvx::com::InvokeMethod(registry, dispid(u"RemoveAddress", DISPID_RemoveAddress), nullptr, INT{9}),
                  S_OK);
        ASSERT_EQ(qvx::com::InvokeMethod(registry, dispid(u"IsAddressAvailable", DISPID_IsAddressAvailable), &result,
                                         INT{9}, INT{3}),
                  S_OK);
        EXPECT_EQ(result.lVal, 1);
        ASSERT_EQ(qvx::com::InvokeMethod(registry, dispid(u"GetConnectionId", DISPID_GetConnectionId), &result), S_OK);
        // The table above took ids 1 and 2 from the same server, so the pass by dispid gets 3 and
        // the pass by name 4.
        EXPECT_EQ(result.lVal, byName ? 4 : 3);
    }
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(registry->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IVirtualPortsifter), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    support->Release();

    // One process serves; after its last client it ends by itself, forgetting everything.
    const pid_t server = ServerPid(comFolder_);
    // The pid is taken while the proxy still holds the server; after the release there may be
    // nobody left to ask.
    ASSERT_GT(server, 0);
    // Left reserved on purpose: the next process must not know of it.
    ASSERT_EQ(registry->AddAddress(11, 1), S_OK);
    registry->Release();
    ASSERT_TRUE(WaitGone(server, 60s)) << "the registry outlived its last client";
    ASSERT_EQ(CreateRegistry(&registry), S_OK);
    EXPECT_NE(ServerPid(comFolder_), server);
    // Id 1 again, and address 11 free for connection 2, show that nothing was carried over from
    // the first process.
    Play(registry, {{C::Id, 0, 0, 1}, {C::Available, 11, 2, 1}}, "a new run");
    registry->Release();
}

TEST_F(PortsiftTest, MalformedRequestsAreAnsweredWithErrors)
{
    IVirtualPortsifter* registry = nullptr;
    // This proxy keeps the server running during the raw exchanges and shows at the end that other
    // clients are not affected by them.
    ASSERT_EQ(CreateRegistry(&registry), S_OK);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, SocketPath(comFolder_).c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    using namespace qvx::com::wire;
    // Sends the words as one request and returns the HRESULT that every answer starts with. All
    // calls share one connection, so each error must leave it usable for the next request.
    auto ask = [&](std::vector<std::uint32_t> words, std::size_t trim = 0) {
        Writer request;
        for (const std::uint32_t w : words)
            request.U32(w);
        std::vector<std::uint8_t> body = request.Bytes();
        body.resize(body.size() - trim);
        EXPECT_TRUE(Send(fd, body));
        std::vector<std::uint8_t> answer;
        EXPECT_TRUE(Receive(fd, answer, std::chrono::steady_clock::now() + 30s));
        Reader in(answer);
        std::int32_t hr = 0;
        in.I32(hr);
        return static_cast<HRESULT>(hr);
    };
    const GUID& iid = IID_IVirtualPortsifter;
    // The interface id as four words whose low byte goes out first. With Data2 0x1234 and Data3
    // 0x5678 the second word is 0x56781234. The top byte is cast before its shift so that it does
    // not run into the sign bit of an int.
    const std::uint32_t g[4] = {iid.Data1, static_cast<std::uint32_t>(iid.Data2 | iid.Data3 << 16),
                                static_cast<std::uint32_t>(iid.Data4[0] | iid.Data4[1] << 8 | iid.Data4[2] << 16 |
                                                           static_cast<std::uint32_t>(iid.Data4[3]) << 24),
                                static_cast<std::uint32_t>(iid.Data4[4] | iid.Data4[5] << 8 | iid.Data4[6] << 16 |
                                                           static_cast<std::uint32_t>(iid.Data4[7]) << 24)};
    EXPECT_EQ(ask({99, 0}), RPC_E_INVALID_DATA);                  // unknown call
    EXPECT_EQ(ask({kRelease, 42}), CO_E_OBJNOTCONNECTED);         // no such object
    EXPECT_EQ(ask({kCreateInstance, 0, 1}), RPC_E_INVALID_DATA);  // a cut interface id
    EXPECT_EQ(ask({kLockServer, 0, 0}), E_UNEXPECTED);            // an unlock never locked
    // The last word is the lock flag. 0 is a well-formed unlock that fails for lack of a lock,
    // while 7 is no flag at all, hence the different errors.
    EXPECT_EQ(ask({kLockServer, 0, 7}), RPC_E_INVALID_DATA);
    // An object of our own, then calls of it with arguments missing, surplus or unknown.
    Writer create;
    // Sent without the helper, because the object number that follows the HRESULT in the answer is
    // needed too.
    create.U32(kCreateInstance);
    create.U32(0);
    create.Guid(iid);
    ASSERT_TRUE(Send(fd, create.Bytes()));
    std::vector<std::uint8_t> answer;
    ASSERT_TRUE(Receive(fd, answer, std::chrono::steady_clock::now() + 30s));
    Reader in(answer);
    std::int32_t hr = -1;
    std::uint32_t object = 0;
    ASSERT_TRUE(in.I32(hr) && in.U32(object));
    ASSERT_EQ(hr, S_OK);
    // AddAddress takes an address and a connection; here the connection is missing.
    EXPECT_EQ(ask({kInvoke, object, g[0], g[1], g[2], g[3], DISPID_AddAddress, 5}), RPC_E_INVALID_DATA);
    // RemoveAddress takes the address alone, so the 6 is one argument too many.
    EXPECT_EQ(ask({kInvoke, object, g[0], g[1], g[2], g[3], DISPID_RemoveAddress, 5, 6}), RPC_E_INVALID_DATA);
    EXPECT_EQ(ask({kInvoke, object, g[0], g[1], g[2], g[3], 77}), RPC_E_INVALID_DATA);
    // The object exists but does not know this interface id, which is a different error from an
    // unknown method.
    EXPECT_EQ(ask({kInvoke, object, 1, 2, 3, 4, 1}), E_NOINTERFACE);
    EXPECT_EQ(ask({kInvoke, object, g[0], g[1], g[2], g[3], DISPID_AddAddress, 5, 1}), S_OK);
    // The server lives on and still serves the proxy's client.
    INT available = -1;
    ASSERT_EQ(registry->IsAddressAvailable(5, 2, &available), S_OK);
    // The one well-formed call above reserved 5 for connection 1, and the proxy sees it: all
    // objects of the server share one list.
    EXPECT_EQ(available, 0);
    // A length beyond the limit ends that connection only.
    const std::uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(::send(fd, huge, 4, MSG_NOSIGNAL), 4);
    char byte = 0;
    // Zero bytes received means an orderly close. After a bad length nobody can tell where the
    // next request would begin.
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "the server closes a connection that lost its framing";
    ::close(fd);
    // Its object went with it.
    ASSERT_EQ(registry->IsAddressAvailable(5, 2, &available), S_OK);
    EXPECT_EQ(available, 0) << "reservations stay until removed";
    registry->Release();
}

TEST_F(PortsiftTest, CommandLines)
{
    // The last word of the line decides, without regard to case, and it needs a leading slash or
    // dash. A trailing space leaves an empty last word, so "/RegServer " serves instead of
    // registering.
    struct Case {
        const char* line;
        PortsiftAction action;
    } cases[] = {
        {"/RegServer", PortsiftAction::Register},
        {"-unregserver", PortsiftAction::Unregister},
        {"-Embedding /regserver", PortsiftAction::Register},
        {"/RegServer ", PortsiftAction::Serve},
        {"/RegServer -Embedding", PortsiftAction::Serve},
        {"-UnregServer /x", PortsiftAction::Serve},
        {"-Embedding", PortsiftAction::Serve},
        {"", PortsiftAction::Serve},
        {"RegServer", PortsiftAction::Serve},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePortsiftCommandLine(c.line), c.action) << c.line;

    // The real program: entries written and removed, exit code 0.
    const std::string folder = MakeFolder("qvx-portsift-reg");
    ::setenv("QVX_REGISTRY_DIR", folder.c_str(), 1);
    auto has = [](const char* key) {
        CRegKey k;
        return k.Open(HKEY_CLASSES_ROOT, key, KEY_READ) == ERROR_SUCCESS;
    };
    auto value = [](const char* key, const char* name) {
        CRegKey k;
        std::string text;
        if (k.Open(HKEY_CLASSES_ROOT, key, KEY_READ) != ERROR_SUCCESS ||
            k.QueryStringValue(name, text) != ERROR_SUCCESS)
            return std::string("<none>");
        return text;
    };
    const std::string clsidKey = "CLSID\\{1C95E3D7-6A08-4B2F-8E51-F7A340D2C98B}";
    EXPECT_EQ(RunProgram({QVX_PORTSIFT, "/RegServer"}), 0);
    // The entry holds the resolved path, so it is compared with the canonical form of the
    // program's path.
    EXPECT_EQ(value((clsidKey + "\\LocalServer32").c_str(), nullptr), std::filesystem::canonical(QVX_PORTSIFT));
    EXPECT_EQ(value(clsidKey.c_str(), nullptr), "VirtualPortsifter Class");
    EXPECT_EQ(value(clsidKey.c_str(), "AppID"), "{94B7D0E2-C31F-4A86-9D25-0E6F8B3A17C4}");
    EXPECT_EQ(value((clsidKey + "\\ProgID").c_str(), nullptr), "Portsift.VirtualPortsifter.1");
    EXPECT_EQ(value((clsidKey + "\\VersionIndependentProgID").c_str(), nullptr), "Portsift.VirtualPortsifter");
    EXPECT_EQ(value("Portsift.VirtualPortsifter\\CLSID", nullptr), "{1C95E3D7-6A08-4B2F-8E51-F7A340D2C98B}");
    EXPECT_EQ(value("Portsift.VirtualPortsifter.1", nullptr), "VirtualPortsifter Class");
    EXPECT_EQ(value("AppID\\{94B7D0E2-C31F-4A86-9D25-0E6F8B3A17C4}", nullptr), "Portsift");
    EXPECT_EQ(value("AppID\\Portsift.EXE", "AppID"), "{94B7D0E2-C31F-4A86-9D25-0E6F8B3A17C4}");
    EXPECT_TRUE(has("TypeLib\\{D05C2A19-8F4E-4E73-A6B0-5C21E97D4F38}\\1.0"));
    EXPECT_TRUE(has("Interface\\{2A68F1C4-D7B3-4095-B3E9-71D04C8A5E26}"));
    EXPECT_EQ(RunProgram({QVX_PORTSIFT, "-unregserver"}), 0);
    EXPECT_FALSE(has(clsidKey.c_str()));
    EXPECT_FALSE(has("Portsift.VirtualPortsifter"));
    EXPECT_FALSE(has("Portsift.VirtualPortsifter.1"));
    EXPECT_FALSE(has("AppID\\{94B7D0E2-C31F-4A86-9D25-0E6F8B3A17C4}"));
    EXPECT_FALSE(has("AppID\\Portsift.EXE"));
    // Only the program's own entries go; the AppID key above them is shared with others and must
    // stay.
    EXPECT_TRUE(has("AppID"));
    EXPECT_FALSE(has("TypeLib\\{D05C2A19-8F4E-4E73-A6B0-5C21E97D4F38}"));

    // A registration that fails never exits 0: the registry folder is a file.
    const std::string file = folder + "/not-a-folder";
    std::ofstream(file) << "x";
    ::setenv("QVX_REGISTRY_DIR", file.c_str(), 1);
    const int failed = RunProgram({QVX_PORTSIFT, "/RegServer"});
    EXPECT_NE(failed, 0);
    // -1 would mean that the program was killed by a signal; the failure has to be an orderly
    // exit.
    EXPECT_NE(failed, -1);
    ::setenv("QVX_REGISTRY_DIR", registryFolder_.c_str(), 1);
    // The variable already points at the suite's folder again, so later tests find the
    // registration they need.
    std::filesystem::remove_all(folder);

    // The lines that start the server: it serves until told to stop (no client ever came).
    for (const char* argument : {"/RegServer ", "-Embedding", "-unregserver -x"}) {
        // The argument is handed over as one piece, so its trailing space reaches the program.
        // From the second pass on, the socket file of the server killed before is still in the
        // folder, and the new server has to start in spite of it.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(QVX_PORTSIFT, QVX_PORTSIFT, argument, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        pid_t serving = 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        // Polls because the child needs time before it listens; the pid stays 0 until then.
        while ((serving = ServerPid(comFolder_)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        // The socket must be answered by the very child started here, not by a process it left
        // behind.
        EXPECT_EQ(serving, pid) << argument;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// The watch's time, moved by the test.
class TestClock : public CShutdownWatch::Clock {
public:
    // Called with the lock held, which the wait gives up while it sleeps. Returns true when
    // signalled and false when the test's time has reached the deadline.
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout,
                 const std::function<bool()>& signalled) override
    {
        const auto deadline = now_ + timeout;
        // The deadline is fixed before the wait is counted, all under the lock. Once AwaitWaits
        // returns, any Advance therefore counts in full towards that deadline.
        ++waits_;
        waiting_.notify_all();
        // Both a change seen by the watch and a moved clock wake this wait, so each wake-up checks
        // both conditions again.
        Changed.wait(lock, [&] { return signalled() || now_ >= deadline; });
        return signalled();
    }
    void Advance(std::chrono::milliseconds step)
    {
        // Changing the time under the lock keeps a waiter from missing it between its check and
        // its sleep.
        std::lock_guard guard(Lock);
        now_ += step;
        Changed.notify_all();
    }
    // Waits until the watch has begun its n-th timed wait.
    bool AwaitWaits(int n)
    {
        std::unique_lock lock(Lock);
        // The count covers all waits since the clock was made and never falls. The 60 seconds are
        // real time and only keep a failing test from hanging.
        return waiting_.wait_for(lock, 60s, [&] { return waits_ >= n; });
    }

private:
    // Guarded, like the count below, by the lock of the base class.
    std::chrono::milliseconds now_{0};
    int waits_ = 0;
    std::condition_variable waiting_;
};

TEST_F(PortsiftTest, IdleShutDownOnATestClock)
{
    // The server in this process, its registration pointing nowhere: every client comes over
    // the socket to it.
    CExeModule module;
    TestClock clock;
    // Written by the server thread and read by the test, hence atomic.
    std::atomic<bool> ended{false};
    std::thread server([&] {
        EXPECT_EQ(module.Serve(&clock, 0ms), 0);
        ended = true;
    });
    // However the test ends, the run ends with it.
    struct Join {
        // Destroyed before the thread, the clock and the module because it is declared after them.
        // A failed ASSERT leaves the test early, and destroying a thread that is still joinable
        // would end the whole program.
        CExeModule& module;
        std::thread& thread;
        ~Join()
        {
            module.Quit();
            if (thread.joinable())
                thread.join();
        }
    } join{module, server};
    IVirtualPortsifter* registry = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // A client created before this process listens on the socket would not find its server here.
    while (ServerPid(comFolder_) != ::getpid() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(CreateRegistry(&registry), S_OK);
    INT id = 0, available = -1;
    ASSERT_EQ(registry->GetConnectionId(&id), S_OK);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(registry->AddAddress(5, 1), S_OK);
    registry->Release();  // the count falls to 0: the watch starts counting
    // Without this the clock could move before the watch has set its deadline, and the 3 seconds
    // would not count.
    ASSERT_TRUE(clock.AwaitWaits(1));
    clock.Advance(3000ms);
    // A new client 3 seconds later: the list and the counter are kept.
    ASSERT_EQ(CreateRegistry(&registry), S_OK);
    ASSERT_EQ(registry->GetConnectionId(&id), S_OK);
    // A new run would begin with 1 again; 2 shows that the same module is still serving.
    EXPECT_EQ(id, 2);
    ASSERT_EQ(registry->IsAddressAvailable(5, 2, &available), S_OK);
    EXPECT_EQ(available, 0);
    // Held past the idle time: the watch sees the client and goes back to waiting.
    clock.Advance(6000ms);
    // The clock now stands at 9000 ms, past the deadline of 5000 ms set at the first release, and
    // the server still answers.
    ASSERT_EQ(registry->GetConnectionId(&id), S_OK);
    EXPECT_EQ(id, 3);
    // A server lock holds it as an object does.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_VirtualPortsifter, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    registry->Release();
    // The proxy's object is gone by now, so the one count left is the server lock.
    EXPECT_EQ(module.Module().GetLockCount(), 1);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED) << "a client releases only its own locks";
    factory->Release();
    // The second timed wait begins only when the lock is gone, so the five seconds start anew from
    // there.
    ASSERT_TRUE(clock.AwaitWaits(2));
    // One millisecond short of the limit: 4999 + 1 = 5000.
    clock.Advance(4999ms);
    EXPECT_FALSE(ended);
    clock.Advance(1ms);  // five seconds without a client: the run ends
    const auto until = std::chrono::steady_clock::now() + 60s;
    // The clock has moved, but the server thread still needs some real time to shut down.
    while (!ended && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(ended);
    EXPECT_EQ(ServerPid(comFolder_), 0);
}

TEST_F(PortsiftTest, TwoClientsStartingAtOnceShareOneProcess)
{
    // Lets both threads go at the same moment, so that both look for a server before either has
    // started one.
    std::barrier start(2);
    INT ids[2] = {0, 0};
    auto client = [&](int n) {
        IVirtualPortsifter* registry = nullptr;
        start.arrive_and_wait();
        ASSERT_EQ(CreateRegistry(&registry), S_OK);
        EXPECT_EQ(registry->GetConnectionId(&ids[n]), S_OK);
        registry->Release();
    };
    std::thread first(client, 0), second(client, 1);
    first.join();
    second.join();
    // One process handed out both ids.
    EXPECT_EQ(std::min(ids[0], ids[1]), 1);
    EXPECT_EQ(std::max(ids[0], ids[1]), 2);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // A second process that lost the race may need a moment to end. None at all is fine too, since
    // both clients have released the registry.
    while (ServersOf(comFolder_) > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_LE(ServersOf(comFolder_), 1);
}

TEST_F(PortsiftTest, OneProxyServesSeveralThreads)
{
    IVirtualPortsifter* registry = nullptr;
    ASSERT_EQ(CreateRegistry(&registry), S_OK);
    EXPECT_EQ(OleRun(registry), S_OK);
    constexpr int kThreads = 4, kCalls = 100;
    // One list per thread, so the threads need no lock of their own; the proxy is all they share.
    std::vector<INT> ids[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                INT id = 0;
                // A failed call adds nothing, so it shows up below as fewer than 4 * 100 = 400
                // ids.
                if (registry->GetConnectionId(&id) == S_OK)
                    ids[t].push_back(id);
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<INT> all;
    for (const auto& list : ids)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kCalls));
    // Sorted, the ids must run from 1 to 400 without a gap or a repeat; an answer delivered to the
    // wrong thread would break the row.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], static_cast<INT>(i + 1)) << "each call its own answer";
    registry->Release();
}

TEST_F(PortsiftTest, AKilledClientDoesNotKeepTheServer)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::execl(QVX_PORTSIFT_CLIENT, QVX_PORTSIFT_CLIENT, "hold", "5", "1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has closed its own writing end, so a client that dies early ends the read instead
    // of leaving it blocked.
    char ready[6] = {};
    // Six bytes are "ready" and its newline. The client prints them only after its reservation has
    // succeeded, so the server is known to be running.
    ASSERT_EQ(::read(out[0], ready, 6), 6);
    ::close(out[0]);
    const pid_t server = ServerPid(comFolder_);
    ASSERT_GT(server, 0);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The killed client could release nothing, so the server has to notice the closed connection
    // and drop the object itself.
    EXPECT_TRUE(WaitGone(server, 60s)) << "the dead client's object kept the registry alive";
}

TEST_F(PortsiftTest, AClientOfAnotherUserIsRefused)
{
    // Only root may change to another user id, which the client does before it connects.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    IVirtualPortsifter* registry = nullptr;
    ASSERT_EQ(CreateRegistry(&registry), S_OK);
    // Open the folder and the socket to everyone, so that only the credential check is left.
    ASSERT_EQ(::chmod(comFolder_.c_str(), 0711), 0);
    // Mode 0711 on the folder lets other users pass through it, and connecting to a socket needs
    // write permission on its file.
    ASSERT_EQ(::chmod(SocketPath(comFolder_).c_str(), 0666), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(QVX_PORTSIFT_CLIENT, QVX_PORTSIFT_CLIENT, "stranger", "65534", SocketPath(comFolder_).c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // The client exits with 0 when it was refused both through COM and at the socket, with 1 when
    // it got through, and with 3 when it could not change its user.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    INT id = 0;
    EXPECT_EQ(registry->GetConnectionId(&id), S_OK) << "the server still serves its own user";
    registry->Release();
}

// Returns a connected socket that the caller must close, or -1 if either step fails.
int ConnectTo(const std::string& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A client that sends requests and never reads their answers holds up no other client, and
// gets every answer, in order, once it reads.
TEST_F(PortsiftTest, AClientThatNeverReadsHoldsUpNoOther)
{
    IVirtualPortsifter* registry = nullptr;
    ASSERT_EQ(CreateRegistry(&registry), S_OK);
    const int flood = ConnectTo(SocketPath(comFolder_));
    ASSERT_GE(flood, 0);
    // One request the server answers with S_OK alone, many times over in one buffer.
    using namespace qvx::com::wire;
    Writer request;
    request.U32(kGetClassObject);
    request.U32(0);
    request.Guid(CLSID_VirtualPortsifter);
    std::vector<std::uint8_t> one = request.Bytes();
    const auto size = static_cast<std::uint32_t>(one.size());
    // A message is preceded by its length in four bytes, low byte first. The body is two words and
    // a class id, 4 + 4 + 16 = 24 bytes, so the prefix is 24, 0, 0, 0 and the whole request 28
    // bytes.
    one.insert(one.begin(), {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                             static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)});
    std::vector<std::uint8_t> batch;
    for (int i = 0; i < 128; ++i)
        batch.insert(batch.end(), one.begin(), one.end());
    // Sent until the server takes no more of it: its answers are not read.
    std::size_t sent = 0;
    // Ends after five polls in a row, 100 ms each, without room to send; a send that gets through
    // starts the count again.
    for (int refused = 0; refused < 5;) {
        // A send may stop in the middle of a request. The batch holds whole requests only, so
        // taking the total modulo its size continues at the right byte: with 3584 bytes to a
        // batch, 5000 sent gives offset 1416.
        const std::size_t offset = sent % batch.size();
        const ssize_t n = ::send(flood, batch.data() + offset, batch.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            refused = 0;
            continue;
        }
        // A full socket buffer is the only failure expected here; a closed connection would show
        // another error.
        ASSERT_TRUE(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << std::strerror(errno);
        pollfd p{flood, POLLOUT, 0};
        if (::poll(&p, 1, 100) == 0)
            ++refused;
    }
    // More than 2000 requests went out while not one answer was read, so the server kept reading
    // in spite of the answers piling up.
    ASSERT_GT(sent, 2000 * one.size()) << "the server stopped reading early";

    // Meanwhile another client is served, through its proxy and through a new object.
    Play(registry, {{Call::Add, 5, 1}, {Call::Available, 5, 2, 0}, {Call::Remove, 5}, {Call::Available, 5, 2, 1}},
         "beside a client that never reads");
    IVirtualPortsifter* second = nullptr;
    ASSERT_EQ(CreateRegistry(&second), S_OK);
    INT id = 0;
    EXPECT_EQ(second->GetConnectionId(&id), S_OK);
    second->Release();

    // The request cut by the last send is finished while the answers are read.
    const std::size_t requests = (sent + one.size() - 1) / one.size();
    // In a thread of its own, because this send may block until the server has room again, which
    // may need the answers to be read at the same time.
    std::thread finishing([&] {
        const std::size_t rest = requests * one.size() - sent;
        EXPECT_TRUE(rest == 0 ||
                    ::send(flood, one.data() + (one.size() - rest), rest, MSG_NOSIGNAL) == static_cast<ssize_t>(rest));
    });
    std::size_t answered = 0;
    std::vector<std::uint8_t> answer;
    // The 60 seconds start anew for each answer, so a long backlog does not run out of time as
    // long as answers keep coming.
    while (answered < requests && Receive(flood, answer, std::chrono::steady_clock::now() + 60s)) {
        Reader in(answer);
        std::int32_t hr = -1;
        // Each answer must hold S_OK and nothing more. Anything else stops the count, and the
        // comparison below fails.
        if (!in.I32(hr) || hr != S_OK || !in.AtEnd())
            break;
        ++answered;
    }
    finishing.join();
    EXPECT_EQ(answered, requests) << "the answers of a client that did not read were lost";
    ::close(flood);
    registry->Release();
}

// Clients that connect and stay idle do not keep the next one out.
TEST_F(PortsiftTest, ManyIdleClientsDoNotKeepTheNextOneOut)
{
    IVirtualPortsifter* registry = nullptr;
    ASSERT_EQ(CreateRegistry(&registry), S_OK);
    std::vector<int> idle;
    // All 300 connections stay open and silent while the next client connects.
    for (int i = 0; i < 300; ++i) {
        const int fd = ConnectTo(SocketPath(comFolder_));
        ASSERT_GE(fd, 0) << "connection " << i;
        idle.push_back(fd);
    }
    IVirtualPortsifter* next = nullptr;
    // Not an ASSERT, so the idle connections are closed below even when this fails.
    EXPECT_EQ(CreateRegistry(&next), S_OK);
    if (next) {
        Play(next, {{Call::Add, 8, 1}, {Call::Available, 8, 2, 0}, {Call::Remove, 8}}, "the next client");
        next->Release();
    }
    INT id = 0;
    EXPECT_EQ(registry->GetConnectionId(&id), S_OK) << "the first client is still served";
    for (const int fd : idle)
        ::close(fd);
    registry->Release();
}

// A file that is missing or cannot be read gives an empty string.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What an activated registry refuses is in its log in the user's state folder (its standard
// error goes nowhere): a shared runtime folder it passes over, a folder it cannot serve in.
TEST_F(PortsiftTest, ItsRefusalsAreLoggedInTheStateFolder)
{
    const std::string base = MakeFolder("qvx-portsift-xdg");
    ASSERT_FALSE(base.empty());
    const std::string shared = base + "/run", cache = base + "/cache", state = base + "/state";
    for (const std::string& folder : {shared, cache, state})
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Open to everyone, with the sticky bit, as /tmp usually is.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    // An empty optional stands for a variable that was not set, which is different from one set to
    // an empty text. The restoring below unsets the former again.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"QVX_COM_DIR", {}},
                 {"XDG_RUNTIME_DIR", {}},
                 {"XDG_CACHE_HOME", {}},
                 {"XDG_STATE_HOME", {}},
                 {"QVX_COM_SERVER_LOG", {}}};
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name))
            s.value = v;
    ::unsetenv("QVX_COM_DIR");
    ::unsetenv("QVX_COM_SERVER_LOG");
    ::setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const std::string log = state + "/quivex/Portsift.log";

    // Passed over for the user's cache folder: the registry serves there, and says why.
    IVirtualPortsifter* registry = nullptr;
    // With QVX_COM_DIR unset, the socket folder is chosen from the XDG variables. Here the test
    // must get past the shared one to the cache folder.
    EXPECT_EQ(CreateRegistry(&registry), S_OK);
    if (registry)
        registry->Release();
    const std::string passedOver = ReadWhole(log);
    EXPECT_NE(passedOver.find("XDG_RUNTIME_DIR is not used for qvx-com"), std::string::npos) << passedOver;
    EXPECT_NE(passedOver.find(shared), std::string::npos) << passedOver;
    struct stat info {};
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    // Only the owner may read or write the log.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A socket folder others may write: the program cannot serve, and the log says why.
    ASSERT_EQ(::chmod(comFolder_.c_str(), 0777), 0);
    ::setenv("QVX_COM_DIR", comFolder_.c_str(), 1);
    EXPECT_EQ(RunProgram({QVX_PORTSIFT, "-Embedding"}), 1);
    // The log is appended to, so the first run's text is cut off and the checks see only what the
    // refused start wrote.
    const std::string refused = ReadWhole(log).substr(passedOver.size());
    EXPECT_NE(refused.find("the local server folder"), std::string::npos) << refused;
    EXPECT_NE(refused.find(comFolder_), std::string::npos) << refused;
    ASSERT_EQ(::chmod(comFolder_.c_str(), 0700), 0);

    // The environment belongs to the whole process, so the tests that follow would otherwise look
    // in the folders deleted below.
    for (const Saved& s : saved) {
        if (s.value)
            ::setenv(s.name, s.value->c_str(), 1);
        else
            ::unsetenv(s.name);
    }
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
}

TEST_F(PortsiftTest, AFolderOthersMayWriteIsRefused)
{
    ASSERT_EQ(::chmod(comFolder_.c_str(), 0777), 0);
    IVirtualPortsifter* registry = nullptr;
    EXPECT_EQ(CreateRegistry(&registry), E_ACCESSDENIED);
    // The refused creation leaves the caller's pointer null, so there is nothing to release.
    EXPECT_EQ(registry, nullptr);
    ASSERT_EQ(::chmod(comFolder_.c_str(), 0700), 0);
}

}  // namespace
