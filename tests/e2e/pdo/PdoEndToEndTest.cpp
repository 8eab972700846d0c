// PDO configuration against simulated drives: a CANopen firmware of family
// level 13 on the virtual CAN bus, whose node checks the mappings it is
// given as CiA 301 requires, and a network firmware of another variant on a
// serial link.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/session/DriveSession.h"
#include "server/session/PdoConfigurationAccess.h"
#include "server/store/DriveParameterStore.h"
#include "tests/e2e/can/CanSessionRig.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tests/e2e/session/SessionRig.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kNode = 5;

// Builds the expected bytes of a node object, lowest byte first: Le(0x20010310, 4) gives 10 03 01
// 20. The length takes part in the comparison, so Le(1, 2) and Le(1, 4) differ. At most 4 bytes
// may be asked for, because shifting a 32-bit value by 32 or more is undefined.
Bytes Le(std::uint32_t value, std::size_t bytes)
{
    Bytes out(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

// The index and sub-index of the "User Bits" object the session offers.
std::pair<uint32_t, uint32_t> UserBitsObject(CDriveSession& session)
{
    CPdoConfigurationAccess pdo(session);
    uint32_t count = 0;
    // The call without a buffer only fetches the count; the second call fills a vector of that
    // size.
    pdo.GetCanObjects(ReceiveMappable, count, nullptr);
    std::vector<CanObject> objects(count);
    pdo.GetCanObjects(ReceiveMappable, count, objects.data());
    for (const CanObject& o : objects)
        if (o.ObjectID == UserBitsMappingID)
            return {o.Index, o.SubIndex};
    // A session that does not offer the object gives the zero pair, which fails the callers'
    // comparison with 0x2001, 3.
    return {0, 0};
}

// Lets a test compare one setting in three places: the records that Read and Write exchange with
// the session, the session's store, and the node's own objects as Object returns them.
class PdoOnCan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is the bus on which node and session meet, so it is set before either of them
        // starts.
        qvx::can::SetVirtualCanFolder(folder_.Prefix() + "can");
        cansessionrig::UseCanOpenFirmware(profile_);
        // The profile's images alone: the node's mappings are what the tests look at.
        drive_ = std::make_unique<drivesim::SimulatedDrive>(drivesim::DriveSetup::ProfileOnly(profile_));
        node_ = drive_->StartCan(0, canBITRATE_1M, kNode);
        ASSERT_NE(node_, nullptr);
        settings_ = std::make_unique<enginerig::FixedSettings>(folder_.Prefix());
        session_ = std::make_unique<CDriveSession>(*settings_);
        // An ASSERT that fails inside a helper only leaves that helper; the wrapper makes it end
        // SetUp too.
        ASSERT_NO_FATAL_FAILURE(cansessionrig::Connect(*session_, kNode));
        ASSERT_EQ(session_->GetStoreInt(0x2C000B), 1);
    }
    void TearDown() override
    {
        // The session goes first, while its node still runs. GoogleTest calls TearDown even after
        // a fatal failure in SetUp, so both pointers may still be null here.
        session_.reset();
        if (node_)
            node_->Stop();
        qvx::can::SetVirtualCanFolder("");
    }

    // Fetches the ten transmit records, of which index 9 is Tpdo 26. The session fills the vector
    // through the raw pointer in pdos, so the vector must not be resized before the call returns.
    // A failed fetch is reported, but the records are still returned.
    std::vector<PdoMappingParameters> Read(AsynchronousTransmissionParameters* events = nullptr)
    {
        std::vector<PdoMappingParameters> records(10);
        PdoConfiguration pdos{};
        pdos.NumberOfPdoMappings = 10;
        pdos.PdoMappings = records.data();
        EXPECT_EQ(CPdoConfigurationAccess(*session_).GetPdoConfiguration(Transmit, pdos), 1);
        if (events)
            *events = pdos.AsynchTransmissionParameters;
        return records;
    }
    // Passes on the session's result code unchanged, so that refusals can be checked. Null records
    // send a count of 0 and no mappings, leaving only the events; default events are zeroed, so
    // their ParametersValid is 0 and only the mappings count.
    int32_t Write(std::vector<PdoMappingParameters>* records, const AsynchronousTransmissionParameters& events = {})
    {
        PdoConfiguration pdos{};
        pdos.NumberOfPdoMappings = records ? static_cast<uint32_t>(records->size()) : 0;
        pdos.PdoMappings = records ? records->data() : nullptr;
        pdos.AsynchTransmissionParameters = events;
        return CPdoConfigurationAccess(*session_).SetPdoConfiguration(Transmit, pdos);
    }
    std::optional<Bytes> Object(std::uint16_t index, std::uint8_t subIndex)
    {
        return node_->GetObject(index, subIndex);
    }
    // True only if the read was queued, its ticket was answered in time and the status is 1. With
    // bit 30 set in the code a whole block is read: 0x404A0000 is block 0x4A0000.
    bool VerifiedRead(uint32_t code)
    {
        uint32_t ticket = 0;
        int32_t status = 0;
        return session_->QueueVerifiedRead(code, &ticket) && session_->WaitForTicket(ticket, &status) && status == 1;
    }

    enginerig::TempFolder folder_;
    drivesim::DriveProfile profile_;
    std::unique_ptr<drivesim::SimulatedDrive> drive_;
    drivesim::CanOpenNode* node_ = nullptr;  // the drive's CAN node
    std::unique_ptr<enginerig::FixedSettings> settings_;
    // Declared after settings_, from which it is built, so it is destroyed before them.
    std::unique_ptr<CDriveSession> session_;
};

