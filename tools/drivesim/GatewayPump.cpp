#include "tools/drivesim/GatewayPump.h"

#include <algorithm>
#include <chrono>

#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

GatewayPump::GatewayPump(DriveSimulator& simulator, Fetch fetch, Deliver deliver)
    : simulator_(simulator),
      fetch_(std::move(fetch)),
      deliver_(std::move(deliver))
{
}

GatewayPump::~GatewayPump()
{
    Stop();
}

void GatewayPump::Start()
{
    Stop();
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
}

void GatewayPump::Stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

void GatewayPump::Run()
{
    // The gateway's raw read does not block, so an idle gateway program
    // polls it; the pause grows while nothing is pending.
    std::chrono::microseconds pause{20};
    while (!stopping_) {
        const std::vector<std::uint8_t> request = fetch_();
        if (request.empty()) {
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(1000));
            continue;
        }
        pause = std::chrono::microseconds(20);
        if (auto answer = simulator_.AnswerFrame(request)) {
            deliver_(*answer);
            ++delivered_;
        }
    }
}

}  // namespace drivesim
