// The communication-only server end to end: one object of QVX_Ventrel300.so, created through
// COM, sends drive messages with SendByteArray and takes the answers with GetByteArray from the
// drive simulator over RS-232 (a pty), USB (a virtual adapter on a pty), UDP (loopback), CAN
// (the virtual bus) and SynqNet (the virtual controller, reached with the older library's
// calls, the node reserved in the address registry Portsift).

#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/can/CanLib.h"
#include "platform/motionnet/VirtualController.h"
#include "tests/e2e/ventrel/VentrelClient.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SynqNetController.h"
#include "tools/drivesim/UdpDrivePort.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ventrelclient::MakeFolder;
using ventrelclient::VentrelClient;

constexpr std::uint32_t kUsbLocation = 0x01000021;
constexpr std::uint8_t kCanNode = 5;
constexpr std::int32_t kSynqNetNode = 63;
constexpr LONG kRxTimeOut = 2000;

// The folders the server library reads once, from the environment, for the whole program: the
// virtual CAN bus, the virtual USB adapter (its stream a link the tests point at their pty) and
// the address registry's COM folder.
class TransportEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder_ = MakeFolder("qvx-ventrel-env");
        ASSERT_FALSE(folder_.empty());
        ::setenv("QVX_VIRTUAL_CAN_DIR", folder_.c_str(), 1);
        ::setenv("QVX_COM_DIR", folder_.c_str(), 1);
        const std::string adapter = "QX Servo Drive|SIM|" + std::to_string(kUsbLocation) + "|" + UsbStream();
        ::setenv("QVX_VIRTUAL_USB_ADAPTERS", adapter.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    static std::string UsbStream() { return folder_ + "/usb-stream"; }

private:
    static inline std::string folder_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TransportEnvironment);

enum class Medium { Rs232, Usb, Udp, SynqNet };

const char* Name(Medium medium)
{
    switch (medium) {
    case Medium::Rs232:
        return "RS-232";
    case Medium::Usb:
        return "USB";
    case Medium::Udp:
        return "UDP";
    case Medium::SynqNet:
        return "SynqNet";
    }
    return "";
}

// The longest message each transport takes.
LONG MaxMessage(Medium medium)
{
    switch (medium) {
    case Medium::Rs232:
    case Medium::Usb:
        return 515;
    case Medium::Udp:
        return 650;
    case Medium::SynqNet:
        return 516;
    }
    return 0;
}

// What a receive of more than that answers (the UDP transport refuses it as a failed read).
Tag_VENTREL_ERRORS RefusedReceive(Medium medium)
{
    return medium == Medium::Udp ? COULD_NOT_READ_MESSAGE : MESSAGE_WRONG_SIZE;
}

Bytes ReadRequest(std::uint8_t index, std::size_t size)
{
    return {0x3F, 0x01, index, 0x00, static_cast<std::uint8_t>(size / 2)};
}

