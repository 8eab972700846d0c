// The oscilloscope's capture engine end to end: the engine with a headless
// host on a server object connected over a pty to the simulated drive,
// whose trace recorder holds known words of two channels (a 16-bit and a
// 32-bit signal). The engine sets the trace up, arms it, polls it while the
// drive still records, fetches the words in the layout of the drive's level
// and plots every row scaled.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ScopeTestHost.h"
#include "app/scope/ScopeCapture.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/link/InterfaceSelector.h"
#include "server/session/Pellix.h"
#include "server/session/PellixText.h"
#include "tests/e2e/session/BlockSession.h"
#include "tools/drivesim/ScopeTraceRecorder.h"

namespace {

using namespace sessionrig;

constexpr LONG kSignal16 = 3;
constexpr LONG kSignal32 = 1;

class Client {
public:
    explicit Client(SessionRig& rig)
    {
        CloseLinkPort(&rig.Session().Link());
        EXPECT_EQ(qvx::com::CreateComObject<CPellix>(&pellix), S_OK);
        CComBSTR text;
        text.Attach(NarrowToWide(rig.Port()));
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        EXPECT_EQ(pellix->SetDriveCommunicationInterface(RS_232, &error), S_OK);
        EXPECT_EQ(pellix->SetComPort(text, &error), S_OK);
        EXPECT_EQ(pellix->InitComPort(&error), S_OK);
        EXPECT_EQ(pellix->AttemptToConnect(), S_OK);
        LONG status = 0;
        EXPECT_EQ(pellix->GetConnectionStatus(&status), S_OK);
        connected = status == 1;
    }
    // The user-unit value of a raw count of a signal (the conversion the
    // server applies to the signal's samples).
    double PerCount(LONG signal)
    {
        PARAMETER_ERRORS error = MAX_PARAMETER_ERROR;
        EXPECT_EQ(pellix->SetParameterValueInt(0x80000001, signal, &error), S_OK);
        EXPECT_EQ(pellix->SetParameterValueInt(0x60002, 1 << 20, &error), S_OK);
        double value = 0;
        EXPECT_EQ(pellix->GetParameterValueDouble(0x80000002, &value, &error), S_OK);
        return value / (1 << 20);
    }

    CComPtr<IPellix> pellix;
    bool connected = false;
};

// Two channels (a 16-bit signal with offset 0.25, a 32-bit signal with
// offset -0.5) of a recording of known words, `kRows` rows deep.
class ScopeCaptureEndToEnd : public ::testing::TestWithParam<std::uint32_t> {
protected:
    static constexpr int kRows = 100;

    ScopeCaptureEndToEnd() : rig(ProfileOfLevel(GetParam())), recorder(rig.Sim(), GetParam()) {}

