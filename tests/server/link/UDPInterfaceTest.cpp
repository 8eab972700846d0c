/*
 * Checks CUDPInterface over real sockets on the loopback network, with LoopbackPeer standing in
 * for the drive and for strangers. The transport sends to a fixed drive port, so each drive gets
 * an address of its own instead of a free port. A peer learns the transport's address from a
 * datagram it receives, so a request must reach the drive before it can reply. Receives use a long
 * time-out where an answer is due and a short one where silence is expected.
 */
#include "server/link/UDPInterface.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {
namespace udp_interface_test {

using Bytes = std::vector<std::uint8_t>;

// A UDP socket bound to a loopback address of this process's own (the
// drive's side, or a stranger's), which records where datagrams came from.
class LoopbackPeer {
public:
    // The process id fills the two middle bytes of the address, so test processes running side by
    // side can share the drive port: id 0x1234 with low 10 gives 127.18.52.10. `low` must stay
    // below 256. Port 0 lets the system choose one.
    LoopbackPeer(std::uint32_t low, std::uint16_t port)
    {
        address_ = 0x7F000000u | ((static_cast<std::uint32_t>(::getpid()) & 0xFFFF) << 8) | low;
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(address_);
        // A constructor cannot return a failure, so tests ask Bound() before they rely on the
        // peer.
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    }
    ~LoopbackPeer() { ::close(fd_); }

    bool Bound() const { return bound_; }
    std::uint32_t Address() const { return address_; }
    // The decimal value of the address in host byte order, the form SetComPort reads.
    std::string Text() const { return std::to_string(address_); }

    // The next datagram within a few seconds; empty when none came.
    Bytes Receive()
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return {};
        std::array<std::uint8_t, 2048> buffer{};
        // recvfrom overwrites the length, so it has to start at the full size on each call.
        socklen_t length = sizeof last_;
        const ssize_t n =
            ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&last_), &length);
        // An error and a datagram without bytes both come back as empty.
        return n > 0 ? Bytes(buffer.begin(), buffer.begin() + n) : Bytes{};
    }

    // Sends to whoever sent the last datagram received here, or to `to`.
    bool SendTo(const Bytes& datagram, const sockaddr_in& to)
    {
        return ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(datagram.size());
    }
    bool Reply(const Bytes& datagram) { return SendTo(datagram, last_); }
    const sockaddr_in& LastSender() const { return last_; }

private:
    int fd_ = -1;
    bool bound_ = false;
    std::uint32_t address_ = 0;
    // Filled by Receive and used by Reply; it is all zeros until a first datagram has come.
    sockaddr_in last_{};
};

const Bytes kRequest = {0x3F, 0x01, 0x10, 0x00, 0x02};

// The -1 start values reveal a call that never wrote its results.
struct Received {
    std::int32_t code = -1;
    std::int32_t count = -1;
    Bytes bytes;
};

// Offers 700 bytes, more than the largest message of 650, so a refusal comes from `expected` and
// not from lack of room. The buffer is then cut to the reported count.
Received Receive(CUDPInterface& link, std::int32_t expected)
{
    Received r;
    r.bytes.assign(700, 0xCC);
    r.code = link.GetByteArray(expected, &r.count, r.bytes.data(), static_cast<std::int32_t>(r.bytes.size()));
    r.bytes.resize(static_cast<std::size_t>(std::max(r.count, 0)));
    return r;
}

TEST(UdpTransport, PeerAddressIsTheDecimalValueOfThePortText)
{
    const struct {
        const char* text;
        std::uint32_t peer;
    } cases[] = {
        {"3232235777", 0xC0A80101},   // 192.168.1.1
        {"192.168.1.1", 0x000000C0},  // digits up to the first dot
        {"2130706433xyz", 0x7F000001},
        {"99999999999", 0xFFFFFFFF},  // beyond 32 bits: the largest value
        {"", 0},
        {"eth0", 0},
    };
    for (const auto& c : cases) {
        CUDPInterface link;
        // Text without digits is accepted too and gives address 0; the failure shows only when
        // something is sent.
        EXPECT_EQ(link.SetComPort(c.text), INTERFACE_OK);
        EXPECT_EQ(link.PeerAddress(), c.peer) << c.text;
        // GetComPort reports success but leaves the string as it was.
        std::string port = "untouched";
        EXPECT_EQ(link.GetComPort(&port), INTERFACE_OK);
        EXPECT_EQ(port, "untouched");
    }
}