class VentrelTransport : public VentrelClient {
protected:
    void SetUp() override
    {
        VentrelClient::SetUp();
        // The address registry, registered in the test's registry.
        const std::string command = std::string(QVX_PORTSIFT) + " /RegServer";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override
    {
        udp_.reset();
        for (auto& sim : sims_)
            sim->Stop();
        qvx::motionnet::InstallVirtualController(0, nullptr);
        VentrelClient::TearDown();
    }

    drivesim::DriveSimulator& NewDrive()
    {
        sims_.push_back(std::make_unique<drivesim::DriveSimulator>());
        return *sims_.back();
    }

    // A new object joined to `sim` over `medium`, its port open.
    CComPtr<IVentrel> Join(Medium medium, drivesim::DriveSimulator& sim)
    {
        CComPtr<IVentrel> v = Create();
        if (!v)
            return v;
        Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
        switch (medium) {
        case Medium::Rs232: {
            EXPECT_EQ(v->SetComPort(Text(sim.StartPty()), &status), S_OK);
            break;
        }
        case Medium::Usb: {
            std::filesystem::remove(TransportEnvironment::UsbStream());
            std::filesystem::create_symlink(sim.StartPty(), TransportEnvironment::UsbStream());
            EXPECT_EQ(v->SetInterface(USB_INTERFACE, &status), S_OK);
            EXPECT_EQ(status, STATUS_OK);
            EXPECT_EQ(v->SetComPort(Text(std::to_string(kUsbLocation)), &status), S_OK);
            if (status == STATUS_OK)
                v->InitializeComPort(&status);
            break;
        }
        case Medium::Udp: {
            udp_ = std::make_unique<drivesim::UdpDrivePort>(sim);
            EXPECT_EQ(v->SetInterface(ETHERNET_INTERFACE, &status), S_OK);
            EXPECT_EQ(v->SetComPort(Text(udp_->PortText()), &status), S_OK);
            v->InitializeComPort(&status);
            break;
        }
        case Medium::SynqNet: {
            controller_ = std::make_shared<drivesim::SynqNetController>();
            controller_->AddNode(kSynqNetNode, sim);
            qvx::motionnet::InstallVirtualController(0, controller_);
            EXPECT_EQ(v->SetInterface(SYNQ_NET_INTERFACE, &status), S_OK);
            v->InitializeComPort(&status);
            break;
        }
        }
        EXPECT_EQ(status, STATUS_OK) << Name(medium);
        Tag_VENTREL_ERRORS ignored;
        v->SetRxTimeOut(kRxTimeOut, &ignored);
        return v;
    }

    struct OwnedText {
        explicit OwnedText(const std::string& text)
        {
            const std::u16string wide(text.begin(), text.end());
            bstr = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        }
        ~OwnedText() { SysFreeString(bstr); }
        operator BSTR() const { return bstr; }
        BSTR bstr;
    };
    static OwnedText Text(const std::string& text) { return OwnedText(text); }

    std::vector<std::unique_ptr<drivesim::DriveSimulator>> sims_;
    std::unique_ptr<drivesim::UdpDrivePort> udp_;
    std::shared_ptr<drivesim::SynqNetController> controller_;
};

Tag_VENTREL_ERRORS Send(IVentrel* v, const Bytes& message)
{
    Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
    EXPECT_EQ(v->SendByteArray(static_cast<LONG>(message.size()), const_cast<BYTE*>(message.data()), &status), S_OK);
    return status;
}

struct Answer {
    Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
    LONG count = -1;
    Bytes bytes;
    bool guardsKept = true;
};

// GetByteArray into a buffer of exactly `expected` bytes, with guard bytes after it.
Answer Receive(IVentrel* v, LONG expected)
{
    constexpr std::size_t kGuard = 32;
    Bytes buffer(static_cast<std::size_t>(expected) + kGuard, 0xEE);
    Answer a;
    EXPECT_EQ(v->GetByteArray(expected, &a.count, buffer.data(), &a.status), S_OK);
    for (std::size_t i = static_cast<std::size_t>(expected); i < buffer.size(); ++i)
        a.guardsKept = a.guardsKept && buffer[i] == 0xEE;
    buffer.resize(static_cast<std::size_t>(expected));
    a.bytes = buffer;
    return a;
}

TEST_F(VentrelTransport, OneMessageAndItsAnswerOverEachFramingTransport)
{
    for (const Medium medium : {Medium::Rs232, Medium::Usb, Medium::Udp, Medium::SynqNet}) {
        SCOPED_TRACE(Name(medium));
        drivesim::DriveSimulator& sim = NewDrive();
        sim.SetBlockImage(0x21, {1, 2, 3, 4, 5, 6});
        CComPtr<IVentrel> v = Join(medium, sim);
        ASSERT_TRUE(v);
        ASSERT_EQ(Send(v, ReadRequest(0x21, 6)), STATUS_OK);
        // A null count: refused before anything is read, so the answer still waits.
        BYTE early[11] = {};
        Tag_VENTREL_ERRORS status = STATUS_OK;
        EXPECT_EQ(v->GetByteArray(11, nullptr, early, &status), E_POINTER);
        const Answer a = Receive(v, 11);
        EXPECT_EQ(a.status, STATUS_OK);
        EXPECT_EQ(a.count, 11);
        EXPECT_TRUE(a.guardsKept) << "nothing beyond the BytesToRead bytes of the buffer";
        EXPECT_EQ(Bytes(a.bytes.begin() + 5, a.bytes.end()), (Bytes{1, 2, 3, 4, 5, 6}));

        // A write, and the drive's image changed.
        ASSERT_EQ(Send(v, {0x3F, 0x02, 0x21, 0x00, 0x02, 9, 8, 7, 6}), STATUS_OK);
        const Answer w = Receive(v, 5);
        EXPECT_EQ(w.status, STATUS_OK);
        EXPECT_EQ(sim.GetBlockImage(0x21), (Bytes{9, 8, 7, 6, 5, 6}));

        // Sizes beyond the transport's frame are refused, nothing sent or received.
        const LONG tooLong = MaxMessage(medium) + 1;
        Bytes big(static_cast<std::size_t>(tooLong), 0);
        big[0] = 0x3F;
        big[1] = 0x02;
        EXPECT_EQ(Send(v, big), COULD_NOT_WRITE_MESSAGE);
        const Answer refused = Receive(v, tooLong);
        EXPECT_EQ(refused.status, RefusedReceive(medium));
        EXPECT_TRUE(refused.guardsKept);
        // The link still works.
        ASSERT_EQ(Send(v, ReadRequest(0x21, 6)), STATUS_OK);
        EXPECT_EQ(Receive(v, 11).status, STATUS_OK);

        Tag_VENTREL_ERRORS closed = FAILED_CREATING_INTERFACE;
        EXPECT_EQ(v->CloseComPort(&closed), S_OK);
        EXPECT_EQ(closed, STATUS_OK);
        sim.Stop();
    }
}

TEST_F(VentrelTransport, DriveFaultsComeBackAsStatuses)
{
    struct Case {
        Medium medium;
        drivesim::Fault fault;
        Tag_VENTREL_ERRORS status;
    } cases[] = {
        {Medium::Rs232, {drivesim::FaultKind::BadHeaderCrc}, CRC_ERROR},
        {Medium::Rs232, {drivesim::FaultKind::BadDataCrc}, CRC_ERROR},
        {Medium::Rs232, {drivesim::FaultKind::ShortReply, 2}, MESSAGE_WRONG_SIZE},
        {Medium::Rs232, {drivesim::FaultKind::StaleSequence}, WRONG_SEQUENCE_NUMBER_RECEIVED},
        {Medium::Usb, {drivesim::FaultKind::BadDataCrc}, CRC_ERROR},
        {Medium::Usb, {drivesim::FaultKind::StaleSequence}, WRONG_SEQUENCE_NUMBER_RECEIVED},
        {Medium::SynqNet, {drivesim::FaultKind::BadHeaderCrc}, CRC_ERROR},
        {Medium::SynqNet, {drivesim::FaultKind::ShortReply, 2}, MESSAGE_WRONG_SIZE},
        {Medium::SynqNet, {drivesim::FaultKind::StaleSequence}, WRONG_SEQUENCE_NUMBER_RECEIVED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.medium)) + " fault " + std::to_string(static_cast<int>(c.fault.kind)));
        drivesim::DriveSimulator& sim = NewDrive();
        sim.SetBlockImage(0x21, {1, 2, 3, 4});
        CComPtr<IVentrel> v = Join(c.medium, sim);
        ASSERT_TRUE(v);
        sim.QueueFault(c.fault);
        ASSERT_EQ(Send(v, ReadRequest(0x21, 4)), STATUS_OK);
        const Answer a = Receive(v, 9);
        EXPECT_EQ(a.status, c.status);
        EXPECT_TRUE(a.guardsKept);
        Tag_VENTREL_ERRORS closed;
        v->CloseComPort(&closed);
        sim.Stop();
    }
    // A tunnel read the controller fails: 1.
    drivesim::DriveSimulator& sim = NewDrive();
    sim.SetBlockImage(0x21, {1, 2, 3, 4, 5, 6});
    CComPtr<IVentrel> v = Join(Medium::SynqNet, sim);
    ASSERT_TRUE(v);
    ASSERT_EQ(Send(v, ReadRequest(0x21, 6)), STATUS_OK);
    controller_->FailCall(drivesim::ControllerCall::TunnelRead);
    EXPECT_EQ(Receive(v, 11).status, COULD_NOT_READ_MESSAGE);
}

