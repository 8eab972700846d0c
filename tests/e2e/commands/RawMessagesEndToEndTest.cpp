// Raw messages, tickets, the firmware burn commands and the fault actions
// through a drive-access object on a simulated drive over a pty.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/TicketStatus.h"
#include "server/params/ParameterDescriptors.h"
#include "server/session/FirmwareBurner.h"
#include "server/session/Pellix.h"
#include "server/session/PellixText.h"
#include "tests/e2e/session/SessionRig.h"

namespace {

using namespace sessionrig;
using drivesim::Fault;
using drivesim::FaultKind;

constexpr std::uint8_t kModeIndex = drivesim::DriveProfile::kOperationalModeIndex;
constexpr std::uint8_t kBoardIndex = drivesim::DriveProfile::kControlBoardIndex;

// A drive-access object of the test's own on the rig's simulated drive.
class RawMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-rawmessages-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/registry");
        ::setenv("QVX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        CloseLinkPort(&rig_.Session().Link());  // the port is the object's alone
        ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix_), S_OK);
        object_ = static_cast<CPellix*>(pellix_.p);
    }
    void TearDown() override
    {
        pellix_.Release();
        ::unsetenv("QVX_REGISTRY_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    bool Connect()
    {
        CComBSTR port;
        port.Attach(NarrowToWide(rig_.Port()));
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        if (pellix_->SetComPort(port, &error) != S_OK || error != INTERFACE_OK)
            return false;
        if (pellix_->InitComPort(&error) != S_OK || error != INTERFACE_OK)
            return false;
        pellix_->AttemptToConnect();
        LONG status = 0;
        return pellix_->GetConnectionStatus(&status) == S_OK && status == 1;
    }

    // A raw read of `words` words of a block: the five header bytes and the data.
    std::array<BYTE, 16> ReadRequest(std::uint8_t index, std::uint8_t words)
    {
        std::array<BYTE, 16> buffer{};
        buffer.fill(0xEE);
        buffer[0] = 0x3F;
        buffer[1] = 1;
        buffer[2] = index;
        buffer[3] = 0;
        buffer[4] = words;
        return buffer;
    }

    SessionRig rig_;
    std::string folder_;
    CComPtr<IPellix> pellix_;
    CPellix* object_ = nullptr;
};

TEST_F(RawMessages, ARawReadCopiesTheWholeReply)
{
    ASSERT_TRUE(Connect());
    std::array<BYTE, 16> buffer = ReadRequest(kModeIndex, 1);
    LONG result = -1;
    ASSERT_EQ(pellix_->SendMessageToDrive(1, buffer.data(), 5, 7, &result), S_OK);
    EXPECT_EQ(result, 0);
    const Bytes image = rig_.Sim().GetBlockImage(kModeIndex).value();
    EXPECT_EQ(buffer[2] & 0x0F, 1);
    EXPECT_EQ(buffer[3], kModeIndex);
    EXPECT_EQ(buffer[4], 1);
    EXPECT_EQ(buffer[5], image[0]);
    EXPECT_EQ(buffer[6], image[1]);
    EXPECT_EQ(buffer[7], 0xEE);
}

// A raw read answered by the header alone brings no reply into the message
// block: a failure, and the caller's buffer stays as it was.
TEST_F(RawMessages, ARawReadAnsweredByItsHeaderAloneIsNoReply)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(object_->Session().Manager().WaitForIdle(10s));
    rig_.Sim().ClearJournal();
    std::array<BYTE, 16> buffer = ReadRequest(kModeIndex, 0);
    const std::array<BYTE, 16> before = buffer;
    LONG result = 0;
    ASSERT_EQ(pellix_->SendMessageToDrive(1, buffer.data(), 5, 5, &result), S_OK);
    EXPECT_EQ(result, ticket_status::kNoReply);
    EXPECT_EQ(buffer, before);
    // The drive did answer, once.
    const std::vector<drivesim::JournalEntry> journal = rig_.Sim().Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal.front().request.index, kModeIndex);
    EXPECT_EQ(journal.front().request.words, 0);
}

