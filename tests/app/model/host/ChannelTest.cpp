/*
 * Checks the channel descriptors of each kind: their defaults, comparison, assignment and text
 * form, and the table that holds one descriptor per kind. Freshly made descriptors serve as the
 * reference for default state. Most rules sit in one table of named checks, while the table's
 * renewal and the round trip through text have tests of their own.
 */
#include "app/model/host/CANChannel.h"
#include "app/model/host/ChannelTable.h"
#include "app/model/host/EthernetChannel.h"
#include "app/model/host/RS232Channel.h"
#include "app/model/host/RS485Channel.h"
#include "app/model/host/SynqNetChannel.h"
#include "app/model/host/USBChannel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <memory>
#include <string>

using namespace qvx_host;

namespace {

// Any number without a case of its own yields an Ethernet channel, so callers must pass a valid
// kind.
std::unique_ptr<Channel> Make(int32_t kind)
{
    switch (kind) {
    case kChannelRS232:
        return std::make_unique<RS232Channel>();
    case kChannelRS485:
        return std::make_unique<RS485Channel>();
    case kChannelUSB:
        return std::make_unique<USBChannel>();
    case kChannelCAN:
        return std::make_unique<CANChannel>();
    case kChannelSynqNet:
        return std::make_unique<SynqNetChannel>();
    default:
        return std::make_unique<EthernetChannel>();
    }
}

// Starts from a non-empty string, so a Format that appended to its argument instead of replacing
// it would show up in the comparisons.
std::string Text(const Channel& channel)
{
    std::string out = "stale";
    return channel.Format(out);
}

uint32_t AddressOf(const char* dotted)
{
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, dotted, &address), 1);
    return ntohl(address.s_addr);
}

}  // namespace

TEST(Channel, DefaultsAndProcessTable)
{
    ChannelTable table;
    for (int32_t kind = 0; kind < kChannelKindCount; ++kind) {
        // Must be an ASSERT, since the next lines dereference the pointer.
        ASSERT_NE(table.Get(kind), nullptr);
        EXPECT_EQ(table.Get(kind)->GetKind(), kind);
        EXPECT_TRUE(table.Get(kind)->Equals(*Make(kind)));
    }
    // Numbers on both sides of the valid range must give null.
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_EQ(table.Get(6), nullptr);

    // The static casts here and below rely on the loop above having matched each slot's kind to
    // its index.
    auto& rs = static_cast<RS232Channel&>(*table.Get(kChannelRS232));
    EXPECT_EQ(rs.GetBaudRate(), 115200);
    EXPECT_EQ(rs.GetPortName(), "");
    EXPECT_EQ(static_cast<RS485Channel&>(*table.Get(kChannelRS485)).GetBaudRate(), 115200);
    auto& usb = static_cast<USBChannel&>(*table.Get(kChannelUSB));
    EXPECT_EQ(usb.GetBaudRate(), 230400);
    EXPECT_EQ(usb.GetDeviceIndex(), 0);
    auto& can = static_cast<CANChannel&>(*table.Get(kChannelCAN));
    EXPECT_EQ(can.GetBitRate(), 1000000);
    EXPECT_EQ(can.GetChannelIndex(), 0);
    auto& net = static_cast<SynqNetChannel&>(*table.Get(kChannelSynqNet));
    EXPECT_EQ(net.GetControllerNumber(), 0);
    EXPECT_EQ(net.GetRemoteAddress(), -1);
    EXPECT_EQ(net.GetRemotePort(), -1);
    EXPECT_EQ(static_cast<EthernetChannel&>(*table.Get(kChannelEthernet)).GetAddress(), AddressOf("192.168.100.1"));
}

TEST(Channel, FillingTheTableRenewsOnlyDeletedKinds)
{
    ChannelTable table;
    auto& kept = static_cast<RS232Channel&>(*table.Get(kChannelRS232));
    kept.SetPortName("/dev/ttyS3");
    for (int32_t kind : {kChannelUSB, kChannelEthernet})
        table.Delete(kind);
    // Confirms that the deletion took effect; otherwise the checks after FillEmpty could pass on a
    // descriptor that was never removed.
    ASSERT_EQ(table.Get(kChannelUSB), nullptr);
    table.FillEmpty();
    // Compares addresses, so a new descriptor with equal contents would not pass for the kept one.
    EXPECT_EQ(table.Get(kChannelRS232), &kept);
    EXPECT_EQ(kept.GetPortName(), "/dev/ttyS3");
    for (int32_t kind : {kChannelUSB, kChannelEthernet}) {
        ASSERT_NE(table.Get(kind), nullptr);
        EXPECT_TRUE(table.Get(kind)->Equals(*Make(kind)));
    }
}