TEST_F(VentrelTransport, SynqNetOpensWithTheOlderCallsAndReservesItsNode)
{
    drivesim::DriveSimulator& sim = NewDrive();
    sim.SetBlockImage(0x21, {1, 2, 3, 4});
    CComPtr<IVentrel> first = Join(Medium::SynqNet, sim);
    ASSERT_TRUE(first);
    EXPECT_EQ(controller_->CreatedBy(), qvx::motionnet::LibraryVariant::Older);
    EXPECT_EQ(controller_->VersionAsked(), "03.04");

    // The node is reserved: a second object on it is refused and opens nothing.
    CComPtr<IVentrel> second = Create();
    Tag_VENTREL_ERRORS status = STATUS_OK;
    ASSERT_EQ(second->SetInterface(SYNQ_NET_INTERFACE, &status), S_OK);
    ASSERT_EQ(second->InitializeComPort(&status), S_OK);
    EXPECT_EQ(status, NODE_IN_USE);
    BYTE message[5] = {0x3F, 1, 0x21, 0, 2};
    ASSERT_EQ(second->SendByteArray(5, message, &status), S_OK);
    EXPECT_EQ(status, COULD_NOT_WRITE_MESSAGE);

    // Released with the close, the node opens for the other.
    ASSERT_EQ(first->CloseComPort(&status), S_OK);
    ASSERT_EQ(second->InitializeComPort(&status), S_OK);
    EXPECT_EQ(status, STATUS_OK);
    ASSERT_EQ(Send(second, ReadRequest(0x21, 4)), STATUS_OK);
    EXPECT_EQ(Receive(second, 9).status, STATUS_OK);
    second->CloseComPort(&status);
}