AsynchronousTransmissionParameters ProgramEvents()
{
    AsynchronousTransmissionParameters events{};
    events.ParametersValid = 1;
    events.TpdoTimerOne = {250, TPDO26};
    events.TpdoTimerTwo = {1000, TPDO1 | TPDO3};
    events.TpdoValueChanged = {ActualPositionMappingID, 100, TPDO26, 0};
    events.TpdoBitChangedOne = {StatusWordMappingID, 0x0008, TPDO1, 0};
    events.TpdoBitChangedTwo = {UserDefinedMappingID, 0x0001, TPDO21, 0x200102};
    // The assigned TPDO stands second here and the threshold third, the reverse of
    // TpdoValueChanged. The first test finds the 5000 in object 0x2151 and the 1 after it in
    // 0x2153.
    events.TpdoValueReached = {ActualVelocityMappingID, TPDO22, 5000, 1, 0};
    return events;
}

TEST_F(PdoOnCan, Tpdo26MappingCobIdTransmissionTypeAndEventsReachTheDriveAndReadBack)
{
    // At this level the third word of the amplifier enable block holds them.
    EXPECT_EQ(UserBitsObject(*session_), (std::pair<uint32_t, uint32_t>{0x2001, 3}));

    std::vector<PdoMappingParameters> records = Read();
    PdoMappingParameters& tpdo26 = records[9];
    ASSERT_EQ(std::string(tpdo26.Name), "Tpdo 26");
    tpdo26.Configurable = 1;
    tpdo26.NumberOfObjectMappings = 2;
    tpdo26.ObjectMappings[0] = {UserBitsMappingID, 0, 0, U_INTEGER};
    tpdo26.ObjectMappings[1] = {ActualPositionMappingID, 0, 0, D_INTEGER};
    // Valid, not enabled, no remote request, COB-ID 0x1A5, cyclic on sync with a period of 200.
    tpdo26.PdoCommunicationParameters = {1, 0, 0, 0x1A5, SyncCyclic, 200};
    EXPECT_EQ(Write(&records), 1);
    // The event settings as the program sends them: no records.
    EXPECT_EQ(Write(nullptr, ProgramEvents()), 1);

    // Both flags are inverted in the object: bit 31 marks the PDO as not enabled and bit 30
    // forbids remote requests, so 0x80000000 + 0x40000000 + 0x1A5 gives 0xC00001A5. Index 0x1819
    // is 0x1800 + 25, the 26th transmit PDO.
    EXPECT_EQ(Object(0x1819, 1), Le(0xC00001A5, 4));
    // For a cyclic synchronous PDO the period itself is the transmission type, hence 200 in a
    // single byte.
    EXPECT_EQ(Object(0x1819, 2), Le(200, 1));
    EXPECT_EQ(Object(0x1A19, 0), Le(2, 1));
    // A mapping entry packs index, sub-index and length in bits: 0x2001, 3 and 0x10, which is 16
    // bits. The position below is 0x6064, 0 and 0x20, which is 32 bits.
    EXPECT_EQ(Object(0x1A19, 1), Le(0x20010310, 4));
    EXPECT_EQ(Object(0x1A19, 2), Le(0x60640020, 4));
    for (std::uint8_t s = 3; s <= 8; ++s)
        EXPECT_EQ(Object(0x1A19, s), Le(0, 4)) << int(s);
    EXPECT_EQ(Object(0x2120, 0), Le(250, 4));
    EXPECT_EQ(Object(0x2121, 0), Le(TPDO26, 4));
    EXPECT_EQ(Object(0x2123, 0), Le(1000, 4));
    EXPECT_EQ(Object(0x2124, 0), Le(TPDO1 | TPDO3, 4));
    // The event objects name what they watch by index and sub-index without a length: 0x606400 is
    // 0x6064, sub-index 0.
    EXPECT_EQ(Object(0x2130, 0), Le(0x606400, 4));
    EXPECT_EQ(Object(0x2131, 0), Le(100, 4));
    EXPECT_EQ(Object(0x2140, 0), Le(0x604100, 4));
    // A user-defined object has no fixed index, so its ObjectIdValue is what arrives: 0x2001,
    // sub-index 2.
    EXPECT_EQ(Object(0x2144, 0), Le(0x200102, 4));
    EXPECT_EQ(Object(0x2150, 0), Le(0x606C00, 4));
    EXPECT_EQ(Object(0x2151, 0), Le(5000, 4));
    EXPECT_EQ(Object(0x2153, 0), Le(1, 2));

    // The store forgets, the drive's blocks are read back.
    for (uint32_t code = 0x4A0000; code <= 0x4A0008; ++code)
        session_->SetStoreInt(code, 0);
    // One or more values from each of the blocks read below are zeroed, so that the old settings
    // can only come back from the drive.
    for (uint32_t code : {0x490012u, 0x4A0040u, 0x480000u, 0x480001u, 0x4B0000u, 0x4B0003u, 0x4B0006u, 0x4B000Au})
        session_->SetStoreInt(code, 0);
    for (uint32_t block : {0x404A0000u, 0x40490000u, 0x40480000u, 0x404B0000u})
        EXPECT_TRUE(VerifiedRead(block)) << std::hex << block;

    AsynchronousTransmissionParameters events{};
    // The assignment replaces the vector's storage, so tpdo26 from above must not be used any
    // more; back refers to the new records.
    records = Read(&events);
    const PdoMappingParameters& back = records[9];
    ASSERT_EQ(back.NumberOfObjectMappings, 2u);
    EXPECT_EQ(back.ObjectMappings[0].PdoMappingID, UserBitsMappingID);
    EXPECT_EQ(back.ObjectMappings[1].PdoMappingID, ActualPositionMappingID);
    EXPECT_EQ(back.PdoCommunicationParameters.CobId, 0x1A5u);
    EXPECT_EQ(back.PdoCommunicationParameters.Enabled, 0);
    EXPECT_EQ(back.PdoCommunicationParameters.RemoteTransmitRequest, 0);
    EXPECT_EQ(back.PdoCommunicationParameters.TransmissionType, SyncCyclic);
    EXPECT_EQ(back.PdoCommunicationParameters.Period, 200u);
    const AsynchronousTransmissionParameters sent = ProgramEvents();
    EXPECT_EQ(events.ParametersValid, 1);
    EXPECT_EQ(events.TpdoTimerOne.CycleTime, sent.TpdoTimerOne.CycleTime);
    EXPECT_EQ(events.TpdoTimerOne.AssignedTpdos, sent.TpdoTimerOne.AssignedTpdos);
    EXPECT_EQ(events.TpdoValueChanged.ObjectID, ActualPositionMappingID);
    EXPECT_EQ(events.TpdoBitChangedOne.ObjectID, StatusWordMappingID);
    EXPECT_EQ(events.TpdoBitChangedTwo.ObjectID, UserDefinedMappingID);
    EXPECT_EQ(events.TpdoBitChangedTwo.ObjectIdValue, 0x200102u);
    EXPECT_EQ(events.TpdoValueReached.Reached, 5000u);
}

