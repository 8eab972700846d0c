#pragma once

// The PDO pages in the window layer's test frame on the real drive-access
// object, connected over the virtual CAN bus to the simulated CANopen drive
// of PdoCanRig (node 5); the frame's editing services hand that object to
// the pages.

#include "PdoPageFrame.h"
#include "tests/e2e/pdomodel/PdoCanRig.h"

namespace pdorig {

class PdoPagesCanFixture : public pdo_test::PdoPageFrame {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        drive.Start();
        ASSERT_FALSE(HasFatalFailure());
        services.pellix = drive.pellix;
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        services.pellix.Release();
        drive.Stop();
    }

    CanDrive drive;
};

}  // namespace pdorig
