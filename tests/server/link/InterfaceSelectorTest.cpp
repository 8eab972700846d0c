/*
 * Checks how the interface selector creates, replaces and closes its transports. The tests go
 * through the free functions that take a selector pointer, and read back type, port and baud rate
 * to tell which transport is in place. A successful change of type replaces the transport with a
 * new one that has its own defaults; a refused change must leave the old one as it was. The serial
 * cases use a pseudo terminal as the port.
 */
#include "server/link/InterfaceSelector.h"

#include <gtest/gtest.h>

#include "server/crc/CRC.h"
#include "server/link/PowerLinkInterface.h"
#include "tools/drivesim/PtyPort.h"

namespace {
namespace interface_selector_test {

std::int32_t Type(CInterfaceSelector& selector)
{
    std::int32_t type = -1;
    EXPECT_EQ(GetLinkInterfaceType(&selector, &type), INTERFACE_OK);
    return type;
}

std::string Port(CInterfaceSelector& selector)
{
    // Stays visible if the getter writes nothing, which an empty start value would hide.
    std::string port = "unset";
    GetLinkComPort(&selector, &port);
    return port;
}

TEST(InterfaceSelector, CreatesTransportsByTypeAndKeepsTheOldOneOnFailure)
{
    drivesim::PtyPort pty;
    const auto selector = CreateInterfaceSelector();
    ASSERT_TRUE(selector);
    EXPECT_EQ(Type(*selector), RS_232);
    EXPECT_EQ(selector->GetSupportedInterfaces(),
              (std::vector<std::int32_t>{RS_232, SYNQ_NET, COMM_GATEWAY, CAN_KVASER, ETHERNET, POWER_LINK, USB}));

    // The text after the blank is not part of the port name, so the getter returns the path alone.
    ASSERT_EQ(SetLinkComPort(selector.get(), pty.SlavePath() + " /K"), INTERFACE_OK);
    EXPECT_EQ(Port(*selector), pty.SlavePath());

    // Unknown types.
    for (const std::int32_t type : {-1, 8, 100}) {
        EXPECT_EQ(SetLinkInterfaceType(selector.get(), type), COULD_NOT_CONNECT_TO_DRIVE) << type;
        EXPECT_EQ(Type(*selector), RS_232);
        EXPECT_EQ(Port(*selector), pty.SlavePath());
    }
    // The checksum table choice is module-wide, not held by the transport. It is the variant here
    // and must be the standard table after the change to RS-485.
    EXPECT_TRUE(IsCrcTableVariantSelected());

    // RS-485 is the serial transport, fresh, and the old one is closed.
    EXPECT_EQ(SetLinkInterfaceType(selector.get(), RS_485), INTERFACE_OK);
    EXPECT_EQ(Type(*selector), RS_485);
    EXPECT_FALSE(IsCrcTableVariantSelected());
    EXPECT_EQ(Port(*selector), "");
    std::int32_t rate = 0;
    GetLinkBaudRate(selector.get(), &rate);
    EXPECT_EQ(rate, 115200);

    // The same type again gives a new, closed transport with its defaults.
    ASSERT_EQ(SetLinkComPort(selector.get(), pty.SlavePath()), INTERFACE_OK);
    // The purge serves as a probe for an open port: it succeeds once the port has been set, and
    // fails on the new transport that replaces this one.
    EXPECT_EQ(PurgeLinkRxQueue(selector.get()), INTERFACE_OK);
    EXPECT_EQ(SetLinkInterfaceType(selector.get(), RS_485), INTERFACE_OK);
    EXPECT_EQ(PurgeLinkRxQueue(selector.get()), PURGE_QUEUE_FAILED);
    EXPECT_EQ(Port(*selector), "");
}

// The default baud rates tell the transports apart: 8 for SynqNet, 1 for Ethernet and 9600 for
// USB.
TEST(InterfaceSelector, EthernetAndUsbGetTheirTransports)
{
    CInterfaceSelector selector;
    std::int32_t rate = 0;
    // SynqNet: its transport, unopened, with the local controller 0.
    ASSERT_EQ(SetLinkInterfaceType(&selector, SYNQ_NET), INTERFACE_OK);
    EXPECT_EQ(Type(selector), SYNQ_NET);
    GetLinkBaudRate(&selector, &rate);
    EXPECT_EQ(rate, 8);
    EXPECT_EQ(Port(selector), "-N 0 ");
    ASSERT_EQ(SetLinkInterfaceType(&selector, ETHERNET), INTERFACE_OK);
    EXPECT_EQ(Type(selector), ETHERNET);
    GetLinkBaudRate(&selector, &rate);
    EXPECT_EQ(rate, 1);
    ASSERT_EQ(SetLinkInterfaceType(&selector, USB), INTERFACE_OK);
    EXPECT_EQ(Type(selector), USB);
    GetLinkBaudRate(&selector, &rate);
    EXPECT_EQ(rate, 9600);
    EXPECT_EQ(Port(selector), "com1");
}

// Sending and reading are refused, while opening, purging and asking for the rate succeed, so the
// type can be selected and set up although no data moves.
TEST(InterfaceSelector, PowerlinkPlaceholderMovesNoData)
{
    CInterfaceSelector selector;
    ASSERT_EQ(SetLinkInterfaceType(&selector, POWER_LINK), INTERFACE_OK);
    const std::uint8_t message[5] = {0x3F, 1, 2, 0, 0};
    std::uint8_t buffer[8] = {};
    // Not zero at the start, so the check below proves that a refused read still resets the count.
    std::int32_t count = 42;
    EXPECT_EQ(SendLinkMessage(&selector, 5, message), FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(ReadLinkReply(&selector, 5, &count, buffer, sizeof buffer), FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(WriteLinkRawBytes(&selector, 5, message), FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(ReadLinkRawBytes(&selector, 8, &count, buffer), FUNCTION_NOT_AVAILABLE);
    std::int32_t rate = 0;
    EXPECT_EQ(GetLinkBaudRate(&selector, &rate), INTERFACE_OK);
    EXPECT_EQ(rate, 1);
    EXPECT_EQ(OpenLinkPort(&selector), INTERFACE_OK);
    EXPECT_EQ(PurgeLinkTxQueue(&selector), INTERFACE_OK);

    CPowerLinkInterface placeholder;
    std::int32_t timeOut = -1;
    EXPECT_EQ(placeholder.GetRxTimeOut(&timeOut), INTERFACE_OK);
    EXPECT_EQ(timeOut, 0);
}

// These functions test the pointer themselves and answer a null selector with a code of their own.
TEST(InterfaceSelector, FreeFunctionsWithoutASelector)
{
    std::int32_t value = 0;
    std::string text;
    EXPECT_EQ(PurgeLinkRxQueue(nullptr), INTERFACE_NOT_SELECTED);
    EXPECT_EQ(PurgeLinkTxQueue(nullptr), INTERFACE_NOT_SELECTED);
    EXPECT_EQ(GetLinkBaudRate(nullptr, &value), INTERFACE_NOT_SELECTED);
    EXPECT_EQ(SetLinkComPort(nullptr, "x"), INTERFACE_NOT_SELECTED);
    EXPECT_EQ(GetLinkComPort(nullptr, &text), INTERFACE_NOT_SELECTED);
}

}  // namespace interface_selector_test
}  // namespace