// A raw write answers 0 for a drive status of 1, the status itself for any
// other, and 1 when nothing could be queued.
TEST_F(RawMessages, ARawWriteAnswersItsStatus)
{
    std::array<BYTE, 8> write = {0x3F, 2, kModeIndex, 0, 1, 2, 0, 0};
    LONG result = -1;
    ASSERT_EQ(pellix_->SendMessageToDrive(0, write.data(), 7, 5, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(rig_.Sim().Journal().empty());

    ASSERT_TRUE(Connect());
    ASSERT_EQ(pellix_->SendMessageToDrive(0, write.data(), 7, 5, &result), S_OK);
    EXPECT_EQ(result, 0);
    for (int i = 0; i < 3; ++i)
        rig_.Sim().QueueFault(Fault{FaultKind::Status, 5});
    ASSERT_EQ(pellix_->SendMessageToDrive(0, write.data(), 7, 5, &result), S_OK);
    EXPECT_EQ(result, 5);
    // A drive status of 0 is a failure, never a success.
    for (int i = 0; i < 3; ++i)
        rig_.Sim().QueueFault(Fault{FaultKind::Status, 0});
    ASSERT_EQ(pellix_->SendMessageToDrive(0, write.data(), 7, 5, &result), S_OK);
    EXPECT_EQ(result, ticket_status::kNoReply);
}

// Sizes no link frames are refused before anything is queued.
TEST_F(RawMessages, SizesNoLinkFramesAreRefused)
{
    ASSERT_TRUE(Connect());
    rig_.Sim().ClearJournal();
    std::vector<BYTE> buffer(600, 0);
    buffer[0] = 0x3F;
    buffer[1] = 1;
    buffer[2] = kModeIndex;
    buffer[4] = 1;
    struct Case {
        UINT dataLength;
        UINT responseLength;
    };
    for (const Case c : {Case{1, 7}, Case{2, 7}, Case{516, 7}, Case{5, 513}}) {
        LONG result = -7;
        EXPECT_EQ(pellix_->SendMessageToDrive(1, buffer.data(), c.dataLength, c.responseLength, &result), E_INVALIDARG)
            << c.dataLength << " " << c.responseLength;
    }
    LONG result = -7;
    EXPECT_EQ(pellix_->SendMessageToDrive(1, buffer.data(), 0, 7, &result), E_POINTER);
    EXPECT_TRUE(object_->Session().Manager().WaitForIdle(10s));
    EXPECT_TRUE(rig_.Sim().Journal().empty());
    // The largest that fits goes out.
    EXPECT_EQ(pellix_->SendMessageToDrive(1, buffer.data(), 5, 512, &result), S_OK);
}

// Raw exchanges of several threads share one message block; each receives
// its own reply.
TEST_F(RawMessages, ConcurrentRawExchangesEachReceiveTheirOwnReply)
{
    ASSERT_TRUE(Connect());
    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    const auto run = [&](std::uint8_t index) {
        for (int i = 0; i < 15; ++i) {
            std::array<BYTE, 16> buffer = ReadRequest(index, 1);
            LONG result = -1;
            if (pellix_->SendMessageToDrive(1, buffer.data(), 5, 7, &result) != S_OK || result != 0)
                ++failed;
            else if (buffer[3] != index)
                ++wrong;
        }
    };
    std::thread a(run, kModeIndex);
    std::thread b(run, kBoardIndex);
    a.join();
    b.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0);
}

// The CAN frame methods on a serial link: nothing is sent, the caller's
// buffer and count stay as they were.
TEST_F(RawMessages, CanFramesOnASerialLinkAreNotSent)
{
    ASSERT_TRUE(Connect());
    rig_.Sim().ClearJournal();
    BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ULONG status = 77;
    ASSERT_EQ(pellix_->SendWriteMessage(0x605, data, 4, &status), S_OK);
    EXPECT_EQ(status, 2u);
    LONG received = 99;
    ASSERT_EQ(pellix_->SendReadMessage(0x605, data, 4, &received, &status), S_OK);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(received, 99);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[7], 8);
    EXPECT_TRUE(rig_.Sim().Journal().empty());
}

// MessageVerifiedSentStatus: a time-out of 0 looks once; an answered ticket
// is taken once; a status that comes during the wait is taken as it comes.
TEST_F(RawMessages, TicketsAreLookedUpOnceAndTakenOnce)
{
    ASSERT_TRUE(Connect());
    ULONG ticket = 0;
    LONG queued = 0;
    rig_.Sim().SetSilent(true);
    ASSERT_EQ(pellix_->ReadParameterVerifiedFromDrive(0x200000, &ticket, &queued), S_OK);
    ASSERT_EQ(queued, 1);
    ULONG status = 55;
    ULONG sent = 55;
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(pellix_->MessageVerifiedSentStatus(ticket, &status, 0, &sent), S_OK);
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(status, 0u);
    rig_.Sim().SetSilent(false);

    // The drive answers late; the wait takes the status when it comes.
    rig_.Sim().QueueFault(Fault{FaultKind::LateReply, 100});
    ASSERT_EQ(pellix_->ReadParameterVerifiedFromDrive(0x200000, &ticket, &queued), S_OK);
    ASSERT_EQ(pellix_->MessageVerifiedSentStatus(ticket, &status, 30000, &sent), S_OK);
    EXPECT_EQ(sent, 1u);
    EXPECT_EQ(status, 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 25s);
    ASSERT_EQ(pellix_->MessageVerifiedSentStatus(ticket, &status, 10, &sent), S_OK);
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(status, 0u);
}

