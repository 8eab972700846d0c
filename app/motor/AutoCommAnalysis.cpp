/*
 * Runs the steps of a commutation analysis over shared working tables and collects the findings in
 * the record. The parse must come first, as it supplies the line fit, hall transitions and index
 * captures to the others; the edge step also needs the hall sequence from the transition step.
 */
#include "app/motor/AutoCommAnalysis.h"

#include <cmath>
#include <vector>

#include "app/motor/AutoCommNumbers.h"

namespace qvx_motor {

AutoCommAnalysisResult AnalyzeAutoCommutationTrace(std::span<const double> values, TraceLayout layout,
                                                   std::uint32_t poles, AutoCommutationData& record,
                                                   const StopTest& stop, AutoCommDebugLog* log)
{
    HallTransitionTable transitions{};
    std::vector<double> forwardIndex;
    std::vector<double> reverseIndex;
    HallNeighbourTable neighbours = EmptyNeighbourTable();
    std::vector<HallTransition> transitionList;
    HallSequence sequence{};

    AutoCommAnalysisResult result;
    ParseTraceAndFitSweeps(values, layout, poles, result.slope, result.offset, transitions, forwardIndex, reverseIndex,
                           record, stop, log);
    AnalyzeIndexCaptures(forwardIndex, reverseIndex, record, result.slope, result.offset, log);
    AnalyzeHallTransitions(neighbours, transitionList, sequence, transitions, result.slope, result.offset, record, log);
    // The slope is per degree, so 0.02 means 7.2 counts per cycle and passes, while 0.01 means 3.6
    // and clears the flag.
    if (std::fabs(result.slope) * 360.0 > 6.0)
        AnalyzeHallEdgeSync(transitions, sequence, record, result.slope, result.offset, log);
    else
        record.checkFlags &= ~check::kEdgeSyncComputed;

    // A slope of exactly 0 counts as positive.
    record.encoderPolarity = result.slope >= 0.0 ? 1 : 0;
    record.countsPerCycle = detail::LowWordOf(std::fabs(result.slope * 360.0));
    return result;
}

}  // namespace qvx_motor
