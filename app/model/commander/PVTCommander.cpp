/*
 * Checks and stores a list of motion points and feeds it to the motion controller in batches of up
 * to 50. The constructor fixes the limits that AddPoint tests against, either those of a CAN link
 * or those derived from the update rate. Start prepares the mode, sends the first batch, arms and
 * starts; the caller then calls Refill again and again while the motion runs, and StopPvt ends it.
 * m_cursor is the next point to send and m_sent counts the points sent; Start resets both, and
 * SendNextPoints moves them on.
 */
#include "app/model/commander/PVTCommander.h"

#include "app/model/DriveModel.h"
#include "app/model/transfer/IDriveConnector.h"
#include "app/model/transfer/IMotionController.h"
#include "app/model/transfer/TransferManager.h"

#include <algorithm>
#include <cmath>

namespace qvx_drive {

namespace {

constexpr int kPowerBoardClass = 33;
constexpr int kCanLimit = 0x7FFFFF;
constexpr int32_t kCanTimeMaximum = 255;
constexpr int32_t kCanTimeMinimum = 2;
constexpr double kVelocityPerRate = 32767.99999;
constexpr int32_t kTimeMaximumTimesRate = 65535000;
constexpr int32_t kTimeMinimumTimesRate = 16000;
constexpr uint16_t kPvtRunning = 0x8000;

}  // namespace

PVTCommander::PVTCommander(IDataRequester* adapter_, IDriveClock* clock_) : DriveCommander(adapter_, clock_)
{
    // The switching frequency is taken from the model, so the power board's transfer has to come
    // first.
    transfers->EnsureTransfer(kPowerBoardClass);
    const double frequency = driveModel->GetPowerStage().GetPowerBoard().GetSwitchingFrequency();
    // The range is tested before the cast below, because converting a double that does not fit
    // into int32_t is undefined. A frequency of 20000 gives a rate of 10000.
    const double rate = frequency / 2.0;
    // A board not read yet has no frequency: the rate stays 0.
    m_updateRate = std::isfinite(rate) && rate >= 1.0 && rate < 2147483647.0 ? static_cast<int32_t>(rate) : 0;

    if (connector != nullptr && connector->IsCanInterface()) {
        m_positionMaximum = kCanLimit;
        m_positionMinimum = -kCanLimit;
        m_velocityMaximum = kCanLimit;
        m_velocityMinimum = -kCanLimit;
        m_timeMaximum = kCanTimeMaximum;
        m_timeMinimum = kCanTimeMinimum;
    } else {
        m_positionMaximum = 2147483647.0;
        m_positionMinimum = -2147483648.0;
        // With a rate of 0 both velocity limits are 0, so only points at rest can be added.
        m_velocityMaximum = m_updateRate * kVelocityPerRate;
        m_velocityMinimum = -m_velocityMaximum;
        // Without a rate every moving point is refused by its velocity, so
        // the time limits stay 0 rather than dividing by it.
        m_timeMaximum = m_updateRate != 0 ? kTimeMaximumTimesRate / m_updateRate : 0;
        // Integer division drops the fraction: a rate of 10000 gives times from 16000 / 10000 = 1
        // to 65535000 / 10000 = 6553.
        m_timeMinimum = m_updateRate != 0 ? kTimeMinimumTimesRate / m_updateRate : 0;
    }
    if (motionController)
        motionController->InitializePvt();
}

int PVTCommander::AddPoint(const Point& point)
{
    // Written as "not inside" rather than "outside" so that a NaN, which fails every comparison,
    // is refused too. The same holds for the velocity.
    if (!(point.position >= m_positionMinimum && point.position <= m_positionMaximum))
        return kPositionOutside;
    if (!(point.velocity >= m_velocityMinimum && point.velocity <= m_velocityMaximum))
        return kVelocityOutside;
    if (point.velocity != 0.0 && (point.time < m_timeMinimum || point.time > m_timeMaximum))
        return kTimeOutside;
    m_points.push_back(point);
    return kAdded;
}

void PVTCommander::ClearPoints()
{
    m_points.clear();
    if (motionController)
        motionController->ClearPvtBuffer(false, true);
}

bool PVTCommander::EndsAtStart() const
{
    // Compares exactly, without a tolerance. A single point counts as ending at its start, an
    // empty list does not.
    return !m_points.empty() && m_points.front().position == m_points.back().position;
}

bool PVTCommander::IsInterpolatedActive(bool& blocking)
{
    // While a blocking event is active the answer is false whatever the generator does, so Start
    // and StopPvt send no quick stop then.
    blocking = IsBlockingEventActive();
    if (blocking || !motionController)
        return false;
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    // The source alone is not enough: the interpolated source can be selected while the running
    // bit is still clear.
    return mode.CommandSourceControl == kSourceInterpolated &&
           (motionController->GetPvtQuickStatus() & kPvtRunning) != 0;
}

bool PVTCommander::IsPvtActive()
{
    bool blocking = false;
    return IsInterpolatedActive(blocking);
}

bool PVTCommander::CanRunPvt()
{
    if (!IsConnected() || IsBlockingEventActive())
        return false;
    ActiveDriveMode mode{};
    GetActiveDriveMode(mode, 0);
    const int source = mode.CommandSourceControl;
    if (source == kSourceWaveformGenerator || (source >= kSourceFluxTuning && source <= kSourceJogging))
        return false;
    if (mode.ControlLoopConfiguration != 3 && mode.ControlLoopConfiguration != 4)
        return false;
    if (GetPointCount() < MinimumPointCount())
        return false;
    // Blocking events were ruled out above, so this asks only whether the generator is already
    // running.
    return !IsPvtActive();
}

bool PVTCommander::SendNextPoints()
{
    const int count = GetPointCount();
    if (count < MinimumPointCount() || !motionController)
        return false;
    // A repeating run fills the whole batch by going round the list. Otherwise the last batch is
    // what remains: 120 points go as 50, 50 and 20.
    const int n = m_repeat ? kBatchSize : std::min(count - m_sent, kBatchSize);
    if (n <= 0)
        return false;
    std::vector<PvtDataStruct> records(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Point& point = m_points[static_cast<std::size_t>(m_cursor)];
        PvtDataStruct& record = records[static_cast<std::size_t>(i)];
        record = PvtDataStruct{};
        record.Position_Abs = point.position;
        record.Velocity = point.velocity;
        // Points hold milliseconds, the records seconds: 20 becomes 0.02.
        record.Time = point.time / 1000.0;
        record.PvtState = static_cast<PVT_STATE>(5);
        ++m_cursor;
        ++m_sent;
        if (m_cursor >= count) {
            // With three points a repeating run sends 0, 1, 2, 1, 2 and so on, and no record gets
            // the end state. In a single run the last point alone gets state 3.
            if (m_repeat) {
                // The path ends where it starts: round again from the
                // second point.
                m_cursor = 1;
                m_sent = 1;
            } else {
                record.PvtState = static_cast<PVT_STATE>(3);
            }
        }
    }
    return motionController->SendPvtPointsToDrive(records.data(), n);
}

bool PVTCommander::Start()
{
    if (!motionController)
        return false;
    // A repeating run of one point would continue with a second point that
    // does not exist.
    if (GetPointCount() < MinimumPointCount())
        return false;
    // The order matters: the counters are reset before the first batch, and the points are sent
    // before the generator is armed and started. Any failure falls through to the clean-up below.
    if (motionController->PreparePvtMode(true)) {
        m_sent = 0;
        m_cursor = 0;
        if (SendNextPoints() && motionController->ArmPvtGenerator() && motionController->StartPvtMotion())
            return true;
    }
    bool blocking = false;
    if (IsInterpolatedActive(blocking))
        StopWithQuickStop();
    // Also goes when preparing itself failed, so a failed start does not leave the mode prepared.
    motionController->PreparePvtMode(false);
    return false;
}

bool PVTCommander::Refill(double elapsedSeconds)
{
    const int count = GetPointCount();
    if (count < MinimumPointCount() || !motionController)
        return false;
    if (!m_repeat && m_sent >= count)
        return false;
    const unsigned queued = motionController->GetNumberOfPointsInPvtSpooler();
    // Keeps a short repeating list from piling up: with 3 points and 50 queued, nothing is sent
    // until fewer than 3 are left.
    if (queued >= static_cast<unsigned>(count))
        return false;
    // With the cursor at 50, one point queued and 120 in the list, the index is 49; if that point
    // lasts 20 ms, an elapsed time below 0.02 s answers false.
    if (queued < 2) {
        // The oldest point still queued lies `queued` places before the
        // cursor; the motion has not reached the cursor while the elapsed
        // time is below the queued points' running sum.
        int index = ((m_cursor - static_cast<int>(queued)) % count + count) % count;
        double sum = 0.0;
        for (unsigned k = 0; k < queued; ++k) {
            sum += m_points[static_cast<std::size_t>(index)].time / 1000.0;
            if (elapsedSeconds < sum)
                return false;
            index = (index + 1) % count;
        }
    }
    if (m_repeat || m_sent < count)
        SendNextPoints();
    // True says that a batch was due and handed on, not that the controller accepted it.
    return true;
}

bool PVTCommander::StopPvt()
{
    bool blocking = false;
    // The quick stop goes before the mode is left, and only when the generator is running.
    if (IsInterpolatedActive(blocking))
        StopWithQuickStop();
    if (motionController)
        motionController->PreparePvtMode(false);
    return true;
}

}  // namespace qvx_drive