TEST_F(RawMessages, WaitForTicketReturnsAtOnceWhileDisconnected)
{
    CDriveSession& session = object_->Session();
    std::int32_t status = 9;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(session.WaitForTicket(12345, &status));
    EXPECT_EQ(status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

// A firmware engine of the test's own.
class BurnerDouble : public IFirmwareBurner {
public:
    int32_t IsUpdateInProgress() override { return inProgress; }
    int32_t GetProgress() override { return progress; }
    int32_t GetIdleProgress() override { return 0; }
    BurnStatus GetNextStatus() override { return {7, "Erasing"}; }
    void BurnFirmwareFile(BURN_FIRMWARE_CODES* result, const std::string&, const std::string&, int32_t) override
    {
        ++burns;
        *result = ERRORS_UNABLE_TO_PROCESS_FILE;
    }

    int32_t inProgress = 0;
    int32_t progress = 0;
    int burns = 0;
};

TEST_F(RawMessages, TheBurnCommandsLeaveARunningUpdateAloneAndCapItsProgress)
{
    BurnerDouble burner;
    object_->Session().SetFirmwareBurner(&burner);
    CComBSTR upgrade(u"up.kff");
    CComBSTR downgrade(u"down.kff");
    BURN_FIRMWARE_CODES code = MAX_FIRMWARE_CODE;
    PELLIX_INTERFACE_ERRORS result = MAX_INTERFACE_ERROR;

    burner.inProgress = 1;
    ASSERT_EQ(pellix_->BurnFirmwareFile(upgrade, downgrade, 0, &code, &result), S_OK);
    EXPECT_EQ(code, ERRORS_INVALID_FILE);
    EXPECT_EQ(result, INTERFACE_OK);
    EXPECT_EQ(burner.burns, 0);

    burner.progress = 250;
    LONG error = -1;
    LONG progress = -1;
    CComBSTR text;
    ASSERT_EQ(pellix_->GetFirmwareBurnProgress(&error, &text, &progress), S_OK);
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(WideToNarrow(text), "Erasing");

    burner.inProgress = 0;
    error = -1;
    CComBSTR idle;
    ASSERT_EQ(pellix_->GetFirmwareBurnProgress(&error, &idle, &progress), S_OK);
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(error, -1);
    ASSERT_NE(idle.m_str, nullptr);
    EXPECT_EQ(WideToNarrow(idle), "");

    ASSERT_EQ(pellix_->BurnFirmwareFile(upgrade, downgrade, 0, &code, &result), S_OK);
    EXPECT_EQ(code, ERRORS_UNABLE_TO_PROCESS_FILE);
    EXPECT_EQ(burner.burns, 1);
    object_->Session().SetFirmwareBurner(nullptr);
}

// The bridge commands on a serial link: the disable clears bits 0, 1, 5
// and 6 of the control word, sets the option stored through IPellix and
// goes ahead of what waits in the queue; the enable lifts the inhibit.
TEST_F(RawMessages, TheBridgeCommandsWriteTheControlWordWithTheStoredOption)
{
    constexpr std::uint16_t kAmplifierIndex = drivesim::DriveProfile::kAmplifierEnableIndex;
    ASSERT_TRUE(Connect());
    CDriveSession& session = object_->Session();
    const std::uint32_t before = session.Store().amplifierEnableData.GetControlWord();
    ASSERT_EQ(pellix_->SetDisableBridgeOption(0x42), S_OK);

    // A verified read in flight on a silent drive, two reads waiting behind it.
    rig_.Sim().SetSilent(true);
    uint32_t ticket = 0;
    ASSERT_TRUE(session.QueueVerifiedRead(0x200000, &ticket));
    ASSERT_TRUE(rig_.Sim().WaitForRequests(1, 10s));
    rig_.Sim().ClearJournal();
    ASSERT_TRUE(session.Manager().QueueRead(0x200000));
    ASSERT_TRUE(session.Manager().QueueRead(0x200000));
    ASSERT_EQ(pellix_->CommandDisableBridge(), S_OK);
    ASSERT_EQ(pellix_->CommandDisableBridge(), S_OK);
    rig_.Sim().SetSilent(false);
    ASSERT_TRUE(session.Manager().WaitForIdle(20s));

    std::vector<drivesim::JournalEntry> journal = rig_.Sim().Journal();
    // The tries left of the read in flight come first, then both disables
    // (not merged), then the waiting reads.
    std::vector<std::uint16_t> order;
    for (const drivesim::JournalEntry& entry : journal) {
        const bool disable =
            entry.request.index == kAmplifierIndex && entry.request.operation == drivesim::kOperationWrite;
        const bool read = entry.request.index == kModeIndex && entry.request.operation == drivesim::kOperationRead;
        if (disable || (read && (order.empty() || order.back() != kModeIndex)))
            order.push_back(entry.request.index);
    }
    while (!order.empty() && order.front() == kModeIndex)
        order.erase(order.begin());
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], kAmplifierIndex);
    EXPECT_EQ(order[1], kAmplifierIndex);
    EXPECT_EQ(order[2], kModeIndex);
    const std::uint16_t disabled = static_cast<std::uint16_t>((before & 0xFF9C) | 0x42);
    EXPECT_EQ(rig_.Sim().GetBlockImage(kAmplifierIndex).value().at(0), disabled & 0xFF);
    EXPECT_EQ(session.Store().amplifierEnableData.GetControlWord(), disabled);

    // An option without any inhibit bit is not taken.
    ASSERT_EQ(pellix_->SetDisableBridgeOption(0x80), S_OK);
    EXPECT_EQ(session.Store().amplifierEnableData.GetDisableOption(), 0x42u);

    rig_.Sim().ClearJournal();
    ASSERT_EQ(pellix_->CommandEnableBridge(), S_OK);
    ASSERT_TRUE(session.Manager().WaitForIdle(20s));
    const std::uint32_t enabled = session.Store().amplifierEnableData.GetControlWord();
    EXPECT_EQ(enabled & 0x63, 0u);
    const Bytes image = rig_.Sim().GetBlockImage(kAmplifierIndex).value();
    EXPECT_EQ(image.at(0) | (image.at(1) << 8), static_cast<int>(enabled));
}

