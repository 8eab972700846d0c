// The oscilloscope's trace end to end: a client of the server object sets
// up the drive's trace through the scope view and the set-up block, arms
// it, polls its state, fetches the recorded words with the ticketed reads
// the oscilloscope makes (word chunks below level 47, packet reads up to
// the 252-word one from 47) and takes them converted with GetTraceData;
// and, on two threads, packets appended by the communication thread while
// another thread converts and consumes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/link/InterfaceSelector.h"
#include "server/session/Pellix.h"
#include "server/session/PellixText.h"
#include "tests/e2e/session/BlockSession.h"
#include "tools/drivesim/ScopeTraceRecorder.h"

namespace {

using namespace sessionrig;

// Request option bits as the oscilloscope sets them.
constexpr ULONG kFront = 0x2000000;
constexpr ULONG kAppend = 0x4000000;
constexpr ULONG kNoMerge = 0x10000000;

// Signals: a 16-bit current (one selector) and a 32-bit current (two).
constexpr LONG kSignal16 = 3;
constexpr LONG kSignal32 = 1;

BSTR Narrow(const std::string& text, CComBSTR& holder)
{
    holder.Attach(NarrowToWide(text));
    return holder;
}

// A client of its own server object, connected to the rig's drive.
class Client {
public:
    explicit Client(SessionRig& rig)
    {
        CloseLinkPort(&rig.Session().Link());  // the port is the client's alone
        EXPECT_EQ(qvx::com::CreateComObject<CPellix>(&pellix), S_OK);
        CComBSTR text;
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        EXPECT_EQ(pellix->SetDriveCommunicationInterface(RS_232, &error), S_OK);
        EXPECT_EQ(pellix->SetComPort(Narrow(rig.Port(), text), &error), S_OK);
        EXPECT_EQ(error, INTERFACE_OK);
        EXPECT_EQ(pellix->InitComPort(&error), S_OK);
        EXPECT_EQ(pellix->AttemptToConnect(), S_OK);
        LONG status = 0;
        EXPECT_EQ(pellix->GetConnectionStatus(&status), S_OK);
        connected = status == 1;
    }

    void SetInt(LONG id, LONG value)
    {
        PARAMETER_ERRORS error = MAX_PARAMETER_ERROR;
        ASSERT_EQ(pellix->SetParameterValueInt(id, value, &error), S_OK);
        EXPECT_EQ(error, PARAMETER_OK) << std::hex << id;
    }
    LONG GetInt(LONG id)
    {
        LONG value = 0;
        PARAMETER_ERRORS error = MAX_PARAMETER_ERROR;
        EXPECT_EQ(pellix->GetParameterValueInt(id, &value, &error), S_OK);
        EXPECT_EQ(error, PARAMETER_OK) << std::hex << id;
        return value;
    }
    bool Available(LONG id)
    {
        LONG result = 0;
        EXPECT_EQ(pellix->IsAvailable(id, &result), S_OK);
        return result != 0;
    }
    // Waits for a ticket; its status (1: answered without error).
    ULONG Wait(ULONG ticket)
    {
        ULONG status = 0;
        ULONG sent = 0;
        EXPECT_EQ(pellix->MessageVerifiedSentStatus(ticket, &status, 20000, &sent), S_OK);
        return sent != 0 ? status : 0;
    }
    ULONG Read(ULONG code)
    {
        ULONG ticket = 0;
        LONG result = 0;
        EXPECT_EQ(pellix->ReadParameterVerifiedFromDrive(code, &ticket, &result), S_OK);
        return ticket;
    }
    ULONG Write(ULONG code)
    {
        ULONG ticket = 0;
        LONG result = 0;
        EXPECT_EQ(pellix->WriteParameterVerifiedToDrive(code, &ticket, &result), S_OK);
        return ticket;
    }
    // The user-unit value of a raw count of a signal, as the trigger level
    // view converts it (the conversion of the signal's samples).
    double UserValue(LONG signal, LONG raw)
    {
        SetInt(0x80000001, signal);
        SetInt(0x60002, raw);
        double value = 0;
        PARAMETER_ERRORS error = MAX_PARAMETER_ERROR;
        EXPECT_EQ(pellix->GetParameterValueDouble(0x80000002, &value, &error), S_OK);
        EXPECT_EQ(error, PARAMETER_OK);
        return value;
    }

