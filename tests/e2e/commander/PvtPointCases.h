#pragma once
// A table of points and the answer the commander gives each, checked in
// order; the points it takes stay queued.

#include <gtest/gtest.h>

#include <span>

#include "app/model/commander/PVTCommander.h"

namespace pvt_test {

struct PointCase {
    qvx_drive::PVTCommander::Point point;
    int result;
};

inline void ExpectPointAnswers(qvx_drive::PVTCommander& commander, std::span<const PointCase> cases)
{
    const int before = commander.GetPointCount();
    int added = 0;
    for (const PointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.position << " " << c.point.velocity << " " << c.point.time);
        EXPECT_EQ(commander.AddPoint(c.point), c.result);
        added += c.result == qvx_drive::PVTCommander::kAdded ? 1 : 0;
    }
    EXPECT_EQ(commander.GetPointCount(), before + added);
}

}  // namespace pvt_test
