/*
 * Checks how the transfer manager creates transfers along with their dependencies, and what the
 * models hold when a write throws. In the first test a wrapper goes around each registered
 * factory, so the manager still runs the real transfers while creations, reads and reverts land in
 * one shared list in call order. The object that installs the wrappers must come before the
 * manager, because the recorders keep pointers into its list. The second test uses the real
 * factories and a fake drive told to throw on one code.
 */
#include "TransferTestRig.h"

#include "app/model/transfer/ClassTransfer.h"
#include "app/model/transfer/TransferFactory.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/TransferRegistration.h"
#include "platform/com/ComError.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// The defaulted comparison lets whole lists be compared in one EXPECT_EQ and lets std::count look
// for an exact entry.
struct Event {
    char operation;  // 'C' created, 'R' read (arg: selector), 'V' reverted
    int cls;
    int arg;
    bool operator==(const Event&) const = default;
};

// Wraps a real transfer and records what the manager asks of it.
class Recorder : public ClassTransfer {
public:
    // Takes ownership of inner but only borrows events, which must outlive the recorder.
    Recorder(int cls, ClassTransfer* inner, std::vector<Event>* events, IParamTransfer* p, DriveModel* d, DriveModel* e)
        : ClassTransfer(p, d, e),
          m_cls(cls),
          m_inner(inner),
          m_events(events)
    {
        // The inner transfer already exists here, since the factory builds it as a constructor
        // argument.
        m_events->push_back({'C', cls, 0});
    }
    // Passed on without an entry, so the manager follows the real dependency lists.
    int GetDependencies(const int** classes) override { return m_inner->GetDependencies(classes); }
    bool WriteToDrive(bool perParameter, bool verified) override
    {
        return m_inner->WriteToDrive(perParameter, verified);
    }
    bool ReadIntoModel(int select) override
    {
        // Logged before forwarding, so the entry marks the start of the read and is kept even if
        // the inner call throws.
        m_events->push_back({'R', m_cls, select});
        return m_inner->ReadIntoModel(select);
    }
    bool ReadFromDrive(bool verified) override { return m_inner->ReadFromDrive(verified); }
    void RevertEdits() override
    {
        m_events->push_back({'V', m_cls, 0});
        m_inner->RevertEdits();
    }

private:
    int m_cls;
    std::unique_ptr<ClassTransfer> m_inner;
    std::vector<Event>* m_events;
};

// The real factories, each wrapped in a recorder, while the object lives.
class RecordedFactories {
public:
    RecordedFactories()
    {
        RegisterTransferFactories();
        for (int cls = 0; cls < kTransferClassCount; ++cls) {
            // Registration has to come first: a class with no create function here is skipped and
            // stays unwrapped.
            const TransferFactory& real = GetTransferFactory(cls);
            if (!real.create)
                continue;
            TransferFactory wrapped;
            // The lambda keeps its own copy of the real create function. Going through the
            // reference later could reach the wrapper itself. It also captures this, so the object
            // must stay alive while wrapped factories are in use.
            wrapped.create = [this, cls, create = real.create](IParamTransfer* p, DriveModel* d,
                                                               DriveModel* e) -> ClassTransfer* {
                return new Recorder(cls, create(p, d, e), &events, p, d, e);
            };
            m_saved[static_cast<std::size_t>(cls)] = SetTransferFactory(cls, std::move(wrapped));
        }
    }
    ~RecordedFactories()
    {
        for (int cls = 0; cls < kTransferClassCount; ++cls) {
            // An empty create marks a class the constructor skipped, so its registration is left
            // alone.
            if (m_saved[static_cast<std::size_t>(cls)].create)
                SetTransferFactory(cls, std::move(m_saved[static_cast<std::size_t>(cls)]));
        }
    }
    std::vector<Event> events;

private:
    std::array<TransferFactory, kTransferClassCount> m_saved{};
};

using ManagerTransferTest = TransferRig;

