// The user-interface time of one tick of the current loop view's poll (timer
// 70, 500 ms) while the view may not edit: the view takes the server's cached
// current-loop values, shows them and asks for the next read of the drive's
// current loop control block. The program runs on the real server connected
// over a pty to the simulated drive paced at 115200 baud. The tick is
// reported as a share of its period and beside the wire time of the read it
// asks for (the frames of the request and of the answer, ten bits a byte).

#include "ViewPollBench.h"
#include "app/loops/CurrentLoopView.h"

int main(int argc, char** argv)
{
    loops_bench::PollView poll;
    poll.command = 1019;
    poll.document = "Current Loop";
    poll.timerId = CCurrentLoopView::kTimerId;
    poll.periodMs = CCurrentLoopView::kTimerPeriod;
    poll.readsPerTick = 1;
    poll.polls = [](CView* view) {
        auto* polling = dynamic_cast<CCurrentLoopView*>(view);
        return polling != nullptr && polling->IsTimerRunning();
    };
    return loops_bench::RunPollBenchmark(argc, argv, "BM_CurrentLoopPoll", poll);
}
