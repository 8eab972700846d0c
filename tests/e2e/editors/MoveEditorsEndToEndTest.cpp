// The jog editor's settings end to end: the jogging record written with
// class 23 and the plot time kept in the drive's user storage area, read
// back by a fresh editor after reconnecting.

#include <gtest/gtest.h>

#include <cstring>

#include "EditorsEndToEnd.h"
#include "app/framework/editing/EditingServices.h"
#include "app/model/JoggingSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/motion/MoveEditors.h"

namespace editors_e2e {
namespace {

// The test sends jog settings to the drive by two routes and fetches them again through a second
// connection. The speeds go through the jogging model and the class 23 transfer, the plot time
// through the storage area image and its loader. The editors find the adapter and transfer manager
// through the installed editing services, so these must be in place while an editor is used.
// Before the second read the cached image is released and the speeds are zeroed, so that old
// values cannot pass for stored ones.
constexpr int kJogClass = 23;
// A block id is bit 30 plus the parameter class in bits 16 to 23, here hexadecimal 0x23. The
// transfer class above is decimal 23 (0x17), a different number.
constexpr int kControlBoardBlock = 0x40230000;
constexpr int kJogSpeed0 = 0x740000;

// The application as the move editors reach it: the rig's adapter.
class AdapterServices : public IEditingServices {
public:
    explicit AdapterServices(kv_drive::COMDriveAdapter* adapter) : m_adapter(adapter)
    {
        // The services are global: the former ones are kept here and put back by the destructor,
        // so one test's adapter does not outlive it there.
        m_previous = SetEditingServices(this);
    }
    ~AdapterServices() override { SetEditingServices(m_previous); }
    void GetPellix(CComPtr<IPellix>&) override {}
    void SetProjectModified() override {}
    bool HasExclusiveAccess() override { return true; }
    int GetAccessLevel() override { return 0; }
    void ShowHelpContext(unsigned int, unsigned int, int) override {}
    void UpdateApplyState() override {}
    IDriveAdapter* GetDriveAdapter() override { return m_adapter; }
    qvx_drive::TransferManager* GetTransferManager() override { return kv_drive::GetTransferManager(m_adapter); }

private:
    kv_drive::COMDriveAdapter* m_adapter;
    IEditingServices* m_previous = nullptr;
};

class MoveEditorsEndToEnd : public EditorsEndToEnd {
protected:
    void SetUp() override
    {
        EditorsEndToEnd::SetUp();
        kv_drive::CreateStorageAreaMaps();
        // The control board's values bring the user storage size.
        ASSERT_TRUE(rig.ReadFromDrive(kControlBoardBlock));
        // Fills the jogging models before a test loads an editor from them.
        Manager().EnsureTransfer(kJogClass);
    }
    void TearDown() override
    {
        kv_drive::DestroyStorageAreaMaps();
        EditorsEndToEnd::TearDown();
    }
    qvx_drive::JoggingSettings& Jogging(int index) { return Model(index).GetMotion().GetJogging(); }
    qvx_drive::IDataRequester* Requester() { return rig.adapter.get(); }

    // Being a member of the derived class, it is built after the base's rig and destroyed before
    // it, so its adapter pointer stays valid.
    AdapterServices services{rig.adapter.get()};
};

TEST_F(MoveEditorsEndToEnd, StoredSpeedsAndPlotTimeComeBackAfterReconnecting)
{
    qvx_drive::Jog jog(0);
    kv_ii::JogEditor editor(&jog);
    editor.LoadSettings(Jogging(1));
    EXPECT_EQ(jog.GetExtraValue(), 0.0);
    const double first = Jogging(1).GetJogSpeed0() + 10.0;
    const double second = Jogging(1).GetJogSpeed1() + 20.0;
    ASSERT_TRUE(jog.SetSpeed(0, first));
    ASSERT_TRUE(jog.SetSpeed(1, second));
    // 2.75 has an exact binary form, so the later checks can compare it without a tolerance and
    // search for its bytes.
    jog.SetExtraValue(2.75);
    editor.StoreSettings(Jogging(1));

    // What the jog views run on applying.
    const auto before = rig.Sim().BlockImages();
    ASSERT_TRUE(Manager().WriteTransfer(kJogClass, true, true));
    ASSERT_TRUE(kv_drive::GetStorageAreaLoader(Requester())->Store());
    ASSERT_TRUE(rig.Settle());
    EXPECT_NE(rig.Sim().BlockImages(), before);
    const std::vector<std::uint8_t> memory = rig.Storage().UserMemory();
    const double plotTime = 2.75;
    std::uint8_t bytes[8];
    std::memcpy(bytes, &plotTime, 8);
    // Looks for the eight raw bytes anywhere in the user memory, so the check does not depend on
    // where the record lies.
    EXPECT_NE(std::search(memory.begin(), memory.end(), bytes, bytes + 8), memory.end());

    // A fresh connection, fresh models of the jog class and a fresh image.
    rig.adapter->Disconnect();
    // Without this the plot time could come from the image left by the first connection instead of
    // the drive.
    kv_drive::ReleaseStorageAreaImage(Requester());
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.ReadFromDrive(kControlBoardBlock));
    Jogging(0).SetJogSpeed0(0.0);
    Jogging(0).SetJogSpeed1(0.0);
    ASSERT_TRUE(Manager().ReadFromDrive(kJogClass, true));
    ASSERT_TRUE(rig.Settle());
    // Copies the class into model 0 only after Settle, when the queued read has finished.
    Manager().ReadTransfer(kJogClass, 0);

    qvx_drive::Jog fresh(0);
    kv_ii::JogEditor freshEditor(&fresh);
    freshEditor.LoadSettings(Jogging(0));
    // On the drive's format of the jog speeds.
    double resolution = 0, minimum = 0, maximum = 0;
    // The drive keeps speeds in steps of its own format, so they may come back up to one
    // resolution away from what was set.
    Manager().GetRange(kJogClass, kJogSpeed0, &resolution, &minimum, &maximum);
    ASSERT_GT(resolution, 0.0);
    EXPECT_NEAR(fresh.GetSpeed(0), first, resolution);
    EXPECT_NEAR(fresh.GetSpeed(1), second, resolution);
    EXPECT_EQ(fresh.GetSpeedCount(), static_cast<uint32_t>(Jogging(0).GetJogSpeedCount()));
    EXPECT_EQ(fresh.GetExtraValue(), 2.75);
    EXPECT_EQ(freshEditor.ReadJogPlotTime(), 2.75);
}

TEST_F(MoveEditorsEndToEnd, AnUnchangedPlotTimeWritesNoRecord)
{
    qvx_drive::Jog jog(0);
    kv_ii::JogEditor editor(&jog);
    editor.LoadSettings(Jogging(1));
    ASSERT_EQ(jog.GetExtraValue(), 0.0);
    editor.StoreSettings(Jogging(1));
    qvx_sam::StorageAreaImage* image = kv_drive::GetStorageAreaImage(Requester());
    ASSERT_NE(image, nullptr);
    // The loaded and stored plot times are both 0.0, so the image exists but gains no record.
    EXPECT_EQ(image->Records().Count(), 0u);
}

}  // namespace
}  // namespace editors_e2e
