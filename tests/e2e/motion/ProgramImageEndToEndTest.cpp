// The motion-program image end to end: a whole program written into the
// drive's motion-engine area with its texts in the user storage area, read
// back over a new connection into a fresh cache; single steps in the
// dynamic program block.

#include "AdapterRig.h"

#include "tests/app/model/motion/ProgramCases.h"

#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/ProgramImageRegistry.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"

#include <gtest/gtest.h>

namespace {

using namespace qvx_drive;
using namespace programcases;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kDynamicProgramIndex = 0xCA;

class ProgramImageEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DefineUnits();
        RegisterTransferFactories();
    }
    void SetUp() override
    {
        ASSERT_TRUE(rig.Connect());
        Open();
    }
    // What the program does once connected: the control board's values
    // (the storage area sizes) and its firmware's (the release that has the
    // motion-engine storage) come from the drive.
    void Open()
    {
        ASSERT_TRUE(rig.ReadFromDrive(0x40230000));
        ASSERT_TRUE(rig.ReadFromDrive(0x402C0000));
        kv_drive::CreateStorageAreaMaps();
        kv_drive::CreateProgramImageMap();
    }
    void TearDown() override { Forget(); }
    // Drops everything the program knows of the drive: the next requests
    // read it all again.
    void Forget()
    {
        kv_drive::DestroyProgramImageMap();
        kv_drive::DestroyStorageAreaMaps();
        RemoveMotionCache(base);
        kv_drive::ReleaseTransferManager(base);
        ReleaseDriveModels(base);
    }
    double PositionScale() { return GetDriveModel(base, 0)->GetSourceScale(kSlotPositionFeedback, 2); }

    adapterrig::AdapterRig rig{2048, 54, storagerig::WithStorage(), 4096};
    IDataRequester* base = rig.adapter.get();
};

TEST_F(ProgramImageEndToEnd, AProgramWrittenToTheDriveReadsBackStepByStepOverANewConnection)
{
    ProgramImage* image = kv_drive::GetProgramImage(base);
    ASSERT_NE(image, nullptr);
    // A drive that holds no program: an empty cache with the drive's capacity.
    EXPECT_GT(GetMotionCache(base)->AreaCapacity(), 0);
    const double scale = PositionScale();
    BuildProgram(*GetMotionCache(base), scale);

    // The program, then the user storage area (as the sequence editor applies).
    ASSERT_TRUE(image->WriteToDrive());
    ASSERT_TRUE(kv_drive::GetStorageAreaLoader(base)->Store());
    const Bytes program = image->GetBytes();
    const Bytes texts = kv_drive::GetStorageAreaImage(base)->GetBuffer();
    ASSERT_GT(program.size(), 150u);
    ASSERT_GT(texts.size(), 2u);

    // The drive holds both images byte for byte.
    const Bytes area = rig.Storage().MotionEngineArea();
    ASSERT_GE(area.size(), program.size());
    EXPECT_EQ(Bytes(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(program.size())), program);
    const Bytes memory = rig.Storage().UserMemory();
    ASSERT_GE(memory.size(), 4 + texts.size());
    EXPECT_EQ(storagerig::Le32(memory, 0), texts.size() / 2);
    EXPECT_EQ(Bytes(memory.begin() + 4, memory.begin() + 4 + static_cast<std::ptrdiff_t>(texts.size())), texts);

    // Closed and opened again, with nothing kept on the program's side.
    Forget();
    rig.adapter->Disconnect();
    ASSERT_TRUE(rig.Connect());
    Open();
    rig.Sim().ClearJournal();
    ASSERT_NE(kv_drive::GetProgramImage(base), nullptr);
    // Both areas came from the drive.
    const storagerig::Traffic traffic = storagerig::TrafficOf(rig.Sim().Journal());
    EXPECT_GT(traffic.motionWindowReads, 0u);
    EXPECT_GT(traffic.windowReads, 0u);

    MotionCache expected;
    BuildProgram(expected, scale);
    ExpectSamePrograms(expected, *GetMotionCache(base));
    ExpectRegistrationReadsAsAbsolute(*GetMotionCache(base), scale);
    EXPECT_EQ(GetMotionCache(base)->GetName(), "Packed I1S1");
    EXPECT_FALSE(GetMotionCache(base)->IsModified());
}

TEST_F(ProgramImageEndToEnd, TheDynamicStepFillsTheDynamicProgramBlockWithAHomeOrAMoveStep)
{
    ProgramImage* image = kv_drive::GetProgramImage(base);
    ASSERT_NE(image, nullptr);
    const double scale = PositionScale();

    ActionStep home(std::make_unique<Home>());
    ASSERT_TRUE(image->SendDynamicStep(&home));
    Bytes expected(56, 0);
    expected[0] = 0x10;
    EXPECT_EQ(rig.Sim().GetBlockImage(kDynamicProgramIndex).value_or(Bytes{}), expected);

    auto index = std::make_unique<RelativeIndex>(3);
    SetDynamics(*index, 100.0, 1000.0, 500.0);
    index->SetDistance(-250 * scale);
    index->SetDwell(0.5);
    MoveStep move;
    move.SetMove(std::move(index));
    ASSERT_TRUE(image->SendDynamicStep(&move));
    const Bytes block = rig.Sim().GetBlockImage(kDynamicProgramIndex).value_or(Bytes{});
    ASSERT_EQ(block.size(), 56u);
    EXPECT_EQ(block[0], 0x20);
    EXPECT_EQ(block[1], 0x00);
    EXPECT_EQ(block[2], 0x18);  // relative layout
    EXPECT_EQ(storagerig::Le32(block, 6) & 0xFFFF, 500u);
    EXPECT_EQ(static_cast<std::int32_t>(storagerig::Le32(block, 8)), -250);
    EXPECT_EQ(storagerig::Le32(block, 28), 0x10000000u);
    EXPECT_EQ(Bytes(block.begin() + 32, block.end()), Bytes(24, 0));

    // Any other step is refused and the block stays.
    auto wait = std::make_unique<WaitTime>();
    wait->SetTimeout(1.0);
    ActionStep waitStep(std::move(wait));
    EXPECT_FALSE(image->SendDynamicStep(&waitStep));
    EXPECT_EQ(rig.Sim().GetBlockImage(kDynamicProgramIndex).value_or(Bytes{}), block);
}

}  // namespace
