/*
 * Runs UserParametersTransfer against a fake parameter server and checks the order of the calls it
 * makes as well as the names left in the two models. The tests define parameters on the fake,
 * prepare the drive and edited models, then call WriteToDrive or ReadIntoModel and compare the
 * recorded calls with an expected list. A write takes its names from the edited model and updates
 * the drive model too, so the tests look at both sides.
 */
#include "TransferTestRig.h"

#include "app/model/transfer/UserParametersTransfer.h"

#include <string>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

using UserParametersTransferTest = TransferRig;

constexpr int kDriveName = 0x250000;
constexpr int kFirmwareName = 0x250018;

TEST_F(UserParametersTransferTest, ImmediateAndBlockWrites)
{
    struct Case {
        bool perParameter;
        std::vector<ExpectedCall> calls;
    };
    // The flag decides when the write follows the set. With true, 0x250000 is written between its
    // set and its get; with false, one write to 0x40250000 comes after the get.
    const std::vector<Case> cases = {
        {true, {Call(Fake::kSetString, kDriveName), Write(kDriveName, true), Call(Fake::kGetString, kDriveName)}},
        {false, {Call(Fake::kSetString, kDriveName), Call(Fake::kGetString, kDriveName), Write(0x40250000, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perParameter);
        Fake server;
        DriveModel driveValues;
        DriveModel editedValues;
        server.Define(kDriveName, std::string("old"));
        server.Define(kFirmwareName, std::string("fw"));
        UserParametersTransfer transfer(&server, &driveValues, &editedValues);
        // The read fills the drive model and RevertEdits brings the edited one level with it, so
        // the name set below is the single difference. Clearing the log keeps the read's calls out
        // of the comparison.
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        server.ClearLog();

        editedValues.GetSoftware().GetUserParameters().SetDriveName("Axis 1");
        EXPECT_TRUE(transfer.WriteToDrive(c.perParameter, true));
        ExpectCalls(server, c.calls);
        EXPECT_EQ(server.Log().front().text, "Axis 1");
        EXPECT_EQ(driveValues.GetSoftware().GetUserParameters().GetDriveName(), "Axis 1");
        EXPECT_EQ(driveValues.GetSoftware().GetUserParameters().GetFirmwareName(), "fw");
        EXPECT_TRUE(
            driveValues.GetSoftware().GetUserParameters().Equals(editedValues.GetSoftware().GetUserParameters()));
    }
}

TEST_F(UserParametersTransferTest, AFailedImmediateWriteAnswersFalseAndTheOtherNameIsStillWritten)
{
    fake.Define(kDriveName, std::string(""));
    fake.Define(kFirmwareName, std::string(""));
    // Only the write of the drive name fails. Its set and get still appear in the expected calls,
    // and the firmware name gets its full round after it.
    fake.Fail(kDriveName, Fake::kWrite);
    UserParametersTransfer transfer(&fake, &drive, &edited);
    edited.GetSoftware().GetUserParameters().SetDriveName("a");
    edited.GetSoftware().GetUserParameters().SetFirmwareName("b");

    EXPECT_FALSE(transfer.WriteToDrive(true, false));
    ExpectCalls(fake, {Call(Fake::kSetString, kDriveName), Write(kDriveName, false), Call(Fake::kGetString, kDriveName),
                       Call(Fake::kSetString, kFirmwareName), Write(kFirmwareName, false),
                       Call(Fake::kGetString, kFirmwareName)});
    EXPECT_EQ(drive.GetSoftware().GetUserParameters().GetFirmwareName(), "b");
}

TEST_F(UserParametersTransferTest, EqualNamesWriteNothingAndAReadKeepsANameWhoseGetFails)
{
    // Both models are fresh, so their names are equal and no call is expected.
    UserParametersTransfer transfer(&fake, &drive, &edited);
    EXPECT_TRUE(transfer.WriteToDrive(false, false));
    ExpectCalls(fake, {});

    // The drive name stays undefined on the fake, so its get fails while the firmware name is
    // read.
    fake.Define(kFirmwareName, std::string("fw 2"));
    drive.GetSoftware().GetUserParameters().SetDriveName("kept");
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    EXPECT_EQ(drive.GetSoftware().GetUserParameters().GetDriveName(), "kept");
    EXPECT_EQ(drive.GetSoftware().GetUserParameters().GetFirmwareName(), "fw 2");
    transfer.RevertEdits();
    // The server's values have not changed since the first read, and this time the answer is
    // false.
    EXPECT_FALSE(transfer.ReadIntoModel(0));
}

}  // namespace
