// The EtherCAT PDO mapping pages through the real drive-access object and a
// simulated drive of the EtherCAT firmware on a pty (RS-232), in the window
// layer's test frame: the drive's mapping shown by words, a preset applied
// reaching the drive's PDO mapping block, and read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PdoPageFrame.h"
#include "app/connection/EtherCatRxPDOMappingPage.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComObject.h"
#include "server/session/Pellix.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/EtherCatProfile.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using pdo_test::Rows;
using Strings = std::vector<std::string>;
using Words = std::vector<std::uint32_t>;

constexpr UINT kRxView = 644;
constexpr UINT kProfilePosition = CEtherCatPDOMappingPage::kFirstPresetCommand + 1;
constexpr LONG kFirmwareVariant = 0x2C000B;
constexpr ULONG kPdoMappingBlock = 0x404A0000;  // the whole class

class EtherCatPagesOverPty : public pdo_test::PdoPageFrame {
protected:
    void SetUp() override
    {
        PdoPageFrame::SetUp();
        std::filesystem::create_directories(folder_.Prefix() + "registry");
        ::setenv("QVX_REGISTRY_DIR", (folder_.Prefix() + "registry").c_str(), 1);
        if (std::vector<std::uint8_t> mapping = profile_.PdoMappingImage(); !mapping.empty())
            sim_.SetBlockImage(drivesim::EtherCatProfile::kPdoMappingIndex, std::move(mapping));
        const std::string pty = sim_.StartPty();
        ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix_), S_OK);
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        ASSERT_EQ(pellix_->SetDriveCommunicationInterface(RS_232, &error), S_OK);
        const std::u16string port(pty.begin(), pty.end());
        CComBSTR portText(port.c_str());
        ASSERT_EQ(pellix_->SetComPort(portText.m_str, &error), S_OK);
        ASSERT_EQ(error, INTERFACE_OK);
        ASSERT_EQ(pellix_->InitComPort(&error), S_OK);
        ASSERT_EQ(error, INTERFACE_OK);
        ASSERT_EQ(pellix_->AttemptToConnect(), S_OK);
        LONG status = 0;
        pellix_->GetConnectionStatus(&status);
        ASSERT_EQ(status, 1);
        services.pellix = pellix_;
        AddPage(kRxView, RUNTIME_CLASS(CEtherCatRxPDOMappingPage));
    }
    void TearDown() override
    {
        PdoPageFrame::TearDown();
        services.pellix.Release();
        pellix_.Release();  // the object's threads end before the simulator goes
        sim_.Stop();
        ::unsetenv("QVX_REGISTRY_DIR");
    }

    // The server takes the drive's PDO mapping block into its image; the
    // request is answered after everything queued before it.
    void ReadMappingFromDrive()
    {
        ULONG handle = 0;
        LONG queued = 0;
        ASSERT_EQ(pellix_->ReadParameterVerifiedFromDrive(kPdoMappingBlock, &handle, &queued), S_OK);
        ULONG messageStatus = 0;
        ULONG sent = 0;
        ASSERT_EQ(pellix_->MessageVerifiedSentStatus(handle, &messageStatus, 20000, &sent), S_OK);
        ASSERT_NE(sent, 0u);
    }
    enginerig::TempFolder folder_;
    drivesim::EtherCatProfile profile_;
    // The identity's images alone, and the PDO mapping block: the pages
    // edit the mappings.
    drivesim::SimulatedDrive drive_{drivesim::DriveSetup::ProfileOnly(profile_.identity)};
    drivesim::DriveSimulator& sim_ = drive_.Sim();
    CComPtr<IPellix> pellix_;
};

TEST_F(EtherCatPagesOverPty, ProfilePositionAppliedOnTheReceivePageIsTheDrivesMappingAndReadsBack)
{
    // The program reads the project when it connects.
    LONG read = 0;
    ASSERT_EQ(pellix_->ReadProjectFromDrive(&read), S_OK);
    ASSERT_EQ(read, 1);
    PARAMETER_ERRORS error{};
    LONG variant = 0;
    ASSERT_EQ(pellix_->GetParameterValueInt(kFirmwareVariant, &variant, &error), S_OK);
    ASSERT_EQ(variant, drivesim::EtherCatProfile::kVariant);

    // The drive's own mapping, one row per word.
    auto* page = OpenPage<CEtherCatRxPDOMappingPage>(kRxView);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Rows(page->List(), 0, 1),
              (Strings{"   Word 0 - Controlword", "   Word 1 - Target Position", "   Word 2 - Target Position",
                       "   Word 3 - Target Velocity", "   Word 4 - Target Velocity", "   Word 5 - Target Current",
                       "   Word 6 - User Bits"}));

    page->SendMessage(WM_COMMAND, kProfilePosition);
    const Strings preset = Rows(page->List(), 0, 1);
    EXPECT_EQ(preset, (Strings{"   Word 0 - Controlword", "   Word 1 - Target Position", "   Word 2 - Target Position",
                               "   Word 3 - User Bits"}));
    page->OnApply();
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    EXPECT_FALSE(page->IsPageModified());
    EXPECT_EQ(services.projectMarks, 1);

    // In the drive: control word, target position and user bits, in that
    // order; the transmit PDO as it was.
    using drivesim::EtherCatProfile;
    EXPECT_EQ(profile_.MappingOf(sim_, false),
              (Words{EtherCatProfile::kControlWord, EtherCatProfile::kTargetPosition, profile_.UserBitsWord()}));
    EXPECT_EQ(profile_.MappingOf(sim_, true), profile_.transmitMapping);

    // Read back from the drive, the page shows the same rows.
    ReadMappingFromDrive();
    auto* again = OpenPage<CEtherCatRxPDOMappingPage>(kRxView);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Rows(again->List(), 0, 1), preset);
    EXPECT_FALSE(again->IsPageModified());
}

}  // namespace