    CComPtr<IPellix> pellix;
    bool connected = false;
};

// The reads that bring `words` trace words in rows of `width` words, as the
// oscilloscope makes them.
std::vector<ULONG> SampleReads(bool chunks, std::size_t words, std::size_t width)
{
    std::vector<ULONG> codes;
    if (chunks) {
        const std::size_t chunk = 122 / width * width;
        for (std::size_t left = words; left > 0;) {
            const std::size_t n = left >= chunk ? chunk : left / width * width;
            if (n == 0)
                break;
            codes.push_back(static_cast<ULONG>(0x40002 + n) | kAppend | kNoMerge);
            left -= n;
        }
        return codes;
    }
    struct Packet {
        std::size_t above;
        ULONG code;
        std::size_t words;
    };
    const Packet packets[] = {{200, 0x40089, 252}, {179, 0x40088, 200}, {151, 0x40085, 179}, {102, 0x40087, 151},
                              {53, 0x40086, 102},  {25, 0x40084, 53},   {0, 0x40083, 25}};
    for (std::size_t left = words; left > 0;) {
        for (const Packet& p : packets) {
            if (left > p.above) {
                codes.push_back(p.code | kFront | kNoMerge);
                const std::size_t taken = p.words / width * width;
                left = left > taken ? left - taken : 0;
                break;
            }
        }
    }
    return codes;
}

class ScopeTrace : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ScopeTrace, ARecordingArmedPolledFetchedAndConvertedWhole)
{
    const std::uint32_t level = GetParam();
    const bool chunks = level < 47;
    // The drive's oscilloscope alone: the test plays a recording of its own.
    SessionRig rig(ProfileOfLevel(level), {}, sessionrig::Only(&drivesim::DriveBehaviours::scope));
    drivesim::ScopeTraceRecorder& recorder = *rig.Drive().Scope();
    constexpr std::size_t kRows = 150;
    constexpr std::size_t kWidth = 3;  // words per row
    std::vector<std::uint16_t> recording;
    std::vector<std::int32_t> raw16;
    std::vector<std::int32_t> raw32;
    for (std::size_t r = 0; r < kRows; ++r) {
        const auto a = static_cast<std::int16_t>(static_cast<int>(r) * 211 - 16000);
        const std::int32_t b = static_cast<std::int32_t>(r) * 1000003 - 70000000;
        raw16.push_back(a);
        raw32.push_back(b);
        recording.push_back(static_cast<std::uint16_t>(a));
        recording.push_back(static_cast<std::uint16_t>(static_cast<std::uint32_t>(b) & 0xFFFF));
        recording.push_back(static_cast<std::uint16_t>(static_cast<std::uint32_t>(b) >> 16));
    }
    recorder.SetRecording(recording);
    recorder.SetBusyPolls(2);

    Client client(rig);
    ASSERT_TRUE(client.connected);
    ASSERT_EQ(client.Available(0x40001), chunks);
    ASSERT_EQ(client.Available(0x40082), !chunks);

    // The set-up through the view: two channels, the trace length in
    // words, a trigger signal and mode; then the whole block, which arms.
    client.SetInt(0x80000008, kSignal16);
    client.SetInt(0x80000009, kSignal32);
    for (LONG k = 2; k < 8; ++k)
        client.SetInt(0x80000008 + k, 0);
    client.SetInt(0x80000007, static_cast<LONG>(kRows * kWidth));
    client.SetInt(0x80000001, kSignal16);
    client.SetInt(0x80000000, 3);
    ASSERT_EQ(client.Wait(client.Write(0x40060000)), 1u);
    ASSERT_EQ(recorder.Armings(), 1u);
    const std::vector<std::uint8_t> setUp = recorder.SetUpImage();
    ASSERT_EQ(setUp.size(), 34u);
    EXPECT_EQ(setUp[18], kSignal16);  // selector 1 at byte 18
    EXPECT_EQ(setUp[20], kSignal32);
    EXPECT_EQ(setUp[22], 2);                                                  // the 32-bit signal's second selector
    EXPECT_EQ(setUp[16] | setUp[17] << 8, static_cast<int>(kRows * kWidth));  // buffer size

