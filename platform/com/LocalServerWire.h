#pragma once
// The messages between a local server and its clients.
//
// Every message is a 32-bit length (little-endian) followed by that many bytes, 8 to
// kMaxMessage. A request is: call (u32), object (u32), arguments; the answer is: HRESULT
// (i32), results. All numbers are little-endian, a GUID is its 16 bytes in the Windows layout
// (Data1, Data2, Data3 little-endian, then Data4).
//
//   call 1 GetClassObject  object 0   CLSID                 -> HRESULT
//   call 2 CreateInstance  object 0   IID                   -> HRESULT, u32 new object
//   call 3 LockServer      object 0   i32 lock (0 or 1)     -> HRESULT
//   call 4 Release         object n                         -> HRESULT
//   call 5 QueryInterface  object n   IID                   -> HRESULT
//   call 6 Invoke          object n   IID, u32 method, args -> HRESULT, results
//
// Object 0 is the class object of the socket's class; the others are the objects the client
// created through this connection, numbered by the server from 1. A client holds one
// reference to each of its objects, released by Release or by closing the connection.
// Arguments and results of Invoke are the interface stub's own (LocalServerStubs.h).

#include "platform/com/Guid.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qvx::com::wire {

inline constexpr std::uint32_t kMaxMessage = 4096;
inline constexpr std::uint32_t kMinMessage = 4;  // an answer: its HRESULT

enum Call : std::uint32_t {
    kGetClassObject = 1,
    kCreateInstance = 2,
    kLockServer = 3,
    kRelease = 4,
    kQueryInterface = 5,
    kInvoke = 6,
};

// Appends little-endian values to a message body.
class Writer {
public:
    void U32(std::uint32_t value);
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void Guid(const GUID& value);
    void Append(const Writer& other) { m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end()); }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Takes values from a message body; every read past the end fails and leaves Ok() false.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    explicit Reader(const std::vector<std::uint8_t>& bytes) : Reader(bytes.data(), bytes.size()) {}
    bool U32(std::uint32_t& value);
    bool I32(std::int32_t& value);
    bool Guid(GUID& value);
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_ok && m_offset == m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    bool m_ok = true;
};

// Sends one message (length and body) on a connected socket; false when the peer is gone or
// the body is beyond kMaxMessage.
bool Send(int fd, const std::vector<std::uint8_t>& body);
// Receives one whole message body; false on a closed or failed connection, a length outside
// kMinMessage..kMaxMessage, or when the deadline passes first.
bool Receive(int fd, std::vector<std::uint8_t>& body, std::chrono::steady_clock::time_point deadline);

// True when the peer of a connected Unix socket runs as this process's effective user.
bool PeerIsSameUser(int fd);

std::string SocketPath(const std::string& folder, REFCLSID clsid);
std::string LockPath(const std::string& folder, REFCLSID clsid);

}  // namespace qvx::com::wire
