// Phase detection after an auto-commutation run, through the program's
// drive adapter and the real server to the simulated drive's procedures:
// which option codes run it, the message when the routine still runs at the
// fourth wait, none when it ends or faults, and the routine ended after it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdapterRig.h"
#include "VirtualDriveClock.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/motor/AutoCommPhaseDetect.h"
#include "app/units/UnitDefinitions.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

// The run's waits on a virtual clock; each lets the link answer what was
// queued before it, as 250 ms on the wire do.
struct SettlingClock : VirtualDriveClock {
    std::function<void()> settle;
    void SleepMilliseconds(int milliseconds) override
    {
        if (settle)
            settle();
        VirtualDriveClock::SleepMilliseconds(milliseconds);
    }
};

class PhaseDetectRig {
public:
    PhaseDetectRig() : rig_(std::make_unique<adapterrig::AdapterRig>(512, 54, Behaviours()))
    {
        clock_.settle = [this] { rig_->Settle(); };
    }
    ~PhaseDetectRig()
    {
        qvx_drive::RemoveMotionCache(rig_->adapter.get());
        kv_drive::ReleaseTransferManager(rig_->adapter.get());
    }
    static drivesim::DriveBehaviours Behaviours()
    {
        drivesim::DriveBehaviours b = storagerig::WithStorage();
        b.procedures = true;
        return b;
    }
    bool Connect() { return rig_->Connect(); }
    // Runs phase detection for the option code; the messages shown.
    std::vector<std::string> Run(int optionCode, bool* ran = nullptr)
    {
        std::vector<std::string> shown;
        qvx_drive::PhaseDetectCommander commander(rig_->adapter.get(), &rig_->clock);
        const bool did = qvx_motor::RunAutoCommPhaseDetection(optionCode, commander, clock_,
                                                              [&](const std::string& text) { shown.push_back(text); });
        if (ran != nullptr)
            *ran = did;
        rig_->Settle();
        return shown;
    }
    drivesim::DriveProcedures& Procedures() { return *rig_->Drive().Procedures(); }

private:
    std::unique_ptr<adapterrig::AdapterRig> rig_;
    SettlingClock clock_;
};

class AutoCommPhaseDetectEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
};

TEST_F(AutoCommPhaseDetectEndToEnd, RunsForTheFeedbackThatNeedsItAndTellsWhenItStillRuns)
{
    PhaseDetectRig rig;
    ASSERT_TRUE(rig.Connect());

    // Which option codes run it: a routine that ends after one history read.
    rig.Procedures().SetPhaseDetectReads(1);
    int runs = 0;
    for (int option = 0; option <= 8; ++option) {
        SCOPED_TRACE(option);
        bool ran = false;
        const std::vector<std::string> shown = rig.Run(option, &ran);
        const bool expected = option == 1 || option == 2 || (option >= 4 && option <= 7);
        EXPECT_EQ(ran, expected);
        runs += expected ? 1 : 0;
        EXPECT_EQ(rig.Procedures().PhaseDetectRuns(), runs);
        EXPECT_TRUE(shown.empty()) << "a routine that ends needs no message";
        EXPECT_FALSE(rig.Procedures().PhaseDetectRunning());
    }

    // Still running at the fourth wait: the message once, then it is ended.
    rig.Procedures().SetPhaseDetectReads(1000);
    EXPECT_EQ(rig.Run(1), std::vector<std::string>{qvx_motor::kFeedbackRequiresPhaseDetection});
    EXPECT_FALSE(rig.Procedures().PhaseDetectRunning()) << "the routine is ended after the waits";

    // A routine that faults: no message.
    rig.Procedures().SetPhaseDetectReads(1);
    rig.Procedures().SetPhaseDetectFails(true);
    EXPECT_TRUE(rig.Run(6).empty());
    EXPECT_FALSE(rig.Procedures().PhaseDetectRunning());
}

}  // namespace