    // Poll the state until the recording is complete.
    const ULONG stateCode = chunks ? 0x40000 : 0x40082;
    LONG state = 1;
    for (int poll = 0; poll < 50 && state != 0; ++poll) {
        ASSERT_EQ(client.Wait(client.Read(stateCode | kFront)), 1u);
        state = client.GetInt(static_cast<LONG>(stateCode)) & 0xFFFF;
    }
    ASSERT_EQ(state, 0);
    if (!chunks) {
        EXPECT_EQ(static_cast<std::uint32_t>(client.GetInt(0x40082)) >> 16, kRows * kWidth);
    }

    ASSERT_EQ(client.pellix->ClearTraceData(), S_OK);
    std::vector<ULONG> tickets;
    for (const ULONG code : SampleReads(chunks, kRows * kWidth, kWidth))
        tickets.push_back(client.Read(code));
    for (const ULONG ticket : tickets)
        EXPECT_EQ(client.Wait(ticket), 1u);
    EXPECT_EQ(recorder.RefusedReads(), 0u);
    EXPECT_EQ(recorder.WordsDelivered(), kRows * kWidth);
    EXPECT_EQ(recorder.LargestRead(), chunks ? 123u : 255u) << "the largest read of the layout";
    if (!chunks) {
        // The last packet's count word, as the oscilloscope reads it. Both
        // reads go to the front of the queue, so either may come last: the
        // 200-word read after the 252 words, or the 252-word read after 200.
        BYTE count[2] = {0xEE, 0xEE};
        ASSERT_EQ(client.pellix->GetParameterValueByteArray(0x40083, 2, count), S_OK);
        const int words = count[0] | count[1] << 8;
        EXPECT_TRUE(words == 450 - 252 || words == 450 - 200) << words;
    }

    LONG size = 0;
    ASSERT_EQ(client.pellix->GetTraceDataSize(&size), S_OK);
    ASSERT_EQ(size, static_cast<LONG>(kRows * kWidth * 2));

    // The conversion factor of each signal, from the view's own reading
    // of a raw count.
    const double per16 = client.UserValue(kSignal16, 1 << 20) / (1 << 20);
    const double per32 = client.UserValue(kSignal32, 1 << 20) / (1 << 20);
    ASSERT_GT(per16, 0.0);
    ASSERT_GT(per32, 0.0);

    std::vector<double> out(kRows * 2 + 1, -1.0);
    ASSERT_EQ(client.pellix->GetTraceData(static_cast<LONG>(kRows), out.data()), S_OK);
    for (std::size_t r = 0; r < kRows; ++r) {
        EXPECT_NEAR(out[2 * r], raw16[r] * per16, 1e-9 * (1.0 + std::fabs(raw16[r] * per16))) << r;
        EXPECT_NEAR(out[2 * r + 1], raw32[r] * per32, 1e-9 * (1.0 + std::fabs(raw32[r] * per32))) << r;
    }
    EXPECT_EQ(out[kRows * 2], -1.0);
    ASSERT_EQ(client.pellix->GetTraceDataSize(&size), S_OK);
    EXPECT_EQ(size, 0);

