#pragma once
// What the setting editors' end-to-end tests share: the program's drive
// adapter on the real server object and a simulated drive over a pty,
// connected with the project read from the drive, and the drive's own block
// images read with a parameter store of the drive's firmware.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AdapterRig.h"

#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"
#include "server/store/DriveParameterStore.h"

namespace editors_e2e {

class EditorsEndToEnd : public ::testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;

    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
    void SetUp() override
    {
        reference.ApplyFirmwareVersion(rig.Profile().firmwareText, false);
        ASSERT_TRUE(rig.Connect());
        LONG result = 0;
        ASSERT_EQ(rig.pellix->ReadProjectFromDrive(&result), S_OK);
        ASSERT_EQ(result, 1);
    }
    void TearDown() override { kv_drive::ReleaseTransferManager(rig.adapter.get()); }

    qvx_drive::TransferManager& Manager() { return *kv_drive::GetTransferManager(rig.adapter.get()); }
    qvx_drive::DriveModel& Model(int index) { return *qvx_drive::GetDriveModel(rig.adapter.get(), index); }
    template <class Editor>
    std::unique_ptr<Editor> Make()
    {
        return std::make_unique<Editor>(rig.adapter.get(), &Manager());
    }
    // The block of a parameter: its class with bit 30.
    static std::uint32_t BlockOf(std::uint32_t code) { return 0x40000000u | (code & 0x00FF0000u); }
    // The drive's image of the parameter's block, as a store of its firmware
    // reads it.
    Bytes Image(std::uint32_t code)
    {
        return rig.Sim().GetBlockImage(rig.SerialIndexOf(BlockOf(code))).value_or(Bytes{});
    }
    bool ReadDrive(std::uint32_t code)
    {
        const Bytes image = Image(code);
        return !image.empty() && reference.UnpackReply(BlockOf(code), image, 0) == PARAMETER_OK;
    }
    double DriveDouble(std::uint32_t code)
    {
        double value = -1;
        EXPECT_TRUE(ReadDrive(code));
        reference.GetParameterValueDouble(code, value);
        return value;
    }
    int DriveInt(std::uint32_t code)
    {
        int value = -1;
        EXPECT_TRUE(ReadDrive(code));
        reference.GetParameterValueInt(code, value);
        return value;
    }

    adapterrig::AdapterRig rig;
    CDriveParameterStore reference;
};

}  // namespace editors_e2e
