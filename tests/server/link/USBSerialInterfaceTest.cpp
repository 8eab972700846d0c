/*
 * Runs the USB serial transport against adapters that exist only in memory, or against a
 * pseudo-terminal when bytes must really move. A test installs a library of virtual adapters for
 * the whole process, drives a CUSBSerialInterface, then reads back the record the library kept
 * under each adapter's location: opens, line states, time-outs, purges and closes. The installed
 * library is shared state, so it has to be in place before the transport lists or opens, and the
 * fixture takes it out again after each test. The last test checks the parser for the text form of
 * such adapters.
 */
#include "server/link/USBSerialInterface.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/usb/SystemAdapterLibrary.h"
#include "platform/usb/VirtualAdapterLibrary.h"
#include "server/crc/CRC.h"
#include "tools/drivesim/PtyPort.h"
#include "tools/drivesim/SimFrame.h"

namespace {
namespace usb_serial_interface_test {

using qvx::usb::VirtualAdapter;
using qvx::usb::VirtualAdapterLibrary;
using Ids = std::array<std::uint32_t, 5>;

// List fills the identifier array with this value, so an entry that still holds it afterwards was
// not written by the call.
constexpr std::uint32_t kUnset = 0xDEADBEEF;
const std::string kDrive = CUSBSerialInterface::kDriveDescription;

// Installs virtual adapters for the test's duration.
class UsbTest : public ::testing::Test {
protected:
    void TearDown() override { qvx::usb::InstallAdapters(nullptr); }