TEST_F(PdoOnCan, RefusedWritesGiveTheirResults)
{
    // {object whose writes abort (0: none), how the records are changed, result}
    enum class Change { None, Tpdo26, Tpdo26TooLong, Tpdo26Unknown, Tpdo1CobId };
    const struct {
        // An index of 0 means that no abort is set, so a refusal in such a row comes from the
        // node's own mapping checks.
        std::uint16_t aborted;
        Change change;
        bool events;
        int32_t result;
    } cases[] = {
        {0x2120, Change::None, true, -8},          // the timer block
        {0x2130, Change::None, true, -8},          // the change block
        {0x1A19, Change::Tpdo26, false, -9},       // the mapping after Tpdo 26
        {0, Change::Tpdo26TooLong, false, -9},     // 96 bits: the node refuses the count
        {0, Change::Tpdo26Unknown, false, -9},     // an object the node does not have
        {0x1800, Change::None, false, -10},        // the final mapping block write
        {0x1800, Change::Tpdo1CobId, false, -12},  // Tpdo 1's COB-ID
        {0, Change::Tpdo26, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.aborted << " " << std::dec << c.result);
        std::vector<PdoMappingParameters> records = Read();
        // With both flags cleared, a case offers only the mapping or communication parameters that
        // its own change switches on again.
        for (auto& r : records) {
            r.Configurable = 0;
            r.PdoCommunicationParameters.ParametersValid = 0;
        }
        PdoMappingParameters& tpdo26 = records[9];
        switch (c.change) {
        case Change::Tpdo26:
            tpdo26.Configurable = 1;
            tpdo26.NumberOfObjectMappings = 1;
            tpdo26.ObjectMappings[0] = {ActualPositionMappingID, 0, 0, D_INTEGER};
            break;
        case Change::Tpdo26TooLong:
            tpdo26.Configurable = 1;
            tpdo26.NumberOfObjectMappings = 3;
            // Three 32-bit positions make 96 bits, more than the 64 that the 8 data bytes of a CAN
            // frame hold.
            for (int i = 0; i < 3; ++i)
                tpdo26.ObjectMappings[i] = {ActualPositionMappingID, 0, 0, D_INTEGER};
            break;
        case Change::Tpdo26Unknown:
            tpdo26.Configurable = 1;
            tpdo26.NumberOfObjectMappings = 1;
            tpdo26.ObjectMappings[0] = {UserDefinedMappingID, 0x3000, 1, INTEGER};
            break;
        case Change::Tpdo1CobId:
            // Valid parameters make the refusal of 0x1800 show up as -12; the row with the same
            // abort but no valid parameters gets -10.
            records[0].PdoCommunicationParameters = {1, 1, 1, 0x181, Async, 1};
            break;
        case Change::None:
            break;
        }
        if (c.aborted != 0)
            node_->AbortWrites(c.aborted, drivesim::CanOpenNode::kAbortNotStored);
        const int32_t result = c.events ? Write(&records, ProgramEvents()) : Write(&records);
        // The abort is lifted before anything is checked, so it cannot reach the next case. The
        // last row, which must succeed, would show a refusal left behind.
        if (c.aborted != 0)
            node_->AbortWrites(c.aborted, 0);
        EXPECT_EQ(result, c.result);
        // Messages still under way from this case must not run into the abort of the next one.
        ASSERT_TRUE(session_->Manager().WaitForIdle(20s));
    }
    // Values set before a refusal stay set.
    EXPECT_EQ(session_->GetStoreInt(0x4A0000), 0x60640020);
}