TEST(UdpTransport, OneDatagramEachWayBehindALeadingByte)
{
    // Each test uses its own low address bytes, so datagrams meant for one test's drive cannot
    // reach another's.
    LoopbackPeer drive(10, CUDPInterface::kDrivePort);
    LoopbackPeer stranger(11, 0);
    ASSERT_TRUE(drive.Bound() && stranger.Bound());
    CUDPInterface link;
    // No drive address yet: nothing is sent (address 0 is this machine).
    EXPECT_EQ(link.SendByteArray(5, kRequest.data()), WRITE_MESSAGE_FAILED);
    ASSERT_EQ(link.SetComPort(drive.Text()), INTERFACE_OK);
    link.SetRxTimeOut(3000);

    ASSERT_EQ(link.SendByteArray(5, kRequest.data()), INTERFACE_OK);
    EXPECT_EQ(drive.Receive(), (Bytes{0x00, 0x3F, 0x01, 0x10, 0x00, 0x02}));
    EXPECT_EQ(ntohs(drive.LastSender().sin_port) != 0, true);

    struct Case {
        const char* name;
        Bytes answer;
        std::int32_t expected;
        std::int32_t code;
        std::int32_t count;
    };
    // The answers include the leading byte and the counts do not: 8 bytes on the wire are 7
    // received. A shorter answer is accepted with its real count, while a single byte too many
    // fails the receive with count 0.
    const Case cases[] = {
        {"8 bytes, 7 expected", {0x00, 0xFF, 0x01, 0x01, 0x10, 0x01, 0xAB, 0xCD}, 7, INTERFACE_OK, 7},
        {"shorter than expected", {0x00, 0xFF, 0x01, 0x01, 0x10, 0x00}, 7, INTERFACE_OK, 5},
        {"9 bytes, 7 expected", {0x00, 0xFF, 0x01, 0x01, 0x10, 0x01, 0xAB, 0xCD, 0xEF}, 7, READ_MESSAGE_FAILED, 0},
        {"much longer than expected", Bytes(640, 0x77), 7, READ_MESSAGE_FAILED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address to reply to is still the one recorded from the single request above. A
        // failed receive must also use up its datagram, or the next row would read the overlong
        // one.
        ASSERT_TRUE(drive.Reply(c.answer));
        const Received r = Receive(link, c.expected);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.count, c.count);
        if (c.code == INTERFACE_OK) {
            EXPECT_EQ(r.bytes, Bytes(c.answer.begin() + 1, c.answer.end()));
        }
    }

    // A datagram from another address is no answer: it is dropped while
    // the receive waits for the drive's.
    ASSERT_TRUE(stranger.SendTo({0x00, 0x11, 0x11, 0x11, 0x11, 0x11}, drive.LastSender()));
    // Sent after the stranger's, so the receive meets the wrong datagram first and has to go on
    // waiting. Both are six bytes long, and only the content tells them apart.
    ASSERT_TRUE(drive.Reply({0x00, 0xFF, 0x01, 0x01, 0x10, 0x00}));
    Received r = Receive(link, 5);
    EXPECT_EQ(r.code, INTERFACE_OK);
    EXPECT_EQ(r.bytes, (Bytes{0xFF, 0x01, 0x01, 0x10, 0x00}));
    ASSERT_TRUE(stranger.SendTo({0x00, 0x11, 0x11, 0x11, 0x11, 0x11}, drive.LastSender()));
    link.SetRxTimeOut(100);
    EXPECT_EQ(Receive(link, 5).code, READ_MESSAGE_FAILED);

    // The purge drains every datagram waiting, whatever its size.
    link.SetRxTimeOut(3000);
    // The first of these would be a fitting answer for the five bytes expected below, so a purge
    // that left it behind would make that receive succeed.
    for (const Bytes& d : {Bytes{0x00, 1, 2, 3, 4, 5}, Bytes(300, 9), Bytes{0x00, 0xFF}})
        ASSERT_TRUE(drive.Reply(d));
    ASSERT_TRUE(drive.Reply({0x00}));  // the last one, once it has come, all three have
    EXPECT_EQ(link.PurgeRxQueue(), INTERFACE_OK);
    link.SetRxTimeOut(100);
    EXPECT_EQ(Receive(link, 5).code, READ_MESSAGE_FAILED);
}