    // Re-armed as the oscilloscope re-arms (its first value, at the front
    // of the queue), one more read: a negative depth converts and consumes
    // nothing, no buffer is refused, and a clear empties the samples.
    recorder.SetBusyPolls(0);
    ASSERT_EQ(client.Wait(client.Write(0x60000 | kFront)), 1u);
    ASSERT_EQ(recorder.Armings(), 2u);
    ASSERT_EQ(client.Wait(client.Read(SampleReads(chunks, kWidth * 8, kWidth).front())), 1u);
    LONG held = 0;
    ASSERT_EQ(client.pellix->GetTraceDataSize(&held), S_OK);
    // 24 words asked; the smallest packet read brings all its 25.
    EXPECT_EQ(held, chunks ? 48 : 50);
    std::fill(out.begin(), out.end(), -1.0);
    ASSERT_EQ(client.pellix->GetTraceData(-5, out.data()), S_OK);
    EXPECT_EQ(out[0], -1.0);
    EXPECT_EQ(client.pellix->GetTraceData(1, nullptr), E_POINTER);
    ASSERT_EQ(client.pellix->GetTraceDataSize(&size), S_OK);
    EXPECT_EQ(size, held);
    ASSERT_EQ(client.pellix->ClearTraceData(), S_OK);
    ASSERT_EQ(client.pellix->GetTraceDataSize(&size), S_OK);
    EXPECT_EQ(size, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, ScopeTrace, ::testing::Values(46u, 47u, 54u),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

// The communication thread appends packets while another thread converts
// and removes what has arrived: every recorded word comes out once, in
// order, never lost between a copy and a removal.
TEST(ScopeTraceThreads, PacketsAppendedWhileAnotherThreadConverts)
{
    constexpr std::uint32_t kLevel = 54;
    SessionRig rig(ProfileOfLevel(kLevel), {}, sessionrig::Only(&drivesim::DriveBehaviours::scope));
    drivesim::ScopeTraceRecorder& recorder = *rig.Drive().Scope();
    constexpr std::size_t kWords = 252 * 12;
    std::vector<std::uint16_t> recording;
    for (std::size_t i = 0; i < kWords; ++i)
        recording.push_back(static_cast<std::uint16_t>(1 + i % 30000));
    recorder.SetRecording(recording);
    ASSERT_TRUE(rig.Connect());
    CDriveSession& session = rig.Session();
    ASSERT_EQ(session.Store().SetParameterValueInt(0x80000008, kSignal16), 0);
    for (std::int32_t k = 1; k < 8; ++k)
        ASSERT_EQ(session.Store().SetParameterValueInt(0x80000008 + k, 0), 0);
    // A buffer that holds the whole recording.
    ASSERT_EQ(session.Store().SetParameterValueInt(0x80000007, static_cast<std::int32_t>(kWords)), 0);
    ASSERT_TRUE(WriteBlock(rig, 0x40060000));
    ASSERT_EQ(recorder.Armings(), 1u);
    // One raw count in user units, from the trigger level view.
    ASSERT_EQ(session.Store().SetParameterValueInt(0x80000001, kSignal16), 0);
    ASSERT_EQ(session.Store().SetParameterValueInt(0x60002, 1 << 20), 0);
    double level = 0;
    ASSERT_EQ(session.Store().GetParameterValueDouble(0x80000002, level), 0);
    const double perCount = level / (1 << 20);
    ASSERT_GT(perCount, 0.0);
    session.ClearTraceData();

    std::atomic<bool> fetched{false};
    std::thread fetcher([&] {
        for (std::size_t read = 0; read < kWords / 252; ++read) {
            std::uint32_t ticket = 0;
            std::int32_t status = 0;
            if (!session.QueueVerifiedRead(0x40089 | kNoMerge, &ticket) || !session.WaitTicket(ticket, 20s, &status) ||
                status != 1)
                break;
        }
        fetched = true;
    });

    // Asks for more rows than have arrived most of the time: the rows that
    // were not there come out as 0 (no recorded word is 0).
    std::vector<std::uint16_t> seen;
    std::vector<double> out(40);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (seen.size() < kWords && std::chrono::steady_clock::now() < deadline) {
        const bool last = fetched;
        const std::size_t n = session.GetTraceData(static_cast<std::int32_t>(out.size()), out.data());
        std::size_t k = 0;
        for (; k < n && out[k] != 0.0; ++k)
            seen.push_back(static_cast<std::uint16_t>(std::lround(out[k] / perCount)));
        const bool gap =
            std::any_of(out.begin() + static_cast<std::ptrdiff_t>(k), out.end(), [](double v) { return v != 0.0; });
        if (n != out.size() || gap) {
            ADD_FAILURE() << n << " values, or a row missing in the middle";
            break;
        }
        if (last && session.GetTraceDataSize() == 0)
            break;
        std::this_thread::yield();
    }
    fetcher.join();
    ASSERT_EQ(seen.size(), kWords);
    for (std::size_t i = 0; i < kWords; ++i)
        ASSERT_EQ(seen[i], recording[i]) << i;
}

}  // namespace