TEST(PdoOnSerialLink, OtherNetworkFirmwareWritesItsMappingBlockVerified)
{
    drivesim::DriveProfile profile;
    profile.firmwareText = "QVX300 2304 5";  // family 5: level 16 of its column
    profile.familyLevel = 16;
    profile.variantWord = 4;
    sessionrig::SessionRig rig(profile);
    ASSERT_EQ(rig.SetupCode(), INTERFACE_OK);
    ASSERT_TRUE(rig.Connect());
    CDriveSession& session = rig.Session();
    ASSERT_TRUE(session.Manager().WaitForIdle(20s));
    ASSERT_EQ(session.GetStoreInt(0x2C000B), 4);
    EXPECT_EQ(UserBitsObject(session), (std::pair<uint32_t, uint32_t>{0x2001, 3}));

    CPdoConfigurationAccess pdo(session);
    // Room for a single record is enough, as the first receive record is Rpdo 1. pdos keeps
    // pointing at it, so the changes made below are sent without setting pdos again.
    std::vector<PdoMappingParameters> records(1);
    PdoConfiguration pdos{};
    pdos.NumberOfPdoMappings = 1;
    pdos.PdoMappings = records.data();
    ASSERT_EQ(pdo.GetPdoConfiguration(Receive, pdos), 1);
    ASSERT_EQ(std::string(records[0].Name), "Rpdo 1");
    records[0].NumberOfObjectMappings = 2;
    records[0].ObjectMappings[0] = {ControlWordMappingID, 0, 0, U_INTEGER};
    records[0].ObjectMappings[1] = {TargetPositionMappingID, 0, 0, D_INTEGER};
    EXPECT_EQ(pdo.SetPdoConfiguration(Receive, pdos), 1);
    // The line must be idle before the faults are queued, or another message could use them up and
    // the mapping write would succeed.
    ASSERT_TRUE(session.Manager().WaitForIdle(20s));
    // Three answers with another status: the message engine's tries run out.
    for (int i = 0; i < 3; ++i)
        rig.Sim().QueueFault({drivesim::FaultKind::Status, 5});
    EXPECT_EQ(pdo.SetPdoConfiguration(Receive, pdos), -11);
    // The store keeps the mapping although the write failed: the count of 2, and the target
    // position as 0x607A, sub-index 0, 32 bits.
    EXPECT_EQ(session.GetStoreInt(0x4A002F), 2);
    EXPECT_EQ(session.GetStoreInt(0x4A0031), 0x607A0020);
}

}  // namespace
