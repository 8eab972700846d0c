#include "platform/can/VirtualCanBus.h"
#include "platform/files/UserFolders.h"
#include "platform/timing/HoldUntil.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <grp.h>
#include <mutex>
#include <optional>
#include <thread>

namespace qvx::can {

namespace {

// flock(2) on the bus's lock file for as long as it lives, or until Release.
class BusLockHold {
public:
    explicit BusLockHold(int fd) : fd_(fd)
    {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                fd_ = -1;
            }
        }
    }
    ~BusLockHold() { Release(); }
    BusLockHold(const BusLockHold&) = delete;
    BusLockHold& operator=(const BusLockHold&) = delete;
    void Release()
    {
        if (fd_ >= 0)
            ::flock(fd_, LOCK_UN);
        fd_ = -1;
    }

private:
    int fd_;
};

std::atomic<bool> paced{false};

std::atomic<std::uint32_t> nodeSerial{0};

// A datagram: rate, identifier, flags (each 4 bytes, little-endian), length,
// 8 data bytes, and on a paced bus the moment the frame's last bit leaves
// the wire (steady clock nanoseconds, 8 bytes; 0 unpaced).
constexpr std::size_t kDatagramSize = 4 + 4 + 4 + 1 + 8 + 8;
constexpr std::size_t kEndAt = 21;

void Put32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Get32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::mutex lastErrorLock;
std::string lastError;

// The group named by QVX_VIRTUAL_CAN_GROUP: the one group whose members may
// share a bus folder the user set up for it (group-owned, group-writable).
std::optional<gid_t> SharingGroup()
{
    const char* name = std::getenv("QVX_VIRTUAL_CAN_GROUP");
    if (!name || !*name)
        return std::nullopt;
    const group* entry = ::getgrnam(name);
    if (!entry)
        return std::nullopt;
    return entry->gr_gid;
}

// Makes the folder when missing (0700; parents too) and checks that nobody
// else can read or write the bus there: a real folder of the user's own,
// closed to others, or open to the sharing group only. False, with the
// reason naming the folder, otherwise.
bool MakeBusFolder(const std::string& path, std::string& why)
{
    std::string reason;
    std::string absolute = path;
    if (!absolute.empty() && absolute.front() != '/') {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here) != nullptr)
            absolute = std::string(here) + "/" + absolute;
    }
    qvx::files::FolderRule rule;
    rule.sharingGroup = SharingGroup();
    if (qvx::files::MakePrivateFolder(absolute, &reason, rule))
        return true;
    why = "the virtual CAN bus is not used: " + reason;
    return false;
}

