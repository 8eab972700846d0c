#include "platform/serial/SerialPort.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tools/drivesim/PtyPort.h"

namespace {

using namespace qvx::serial;
using namespace std::chrono_literals;

std::vector<std::uint8_t> ReadMaster(drivesim::PtyPort& pty, std::size_t count)
{
    std::vector<std::uint8_t> out;
    std::uint8_t buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        const auto n = pty.Read(buf, sizeof buf, 100ms);
        if (n < 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(port.Open(pty.SlavePath())) << port.LastError();
        DCB dcb;
        ASSERT_TRUE(port.GetCommState(&dcb));
        dcb.BaudRate = 115200;
        ASSERT_TRUE(port.SetCommState(dcb));
    }

    drivesim::PtyPort pty;
    SerialPort port;
};

TEST(SerialPortOpen, RefusesWhatIsNotAFreeTerminal)
{
    SerialPort port;
    EXPECT_FALSE(port.Open("/nonexistent/ttyS9"));
    EXPECT_EQ(port.LastError(), ENOENT);

    const auto file = std::filesystem::temp_directory_path() / "qvx_serial_not_a_tty";
    std::ofstream(file) << "x";
    EXPECT_FALSE(port.Open(file.string()));
    EXPECT_EQ(port.LastError(), ENOTTY);
    std::filesystem::remove(file);

    drivesim::PtyPort pty;
    SerialPort first;
    ASSERT_TRUE(first.Open(pty.SlavePath()));
    EXPECT_FALSE(port.Open(pty.SlavePath()));
    EXPECT_EQ(port.LastError(), EBUSY);
    EXPECT_FALSE(port.IsOpen());
    ASSERT_TRUE(first.CloseHandle());
    EXPECT_TRUE(port.Open(pty.SlavePath()));
}

TEST_F(SerialPortTest, SettingsRoundTripAndUnknownRatesAreRefused)
{
    DCB dcb;
    ASSERT_TRUE(port.GetCommState(&dcb));
    // A pty keeps 8 data bits without parity whatever it is told; rate and
    // stop bits are kept.
    dcb.BaudRate = 19200;
    dcb.StopBits = TWOSTOPBITS;
    ASSERT_TRUE(port.SetCommState(dcb));
    DCB back;
    ASSERT_TRUE(port.GetCommState(&back));
    EXPECT_EQ(back.BaudRate, 19200u);
    EXPECT_EQ(back.StopBits, TWOSTOPBITS);

    dcb.BaudRate = 12345;
    EXPECT_FALSE(port.SetCommState(dcb));
    EXPECT_EQ(port.LastError(), EINVAL);
    dcb.BaudRate = 9600;
    dcb.ByteSize = 9;
    EXPECT_FALSE(port.SetCommState(dcb));
}

TEST_F(SerialPortTest, ReadReturnsWhatArrivedWithinTheTimeOut)
{
    COMMTIMEOUTS to;
    to.ReadTotalTimeoutConstant = 50;
    ASSERT_TRUE(port.SetCommTimeouts(to));

    const std::uint8_t three[] = {1, 2, 3};
    ASSERT_TRUE(pty.Write(three, 3));
    std::uint8_t buf[10] = {};
    std::uint32_t n = 99;
    EXPECT_TRUE(port.ReadFile(buf, 10, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(buf[2], 3);

    // Bytes that arrive during the read are collected until the count is met.
    std::thread late([&] {
        std::this_thread::sleep_for(5ms);
        const std::uint8_t rest[] = {4, 5, 6, 7};
        pty.Write(rest, 4);
    });
    to.ReadTotalTimeoutConstant = 10000;
    ASSERT_TRUE(port.SetCommTimeouts(to));
    ASSERT_TRUE(pty.Write(three, 3));
    EXPECT_TRUE(port.ReadFile(buf, 7, &n));
    late.join();
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(buf[6], 7);
}

TEST_F(SerialPortTest, WriteDeliversEveryByteAndPurgeDropsInput)
{
    std::vector<std::uint8_t> data(20000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> seen;
    std::thread reader([&] { seen = ReadMaster(pty, data.size()); });
    std::uint32_t written = 0;
    EXPECT_TRUE(port.WriteFile(data.data(), static_cast<std::uint32_t>(data.size()), &written));
    reader.join();
    EXPECT_EQ(written, data.size());
    EXPECT_EQ(seen, data);

    const std::uint8_t junk[] = {9, 9, 9};
    ASSERT_TRUE(pty.Write(junk, 3));
    for (int i = 0; i < 1000 && port.BytesWaiting() < 3; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(port.BytesWaiting(), 3u);
    EXPECT_TRUE(port.PurgeComm(PURGE_RXCLEAR));
    EXPECT_EQ(port.BytesWaiting(), 0u);
}

TEST(SerialPortClosed, EveryCallFailsCleanly)
{
    SerialPort port;
    DCB dcb;
    COMMTIMEOUTS to;
    std::uint8_t b = 0;
    std::uint32_t n = 5;
    EXPECT_FALSE(port.GetCommState(&dcb));
    EXPECT_FALSE(port.SetCommState(dcb));
    EXPECT_FALSE(port.SetupComm(500, 500));
    EXPECT_FALSE(port.SetCommTimeouts(to));
    EXPECT_FALSE(port.PurgeComm(PURGE_RXCLEAR));
    EXPECT_FALSE(port.ReadFile(&b, 1, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(port.WriteFile(&b, 1, &n));
    EXPECT_FALSE(port.CloseHandle());
}

}  // namespace

namespace {

// A hung-up line (the far end gone, as when an adapter is pulled out) reads
// as nothing at once and forever: every wait on it must end at once as a
// loss, whatever the time-outs, and bytes that came before are not lost to
// the caller's count.
TEST_F(SerialPortTest, AHungUpLineIsLostAtOnceWhateverTheTimeOuts)
{
    const COMMTIMEOUTS waits[] = {
        {0, 0, 60000, 0, 0},     // a long total time-out
        {MAXDWORD, 0, 0, 0, 0},  // return at once
        {50, 0, 0, 0, 0},        // no total: wait for the first byte
    };
    std::uint8_t buffer[16] = {};
    std::uint32_t count = 99;
    pty.HangUp();
    for (const COMMTIMEOUTS& w : waits) {
        ASSERT_TRUE(port.SetCommTimeouts(w));
        EXPECT_FALSE(port.ReadFile(buffer, sizeof buffer, &count));
        EXPECT_EQ(count, 0u);
        EXPECT_TRUE(port.IsLost());
        EXPECT_EQ(port.LastError(), SerialPort::kPortLostError);
    }
    EXPECT_FALSE(port.WriteFile(buffer, 4, &count));
    EXPECT_TRUE(port.IsLost());
    EXPECT_EQ(port.LastError(), SerialPort::kPortLostError);

    // The device is gone; a new open of the path fails, and leaves no loss
    // behind on a port that opens.
    EXPECT_TRUE(port.CloseHandle());
    EXPECT_FALSE(port.Open(pty.SlavePath()));
    drivesim::PtyPort other;
    ASSERT_TRUE(port.Open(other.SlavePath()));
    EXPECT_FALSE(port.IsLost());
}

TEST_F(SerialPortTest, AReadInProgressEndsAsLostWhenTheLineHangsUp)
{
    ASSERT_TRUE(port.SetCommTimeouts({0, 0, 60000, 0, 0}));
    // Two bytes arrive, the read takes them and waits for more; then the
    // line goes.
    const std::uint8_t two[] = {0x11, 0x22};
    ASSERT_TRUE(pty.Write(two, sizeof two));
    for (int i = 0; i < 10000 && port.BytesWaiting() < 2; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(port.BytesWaiting(), 2u);
    std::uint8_t buffer[16] = {};
    std::uint32_t count = 0;
    bool ok = true;
    std::thread reader([&] { ok = port.ReadFile(buffer, sizeof buffer, &count); });
    while (port.BytesWaiting() != 0)
        std::this_thread::sleep_for(1ms);
    pty.HangUp();
    reader.join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(port.IsLost());
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(buffer[0], 0x11);
    EXPECT_EQ(buffer[1], 0x22);
}

}  // namespace
