// The user-interface time of one tick of the Advanced Settings view's poll
// (timer 5, 500 ms) while the view may not edit (read access only): the four
// classes 30, 31, 47 and 46 take the server's cached values, are reverted
// over the edits and shown, and the next reads are asked for. The program
// runs on the real server connected over a pty to the simulated drive paced
// at 115200 baud. The tick is reported as a share of its period, beside the
// wire time of the reads it asks for (ten bits a byte).

#include "ViewPollBench.h"
#include "app/loops/AdvancedLoopSettingsView.h"

int main(int argc, char** argv)
{
    loops_bench::PollView poll;
    poll.command = 32910;
    poll.document = "Advanced Loop Configuration";
    poll.timerId = CAdvancedLoopSettingsView::kTimerId;
    poll.periodMs = CAdvancedLoopSettingsView::kTimerPeriod;
    poll.readsPerTick = 4;
    poll.polls = [](CView* view) {
        auto* polling = dynamic_cast<CAdvancedLoopSettingsView*>(view);
        return polling != nullptr && polling->IsTimerRunning();
    };
    return loops_bench::RunPollBenchmark(argc, argv, "BM_AdvancedSettingsPoll", poll);
}