    void SetUp() override
    {
        for (int r = 0; r < kRows; ++r) {
            const auto a = static_cast<std::int16_t>(r * 211 - 16000);
            const std::int32_t b = r * 1000003 - 70000000;
            raw16.push_back(a);
            raw32.push_back(b);
            recording.push_back(static_cast<std::uint16_t>(a));
            recording.push_back(static_cast<std::uint16_t>(static_cast<std::uint32_t>(b) & 0xFFFF));
            recording.push_back(static_cast<std::uint16_t>(static_cast<std::uint32_t>(b) >> 16));
        }
        recorder.SetRecording(recording);
        client = std::make_unique<Client>(rig);
        ASSERT_TRUE(client->connected);
        per16 = client->PerCount(kSignal16);
        per32 = client->PerCount(kSignal32);
        ASSERT_GT(per16, 0.0);
        ASSERT_GT(per32, 0.0);
        for (auto [id, selector, single] :
             {std::tuple{1, kSignal16, true}, std::tuple{2, kSignal32, false}, std::tuple{23, kSignal16, true}}) {
            ScopeChannel& row = signals[id];
            row.traceSelector = selector;
            row.singleWord = single;
            row.scale.SetUnit("Amps", 1, ' ');
            row.offset = id == 2 ? -0.5 : 0.25;
        }
        state.traceDepth = kRows;
        state.rowsAfterRearm = kRows;
        state.rowsPerFetch = kRows;
        host.mode = kv_scope::kTriggerAuto;
        capture = std::make_unique<kv_scope::ScopeCapture>(client->pellix.p, host, list, signals, state);
    }
    void TearDown() override
    {
        if (capture)
            capture->StopCapture();
    }
    void Start(int32_t first = 1, int32_t second = 2)
    {
        list.AddChannel(*signals.find(first));
        list.AddChannel(*signals.find(second));
        capture->ApplyChannelsToDrive();
        capture->SetCachedLayout(kRows, 2);
        capture->SetInitialised(true);
        capture->ApplyTriggerMode();
        capture->ResendScopeSettings();
        capture->StartCapture();
    }
    // The next block that holds at least `rows` rows (dropping others).
    std::optional<kv_scope::ScopePlotBlock> NextBlock(int rows)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            host.WaitFor([&] { return host.posted > 0; });
            {
                std::lock_guard guard(host.lock);
                host.posted = 0;
            }
            std::optional<kv_scope::ScopePlotBlock> block = capture->TakePlotBlock();
            if (block && block->rows >= rows)
                return block;
        }
        return std::nullopt;
    }
    // The plotted value of row r of the 16-bit (first) and 32-bit (second)
    // channel.
    double Want16(std::size_t r, double inputOffset = 0.0) const
    {
        return (raw16[r] * per16 + 0.25 + inputOffset) * 2 * signals.at(1).scale.GetGain();
    }
    double Want32(std::size_t r) const { return (raw32[r] * per32 - 0.5) * 2 * signals.at(2).scale.GetGain(); }
    void ExpectWholeBuffer(const kv_scope::ScopePlotBlock& block, double inputOffset = 0.0)
    {
        ASSERT_EQ(block.channels, 2);
        ASSERT_EQ(block.rows, kRows);
        EXPECT_DOUBLE_EQ(block.step, 1.0);
        for (std::size_t r = 0; r < static_cast<std::size_t>(kRows); ++r) {
            const double a = Want16(r, inputOffset);
            const double b = Want32(r);
            EXPECT_NEAR(block.values[r], a, 1e-9 * (1 + std::fabs(a))) << r;
            EXPECT_NEAR(block.values[kRows + r], b, 1e-9 * (1 + std::fabs(b))) << r;
        }
    }

    SessionRig rig;
    drivesim::ScopeTraceRecorder recorder;
    std::vector<std::uint16_t> recording;
    std::vector<std::int32_t> raw16;
    std::vector<std::int32_t> raw32;
    std::unique_ptr<Client> client;
    double per16 = 0.0;
    double per32 = 0.0;
    ScopeSignalMap signals;
    ScopeChannelList list;
    kv_scope::ScopeCaptureState state;
    TestHost host;
    std::unique_ptr<kv_scope::ScopeCapture> capture;
};

TEST_P(ScopeCaptureEndToEnd, EveryRowOfTheRecordingIsPlottedScaled)
{
    // The drive still records for three polls, then reports a partial
    // buffer twice, and one sample read comes late: the capture is good.
    recorder.SetBusyPolls(3);
    recorder.SetPartialPolls(2, 30);
    rig.Sim().QueueFault({drivesim::FaultKind::LateReply, 120, drivesim::ScopeTraceRecorder::kTraceIndex});
    Start();
    const std::optional<kv_scope::ScopePlotBlock> block = NextBlock(kRows);
    capture->StopCapture();
    ASSERT_TRUE(block) << "no captured buffer was plotted";
    EXPECT_GE(recorder.Armings(), 1u);
    EXPECT_EQ(recorder.RefusedReads(), 0u);
    ExpectWholeBuffer(*block);
    std::lock_guard guard(host.lock);
    EXPECT_TRUE(host.failures.empty()) << host.failures.front();
}

TEST_P(ScopeCaptureEndToEnd, AnAnalogInputChannelIsShiftedByTheOffsetOfTimerNinety)
{
    // Input 1's offset as the drive-values view holds it.
    PARAMETER_ERRORS error = MAX_PARAMETER_ERROR;
    ASSERT_EQ(client->pellix->SetParameterValueDouble(0x150000, 1.5, &error), S_OK);
    double offset = 0.0;
    ASSERT_EQ(client->pellix->GetParameterValueDouble(0x150000, &offset, &error), S_OK);
    ASSERT_NE(offset, 0.0);
    Start(23, 2);
    capture->OnTimer(kv_scope::ScopeCapture::kOffsetsTimer);
    EXPECT_DOUBLE_EQ(capture->AnalogInputOffsets()[0], offset);
    capture->QueueCommand(0x60000);  // a buffer captured after the offset
    const std::optional<kv_scope::ScopePlotBlock> block = NextBlock(kRows);
    capture->StopCapture();
    ASSERT_TRUE(block);
    ExpectWholeBuffer(*block, offset);
}