TEST_F(ManagerTransferTest, DriveConfigurationBringsTheBoardsAndFirmware)
{
    RecordedFactories factories;
    TransferManager manager(&fake, &drive, &edited);
    ASSERT_NE(manager.GetTransfer(13), nullptr);

    std::vector<Event> created;
    for (const Event& event : factories.events) {
        if (event.operation == 'C')
            created.push_back(event);
    }
    // The configuration's hook then creates the transfers that follow the
    // configuration (limits, limiter, homing, jogging); first come the
    // configuration and its dependencies.
    ASSERT_GE(created.size(), 4u);
    created.resize(4);
    EXPECT_EQ(created, (std::vector<Event>{{'C', 13, 0}, {'C', 8, 0}, {'C', 9, 0}, {'C', 33, 0}}));
    for (int cls : {13, 8, 9, 33}) {
        SCOPED_TRACE(cls);
        // Counted over the whole log, so a dependency that one of the hook's transfers shares must
        // not be read or reverted again.
        EXPECT_EQ(std::count(factories.events.begin(), factories.events.end(), Event{'R', cls, 0}), 1);
        EXPECT_EQ(std::count(factories.events.begin(), factories.events.end(), Event{'V', cls, 0}), 1);
        EXPECT_NE(manager.FindTransfer(cls), nullptr);
    }
    // Each is read and reverted once it has its dependencies.
    std::vector<Event> first(factories.events.begin(),
                             factories.events.begin() + std::min<std::size_t>(factories.events.size(), 12));
    // 8 is created before 9 and 33 but read after both, and 13, created first, is read last. The
    // length is clamped to 12 so that a short log gives a mismatch instead of an iterator past the
    // end.
    EXPECT_EQ(first, (std::vector<Event>{{'C', 13, 0},
                                         {'C', 8, 0},
                                         {'C', 9, 0},
                                         {'R', 9, 0},
                                         {'V', 9, 0},
                                         {'C', 33, 0},
                                         {'R', 33, 0},
                                         {'V', 33, 0},
                                         {'R', 8, 0},
                                         {'V', 8, 0},
                                         {'R', 13, 0},
                                         {'V', 13, 0}}));
}

TEST_F(ManagerTransferTest, AnExceptionInAWritePassesThroughWithTheModelsAsFarAsUpdated)
{
    RegisterTransferFactories();
    for (int code : {0x24002C, 0x24002B, 0x2F000E, 0x2F0001})
        fake.Define(code, 1);
    TransferManager manager(&fake, &drive, &edited);
    ASSERT_NE(manager.GetTransfer(13), nullptr);
    DriveConfigurationSettings& e = edited.GetControl().GetDriveConfiguration();
    e.SetSecondConfigurationEnabled(false);
    e.SetSource(kSlotMotorTemperatureInput, ControlSource(kSourceAnalogInput, 2));
    // The read made by GetTransfer has already taken the 1 defined above, so only later reads see
    // this 0.
    fake.Define(0x24002C, 0);
    fake.Throw(0x2F0001, Fake::kWrite, static_cast<long>(0x80004005));

    // Starting from S_OK makes the comparison below fail if nothing is thrown.
    HRESULT thrown = S_OK;
    try {
        manager.WriteTransfer(13, true, false);
    } catch (const qvx::com::_com_error& error) {
        thrown = error.Error();
    }
    EXPECT_EQ(thrown, static_cast<HRESULT>(0x80004005)) << "the fake's error, unchanged";
    const DriveConfigurationSettings& d = drive.GetControl().GetDriveConfiguration();
    EXPECT_FALSE(d.IsSecondConfigurationEnabled()) << "written and read back before the throw";
    EXPECT_TRUE(d.SourceEquals(kSlotMotorTemperatureInput, ControlSource(kSourceAnalogInput, 2)));
    // The throwing write is the last call logged, so the manager makes no further drive call while
    // the exception passes through.
    EXPECT_EQ(fake.Log().back().operation, Fake::kWrite);
    EXPECT_EQ(fake.Log().back().code, 0x2F0001);
}

}  // namespace
