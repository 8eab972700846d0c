#include "app/model/commander/IDriveClock.h"

#include <chrono>
#include <thread>

namespace qvx_drive {

namespace {

class SteadyDriveClock final : public IDriveClock {
public:
    int64_t NowMilliseconds() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMilliseconds(int milliseconds) override
    {
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

}  // namespace

IDriveClock& GetSteadyDriveClock()
{
    static SteadyDriveClock clock;
    return clock;
}

}  // namespace qvx_drive
