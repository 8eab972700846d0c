#pragma once
// The drive-access object connected over the virtual CAN bus to a simulated
// CANopen drive (node 5, a CANopen firmware of family level 13), and the
// order in which the node was written its objects.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/IPellix.h"
#include "platform/can/CanLib.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "server/session/Pellix.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace pdorig {

inline std::vector<std::uint8_t> Le(std::uint32_t value, std::size_t bytes)
{
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

constexpr std::uint8_t kNode = 5;

// An object the node was written (index, sub-index), from the SDO download
// requests it heard, in order.
using WrittenObject = std::pair<std::uint16_t, std::uint8_t>;

}  // namespace pdorig

namespace pdorig {

// The drive and the connected drive-access object; Start and Stop around a test.
class CanDrive {
public:
    void Start()
    {
        std::filesystem::create_directories(folder_.Prefix() + "registry");
        ::setenv("QVX_REGISTRY_DIR", (folder_.Prefix() + "registry").c_str(), 1);
        qvx::can::SetVirtualCanFolder(folder_.Prefix() + "can");
        profile_.firmwareText = "QVX300 2304 1";
        profile_.familyLevel = 13;
        profile_.variantWord = 1;
        // The profile's images alone: the node's objects are what the tests look at.
        drive_ = std::make_unique<drivesim::SimulatedDrive>(drivesim::DriveSetup::ProfileOnly(profile_));
        node_ = drive_->StartCan(0, canBITRATE_1M, pdorig::kNode);
        ASSERT_NE(node_, nullptr);
        ASSERT_EQ(qvx::com::CreateComObject<CPellix>(&pellix), S_OK);
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        ASSERT_EQ(pellix->SetDriveCommunicationInterface(CAN_KVASER, &error), S_OK);
        CComBSTR port(u"0");
        ASSERT_EQ(pellix->SetComPort(port.m_str, &error), S_OK);
        CComBSTR rate(u"1000000");
        ASSERT_EQ(pellix->SetBaudRate(rate.m_str, &error), S_OK);
        ASSERT_EQ(pellix->InitComPort(&error), S_OK);
        ASSERT_EQ(error, INTERFACE_OK);
        ASSERT_EQ(pellix->SetDriveAddress(pdorig::kNode), S_OK);
        ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
        LONG status = 0;
        pellix->GetConnectionStatus(&status);
        ASSERT_EQ(status, 1);
    }
    void Stop()
    {
        pellix.Release();
        if (node_)
            node_->Stop();
        qvx::can::SetVirtualCanFolder("");
        ::unsetenv("QVX_REGISTRY_DIR");
    }

    // The drive's node id where the server reads it for this hardware type
    // (the first value of the second communication block): the node-id
    // object of the node's dictionary.
    // The value is read into the server's image before the model asks, so
    // the model's own short wait cannot race a loaded machine.
    void GiveNodeId()
    {
        node_->SetObject(0x100B, 0, {pdorig::kNode});
        ReadVerified(0x460000);
    }
    // Reads a parameter, or with bit 30 a whole block, from the drive into
    // the server's image and waits until it is answered.
    void ReadVerified(ULONG code)
    {
        ULONG handle = 0;
        LONG queued = 0;
        ASSERT_EQ(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued), S_OK);
        ULONG status = 0;
        ULONG sent = 0;
        ASSERT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 20000, &sent), S_OK);
        ASSERT_NE(sent, 0u);
    }

    drivesim::CanOpenNode& Node() { return *node_; }
    drivesim::DriveSimulator& Sim() { return drive_->Sim(); }
    std::optional<std::vector<std::uint8_t>> Object(std::uint16_t index, std::uint8_t subIndex)
    {
        return node_->GetObject(index, subIndex);
    }
    // The objects the node was asked to store, in order (initiate frames of
    // SDO downloads to the node).
    std::vector<pdorig::WrittenObject> WrittenObjects() const
    {
        std::vector<pdorig::WrittenObject> written;
        for (const auto& frame : node_->HeardFrames()) {
            if (frame.id != 0x600u + pdorig::kNode || frame.data.size() < 4 || (frame.data[0] & 0xE0) != 0x20)
                continue;
            written.emplace_back(static_cast<std::uint16_t>(frame.data[1] | frame.data[2] << 8), frame.data[3]);
        }
        return written;
    }

    enginerig::TempFolder folder_;
    drivesim::DriveProfile profile_;
    std::unique_ptr<drivesim::SimulatedDrive> drive_;
    drivesim::CanOpenNode* node_ = nullptr;  // the drive's CAN node
    CComPtr<IPellix> pellix;
};

}  // namespace pdorig

class PdoCanRig : public ::testing::Test, public pdorig::CanDrive {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};
