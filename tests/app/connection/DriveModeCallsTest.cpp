// The program's calls that switch the drive's active mode, against the fake
// server: the whole record and the option reach the server, the server's
// result comes back unexamined, and a failed call raises the COM error with
// the IPellix interface id.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "FakePellix.h"
#include "app/connection/DriveModeCalls.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"

namespace {

TEST(DriveModeCallsTest, TheResultComesBackAndAFailureRaisesTheComErrorOfIPellix)
{
    CComPtr<IPellix> pellix;
    ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
    auto* fake = static_cast<FakePellix*>(pellix.p);
    ActiveDriveMode mode{};
    mode.LoopConfiguration = Configuration1;
    mode.CommandSourceControl = CommandSourceControls(18);
    mode.GainSet = ActiveConfigurationStatuses(1);

    struct Row {
        const char* method;
        std::function<LONG()> call;
        std::string text;
    };
    const Row rows[] = {
        {"SetActiveDriveMode", [&] { return kv_drive::SetActiveDriveMode(*pellix, mode, WriteValuesToTheDrive); },
         PellixCall("SetActiveDriveMode", fake_pellix::Record{}, 2)},
        {"EnterMode", [&] { return kv_drive::EnterMode(*pellix, EnterJoggingMode, Configuration1, 0); },
         PellixCall("EnterMode", 0, 1, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        for (int64_t result : {0, 1, 7}) {
            fake->SetResult(row.method, result);
            fake->ClearCalls();
            EXPECT_EQ(row.call(), result);
            EXPECT_EQ(fake->CallTexts(), std::vector<std::string>{row.text});
        }
        fake->Fail(row.method, E_ACCESSDENIED);
        try {
            row.call();
            ADD_FAILURE() << "no exception";
        } catch (const qvx::com::_com_error& error) {
            EXPECT_EQ(error.Error(), E_ACCESSDENIED);
            EXPECT_TRUE(error.InterfaceId() == IID_IPellix);
        }
        fake->RestoreDefaults();
    }
    // The record reaches the server whole.
    fake->ClearCalls();
    kv_drive::SetActiveDriveMode(*pellix, mode, WriteValuesToTheDrive);
    ASSERT_EQ(fake->Calls().size(), 1u);
    ASSERT_EQ(fake->Calls()[0].bytes.size(), sizeof mode);
    EXPECT_EQ(std::memcmp(fake->Calls()[0].bytes.data(), &mode, sizeof mode), 0);
}

}  // namespace
