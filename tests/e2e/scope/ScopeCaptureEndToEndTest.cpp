// The oscilloscope's capture engine end to end: the engine with a headless
// host on a server object connected over a pty to the simulated drive,
// whose trace recorder holds known words of two channels (a 16-bit and a
// 32-bit signal). The engine sets the trace up, arms it, polls it while the
// drive still records, fetches the words in the layout of the drive's level
// and plots every row scaled.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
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

class ScopeCaptureEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ScopeCaptureEndToEnd, EveryRowOfTheRecordingIsPlottedScaled)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    drivesim::ScopeTraceRecorder recorder(rig.Sim(), level);
    constexpr int kRows = 100;
    std::vector<std::uint16_t> recording;
    std::vector<std::int32_t> raw16;
    std::vector<std::int32_t> raw32;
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
    recorder.SetBusyPolls(3);  // the drive still records for three polls

    Client client(rig);
    ASSERT_TRUE(client.connected);
    const double per16 = client.PerCount(kSignal16);
    const double per32 = client.PerCount(kSignal32);
    ASSERT_GT(per16, 0.0);
    ASSERT_GT(per32, 0.0);

    ScopeSignalMap signals;
    for (auto [id, selector, single] : {std::tuple{1, kSignal16, true}, std::tuple{2, kSignal32, false}}) {
        ScopeChannel& row = signals[id];
        row.traceSelector = selector;
        row.singleWord = single;
        row.scale.SetUnit("Amps", 1, ' ');
        row.offset = id == 1 ? 0.25 : -0.5;
    }
    ScopeChannelList list;
    kv_scope::ScopeCaptureState state;
    state.traceDepth = kRows;
    state.rowsAfterRearm = kRows;
    state.rowsPerFetch = kRows;
    TestHost host;
    host.mode = kv_scope::kTriggerAuto;
    kv_scope::ScopeCapture capture(client.pellix.p, host, list, signals, state);
    list.AddChannel(*signals.find(1));
    list.AddChannel(*signals.find(2));
    capture.ApplyChannelsToDrive();
    capture.SetCachedLayout(kRows, 2);
    capture.SetInitialised(true);
    capture.ApplyTriggerMode();
    capture.ResendScopeSettings();
    capture.StartCapture();

    std::optional<kv_scope::ScopePlotBlock> block;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        host.WaitFor([&] { return host.posted > 0; });
        {
            std::lock_guard guard(host.lock);
            host.posted = 0;
        }
        block = capture.TakePlotBlock();
        if (block && block->rows == kRows)
            break;
        block.reset();
    }
    capture.StopCapture();
    ASSERT_TRUE(block) << "no captured buffer was plotted";
    EXPECT_GE(recorder.Armings(), 1u);
    EXPECT_EQ(recorder.RefusedReads(), 0u);
    ASSERT_EQ(block->channels, 2);
    EXPECT_DOUBLE_EQ(block->step, 1.0);
    const double gain16 = signals[1].scale.GetGain();
    const double gain32 = signals[2].scale.GetGain();
    for (int r = 0; r < kRows; ++r) {
        const double want16 = (raw16[static_cast<std::size_t>(r)] * per16 + 0.25) * 2 * gain16;
        const double want32 = (raw32[static_cast<std::size_t>(r)] * per32 - 0.5) * 2 * gain32;
        EXPECT_NEAR(block->values[static_cast<std::size_t>(r)], want16, 1e-9 * (1 + std::fabs(want16))) << r;
        EXPECT_NEAR(block->values[static_cast<std::size_t>(kRows + r)], want32, 1e-9 * (1 + std::fabs(want32))) << r;
    }
    std::lock_guard guard(host.lock);
    EXPECT_TRUE(host.failures.empty()) << host.failures.front();
}

INSTANTIATE_TEST_SUITE_P(Levels, ScopeCaptureEndToEnd, ::testing::Values(46u, 54u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