TEST(Channel, EqualsAssignFormatParse)
{
    struct Case {
        const char* name;
        std::function<bool()> holds;
    };
    // Each check builds its own channels and returns a single bool, so the entries don't depend on
    // each other or on their order.
    const Case cases[] = {
        {"RS-232 and RS-485 with equal rate and port differ",
         [] {
             // Both have the same default rate and the same port, which leaves the kind as the
             // only difference. The question is asked both ways because equality has to be
             // symmetric.
             RS232Channel a;
             RS485Channel b;
             a.SetPortName("/dev/ttyS0");
             b.SetPortName("/dev/ttyS0");
             return !a.Equals(b) && !b.Equals(a);
         }},
        {"port names differing only in case differ",
         [] {
             // The third channel is the counter-check: without it, a comparison that always
             // answered false would pass.
             RS232Channel a, b;
             a.SetPortName("/dev/ttyUSB0");
             b.SetPortName("/dev/ttyusb0");
             RS232Channel c;
             c.SetPortName("/dev/ttyUSB0");
             return !a.Equals(b) && a.Equals(c);
         }},
        {"baud rates compared",
         [] {
             RS232Channel a, b;
             b.SetBaudRate(57600);
             return !a.Equals(b);
         }},
        {"RS-232 at 57600 assigned into 115200 changes nothing",
         [] {
             // The target keeps its default rate of 115200. A differing rate blocks the whole
             // assignment, port name included, yet the call still returns the target itself.
             RS232Channel from, into;
             from.SetBaudRate(57600);
             from.SetPortName("/dev/ttyS1");
             into.SetPortName("/dev/ttyS0");
             Channel& result = into.AssignFrom(from);
             return &result == &into && into.GetBaudRate() == 115200 && into.GetPortName() == "/dev/ttyS0";
         }},
        {"RS-232 with equal rate copies the port name",
         [] {
             RS232Channel from, into;
             from.SetPortName("/dev/ttyS1");
             into.AssignFrom(from);
             return into.Equals(from);
         }},
        {"RS-485 from RS-232 copies nothing",
         [] {
             // The rates are equal here, so only the differing kind can be what prevents the copy.
             RS232Channel from;
             RS485Channel into;
             from.SetPortName("/dev/ttyS1");
             into.AssignFrom(from);
             return into.GetPortName().empty() && into.GetKind() == kChannelRS485;
         }},
        {"USB with another rate copies nothing, with the same rate the index",
         [] {
             // The USB default is 230400, so the first assignment meets a differing rate and the
             // second an equal one.
             USBChannel from, into;
             from.SetDeviceIndex(3);
             from.SetBaudRate(115200);
             into.AssignFrom(from);
             const bool unchanged = into.GetDeviceIndex() == 0;
             from.SetBaudRate(230400);
             into.AssignFrom(from);
             return unchanged && into.GetDeviceIndex() == 3 && into.Equals(from);
         }},
        {"CAN at 500000 into 1000000 copies bit rate and channel index",
         [] {
             // The bit rate is part of what CAN copies, not a condition for copying as the baud
             // rate is for the serial and USB kinds.
             CANChannel from, into;
             from.SetBitRate(500000);
             from.SetChannelIndex(2);
             into.AssignFrom(from);
             return into.GetBitRate() == 500000 && into.GetChannelIndex() == 2 && into.Equals(from);
         }},
        {"descriptors of other kinds assign nothing and are unequal",
         [] {
             // Goes through each ordered pair of different kinds. The untouched reference reveals
             // any change the assignment made to the target.
             for (int32_t a = 0; a < kChannelKindCount; ++a) {
                 for (int32_t b = 0; b < kChannelKindCount; ++b) {
                     if (a == b)
                         continue;
                     auto into = Make(a);
                     auto reference = Make(a);
                     auto from = Make(b);
                     into->AssignFrom(*from);
                     if (!into->Equals(*reference) || into->Equals(*from))
                         return false;
                 }
             }
             return true;
         }},
        {"SynqNet default formats as -N 0 with a blank", [] { return Text(SynqNetChannel()) == "-N 0 "; }},
        {"SynqNet remote formats all three fields",
         [] {
             // The setters run in a different order from the output, which is fixed as address,
             // port, controller. Each field is followed by a blank, the last one too.
             SynqNetChannel net;
             net.SetRemoteAddress(5);
             net.SetRemotePort(7);
             net.SetControllerNumber(2);
             return Text(net) == "-S 5 -P 7 -N 2 ";
         }},
        {"SynqNet parse -N 3 is a local controller 3",
         [] {
             // Both remote fields start at 9, so finding -1 shows that Parse resets them and
             // doesn't just leave out what the text lacks.
             SynqNetChannel net;
             net.SetRemoteAddress(9);
             net.SetRemotePort(9);
             net.Parse("-N 3");
             return net.GetRemoteAddress() == -1 && net.GetRemotePort() == -1 && net.GetControllerNumber() == 3;
         }},
        {"SynqNet parse of nothing is local controller 0",
         [] {
             // Non-default values are set first, so the result can only come from the reset.
             SynqNetChannel net;
             net.SetControllerNumber(6);
             net.SetRemoteAddress(1);
             net.Parse("");
             return net.GetRemoteAddress() == -1 && net.GetRemotePort() == -1 && net.GetControllerNumber() == 0;
         }},
        {"SynqNet parse -S 4 stops after the address",
         [] {
             // The text ends where the port would begin, so port and controller keep their reset
             // values of -1 and 0.
             SynqNetChannel net;
             net.Parse("-S 4");
             return net.GetRemoteAddress() == 4 && net.GetRemotePort() == -1 && net.GetControllerNumber() == 0;
         }},
        {"SynqNet parse ends at a mismatching literal",
         [] {
             // The scan expects -P after the address and meets -Q. It stops there, so the 6 after
             // -N is never read and the controller stays 0.
             SynqNetChannel net;
             net.Parse("-S 4 -Q 5 -N 6");
             return net.GetRemoteAddress() == 4 && net.GetRemotePort() == -1 && net.GetControllerNumber() == 0;
         }},
        {"SynqNet leading blanks before a number are skipped",
         [] {
             SynqNetChannel net;
             net.Parse("-N    12");
             return net.GetControllerNumber() == 12;
         }},
        {"Ethernet default formats as the decimal of 0xC0A86401",
         [] { return Text(EthernetChannel()) == std::to_string(0xC0A86401u); }},
        {"Ethernet text without a number leaves the default address",
         [] {
             // Starting from address 1 shows that Parse itself puts the default back.
             EthernetChannel ethernet;
             ethernet.SetAddress(1);
             ethernet.Parse("none");
             return ethernet.GetAddress() == 0xC0A86401u;
         }},
        {"Ethernet parses the decimal of 10.0.0.1",
         [] {
             // The text is "167772161", that is 0x0A000001.
             EthernetChannel ethernet;
             ethernet.Parse(std::to_string(AddressOf("10.0.0.1")));
             return ethernet.GetAddress() == AddressOf("10.0.0.1");
         }},
        {"Ethernet address too large leaves the default",
         [] {
             // This is 2 to the power 32, one more than an unsigned 32-bit field can hold.
             EthernetChannel ethernet;
             ethernet.Parse("4294967296");
             return ethernet.GetAddress() == 0xC0A86401u;
         }},
        {"Ethernet largest address is read",
         [] {
             EthernetChannel ethernet;
             ethernet.Parse("4294967295");
             return ethernet.GetAddress() == 0xFFFFFFFFu;
         }},
        {"CAN parse 2 gives 2 and leaves the bit rate",
         [] {
             // The text form carries just the channel index, so parsing must not disturb the bit
             // rate.
             CANChannel can;
             can.SetBitRate(250000);
             can.Parse("2");
             return can.GetChannelIndex() == 2 && can.GetBitRate() == 250000;
         }},
        {"CAN parse without a number gives 0",
         [] {
             // The earlier 5 must not survive a failed parse.
             CANChannel can;
             can.SetChannelIndex(5);
             can.Parse("x1");
             return can.GetChannelIndex() == 0;
         }},
        {"CAN number too large for its field leaves 0",
         [] {
             // One more than the largest signed 32-bit value, 2147483647.
             CANChannel can;
             can.SetChannelIndex(5);
             can.Parse("2147483648");
             return can.GetChannelIndex() == 0;
         }},
        {"CAN smallest number is read",
         [] {
             CANChannel can;
             can.Parse(" -2147483648");
             // Written as a subtraction because 2147483648 alone doesn't fit an int, so negating
             // it would give a wider type.
             return can.GetChannelIndex() == -2147483647 - 1;
         }},
        {"SynqNet number too large ends the scan",
         [] {
             // The port overflows and ends the scan: the address read before it stays at 4, and
             // the controller after it is never reached.
             SynqNetChannel net;
             net.Parse("-S 4 -P 99999999999 -N 2");
             return net.GetRemoteAddress() == 4 && net.GetRemotePort() == -1 && net.GetControllerNumber() == 0;
         }},
        {"RS port name kept byte for byte",
         [] {
             // The blanks at both ends and the two non-ASCII bytes would expose any trimming or
             // character conversion.
             RS485Channel rs;
             const std::string name = " /dev/serial/by-id/usb-\xC3\xA9 0 ";
             rs.Parse(name);
             return rs.GetPortName() == name && Text(rs) == name;
         }},
        {"USB formats its device index and reads it back",
         [] {
             USBChannel usb;
             usb.SetDeviceIndex(4);
             const std::string text = Text(usb);
             USBChannel back;
             back.Parse(text);
             // A third channel with a non-default index shows that empty text resets it to 0.
             USBChannel none;
             none.SetDeviceIndex(7);
             none.Parse("");
             return text == "4" && back.GetDeviceIndex() == 4 && none.GetDeviceIndex() == 0;
         }},
    };
    // EXPECT lets the remaining checks run after a failure, and the name tells which one failed.
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds()) << c.name;
}