// The drive's position counter read and widened against the last PVT point
// (none has been sent: the reference is 0); a read that does not end with
// status 1 gives 0 and 0.0.
TEST_F(RawMessages, TheExtendedPositionComesFromTheDrivesCounter)
{
    constexpr std::uint16_t kPositionIndex = 0x12;
    ASSERT_TRUE(Connect());
    const std::int32_t counter = -123456;
    Bytes image(28, 0);
    for (int i = 0; i < 4; ++i)
        image[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(counter) >> (8 * i));
    rig_.Sim().SetBlockImage(kPositionIndex, image);
    DOUBLE position = 1.5;
    LONG result = -1;
    ASSERT_EQ(pellix_->GetExtendPosition(&position, &result), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(position, -123456.0);

    for (int i = 0; i < 3; ++i)
        rig_.Sim().QueueFault(Fault{FaultKind::Status, 5});
    position = 1.5;
    ASSERT_EQ(pellix_->GetExtendPosition(&position, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(position, 0.0);
}

TEST(FaultActions, EveryAcceptedValueSetsItsBitModuloThirtyTwo)
{
    struct Case {
        std::vector<ValueCell> values;
        std::uint32_t mask;
    };
    const std::vector<Case> cases = {
        {{0, 1, 5}, 0x23},
        {{}, 0},
        {{31, 32, 33}, 0x80000003},
        {{-1}, 0x80000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDriveSession::FaultActionMask(c.values.data(), c.values.size()), c.mask);
}

TEST_F(RawMessages, FaultActionsComeFromAnEventsAcceptedCodes)
{
    UINT mask = 0;
    // The motor over-temperature event action: codes 0 to 11 at the
    // store's firmware.
    ASSERT_EQ(pellix_->GetFaultActionsAvailable(0x280000, &mask), S_OK);
    EXPECT_EQ(mask, 0xFFFu);
    // A code without bits 19 and 21.
    ASSERT_EQ(pellix_->GetFaultActionsAvailable(0x200000, &mask), S_OK);
    EXPECT_EQ(mask, 0u);
}

}  // namespace