TEST_F(VentrelTransport, CanCarriesSdoTransfersAndRawFrames)
{
    // A node of its own objects only.
    drivesim::CanOpenNode node(nullptr, kCanNode, 0);
    node.SetObject(0x2345, 1, {0, 0, 0, 0});
    ASSERT_TRUE(node.Start(0, canBITRATE_1M));
    CComPtr<IVentrel> v = Create();
    Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
    ASSERT_EQ(v->SetInterface(KVASER_CAN_INTERFACE, &status), S_OK);
    ASSERT_EQ(status, STATUS_OK);
    ASSERT_EQ(v->SetBaudRate(1000000, &status), S_OK);
    ASSERT_EQ(v->SetComPort(Text("0"), &status), S_OK);
    ASSERT_EQ(status, STATUS_OK);
    ASSERT_EQ(v->InitializeComPort(&status), S_OK);
    ASSERT_EQ(status, STATUS_OK);
    v->SetRxTimeOut(kRxTimeOut, &status);

    // A download: node, index, sub-index, then the data.
    ASSERT_EQ(Send(v, {kCanNode, 0, 0x45, 0x23, 1, 0x11, 0x22, 0x33, 0x44}), STATUS_OK);
    EXPECT_EQ(node.GetObject(0x2345, 1), (Bytes{0x11, 0x22, 0x33, 0x44}));
    // An upload: the request in the buffer's first five bytes, the data in its place.
    BYTE buffer[5 + 16];
    std::memset(buffer, 0xEE, sizeof buffer);
    const BYTE request[5] = {kCanNode, 0, 0x45, 0x23, 1};
    std::memcpy(buffer, request, 5);
    LONG count = -1;
    ASSERT_EQ(v->GetByteArray(4, &count, buffer, &status), S_OK);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(buffer[5], 0xEE);

    // Raw frames: an upload request to the node's SDO server, its answer read by identifier.
    const std::uint16_t requestId = 0x600 + kCanNode;
    const std::uint16_t answerId = 0x580 + kCanNode;
    BYTE frame[10] = {static_cast<BYTE>(requestId), static_cast<BYTE>(requestId >> 8), 0x40, 0x45, 0x23, 1, 0, 0, 0, 0};
    ASSERT_EQ(v->WriteMessage(10, frame, &status), S_OK);
    EXPECT_EQ(status, STATUS_OK);
    BYTE in[10] = {static_cast<BYTE>(answerId), static_cast<BYTE>(answerId >> 8)};
    LONG size = -1;
    ASSERT_EQ(v->ReadMessage(10, &size, in, &status), S_OK);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(Bytes(in + 2, in + 10), (Bytes{0x43, 0x45, 0x23, 1, 0x11, 0x22, 0x33, 0x44}));
    // A raw frame holds two identifier bytes and eight data bytes at most.
    BYTE tooLong[11] = {static_cast<BYTE>(requestId), static_cast<BYTE>(requestId >> 8)};
    ASSERT_EQ(v->WriteMessage(11, tooLong, &status), S_OK);
    EXPECT_EQ(status, COULD_NOT_WRITE_MESSAGE);
    v->CloseComPort(&status);
    node.Stop();
}