// Sets a non-default value in each kind, sends it through Format and Parse into a fresh channel
// and expects equality. Rates stay at their defaults, because the serial and CAN text forms don't
// carry them and a changed one would not come back.
TEST(Channel, ParseOfFormatRestoresEveryKind)
{
    for (int32_t kind = 0; kind < kChannelKindCount; ++kind) {
        auto written = Make(kind);
        switch (kind) {
        case kChannelRS232:
        case kChannelRS485:
            static_cast<RSChannel&>(*written).SetPortName("/dev/ttyACM3");
            break;
        case kChannelUSB:
            static_cast<USBChannel&>(*written).SetDeviceIndex(2);
            break;
        case kChannelCAN:
            static_cast<CANChannel&>(*written).SetChannelIndex(3);
            break;
        case kChannelSynqNet: {
            auto& net = static_cast<SynqNetChannel&>(*written);
            net.SetRemoteAddress(12);
            // A negative port other than -1 has to be written out and read back like any other
            // number.
            net.SetRemotePort(-3);
            net.SetControllerNumber(1);
            break;
        }
        default:
            static_cast<EthernetChannel&>(*written).SetAddress(AddressOf("172.16.5.9"));
            break;
        }
        auto read = Make(kind);
        read->Parse(Text(*written));
        EXPECT_TRUE(read->Equals(*written)) << "kind " << kind;
        // Proves that the written channel differs from a default one; without this, a Parse that
        // did nothing could pass the check above.
        EXPECT_FALSE(Make(kind)->Equals(*written)) << "kind " << kind;
    }
    // A local SynqNet controller round-trips as well.
    SynqNetChannel local;
    // With both remote fields at -1 the text is just "-N 9 ", so this covers the short form that
    // the loop doesn't produce.
    local.SetControllerNumber(9);
    SynqNetChannel back;
    back.Parse(Text(local));
    EXPECT_TRUE(back.Equals(local));
}
