/*
 * Defines how client and server processes talk: how values become bytes, how messages are framed
 * on the socket, who may be at the other end and where the socket and lock files lie. Writer and
 * Reader mirror each other, and Send and Receive put a 4-byte length before the body. Both sides
 * derive the file paths from the same folder and class id, which is how they meet.
 */
#include "platform/com/LocalServerWire.h"

#include "platform/com/LocalServer.h"
#include "platform/files/UserFolders.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qvx::com::wire {

// The lowest byte goes first whatever the machine's order: 0x12345678 becomes 78 56 34 12.
void Writer::U32(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Takes 16 bytes: the three numeric fields with their low byte first, then Data4 as it stands.
void Writer::Guid(const GUID& value)
{
    U32(value.Data1);
    m_bytes.push_back(static_cast<std::uint8_t>(value.Data2));
    m_bytes.push_back(static_cast<std::uint8_t>(value.Data2 >> 8));
    m_bytes.push_back(static_cast<std::uint8_t>(value.Data3));
    m_bytes.push_back(static_cast<std::uint8_t>(value.Data3 >> 8));
    m_bytes.insert(m_bytes.end(), value.Data4, value.Data4 + 8);
}

bool Reader::U32(std::uint32_t& value)
{
    // A failed read sticks: later reads fail too, even if enough bytes are left for them. The
    // caller's value stays untouched.
    if (!m_ok || m_size - m_offset < 4)
        return m_ok = false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(m_data[m_offset + i]) << (8 * i);
    m_offset += 4;
    return true;
}

bool Reader::I32(std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!U32(raw))
        return false;
    // The bits are kept, so FF FF FF FF reads as -1.
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool Reader::Guid(GUID& value)
{
    if (!m_ok || m_size - m_offset < 16)
        return m_ok = false;
    const std::uint8_t* p = m_data + m_offset;
    value.Data1 = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                  static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    value.Data2 = static_cast<std::uint16_t>(p[4] | p[5] << 8);
    value.Data3 = static_cast<std::uint16_t>(p[6] | p[7] << 8);
    std::memcpy(value.Data4, p + 8, 8);
    m_offset += 16;
    return true;
}

namespace {

bool SendAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL a peer that
        // has gone would raise SIGPIPE, which ends the process by default.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The deadline is a fixed moment for the whole read, so a peer that trickles single bytes cannot
// stretch it.
bool ReceiveAll(int fd, std::uint8_t* data, std::size_t size, std::chrono::steady_clock::time_point deadline)
{
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        // The extra millisecond makes up for the cast rounding down. With 30000 ms left the wait
        // is 30001; with ten minutes left it is cut to 60000, which fits an int, and the loop goes
        // round again.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means the peer closed in the middle of a message.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool Send(int fd, const std::vector<std::uint8_t>& body)
{
    if (body.size() > kMaxMessage)
        return false;
    std::vector<std::uint8_t> message;
    message.reserve(body.size() + 4);
    const auto size = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
        message.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    message.insert(message.end(), body.begin(), body.end());
    return SendAll(fd, message.data(), message.size());
}

bool Receive(int fd, std::vector<std::uint8_t>& body, std::chrono::steady_clock::time_point deadline)
{
    std::uint8_t prefix[4];
    if (!ReceiveAll(fd, prefix, 4, deadline))
        return false;
    const std::uint32_t size = static_cast<std::uint32_t>(prefix[0]) | static_cast<std::uint32_t>(prefix[1]) << 8 |
                               static_cast<std::uint32_t>(prefix[2]) << 16 |
                               static_cast<std::uint32_t>(prefix[3]) << 24;
    // Checked before the resize, so a wrong prefix cannot cause a huge allocation.
    if (size < kMinMessage || size > kMaxMessage)
        return false;
    body.resize(size);
    return ReceiveAll(fd, body.data(), size, deadline);
}

bool PeerIsSameUser(int fd)
{
    // The kernel supplies these credentials, so the peer cannot choose them.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

std::string SocketPath(const std::string& folder, REFCLSID clsid)
{
    return folder + "/" + guidToString(clsid) + ".sock";
}

std::string LockPath(const std::string& folder, REFCLSID clsid)
{
    return folder + "/" + guidToString(clsid) + ".lock";
}

}  // namespace qvx::com::wire

namespace qvx::com {

std::string LocalServerFolder(std::string* why, std::string* notice)
{
    std::string reason;
    std::string folder;
    // An empty QVX_COM_DIR counts as unset. If the folder it names cannot be used, the result is
    // empty; there is no fallback to the runtime folder, and why gets the reason.
    if (const char* own = std::getenv("QVX_COM_DIR"); own && *own) {
        if (qvx::files::MakePrivateFolder(own, &reason))
            folder = own;
    } else {
        folder = qvx::files::PrivateRuntimeFolder("qvx-com", &reason, notice);
    }
    if (folder.empty() && why)
        *why = "the local server folder: " + reason;
    return folder;
}

}  // namespace qvx::com
