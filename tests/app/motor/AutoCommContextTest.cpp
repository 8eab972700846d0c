// An auto-commutation run's context as the application gives it: the
// server and the project-modified flag through the editing services, the
// start folder, the engineering mode and the drive clock through the
// motor's services.

#include <gtest/gtest.h>

#include "MotorFixture.h"
#include "VirtualDriveClock.h"
#include "app/motor/AutoCommWorker.h"

namespace {

using namespace motor_test;

TEST_F(MotorTest, TheRunsContextComesFromTheApplication)
{
    VirtualDriveClock clock;
    motorServices.engineeringMode = true;
    motorServices.productName = "Kavelin";
    motorServices.clock = &clock;
    qvx_motor::SetRotationStep(0.72);

    qvx_motor::AutoCommWorkerContext context;
    qvx_motor::FillAutoCommContext(context);
    EXPECT_EQ(context.pellix, server.pellix.p);
    EXPECT_TRUE(context.logFolder.empty()) << "the logs go to the user's state folder";
    EXPECT_TRUE(context.engineeringMode);
    EXPECT_EQ(context.clock, &clock);
    EXPECT_DOUBLE_EQ(context.rotationStep, 0.02);
    ASSERT_TRUE(context.markModified);
    context.markModified();
    EXPECT_EQ(server.modified, 1);

    // Without the application's services the context keeps what it holds.
    SetMotorServices(nullptr);
    qvx_motor::AutoCommWorkerContext bare;
    bare.logFolder = "kept";
    qvx_motor::FillAutoCommContext(bare);
    EXPECT_EQ(bare.logFolder, std::filesystem::path("kept"));
    EXPECT_FALSE(bare.engineeringMode);
    EXPECT_EQ(bare.clock, nullptr);
    qvx_motor::SetRotationStep(0.0);
}

}  // namespace