void SetLastError(const std::string& text)
{
    {
        std::lock_guard guard(lastErrorLock);
        lastError = text;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string RatePrefix(std::int32_t rate)
{
    std::string prefix(1, 'r');
    prefix.append(std::to_string(rate)).push_back('.');
    return prefix;
}

}  // namespace

VirtualCanBus::VirtualCanBus(std::string folder, std::int32_t channel)
    : busFolder_(std::move(folder) + "/bus" + std::to_string(channel))
{
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

VirtualCanBus::~VirtualCanBus()
{
    Unbind();
    if (wake_ >= 0)
        ::close(wake_);
}

void VirtualCanBus::SetPaced(bool on)
{
    paced = on;
}

std::int64_t VirtualCanBus::WireTimeNs(std::uint32_t dlc, std::int32_t bitsPerSecond)
{
    if (bitsPerSecond <= 0)
        return 0;
    // 47 bits of frame around the data, up to one stuff bit in four of the
    // 34 + 8n stuffed bits.
    const std::int64_t bits = 47 + 8 * static_cast<std::int64_t>(dlc) + (34 + 8 * static_cast<std::int64_t>(dlc)) / 4;
    return bits * 1000000000 / bitsPerSecond;
}

canStatus VirtualCanBus::SetBitRate(std::int32_t bitsPerSecond)
{
    if (bitsPerSecond == bitRate_)
        return canOK;
    const bool wasOn = socket_ >= 0;
    bitRate_ = bitsPerSecond;
    if (!wasOn)
        return canOK;
    // A node on the bus moves to its new rate at once.
    Unbind();
    return Bind() ? canOK : canERR_HARDWARE;
}

canStatus VirtualCanBus::BusOn()
{
    if (socket_ >= 0)
        return canOK;
    return Bind() ? canOK : canERR_HARDWARE;
}

canStatus VirtualCanBus::BusOff()
{
    Unbind();
    return canOK;
}

std::string VirtualCanBus::LastError()
{
    std::lock_guard guard(lastErrorLock);
    return lastError;
}

bool VirtualCanBus::Bind()
{
    {
        std::lock_guard guard(lastErrorLock);
        lastError.clear();
    }
    std::string why;
    const std::size_t slash = busFolder_.rfind('/');
    if ((slash != std::string::npos && slash > 0 && !MakeBusFolder(busFolder_.substr(0, slash), why)) ||
        !MakeBusFolder(busFolder_, why)) {
        SetLastError(why);
        return false;
    }
    name_ = RatePrefix(bitRate_) + std::to_string(::getpid()) + "." + std::to_string(++nodeSerial);
    const std::string path = busFolder_ + "/" + name_;
    sockaddr_un address{};
    if (!FillAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    // The node's socket is the user's (and the sharing group's) alone,
    // whatever the umask: nobody else may send frames into it.
    if (::chmod(path.c_str(), SharingGroup() ? 0660 : 0600) != 0) {
        SetLastError("the virtual CAN bus socket " + path + " cannot be made private: " + std::strerror(errno));
        ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    // Room for many frames: a node that reads late loses none to the kernel.
    const int room = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    socket_ = fd;
    peersStamp_ = -1;
    // The bus's lock: a frame reaches every node before any node's answer
    // to it can (see Send). Without it (a lock file of another user on a
    // shared bus) frames still flow, only unordered between senders.
    const std::string lockPath = busFolder_ + "/lock";
    busLock_ = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, SharingGroup() ? 0660 : 0600);
    return true;
}

void VirtualCanBus::Unbind()
{
    if (socket_ < 0)
        return;
    ::unlink((busFolder_ + "/" + name_).c_str());
    ::close(socket_);
    socket_ = -1;
    if (busLock_ >= 0) {
        ::close(busLock_);
        busLock_ = -1;
    }
}

std::vector<std::string> VirtualCanBus::Peers()
{
    struct stat info {};
    if (::stat(busFolder_.c_str(), &info) != 0)
        return {};
    const std::int64_t stamp = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // Folder times are coarse: a listing taken soon after the last change
    // may miss a node that joined in the same tick, so it is taken again.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    if (stamp == peersStamp_ && peersTakenAt_ - stamp > 100000000)
        return peers_;
    peers_.clear();
    const std::string prefix = RatePrefix(bitRate_);
    if (DIR* dir = ::opendir(busFolder_.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.rfind(prefix, 0) == 0 && name != name_)
                peers_.push_back(name);
        }
        ::closedir(dir);
    }
    peersStamp_ = stamp;
    peersTakenAt_ = nowNs;
    return peers_;
}

canStatus VirtualCanBus::Send(const CanFrame& frame, std::uint32_t timeoutMs)
{
    if (socket_ < 0)
        return canERR_TIMEOUT;
    // Paced, the frame is on the wire for its wire time: the sender is busy
    // until its end, and the receivers take it at its end (Receive). It is
    // handed over at its start, so that a receiver's wake-up falls within
    // the wire time as a real controller's reception does.
    const std::int64_t endNs = paced ? SteadyNs() + WireTimeNs(frame.dlc, bitRate_) : 0;
    std::uint8_t datagram[kDatagramSize] = {};
    Put32(datagram, static_cast<std::uint32_t>(bitRate_));
    Put32(datagram + 4, frame.id);
    Put32(datagram + 8, frame.flags);
    datagram[12] = frame.dlc;
    std::memcpy(datagram + 13, frame.data.data(), 8);
    Put32(datagram + kEndAt, static_cast<std::uint32_t>(static_cast<std::uint64_t>(endNs)));
    Put32(datagram + kEndAt + 4, static_cast<std::uint32_t>(static_cast<std::uint64_t>(endNs) >> 32));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int delivered = 0;
    bool stale = false;
    // On a wire every node takes a frame at once, so no node hears an answer
    // before the frame it answers. Here the frame goes to one node after
    // another: the bus's lock keeps any other sender (that answer among
    // them) out until every node has it.
    BusLockHold hold(busLock_);
    for (const std::string& peer : Peers()) {
        sockaddr_un address{};
        const std::string path = busFolder_ + "/" + peer;
        if (!FillAddress(path, address))
            continue;
        for (;;) {
            const ssize_t sent = ::sendto(socket_, datagram, sizeof datagram, MSG_DONTWAIT,
                                          reinterpret_cast<const sockaddr*>(&address), sizeof address);
            if (sent == static_cast<ssize_t>(sizeof datagram)) {
                ++delivered;
                break;
            }
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && std::chrono::steady_clock::now() < deadline) {
                // That node's queue is full: it drains it on its own thread.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            if (sent < 0 && errno == ECONNREFUSED) {
                // Its owner has gone without taking it away.
                ::unlink(path.c_str());
                stale = true;
            }
            break;
        }
    }
    hold.Release();
    if (stale)
        peersStamp_ = -1;
    if (endNs != 0)
        qvx::timing::HoldUntil(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(endNs)));
    return delivered > 0 ? canOK : canERR_TIMEOUT;
}

canStatus VirtualCanBus::Receive(std::vector<CanFrame>& out, int timeoutMs)
{
    if (socket_ < 0)
        return canERR_NOTINITIALIZED;
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int ready = ::poll(fds, wake_ >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? canOK : canERR_HARDWARE;
    if (wake_ >= 0 && (fds[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
    }
    // The end of the newest paced frame taken: none is handed up before it
    // has left the wire.
    std::int64_t lastEndNs = 0;
    const auto holdForWire = [&] {
        if (lastEndNs != 0)
            qvx::timing::HoldUntil(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(lastEndNs)));
    };
    for (;;) {
        std::uint8_t datagram[kDatagramSize + 1];
        const ssize_t got = ::recv(socket_, datagram, sizeof datagram, MSG_DONTWAIT);
        if (got < 0) {
            holdForWire();
            return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? canOK : canERR_HARDWARE;
        }
        if (got != static_cast<ssize_t>(kDatagramSize))
            continue;
        // A frame sent at another rate is noise to this node.
        if (static_cast<std::int32_t>(Get32(datagram)) != bitRate_)
            continue;
        CanFrame frame;
        frame.id = Get32(datagram + 4);
        frame.flags = Get32(datagram + 8);
        frame.dlc = datagram[12] > 8 ? 8 : datagram[12];
        std::memcpy(frame.data.data(), datagram + 13, 8);
        const std::int64_t endNs =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(Get32(datagram + kEndAt)) |
                                      static_cast<std::uint64_t>(Get32(datagram + kEndAt + 4)) << 32);
        lastEndNs = std::max(lastEndNs, endNs);
        out.push_back(frame);
    }
}

void VirtualCanBus::WakeReceiver()
{
    if (wake_ < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

}  // namespace qvx::can
