// The user-interface time of one tick of a Gain Set view's poll (timer 165,
// 500 ms) with both panes disabled (read access only): each pane takes the
// server's cached values, shows them and asks for the next read, and the
// position pane shows the measured and target positions. The program runs
// on the real server connected over a pty to the simulated drive paced at
// 115200 baud. The tick is reported as a share of its period, beside the
// wire time of the reads it asks for (ten bits a byte) and beside the 16 ms
// one frame of a 60 Hz display allows.

#include "ViewPollBench.h"
#include "app/loops/LoopGainsView.h"

int main(int argc, char** argv)
{
    loops_bench::PollView poll;
    poll.command = 32908;
    poll.document = "Configure Gain Set 0";
    poll.timerId = CLoopGainsView::kTimerId;
    poll.periodMs = CLoopGainsView::kTimerPeriod;
    poll.readsPerTick = 3;
    poll.polls = [](CView* view) {
        auto* polling = dynamic_cast<CLoopGainsView*>(view);
        return polling != nullptr && polling->IsTimerRunning();
    };
    return loops_bench::RunPollBenchmark(argc, argv, "BM_GainSetPoll", poll);
}
