#pragma once

#include "app/model/commander/DriveCommander.h"

#include <cstdint>
#include <vector>

namespace qvx_drive {

// Streams position, velocity and time points to the drive's interpolated
// command generator, in batches the spooler forwards.
class PVTCommander : public DriveCommander {
public:
    struct Point {
        double position = 0.0;
        double velocity = 0.0;
        int32_t time = 0;  // milliseconds
    };
    enum AddResult { kAdded = 0, kPositionOutside = 1, kVelocityOutside = 2, kTimeOutside = 3 };
    static constexpr int kBatchSize = 50;

    // Ensures the power board transfer, takes the limits of the link and
    // the update rate, and prepares the server's PVT functions.
    explicit PVTCommander(IDataRequester* adapter, IDriveClock* clock = nullptr);

    // Adds the point when it is within the limits (the time is not tested
    // for a point at rest); otherwise answers what is outside.
    int AddPoint(const Point& point);
    void ClearPoints();
    bool EndsAtStart() const;
    bool CanRunPvt();
    bool IsPvtActive();
    bool Start();
    // Sends the next batch when the spooler runs low; `elapsedSeconds` is
    // the time since the motion started.
    bool Refill(double elapsedSeconds);
    bool StopPvt();

    // A repeating run goes round the list until stopped; it needs at least
    // two points (the first is visited once, the path then returns to the
    // second).
    void SetRepeat(bool repeat) { m_repeat = repeat ? 1 : 0; }
    bool GetRepeat() const { return m_repeat != 0; }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    int GetPointsSent() const { return m_sent; }
    int GetUpdateRate() const { return m_updateRate; }
    double GetPositionMaximum() const { return m_positionMaximum; }
    double GetPositionMinimum() const { return m_positionMinimum; }
    double GetVelocityMaximum() const { return m_velocityMaximum; }
    double GetVelocityMinimum() const { return m_velocityMinimum; }
    int32_t GetTimeMaximum() const { return m_timeMaximum; }
    int32_t GetTimeMinimum() const { return m_timeMinimum; }

private:
    // The least number of points a run needs.
    int MinimumPointCount() const { return m_repeat ? 2 : 1; }
    bool IsInterpolatedActive(bool& blocking);
    bool SendNextPoints();

    std::vector<Point> m_points;
    uint8_t m_repeat = 0;
    int m_sent = 0;
    int m_cursor = 0;
    double m_positionMaximum = 0.0;
    double m_positionMinimum = 0.0;
    double m_velocityMaximum = 0.0;
    double m_velocityMinimum = 0.0;
    int32_t m_timeMaximum = 0;
    int32_t m_timeMinimum = 0;
    int32_t m_updateRate = 0;
};

}  // namespace qvx_drive
