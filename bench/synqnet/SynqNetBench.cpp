// The SynqNet transport and its address registry:
//  - drive messages through the virtual motion network's tunnel to the simulated drive, round
//    trips per second, against the drive answering the same frame handed to it directly (the
//    ratio is what the tunnel and the transport add);
//  - registry calls through the local-server socket and the proxy, calls per second, against
//    the same calls on the registry object in this process.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "interfaces/PellixTypes.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/LocalServer.h"
#include "platform/com/LocalServerWire.h"
#include "platform/motionnet/VirtualController.h"
#include "portsift/ExeModule.h"
#include "portsift/VirtualPortsifter.h"
#include "server/link/SynqNetInterface.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimFrame.h"
#include "tools/drivesim/SynqNetController.h"

namespace {

void BM_TunnelRoundTrip(benchmark::State& state)
{
    drivesim::DriveSimulator drive;
    drive.SetBlockImage(0x21, std::vector<std::uint8_t>(16, 0x5A));
    auto controller = std::make_shared<drivesim::SynqNetController>();
    controller->AddNode(63, drive);
    qvx::motionnet::InstallVirtualController(0, controller);
    CReservationList list;
    CSynqNetInterface transport([&](IVirtualPortsifter** out) {
        return qvx::com::CreateComObject<CVirtualPortsifter>(nullptr, nullptr, IID_IVirtualPortsifter,
                                                             reinterpret_cast<void**>(out), list);
    });
    if (transport.InitializeComPort() != INTERFACE_OK) {
        state.SkipWithError("the node did not open");
        return;
    }
    const std::uint8_t read[5] = {0x3F, 1, 0x21, 0, 8};
    std::uint8_t answer[32];
    std::int32_t count = 0;
    for (auto _ : state) {
        if (transport.SendByteArray(5, read) != INTERFACE_OK ||
            transport.GetByteArray(21, &count, answer, sizeof answer) != INTERFACE_OK) {
            state.SkipWithError("a round trip failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    transport.CloseComPort();
    qvx::motionnet::InstallVirtualController(0, nullptr);
}

void BM_DriveAnswersTheFrameDirectly(benchmark::State& state)
{
    drivesim::DriveSimulator drive;
    drive.SetBlockImage(0x21, std::vector<std::uint8_t>(16, 0x5A));
    const auto frame = drivesim::FrameMessage({0x3F, 1, 0x21, 0, 8}, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(drive.AnswerFrame(frame));
    state.SetItemsProcessed(state.iterations());
}

// A registry served in this process over the socket, as the program serves it.
class SocketRegistry {
public:
    SocketRegistry()
    {
        char registry[] = "/tmp/qvx-bench-registry-XXXXXX";
        char com[] = "/tmp/qvx-bench-com-XXXXXX";
        if (!::mkdtemp(registry) || !::mkdtemp(com))
            return;
        registry_ = registry;
        com_ = com;
        ::setenv("QVX_REGISTRY_DIR", registry, 1);
        ::setenv("QVX_COM_DIR", com, 1);
        if (module_.Register("/nonexistent/Portsift") != 0)
            return;
        server_ = std::thread([this] { module_.Serve(nullptr, std::chrono::milliseconds(0)); });
        // Served once the socket is there (a creation before it would start the program).
        const std::string socket = qvx::com::wire::SocketPath(com_, CLSID_VirtualPortsifter);
        for (int i = 0; i < 1000 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        CLSID clsid{};
        if (SUCCEEDED(CLSIDFromProgID(PROGID_VirtualPortsifter.wide, &clsid)))
            CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IVirtualPortsifter,
                             reinterpret_cast<void**>(&proxy_));
    }
    ~SocketRegistry()
    {
        if (proxy_)
            proxy_->Release();
        module_.Quit();
        if (server_.joinable())
            server_.join();
        std::error_code ignored;
        std::filesystem::remove_all(registry_, ignored);
        std::filesystem::remove_all(com_, ignored);
    }
    IVirtualPortsifter* Proxy() { return proxy_; }

private:
    std::string registry_, com_;
    CExeModule module_;
    std::thread server_;
    IVirtualPortsifter* proxy_ = nullptr;
};

void BM_RegistryCallsThroughTheSocket(benchmark::State& state)
{
    SocketRegistry registry;
    if (!registry.Proxy()) {
        state.SkipWithError("the registry did not come up");
        return;
    }
    INT result = 0;
    for (auto _ : state) {
        registry.Proxy()->IsAddressAvailable(63, 1, &result);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RegistryCallsInProcess(benchmark::State& state)
{
    CReservationList list;
    CVirtualPortsifter registry(list);
    INT result = 0;
    for (auto _ : state) {
        registry.IsAddressAvailable(63, 1, &result);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_TunnelRoundTrip)->UseRealTime();
BENCHMARK(BM_DriveAnswersTheFrameDirectly)->UseRealTime();
BENCHMARK(BM_RegistryCallsThroughTheSocket)->UseRealTime();
BENCHMARK(BM_RegistryCallsInProcess)->UseRealTime();

BENCHMARK_MAIN();