// Only the address and port the requests go to answer: a datagram from
// another port of the drive's address, or from the drive's port of another
// address, is dropped while the receive waits for the drive's own.
TEST(UdpTransport, AnswersComeOnlyFromTheDrivesAddressAndPort)
{
    // Each stranger differs from the drive in one thing only: the first shares its address, the
    // second its port. A check of just one of the two would let one of them through.
    LoopbackPeer drive(15, CUDPInterface::kDrivePort);
    LoopbackPeer otherPort(15, 0);
    LoopbackPeer otherAddress(16, CUDPInterface::kDrivePort);
    ASSERT_TRUE(drive.Bound() && otherPort.Bound() && otherAddress.Bound());
    CUDPInterface link;
    ASSERT_EQ(link.SetComPort(drive.Text()), INTERFACE_OK);
    ASSERT_EQ(link.SendByteArray(5, kRequest.data()), INTERFACE_OK);
    ASSERT_FALSE(drive.Receive().empty());
    // Strangers receive nothing themselves, so the address to aim at is taken from the drive's
    // request.
    const sockaddr_in transport = drive.LastSender();

    struct Case {
        const char* name;
        // A reference, because a copied peer would close the same socket a second time when
        // destroyed.
        LoopbackPeer& stranger;
    };
    for (const Case& c : {Case{"another port of the drive's address", otherPort},
                          Case{"the drive's port of another address", otherAddress}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.stranger.SendTo({0x00, 0x11, 0x11, 0x11, 0x11, 0x11}, transport));
        ASSERT_TRUE(drive.Reply({0x00, 0xFF, 0x01, 0x01, 0x10, 0x00}));
        // Set again on each pass, since the end of the previous one left the time-out at 100 ms.
        link.SetRxTimeOut(3000);
        Received r = Receive(link, 5);
        EXPECT_EQ(r.code, INTERFACE_OK);
        EXPECT_EQ(r.bytes, (Bytes{0xFF, 0x01, 0x01, 0x10, 0x00}));
        // Alone, the stranger's datagram is no answer at all.
        ASSERT_TRUE(c.stranger.SendTo({0x00, 0x11, 0x11, 0x11, 0x11, 0x11}, transport));
        link.SetRxTimeOut(100);
        EXPECT_EQ(Receive(link, 5).code, READ_MESSAGE_FAILED);
    }
}

TEST(UdpTransport, SizesOutsideTheDatagramAreRefusedBeforeAnythingMoves)
{
    LoopbackPeer drive(12, CUDPInterface::kDrivePort);
    ASSERT_TRUE(drive.Bound());
    CUDPInterface link;
    link.SetComPort(drive.Text());
    link.SetRxTimeOut(60000);  // a receive that waited would hang the test
    // One byte over the largest message. The 650 bytes accepted at the end arrive as 651 with the
    // leading byte.
    const Bytes big(651, 0x3F);
    EXPECT_EQ(link.SendByteArray(651, big.data()), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(link.SendByteArray(0, big.data()), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(link.SendByteArray(-1, big.data()), WRITE_MESSAGE_FAILED);
    // Negative sizes must be refused as well, before they can be turned into a huge unsigned
    // length.
    for (const std::int32_t expected : {651, -1, -100000}) {
        const Received r = Receive(link, expected);
        EXPECT_EQ(r.code, READ_MESSAGE_FAILED) << expected;
        EXPECT_EQ(r.count, 0);
    }
    ASSERT_EQ(link.SendByteArray(650, big.data()), INTERFACE_OK);
    EXPECT_EQ(drive.Receive().size(), 651u);
}

TEST(UdpTransport, WaitsReadBackAndAClosedSocketOpensAgain)
{
    CUDPInterface link;
    std::int32_t value = 0;
    EXPECT_EQ(link.GetRxTimeOut(&value), INTERFACE_OK);
    EXPECT_EQ(value, 250);
    EXPECT_EQ(link.GetTxTimeout(&value), INTERFACE_OK);
    EXPECT_EQ(value, 100);
    // The values lie on both sides of one second and include 0. The send time-out is one higher,
    // so a getter that returned the other setting would be noticed.
    for (const std::int32_t ms : {1500, 999, 0, 61000}) {
        EXPECT_EQ(link.SetRxTimeOut(ms), INTERFACE_OK);
        EXPECT_EQ(link.SetTxTimeOut(ms + 1), INTERFACE_OK);
        link.GetRxTimeOut(&value);
        EXPECT_EQ(value, ms);
        link.GetTxTimeout(&value);
        EXPECT_EQ(value, ms + 1);
    }
    EXPECT_EQ(link.GetBaudRate(&value), INTERFACE_OK);
    EXPECT_EQ(value, 1);
    std::int32_t size = 9;
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(link.WriteMessage(5, kRequest.data()), FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(link.ReadMessage(8, &size, buffer), FUNCTION_NOT_AVAILABLE);
    // The unavailable read leaves the caller's size alone.
    EXPECT_EQ(size, 9);

    LoopbackPeer drive(14, CUDPInterface::kDrivePort);
    ASSERT_TRUE(drive.Bound());
    link.SetComPort(drive.Text());
    link.SetRxTimeOut(3000);
    EXPECT_EQ(link.CloseComPort(), INTERFACE_OK);
    // Neither a send nor a receive reopens a closed socket; that takes InitializeComPort.
    EXPECT_EQ(link.SendByteArray(5, kRequest.data()), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(Receive(link, 5).code, READ_MESSAGE_FAILED);
    EXPECT_EQ(link.InitializeComPort(), INTERFACE_OK);
    // No SetComPort follows the close, so this send reaches the drive only because the address was
    // kept.
    ASSERT_EQ(link.SendByteArray(5, kRequest.data()), INTERFACE_OK);
    EXPECT_EQ(drive.Receive().size(), 6u);
    ASSERT_TRUE(drive.Reply({0x00, 0xFF, 0x01, 0x01, 0x10, 0x00}));
    EXPECT_EQ(Receive(link, 5).code, INTERFACE_OK);
}

}  // namespace udp_interface_test
}  // namespace
