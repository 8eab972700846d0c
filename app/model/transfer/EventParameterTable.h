#pragma once

#include <array>

namespace qvx_drive {

// The drive parameters of each event: the six columns of its action
// settings (action, programmable status, response time, time-out window,
// recovery time, maximum recoveries) and its counter. A code of 0 means the
// event has no such parameter.
struct EventParameters {
    std::array<int, 6> columns;
    int counter;
};

constexpr int kEventColumnCount = 6;
// The whole parameter class of each column, in column order.
extern const std::array<int, kEventColumnCount> kEventColumnBlocks;

// The parameters of an event 0 to 127; all 0 for an event without any.
const EventParameters& GetEventParameters(int event);

// The value the drive uses for a column's parameter it does not have
// (action code, milliseconds, count); 0 for the status and response-time
// columns and for every event the table does not name.
int GetEventFixedValue(int event, int column);

}  // namespace qvx_drive