TEST_P(ScopeCaptureEndToEnd, RollStreamsWithoutReArmingAndEachFetchContinues)
{
    std::vector<std::uint16_t> words = recording;
    recorder.SetStream([words](std::size_t i) { return words[i % words.size()]; }, 3000.0);
    host.mode = kv_scope::kTriggerRoll;
    host.range = kv_scope::kRollRange;
    Start();
    std::size_t row = 0;
    double x = 0.0;
    std::size_t armings = 0;
    for (int fetch = 0; fetch < 6; ++fetch) {
        const std::optional<kv_scope::ScopePlotBlock> block = NextBlock(1);
        ASSERT_TRUE(block);
        if (fetch == 0)
            armings = recorder.Armings();
        ASSERT_TRUE(block->roll);
        ASSERT_EQ(block->channels, 2);
        EXPECT_DOUBLE_EQ(block->start, x) << fetch;
        for (int r = 0; r < block->rows; ++r, ++row) {
            const std::size_t k = row % kRows;
            const double a = Want16(k);
            ASSERT_NEAR(block->values[static_cast<std::size_t>(r)], a, 1e-9 * (1 + std::fabs(a))) << row;
        }
        x += block->rows * block->step;
    }
    capture->StopCapture();
    EXPECT_EQ(recorder.Armings(), armings) << "streaming never re-arms";
    EXPECT_EQ(recorder.RefusedReads(), 0u);
}

// The drive records faster than the link carries it away: once its backlog
// passes 0x7FFF words the count no longer says where the stream stands. The
// capture arms the trace again, tells the user once that samples were lost,
// and streams on from the new arming.
TEST_P(ScopeCaptureEndToEnd, ABacklogPast0x7FFFWordsReArmsTheStreamAndIsToldOnce)
{
    // The stream's clock is the test's: the backlog grows only when told.
    // The drive's thread may still read the clock after this body returns,
    // so the clock holds its state itself.
    const auto elapsed = std::make_shared<std::atomic<std::int64_t>>(0);
    const auto origin = std::chrono::steady_clock::now();
    std::vector<std::uint16_t> words = recording;
    recorder.SetStream([words](std::size_t i) { return words[i % words.size()]; }, 1000.0,
                       [elapsed, origin] { return origin + std::chrono::milliseconds(elapsed->load()); });
    host.mode = kv_scope::kTriggerRoll;
    host.range = kv_scope::kRollRange;
    Start();
    // Streams a little more until a block arrives.
    const auto streamOn = [&] {
        for (int step = 0; step < 200; ++step) {
            *elapsed += 50;
            const bool posted = host.WaitFor([&] { return host.posted > 0; });
            std::optional<kv_scope::ScopePlotBlock> block = capture->TakePlotBlock();
            {
                std::lock_guard guard(host.lock);
                host.posted = 0;
            }
            if (posted && block && block->rows > 0)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(streamOn());
    const std::size_t armings = recorder.Armings();
    // Forty seconds the link never carried: 40,000 words waiting.
    *elapsed += 40000;
    ASSERT_TRUE(host.WaitFor([&] { return !host.failures.empty(); })) << "the loss is told";
    const auto rearmed = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (recorder.Armings() == armings && std::chrono::steady_clock::now() < rearmed)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(recorder.Armings(), armings) << "armed again";
    EXPECT_TRUE(streamOn()) << "the stream goes on from the new arming";
    capture->StopCapture();
    std::lock_guard guard(host.lock);
    EXPECT_EQ(host.failures, std::vector<std::string>{kv_scope::ScopeCapture::kSamplesLost});
}

TEST_P(ScopeCaptureEndToEnd, LosingTheDriveShowsOffLineAndPausesAndReconnectingResumes)
{
    Start();
    ASSERT_TRUE(NextBlock(kRows));
    LONG closed = 0;
    client->pellix->Disconnect(&closed);
    capture->OnTimer(kv_scope::ScopeCapture::kConnectionTimer);
    EXPECT_TRUE(host.offline);
    EXPECT_TRUE(capture->Paused());
    PELLIX_INTERFACE_ERRORS opened = MAX_INTERFACE_ERROR;
    ASSERT_EQ(client->pellix->InitComPort(&opened), S_OK);
    ASSERT_EQ(client->pellix->AttemptToConnect(), S_OK);
    capture->OnTimer(kv_scope::ScopeCapture::kConnectionTimer);
    EXPECT_FALSE(host.offline);
    EXPECT_FALSE(capture->Paused());
    ASSERT_TRUE(NextBlock(kRows)) << "the capture resumed";
    // Closing while paused and off-line releases and joins the thread.
    client->pellix->Disconnect(&closed);
    capture->OnTimer(kv_scope::ScopeCapture::kConnectionTimer);
    capture->StopCapture();
}

INSTANTIATE_TEST_SUITE_P(Levels, ScopeCaptureEndToEnd, ::testing::Values(46u, 54u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
