// The System Browser of the main frame through the real drive-access server
// to the drive simulator over a pty: after a connection and a project read,
// the Drive node carries the name the drive keeps in its stored user
// parameters and the AutoComm node follows the drive's motor type.

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "platform/com/ComBSTR.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"

namespace shell_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The drive's stored user parameters (serial index 0x0B): seven 32-byte
// texts, the drive name first, then sixteen words, the last the CRC word
// the simulator seals.
constexpr std::uint16_t kUserIndex = 0x0B;
// The current loop control block (serial index 0x34); at the newest firmware
// the motor type is the 16-bit word at byte 32, after seven 16-bit current
// values, two 32-bit flux gains and five 16-bit motor values.
constexpr std::uint16_t kCurrentLoopIndex = 0x34;
constexpr std::size_t kMotorTypeOffset = 32;

constexpr int kDriveNode = 32981;
constexpr int kAutoCommNode = 1632;

Bytes UserImage(const std::string& driveName)
{
    Bytes image;
    for (int text = 0; text < 7; ++text) {
        const std::string value = text == 0 ? driveName : std::string();
        for (std::size_t i = 0; i < 32; ++i)
            image.push_back(i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
    }
    image.resize(image.size() + 16 * 2, 0);
    return image;
}

class MainFrameEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }

    std::unique_ptr<TestApp> StartConnected()
    {
        drivesim::DriveProfile profile;
        profile.Apply(sim);
        return StartConnectedOnPort(sim.StartPty());
    }

    void SetMotorType(std::uint16_t type)
    {
        Bytes image = sim.GetBlockImage(kCurrentLoopIndex).value_or(Bytes{});
        ASSERT_GE(image.size(), kMotorTypeOffset + 2);
        image[kMotorTypeOffset] = static_cast<std::uint8_t>(type);
        image[kMotorTypeOffset + 1] = static_cast<std::uint8_t>(type >> 8);
        sim.SetBlockImage(kCurrentLoopIndex, image);
    }

    drivesim::DriveSimulator sim;
};

TEST_F(MainFrameEndToEndTest, TheDriveNodeNamesTheDriveAndAutoCommFollowsItsMotorType)
{
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    ASSERT_NE(app->Frame(), nullptr);
    CSystemBrowserNavTree* tree = app->Frame()->GetSystemBrowserTree();
    ASSERT_NE(tree, nullptr);
    CComPtr<IPellix> pellix;
    GetPellix(pellix);

    const struct {
        std::string driveName;
        std::uint16_t motorType;
        std::string label;
        bool autoComm;
    } rows[] = {
        {"Axis 7", 0, "Axis 7", true},
        {"  Axis 7 ", 3, "Axis 7", false},
        {"", 1, "Drive", true},
        {"My Default drive", 5, "Drive", false},
        {"Spindle", 2, "Spindle", true},
        {"Spindle", 4, "Spindle", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.driveName + " / motor type " + std::to_string(row.motorType));
        sim.SetBlockImage(kUserIndex, UserImage(row.driveName));
        SetMotorType(row.motorType);

        // A new project read from the drive; the drive objects are made
        // again for it.
        app->ReleaseDriveObjects();
        LONG result = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&result), S_OK);
        ASSERT_EQ(result, 1);
        LONG motorType = -1;
        PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
        ASSERT_EQ(pellix->GetParameterValueInt(0x30010, &motorType, &error), S_OK);
        EXPECT_EQ(motorType, row.motorType) << "the server read the drive's motor type";
        app->SetProjectActive(1);
        app->Frame()->ResetToolbarAndTree();

        HTREEITEM drive = tree->ItemOf(tree->FindNode(kDriveNode));
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(tree->GetItemText(drive), row.label);
        EXPECT_EQ(tree->ItemOf(tree->FindNode(kAutoCommNode)) != nullptr, row.autoComm);
    }
    EXPECT_TRUE(faults.empty());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    pellix.Release();
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
