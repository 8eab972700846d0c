/*
 * Finds where the index lies within the electrical cycle and how far apart successive indices are,
 * from the encoder counts captured in each direction. AnalyzeIndexCaptures turns away runs with
 * too few captures or no usable cycle, then AnalyzeDirection handles each direction and hands back
 * its clustered positions, from which IndexPeriod takes the mean spacing. Check bits are only
 * cleared here, so a set bit has to come from earlier; the return value is 0 on each path and
 * carries no verdict.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/motor/AutoCommAnalysis.h"
#include "app/motor/AutoCommNumbers.h"
#include "app/motor/DebugLine.h"

namespace qvx_motor {

using detail::DebugLine;
using detail::TruncateTo;

// Averages runs of neighbouring captures into one position each: 100, 102, 2100, 2101 with
// threshold 10 give 101 and 2100.5. The captures are taken in the order given, without sorting.
std::vector<double> ClusterIndexCaptures(const std::vector<double>& captures, double threshold)
{
    std::vector<double> positions;
    if (captures.empty())
        return positions;
    double sum = 0.0;
    double members = 0.0;
    double previous = captures.front();
    for (double c : captures) {
        // Compares with the previous capture, not the group's mean, so a slow drift stays in one
        // group. The first capture is compared with itself, so a threshold of 0 or more closes no
        // empty group.
        if (!(std::fabs(c - previous) <= threshold)) {
            positions.push_back(sum / members);
            sum = 0.0;
            members = 0.0;
        }
        sum += c;
        members += 1.0;
        previous = c;
    }
    positions.push_back(sum / members);
    return positions;
}

namespace {

double SpacingSum(const std::vector<double>& positions)
{
    double sum = 0.0;
    for (std::size_t i = 1; i < positions.size(); ++i)
        sum += std::fabs(positions[i] - positions[i - 1]);
    return sum;
}

}  // namespace

// Averages the mean gap of each direction: forward 100, 2100, 4100 gives 2000, reverse 4110, 2106,
// 106 gives 2002, and the period is 2001.
double IndexPeriod(const std::vector<double>& forwardPositions, const std::vector<double>& reversePositions)
{
    double total = 0.0;
    int taken = 0;
    for (const std::vector<double>* positions : {&forwardPositions, &reversePositions}) {
        // A direction without positions counts 0 - 1 as an unsigned number:
        // it is taken, with spacing 0; one with a single position is not.
        const auto gaps = static_cast<std::uint32_t>(positions->size() - 1);
        if (gaps == 0)
            continue;
        total += SpacingSum(*positions) / static_cast<double>(gaps);
        ++taken;
    }
    return taken == 0 ? 0.0 : total / taken;
}

namespace {

struct DirectionText {
    const char* position;
    const char* scatter;
    std::int32_t checkBit;
};

// One direction's index position within the cycle (written to `sync`), its
// largest deviation, and its index positions.
double AnalyzeDirection(const std::vector<double>& captures, const DirectionText& text, AutoCommutationData& record,
                        std::int32_t& sync, std::vector<double>& positions, double slope, double offset,
                        AutoCommDebugLog* log)
{
    const double cycle = std::fabs(360.0 * slope);
    const double k = static_cast<double>(captures.size());
    double mean = 0.0;
    double spread = 0.0;
    double spread90 = 0.0;
    double mean90 = 0.0;
    if (captures.empty()) {
        record.checkFlags &= ~text.checkBit;
    } else {
        double sum = 0.0, squares = 0.0, sum90 = 0.0, squares90 = 0.0;
        for (double c : captures) {
            const double d = std::fmod(c - offset, cycle);
            const double d90 = std::fmod(c - offset + cycle / 4.0, cycle);
            sum += d;
            squares += d * d;
            sum90 += d90;
            squares90 += d90 * d90;
        }
        mean = sum / k;
        mean90 = sum90 / k;
        spread = std::sqrt(std::fabs(squares / k - mean * mean));
        spread90 = std::sqrt(std::fabs(squares90 / k - mean90 * mean90));
    }
    // Both branches include the same quarter cycle. With slope 10, positions 3590 and 10 scatter
    // by 1790, but shifted to 890 and 910 only by 10, so the result is 900. Spreads are compared
    // in whole thousandths of a count, and a tie keeps the plain mean.
    const double position = TruncateTo<std::int64_t>(spread90 * 1000.0) < TruncateTo<std::int64_t>(spread * 1000.0)
                                ? std::fabs(std::fmod(mean90, cycle))
                                : std::fabs(std::fmod(mean + 90.0 * slope, cycle));
    const double tolerance = std::fabs(record.indexTolerance * slope);
    // The tolerance is converted from degrees to counts, and the direction fails only when both
    // spreads exceed it.
    if (tolerance < spread && tolerance < spread90)
        record.checkFlags &= ~text.checkBit;
    DebugLine(log) << text.position << position << " deviation = " << spread << " deviation + 90" << spread90;
    sync = TruncateTo<std::int32_t>(position);

    // The smaller spread is the one not inflated by the wrap; a spread of 10 counts groups
    // captures up to 60 apart.
    const double threshold = 6.0 * std::min(spread, spread90);
    double largest = 0.0;
    for (double c : captures) {
        const double v = std::fabs(std::fabs(mean) - std::fabs(std::fmod(c - offset, cycle)));
        if (v > largest)
            largest = v > 180.0 * std::fabs(slope) ? 360.0 * std::fabs(slope) - v : v;
    }
    positions = ClusterIndexCaptures(captures, threshold);
    // A single position gives no gap to measure, so the direction is dropped. This also resets the
    // position computed above for an empty direction.
    if (positions.size() < 2) {
        record.checkFlags &= ~text.checkBit;
        sync = 0;
    }
    DebugLine(log) << text.scatter << largest;
    return largest;
}

}  // namespace

int AnalyzeIndexCaptures(const std::vector<double>& forwardIndex, const std::vector<double>& reverseIndex,
                         AutoCommutationData& record, double slope, double offset, AutoCommDebugLog* log)
{
    record.positiveIndexCount = TruncateTo<std::int32_t>(static_cast<double>(forwardIndex.size()));
    record.negativeIndexCount = TruncateTo<std::int32_t>(static_cast<double>(reverseIndex.size()));
    // The capture counts are already stored at this point. The index period keeps its earlier
    // value on this path, while the return for a missing cycle sets it to 0.
    if (forwardIndex.size() < 2 && reverseIndex.size() < 2) {
        record.checkFlags &= ~(check::kIndexCaptures | check::kForwardIndex | check::kReverseIndex);
        record.positiveIndexSync = 0;
        record.negativeIndexSync = 0;
        record.indexSpread = 0.0;
        return 0;
    }
    // Without an electrical cycle in counts no capture can be placed in it.
    const double cycle = std::fabs(360.0 * slope);
    if (!(cycle > 0.0) || !std::isfinite(cycle)) {
        record.checkFlags &= ~(check::kForwardIndex | check::kReverseIndex);
        record.positiveIndexSync = 0;
        record.negativeIndexSync = 0;
        record.indexSpread = 0.0;
        record.indexPeriod = 0.0;
        return 0;
    }

    std::vector<double> forwardPositions;
    std::vector<double> reversePositions;
    record.indexSpread = AnalyzeDirection(
        forwardIndex,
        {"positive captured encoder counts = ", "positive captured encoder counts hist =", check::kForwardIndex},
        record, record.positiveIndexSync, forwardPositions, slope, offset, log);
    // Adds to the forward deviation, so the forward call has to assign the field first.
    record.indexSpread += AnalyzeDirection(
        reverseIndex,
        {"negative captured encoder counts = ", "negative captured encoder counts hist =", check::kReverseIndex},
        record, record.negativeIndexSync, reversePositions, slope, offset, log);
    record.indexPeriod = IndexPeriod(forwardPositions, reversePositions);
    return 0;
}

}  // namespace qvx_motor
