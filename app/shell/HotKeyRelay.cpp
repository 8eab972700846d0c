/*
 * Passes a key press between processes of one user over Unix stream sockets in a shared private
 * folder. Listen must succeed first, since it sets the folder that Broadcast scans and the socket
 * that WatchOnEventLoop or ServeOne accepts from. Both receiving ways hand the accepted connection
 * to ServeConnection, which checks the peer and the message and sends the receipt that Broadcast
 * counts. Close undoes Listen and also runs at the start of each Listen and in the destructor.
 */
#include "app/shell/HotKeyRelay.h"

#include "platform/files/UserFolders.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The terminating zero is left out, so 27 bytes travel; both sides take the length from here.
constexpr size_t kMessageLength = sizeof(CHotKeyRelay::kMessage) - 1;
constexpr char kReceipt = 'R';
constexpr const char* kSuffix = ".sock";

// Fails for a path that would not fit together with its terminating zero, rather than cutting it
// and reaching another socket.
bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool WaitFor(int fd, short events, int milliseconds)
{
    pollfd p{fd, events, 0};
    int result;
    do {
        result = ::poll(&p, 1, milliseconds);
    } while (result < 0 && errno == EINTR);
    // A timeout gives 0 and a poll error a negative result; a hang-up or error without the wanted
    // event also counts as not ready.
    return result > 0 && (p.revents & events);
}

// Reads exactly `length` bytes before the deadline.
bool ReadExactly(int fd, char* buffer, size_t length, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    size_t done = 0;
    while (done < length) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Each round waits just for what is left of the one deadline, so a peer that sends single
        // bytes cannot extend it by a full interval each time.
        if (left <= 0 || !WaitFor(fd, POLLIN, static_cast<int>(left)))
            return false;
        const ssize_t n = ::recv(fd, buffer + done, length - done, 0);
        // Zero means that the peer closed early; a partial message is a failure, like an error.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

CHotKeyRelay::~CHotKeyRelay()
{
    Close();
}

std::string CHotKeyRelay::DefaultFolder(std::string* reason)
{
    return qvx::files::PrivateRuntimeFolder("kavelin300-hotkey-" + std::to_string(::getuid()), reason);
}

bool CHotKeyRelay::Listen(const std::string& folder, std::string* reason)
{
    // An earlier socket is given up before anything is tried, so a failed Listen leaves the relay
    // closed.
    Close();
    if (!qvx::files::MakePrivateFolder(folder, reason))
        return false;
    // One socket per listener, also for several in one process.
    static std::atomic<unsigned> s_listeners{0};
    const std::string path = folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(s_listeners++) + kSuffix;
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        if (reason)
            *reason = "the relay folder's path is too long";
        return false;
    }
    // The listening socket does not block, which is what lets the accept loop in WatchOnEventLoop
    // end once the queue is empty.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (reason)
            *reason = std::strerror(errno);
        return false;
    }
    ::unlink(path.c_str());
    // The path carries this process id, so a file removed just before this can be left from an
    // ended process that had the same id; bind would fail on it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        if (reason)
            *reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The members are set after the last step that can fail, so Broadcast and Close do not see a
    // half-made listener.
    m_folder = folder;
    m_path = path;
    m_listen = fd;
    return true;
}

void CHotKeyRelay::WatchOnEventLoop(std::function<void()> onPress)
{
    // A later call replaces the action but keeps the existing notifier. Without a listening socket
    // the action is stored and nothing is watched.
    m_onPress = std::move(onPress);
    if (m_listen < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(m_listen, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] {
        // One activation may stand for several waiting connections, so the queue is emptied each
        // time.
        for (;;) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                break;
            const bool press = ServeConnection(fd);
            if (press && m_onPress)
                m_onPress();
        }
    });
}

bool CHotKeyRelay::ServeOne(int milliseconds)
{
    if (m_listen < 0 || !WaitFor(m_listen, POLLIN, milliseconds))
        return false;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    return fd >= 0 && ServeConnection(fd);
}

bool CHotKeyRelay::ServeConnection(int fd)
{
    // Only a peer of this user, and only the one message.
    ucred peer{};
    socklen_t size = sizeof peer;
    // The checks are chained: a peer of another user is not read from at all, and a silent one
    // costs at most the receipt time. The descriptor belongs to this method and is closed on both
    // outcomes.
    bool press = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
    char buffer[kMessageLength];
    press = press && ReadExactly(fd, buffer, kMessageLength, kReceiptMilliseconds) &&
            std::memcmp(buffer, kMessage, kMessageLength) == 0;
    if (press) {
        // The receipt goes before the action, which the sender never awaits.
        (void)::send(fd, &kReceipt, 1, MSG_NOSIGNAL);
    }
    ::close(fd);
    return press;
}

int CHotKeyRelay::Broadcast()
{
    if (m_folder.empty() || !qvx::files::IsPrivateFolder(m_folder))
        return 0;
    // The names are collected before any connection is made, because dead sockets are unlinked
    // below and the folder should not change while it is being read.
    std::vector<std::string> sockets;
    if (DIR* dir = ::opendir(m_folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > std::strlen(kSuffix) && name.ends_with(kSuffix))
                sockets.push_back(m_folder + "/" + name);
        }
        ::closedir(dir);
    }
    int confirmed = 0;
    for (const std::string& path : sockets) {
        if (path == m_path)
            continue;
        sockaddr_un address{};
        if (!FillAddress(path, address))
            continue;
        // Not blocking: a receiver whose queue is full is skipped, not awaited.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            // Nobody listens: the instance ended.
            if (errno == ECONNREFUSED || errno == ENOENT)
                ::unlink(path.c_str());
            ::close(fd);
            continue;
        }
        char receipt = 0;
        // Counts a receiver after a complete send and the right receipt byte. Receivers are asked
        // one after another, so three that accept but stay silent take about 750 ms together.
        if (::send(fd, kMessage, kMessageLength, MSG_NOSIGNAL) == static_cast<ssize_t>(kMessageLength) &&
            ReadExactly(fd, &receipt, 1, kReceiptMilliseconds) && receipt == kReceipt)
            ++confirmed;
        ::close(fd);
    }
    return confirmed;
}

void CHotKeyRelay::Close()
{
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
        ::unlink(m_path.c_str());
    }
    m_path.clear();
    m_folder.clear();
}
