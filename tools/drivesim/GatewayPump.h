#pragma once
// Plays the outside program of a comm gateway: fetches each request frame
// the server leaves pending, has the simulator answer it and hands the
// answer frame back. The two callbacks are the server's raw read and write
// (ReadMessage/WriteMessage of the gateway transport) or anything that
// carries frames the same way.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace drivesim {

class DriveSimulator;

class GatewayPump {
public:
    // Returns the pending request frame, or nothing when none waits.
    using Fetch = std::function<std::vector<std::uint8_t>()>;
    using Deliver = std::function<void(const std::vector<std::uint8_t>&)>;

    GatewayPump(DriveSimulator& simulator, Fetch fetch, Deliver deliver);
    GatewayPump(const GatewayPump&) = delete;
    GatewayPump& operator=(const GatewayPump&) = delete;
    ~GatewayPump();

    void Start();
    void Stop();

    // Answer frames handed back so far.
    std::uint64_t Delivered() const { return delivered_; }

private:
    void Run();

    DriveSimulator& simulator_;
    Fetch fetch_;
    Deliver deliver_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> delivered_{0};
    std::thread thread_;
};

}  // namespace drivesim