TEST_F(VentrelTransport, TwoObjectsOnTwoDrivesSideBySide)
{
    drivesim::DriveSimulator& a = NewDrive();
    drivesim::DriveSimulator& b = NewDrive();
    a.SetBlockImage(0x21, {0xA1, 0xA2});
    b.SetBlockImage(0x21, {0xB1, 0xB2});
    CComPtr<IVentrel> first = Join(Medium::Rs232, a);
    CComPtr<IVentrel> second = Join(Medium::Rs232, b);
    ASSERT_TRUE(first && second);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(Send(first, ReadRequest(0x21, 2)), STATUS_OK);
        ASSERT_EQ(Send(second, ReadRequest(0x21, 2)), STATUS_OK);
        const Answer fromB = Receive(second, 7);
        const Answer fromA = Receive(first, 7);
        EXPECT_EQ(fromA.status, STATUS_OK);
        EXPECT_EQ(fromB.status, STATUS_OK);
        EXPECT_EQ(Bytes(fromA.bytes.begin() + 5, fromA.bytes.end()), (Bytes{0xA1, 0xA2}));
        EXPECT_EQ(Bytes(fromB.bytes.begin() + 5, fromB.bytes.end()), (Bytes{0xB1, 0xB2}));
    }
}

// Threaded: also run under ThreadSanitizer. The object is registered for any thread; each
// transport serialises its own operations, so frames sent from two threads at once reach the
// drive whole.
TEST_F(VentrelTransport, TwoThreadsOnOneObjectNeverInterleaveAFrame)
{
    drivesim::DriveSimulator& sim = NewDrive();
    sim.SetBlockImage(0x21, {0, 0});
    sim.SetBlockImage(0x22, {0, 0});
    CComPtr<IVentrel> v = Join(Medium::Rs232, sim);
    ASSERT_TRUE(v);
    constexpr int kWrites = 40;
    std::vector<Tag_VENTREL_ERRORS> statuses[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 1; i <= kWrites; ++i) {
                Bytes write = {0x3F,
                               0x02,
                               static_cast<std::uint8_t>(0x21 + t),
                               0x00,
                               0x01,
                               static_cast<std::uint8_t>(i),
                               static_cast<std::uint8_t>(t)};
                Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
                v->SendByteArray(static_cast<LONG>(write.size()), write.data(), &status);
                statuses[t].push_back(status);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const auto& s : statuses)
        EXPECT_EQ(s, std::vector<Tag_VENTREL_ERRORS>(kWrites, STATUS_OK));
    // Every write answered: the drive has applied it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sim.Stats().answers < 2u * kWrites && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const drivesim::SimulatorStats stats = sim.Stats();
    ASSERT_EQ(stats.answers, 2u * kWrites);
    EXPECT_EQ(stats.headerCrcErrors, 0u);
    EXPECT_EQ(stats.dataCrcErrors, 0u);
    // Each thread's writes arrived in its order: the last one stays.
    EXPECT_EQ(sim.GetBlockImage(0x21), (Bytes{kWrites, 0}));
    EXPECT_EQ(sim.GetBlockImage(0x22), (Bytes{kWrites, 1}));
}

TEST_F(VentrelTransport, APortTextOutsideTheCodePageOpensNothing)
{
    drivesim::DriveSimulator& sim = NewDrive();
    sim.SetBlockImage(0x21, {1, 2});
    CComPtr<IVentrel> v = Join(Medium::Rs232, sim);
    ASSERT_TRUE(v);
    BSTR open = nullptr;
    Tag_VENTREL_ERRORS status = FAILED_CREATING_INTERFACE;
    ASSERT_EQ(v->GetComPort(&open, &status), S_OK);
    // The open port's name with one character the code page lacks: refused, the port stays.
    std::u16string refused(open, SysStringLen(open));
    refused.back() = static_cast<char16_t>(0x0100 + refused.back());
    BSTR text = SysAllocStringLen(refused.data(), static_cast<UINT>(refused.size()));
    ASSERT_EQ(v->SetComPort(text, &status), S_OK);
    SysFreeString(text);
    EXPECT_EQ(status, UNABLE_TO_OPEN_COM_PORT);
    BSTR now = nullptr;
    ASSERT_EQ(v->GetComPort(&now, &status), S_OK);
    EXPECT_EQ(std::u16string(now, SysStringLen(now)), std::u16string(open, SysStringLen(open)));
    SysFreeString(now);
    SysFreeString(open);
    ASSERT_EQ(Send(v, ReadRequest(0x21, 2)), STATUS_OK);
    EXPECT_EQ(Receive(v, 7).status, STATUS_OK);
}

}  // namespace