    // Installing replaces the library of an earlier call, so a loop over cases starts each one
    // with fresh records. The test keeps the returned pointer to read what the transport did to
    // the adapters.
    std::shared_ptr<VirtualAdapterLibrary> Attach(std::vector<VirtualAdapter> adapters)
    {
        auto library = std::make_shared<VirtualAdapterLibrary>(std::move(adapters));
        qvx::usb::InstallAdapters(library);
        return library;
    }
};

struct Listing {
    // Both start at -1, so a count the call never wrote cannot pass for an empty list, which is
    // reported as 0.
    std::int32_t code = -1;
    std::int32_t count = -1;
    Ids ids{};
};

Listing List(CUSBSerialInterface& link, std::int32_t max)
{
    Listing l;
    l.ids.fill(kUnset);
    l.code = link.GetNetworkDevices(max, &l.count, l.ids.data());
    return l;
}

TEST_F(UsbTest, ListsOnlyAdaptersDescribedExactlyAsADrive)
{
    struct Case {
        const char* name;
        std::vector<VirtualAdapter> adapters;
        std::int32_t max;
        std::int32_t code;
        std::vector<std::uint32_t> ids;
    };
    // An attached adapter with the wrong description gives code 0 and a count of 0, while no
    // adapter at all gives an error code. The description with a NUL behind it is built with
    // std::string(1, '\0'), because appending the literal "\0" would add nothing and the name
    // would then match.
    const Case cases[] = {
        {"only the second is a drive", {{"USB Serial Port", "A1", 0x11, ""}, {kDrive, "A2", 0x22, ""}}, 5, 0, {0x22}},
        {"trailing characters, lower case",
         {{kDrive + " 2", "B1", 0x31, ""},
          {"qx servo drive", "B2", 0x32, ""},
          {kDrive + std::string(1, '\0'), "", 0x33, ""}},
         5,
         0,
         {}},
        {"stops at the maximum",
         {{kDrive, "C1", 0x41, ""}, {kDrive, "C2", 0x42, ""}, {kDrive, "C3", 0x43, ""}},
         1,
         0,
         {0x41}},
        {"a maximum of 0 writes nothing", {{kDrive, "D1", 0x51, ""}}, 0, 0, {}},
        {"a negative maximum writes nothing", {{kDrive, "D1", 0x51, ""}}, -3, 0, {}},
        {"no adapter attached", {}, 5, UNABLE_TO_OPEN_COMM_PORT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Attach(c.adapters);
        CUSBSerialInterface link;
        const Listing l = List(link, c.max);
        EXPECT_EQ(l.code, c.code);
        ASSERT_EQ(l.count, static_cast<std::int32_t>(c.ids.size()));
        // Checks all five entries, also those past the count. With three drives and a maximum of
        // 1, entry 0 must be 0x41 and entries 1 to 4 must still hold kUnset.
        for (std::size_t i = 0; i < l.ids.size(); ++i)
            EXPECT_EQ(l.ids[i], i < c.ids.size() ? c.ids[i] : kUnset) << i;
    }
}

TEST_F(UsbTest, OpensByDescriptionByLocationOrNotAtAll)
{
    struct Case {
        const char* port;
        std::int32_t code;
        // A failed attempt is recorded too, under the location that was asked for: "99" matches no
        // adapter, yet record 99 shows "location:99". The text "0" is recorded under 0x21, the
        // location of the adapter listed first.
        std::uint32_t location;  // the record that shows the attempt
        const char* open;
        std::vector<std::uint8_t> latencies;
    };
    // The port text "0" opens the first adapter by its description, whatever
    // it is; a number opens by location and leaves the latency timer as the
    // adapter has it; a serial port name has no digits and tries location 0.
    const Case cases[] = {
        {"0", INTERFACE_OK, 0x21, "description:USB Serial Port", {2}},
        {"34", INTERFACE_OK, 34, "location:34", {}},
        {"34abc", INTERFACE_OK, 34, "location:34", {}},
        {"/dev/ttyS0", UNABLE_TO_OPEN_COMM_PORT, 0, "location:0", {}},
        {"99", UNABLE_TO_OPEN_COMM_PORT, 99, "location:99", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        const auto adapters = Attach({{"USB Serial Port", "E1", 0x21, ""}, {kDrive, "E2", 34, ""}});
        CUSBSerialInterface link;
        // Set to true first, so that the check after SetComPort proves the call cleared the
        // selection and did not just find it cleared.
        SelectCrcTableVariant(true);
        EXPECT_EQ(link.SetComPort(c.port), c.code);
        EXPECT_FALSE(IsCrcTableVariantSelected());
        const auto record = adapters->RecordOf(c.location);
        EXPECT_EQ(record.opens, std::vector<std::string>{c.open});
        EXPECT_EQ(record.latencies, c.latencies);
        // The same text again changes nothing and opens nothing.
        EXPECT_EQ(link.SetComPort(c.port), INTERFACE_OK);
        // The repeated text answers INTERFACE_OK even in the two cases whose open failed, so that
        // code does not prove that a port is open. The record still holding one open shows that no
        // second attempt was made.
        EXPECT_EQ(adapters->RecordOf(c.location).opens.size(), 1u);

        // The service suffix never selects the variant over USB.
        CUSBSerialInterface other;
        SelectCrcTableVariant(true);
        // The result is left unchecked, since this step is about the variant selection alone,
        // whether or not the second transport gets the adapter.
        other.SetComPort(std::string(c.port) + " /K");
        EXPECT_FALSE(IsCrcTableVariantSelected());
        other.CloseComPort();
        link.CloseComPort();
    }
}

// What opening applies to the adapter: rate, 8N1, DTR and RTS on, no flow
// control, 500-byte queues, the time-outs; a rate set while closed waits
// for the next open.
TEST_F(UsbTest, OpeningAppliesTheLineSettingsAndTheRateSetWhileClosed)
{
    const auto adapters = Attach({{kDrive, "F1", 0x61, ""}});
    CUSBSerialInterface link;
    // Setting the rate succeeds without an adapter being opened, and the value shows up later in
    // the first line state. The time-out set below is kept as well, although its call reports a
    // failure.
    EXPECT_EQ(link.SetBaudRate(115200), INTERFACE_OK);
    EXPECT_TRUE(adapters->RecordOf(0x61).opens.empty());
    EXPECT_EQ(link.SetRxTimeOut(120), SET_TIMEOUT_FAILED);  // closed: kept for the open

    ASSERT_EQ(link.InitializeComPort(), INTERFACE_OK);
    // This is a copy of the record as it stands now. Later calls on the link do not show in it,
    // which is why it is fetched again after the rate and time-out change.
    auto record = adapters->RecordOf(0x61);
    ASSERT_EQ(record.opens, std::vector<std::string>{"description:" + kDrive});
    EXPECT_EQ(record.latencies, std::vector<std::uint8_t>{2});
    ASSERT_EQ(record.states.size(), 1u);
    // Refers into record, so it must not be used once record is assigned again further down.
    const qvx::serial::DCB& dcb = record.states[0];
    EXPECT_EQ(dcb.BaudRate, 115200u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, qvx::serial::NOPARITY);
    EXPECT_EQ(dcb.StopBits, qvx::serial::ONESTOPBIT);
    EXPECT_EQ(dcb.fDtrControl, qvx::serial::DTR_CONTROL_ENABLE);
    EXPECT_EQ(dcb.fRtsControl, qvx::serial::RTS_CONTROL_ENABLE);
    EXPECT_FALSE(dcb.fOutxCtsFlow || dcb.fOutxDsrFlow || dcb.fOutX || dcb.fInX || dcb.fParity);
    EXPECT_EQ(record.queues, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{500, 500}}));
    ASSERT_EQ(record.timeouts.size(), 1u);
    EXPECT_EQ(record.timeouts[0].ReadTotalTimeoutConstant, 120u);
    EXPECT_EQ(record.timeouts[0].WriteTotalTimeoutConstant, 1000u);
    EXPECT_EQ(record.timeouts[0].ReadIntervalTimeout, 0u);

    // Open: a new rate goes to the adapter at once, and time-outs too.
    EXPECT_EQ(link.SetBaudRate(921600), INTERFACE_OK);
    EXPECT_EQ(link.SetTxTimeOut(700), INTERFACE_OK);
    record = adapters->RecordOf(0x61);
    // Each applied setting is appended to its list, so back() is the latest one: 921600 follows
    // the 115200 of the open.
    EXPECT_EQ(record.states.back().BaudRate, 921600u);
    EXPECT_EQ(record.timeouts.back().WriteTotalTimeoutConstant, 700u);
    EXPECT_EQ(link.PurgeRxQueue(), INTERFACE_OK);
    EXPECT_EQ(adapters->RecordOf(0x61).purges.back(), qvx::serial::PURGE_RXCLEAR);

    // The count goes in as the room in the array and comes out as the number of rates. Room for 3
    // is too little for the 8 rates, so the call answers an error code and leaves the 3.
    std::int32_t count = 3;
    std::array<std::int32_t, 8> rates{};
    EXPECT_EQ(link.GetSupportedBaudRates(&count, rates.data()), UNINITIALIZED_POINTER);
    EXPECT_EQ(count, 3);  // the room given: the list is cut
    count = 8;
    EXPECT_EQ(link.GetSupportedBaudRates(&count, rates.data()), INTERFACE_OK);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(rates, (std::array<std::int32_t, 8>{9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600}));

    link.CloseComPort();
    EXPECT_EQ(link.PurgeRxQueue(), PURGE_QUEUE_FAILED);
    EXPECT_EQ(adapters->RecordOf(0x61).closes, 1u);
}

// Each transport opens again by the description it opened by itself, not
// by what another transport of the process opened last.
TEST_F(UsbTest, EachTransportKeepsItsOwnOpenDescription)
{
    // InitializeComPort takes the adapter listed first when the transport has not opened one
    // before, so the order of this list decides that the first transport gets Alpha.
    const auto adapters = Attach({{"Alpha", "G1", 0x71, ""}, {kDrive, "G2", 0x72, ""}});
    CUSBSerialInterface first;
    CUSBSerialInterface second;
    ASSERT_EQ(first.InitializeComPort(), INTERFACE_OK);
    // The drive's adapter is now listed first.
    adapters->Unplug(0x71);
    // Plugging in again puts Alpha behind the drive. The second transport therefore opens the
    // drive, and the first must still ask for Alpha. The record under 0x71 survives the
    // unplugging, so it shows both of Alpha's opens.
    adapters->Plug({"Alpha", "G1", 0x71, ""});
    ASSERT_EQ(second.InitializeComPort(), INTERFACE_OK);
    ASSERT_EQ(first.InitializeComPort(), INTERFACE_OK);
    EXPECT_EQ(adapters->RecordOf(0x71).opens, (std::vector<std::string>{"description:Alpha", "description:Alpha"}));
    EXPECT_EQ(adapters->RecordOf(0x72).opens, std::vector<std::string>{"description:" + kDrive});
    // A description longer than the buffer is cut at its room.
    Attach({{std::string(150, 'x'), "G3", 0x73, ""}});
    // The adapter has a name of 150 characters. The shortened text no longer equals it, so opening
    // by description finds nothing and fails.
    CUSBSerialInterface third;
    EXPECT_EQ(third.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
}

TEST_F(UsbTest, ALibraryThatCannotBeLoadedOpensAndListsNothing)
{
    // No library of this name is expected on the machine, so loading fails. Each way to open and
    // the listing must then answer the same code as for a port that cannot be opened.
    qvx::usb::InstallAdapters(std::make_shared<qvx::usb::SystemAdapterLibrary>("libqvx-no-such-adapter-library.so"));
    CUSBSerialInterface link;
    EXPECT_EQ(link.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_EQ(link.InitializeComPortByID(0x21), UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_EQ(link.SetComPort("33"), UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_EQ(link.SetComPort("0"), UNABLE_TO_OPEN_COMM_PORT);
    const Listing l = List(link, 5);
    EXPECT_EQ(l.code, UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.ids[0], kUnset);
}

// The system's library, where it is installed: with no adapter attached,
// listing and opening find nothing.
TEST_F(UsbTest, TheSystemLibraryWithoutAdaptersListsNothing)
{
    auto library = std::make_shared<qvx::usb::SystemAdapterLibrary>();
    if (!library->IsLoaded())
        GTEST_SKIP() << "the system's adapter library is not installed";
    qvx::usb::InstallAdapters(library);
    CUSBSerialInterface link;
    const Listing l = List(link, 5);
    // A real adapter would make the expectations below false without any fault in the transport,
    // so the test is skipped then.
    if (l.code == INTERFACE_OK && l.count > 0)
        GTEST_SKIP() << "an adapter is attached to this machine";
    EXPECT_EQ(l.code, UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(link.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
}

// The frame goes over the adapter unchanged; sizes outside the frame's are
// refused before anything moves.
TEST_F(UsbTest, CarriesTheSerialFrameAndRefusesSizesOutsideIt)
{
    drivesim::PtyPort pty;
    Attach({{kDrive, "H1", 0x81, pty.SlavePath()}});
    CUSBSerialInterface link;
    // 129 is 0x81, the location of the adapter above, so this opens by location.
    ASSERT_EQ(link.SetComPort("129"), INTERFACE_OK);
    link.SetRxTimeOut(2000);

    const std::vector<std::uint8_t> request = {0x3F, 0x01, 0x10, 0x00, 0x02};
    ASSERT_EQ(link.SendByteArray(5, request.data()), INTERFACE_OK);
    // Five message bytes become eight on the wire: 0xA5 goes in front, 0x14 and 0x5A follow, and
    // the second byte goes out as 0x05 where the request holds 0x01.
    std::uint8_t wire[8] = {};
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so the loop collects until all eight are
    // there. The assertion ends the test on a time-out or error, which would otherwise keep the
    // loop running forever.
    while (got < sizeof wire) {
        const auto n = pty.Read(wire + got, sizeof wire - got, std::chrono::seconds(5));
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(wire, wire + 8),
              (std::vector<std::uint8_t>{0xA5, 0x3F, 0x05, 0x10, 0x00, 0x02, 0x14, 0x5A}));

    const std::vector<std::uint8_t> data = {1, 2, 3, 4};
    const auto answer = drivesim::FrameMessage({0xFF, 0x05, 0x01, 0x10, 0x02}, data);
    // The whole answer is written before GetByteArray is called, so one thread can play both
    // sides. The 9 bytes asked for are the 5 of the header and 4 of data.
    ASSERT_TRUE(pty.Write(answer.data(), answer.size()));
    std::array<std::uint8_t, 16> buffer{};
    std::int32_t count = 0;
    EXPECT_EQ(link.GetByteArray(9, &count, buffer.data(), 9), INTERFACE_OK);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 9),
              (std::vector<std::uint8_t>{0xFF, 0x05, 0x01, 0x10, 0x02, 1, 2, 3, 4}));

    std::vector<std::uint8_t> big(516, 0);
    EXPECT_EQ(link.SendByteArray(516, big.data()), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(link.SendByteArray(4, big.data()), WRITE_MESSAGE_FAILED);
    // Starts at 42 so that the 0 afterwards shows the refused call reset it.
    count = 42;
    EXPECT_EQ(link.GetByteArray(516, &count, big.data(), 516), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 0);
    // The size itself is acceptable, as the read of 9 above shows. It is refused because the
    // buffer is said to hold only 8.
    EXPECT_EQ(link.GetByteArray(9, &count, buffer.data(), 8), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(link.GetByteArray(-1, &count, buffer.data(), 16), RX_MESSAGE_WRONG_SIZE);
    link.CloseComPort();
    EXPECT_EQ(link.SendByteArray(5, request.data()), NO_COMM_PORT_INITIALIZED);
}

// The environment's description of virtual adapters, for a whole program.
TEST(VirtualAdapters, DescribedByTheEnvironmentVariable)
{
    // Adapters are separated by semicolons and their four fields by bars. The serial number and
    // the stream path may be empty, but their bars must be there.
    const auto adapters = VirtualAdapterLibrary::Parse("QX Servo Drive|S1|33|/dev/pts/7;Other||4|");
    ASSERT_TRUE(adapters);
    ASSERT_EQ(adapters->size(), 2u);
    EXPECT_EQ((*adapters)[0].description, "QX Servo Drive");
    EXPECT_EQ((*adapters)[0].serialNumber, "S1");
    EXPECT_EQ((*adapters)[0].locationId, 33u);
    EXPECT_EQ((*adapters)[0].streamPath, "/dev/pts/7");
    EXPECT_EQ((*adapters)[1].locationId, 4u);
    EXPECT_EQ((*adapters)[1].streamPath, "");
    // Refused are texts without an adapter, a missing fourth field, and a location that is 0, not
    // a number, followed by other characters, or too large for 32 bits.
    for (const char* bad : {"", ";", "a|b|33", "a|b|0|p", "a|b|x|p", "a|b|33x|p", "a|b|99999999999|p"})
        EXPECT_FALSE(VirtualAdapterLibrary::Parse(bad)) << bad;
}

}  // namespace usb_serial_interface_test
}  // namespace
