#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/crc/CRC.h"
#include "server/link/SerialFrame.h"
#include "server/session/Pellix.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimFrame.h"
#include "tools/drivesim/SimTypes.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using namespace std::chrono_literals;
using qvx::com::CreateComObject;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kGuard = 0xEE;

class PellixRawBytesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-rawbytes-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/registry");
        ::setenv("QVX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);

        const std::string pty = sim_.StartPty();
        ASSERT_FALSE(pty.empty());
        ASSERT_EQ(CreateComObject<CPellix>(&pellix_), S_OK);
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        ASSERT_EQ(pellix_->SetDriveCommunicationInterface(RS_232, &error), S_OK);
        ASSERT_EQ(error, INTERFACE_OK);
        const std::u16string port(pty.begin(), pty.end());
        CComBSTR portText(port.c_str());
        ASSERT_EQ(pellix_->SetComPort(portText.m_str, &error), S_OK);
        ASSERT_EQ(error, INTERFACE_OK);
    }
    void TearDown() override
    {
        pellix_.Release();
        sim_.Stop();
        ::unsetenv("QVX_REGISTRY_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    PELLIX_INTERFACE_ERRORS Write(Bytes bytes)
    {
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        EXPECT_EQ(pellix_->WriteByteArray(static_cast<LONG>(bytes.size()), bytes.data(), &error), S_OK);
        return error;
    }

    // One raw read into an array of `room` + 8 bytes; the bytes read, and
    // a check that nothing landed past BytesToRead.
    Bytes Read(LONG room, PELLIX_INTERFACE_ERRORS* error)
    {
        std::vector<BYTE> array(static_cast<std::size_t>(room) + 8, kGuard);
        LONG read = -1;
        EXPECT_EQ(pellix_->ReadByteArray(room, &read, array.data(), error), S_OK);
        EXPECT_GE(read, 0);
        EXPECT_LE(read, room);
        for (std::size_t i = static_cast<std::size_t>(room); i < array.size(); ++i)
            EXPECT_EQ(array[i], kGuard) << "byte " << i << " beyond the caller's room";
        return Bytes(array.begin(), array.begin() + std::clamp<LONG>(read, 0, room));
    }

    std::string folder_;
    drivesim::DriveProfile profile_;
    // The profile's images alone: the tests look at the bytes on the wire.
    drivesim::SimulatedDrive drive_{drivesim::DriveSetup::ProfileOnly(profile_)};
    drivesim::DriveSimulator& sim_ = drive_.Sim();
    CComPtr<IPellix> pellix_;
};

// The caller frames a read of the firmware block itself, writes the frame raw
// and reads the drive's answer frame raw, a few bytes at a time.
TEST_F(PellixRawBytesTest, AFrameWrittenRawIsAnsweredAndTheAnswerComesBackWithinEachRoom)
{
    const Bytes image = *sim_.GetBlockImage(drivesim::DriveProfile::kFirmwareIndex);
    ASSERT_FALSE(image.empty());
    const auto words = static_cast<std::uint8_t>(image.size() / 2);
    const std::uint8_t sequence = 0x04;
    const Bytes request = drivesim::FrameMessage({0x3F, static_cast<std::uint8_t>(drivesim::kOperationRead | sequence),
                                                  drivesim::DriveProfile::kFirmwareIndex, 0x00, words},
                                                 {});
    ASSERT_EQ(Write(request), INTERFACE_OK);
    ASSERT_TRUE(sim_.WaitForRequests(1, 10s));
    const auto journal = sim_.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].request.operation, drivesim::kOperationRead);
    EXPECT_EQ(journal[0].request.index, drivesim::DriveProfile::kFirmwareIndex);
    EXPECT_EQ(journal[0].request.words, words);

    // The answer frame: eight header bytes, the data and its checksum.
    const std::size_t frameLength = 8 + image.size() + 2;
    Bytes frame;
    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    frame = Read(3, &error);
    EXPECT_EQ(error, INTERFACE_OK);
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frame[0], 0xA5);
    EXPECT_EQ(frame[1], 0xFF);
    for (int tries = 0; frame.size() < frameLength && tries < 50; ++tries) {
        const Bytes part = Read(7, &error);
        EXPECT_EQ(error, part.empty() ? READ_MESSAGE_FAILED : INTERFACE_OK);
        frame.insert(frame.end(), part.begin(), part.end());
    }
    ASSERT_EQ(frame.size(), frameLength);

    // The server's own check takes it for the answer to the frame written.
    CCRC crc;
    std::vector<std::uint8_t> message(CSerialFrame::kMaxMessageLength);
    EXPECT_EQ(
        CSerialFrame::CheckAnswer(crc, frame.data(), static_cast<std::int32_t>(frame.size()), sequence, message.data()),
        INTERFACE_OK);
    EXPECT_EQ(Bytes(message.begin() + 5, message.begin() + 5 + static_cast<std::ptrdiff_t>(image.size())), image);

    // Nothing more on the line: a read finds nothing and writes nothing.
    const Bytes none = Read(16, &error);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(error, READ_MESSAGE_FAILED);
}

// Sizes the serial line cannot take, and a line that hangs up.
TEST_F(PellixRawBytesTest, RefusedSizesMoveNothingAndAHungUpLineClosesThePort)
{
    struct Case {
        LONG bytesToWrite;
        PELLIX_INTERFACE_ERRORS expected;
    };
    const Case cases[] = {
        {0, INTERFACE_OK},
        {CSerialFrame::kMaxFrameLength + 1, WRITE_MESSAGE_FAILED},
        {-5, INTERFACE_OK},  // taken as nothing to write
    };
    std::vector<BYTE> bytes(CSerialFrame::kMaxFrameLength + 1, 0x55);
    for (const Case& c : cases) {
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        ASSERT_EQ(pellix_->WriteByteArray(c.bytesToWrite, bytes.data(), &error), S_OK);
        EXPECT_EQ(error, c.expected) << c.bytesToWrite;
    }
    // None of them reached the drive: a frame written next is its first.
    const Bytes request = drivesim::FrameMessage({0x3F, static_cast<std::uint8_t>(drivesim::kOperationRead | 0x04),
                                                  drivesim::DriveProfile::kFirmwareIndex, 0x00, 1},
                                                 {});
    ASSERT_EQ(Write(request), INTERFACE_OK);
    ASSERT_TRUE(sim_.WaitForRequests(1, 10s));
    EXPECT_EQ(sim_.Stats().requests, 1u);

    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    const Bytes nothing = Read(0, &error);
    EXPECT_TRUE(nothing.empty());
    EXPECT_EQ(error, INTERFACE_OK);

    // A line that hangs up: the call that meets it fails, the port is
    // closed, and later calls find no port.
    sim_.HangUp();
    EXPECT_EQ(Write(request), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(Write(request), NO_COMM_PORT_INITIALIZED);
    EXPECT_TRUE(Read(8, &error).empty());
    EXPECT_EQ(error, NO_COMM_PORT_INITIALIZED);
    LONG read = 0;
    EXPECT_EQ(pellix_->ReadByteArray(4, nullptr, bytes.data(), &error), E_POINTER);
    EXPECT_EQ(pellix_->ReadByteArray(4, &read, nullptr, &error), E_POINTER);
    EXPECT_EQ(pellix_->WriteByteArray(4, nullptr, &error), E_POINTER);
}

}  // namespace
