// The PDO model on the fake server: reading, mapping rules, limits, writing,
// event settings, presets and the node id.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakePellix.h"
#include "PdoDriveTable.h"
#include "VirtualDriveClock.h"
#include "app/connection/CANOpenRxPDOObjectDataContainer.h"
#include "app/connection/CANOpenTxPDOObjectDataContainer.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"

using pdo_test::MakeCanObject;
using pdo_test::MakePdo;
using pdo_test::PdoDriveTable;

namespace {

// Each test gets its own fake server, virtual clock and drive table, with both object catalogues
// filled and no PDOs. A test fills the table, reads it through a container, then checks the model
// or what a write left in drive->written. The order matters: a container takes what the table
// holds while it loads, so later changes to the table need another load.
class PdoModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // fake or drive.
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        // The cast holds because the object was created as a FakePellix just above. The raw
        // pointer adds no reference; pellix keeps the object alive.
        fake = static_cast<FakePellix*>(pellix.p);
        drive = std::make_unique<PdoDriveTable>(*fake);
        drive->canObjects[TransmitMappable] = pdo_test::StandardCatalogue(true);
        drive->canObjects[ReceiveMappable] = pdo_test::StandardCatalogue(false);
    }

    // Initialize already calls the server, so the tables and the fake's answers must be set before
    // this. The test for failing calls builds its containers itself, so that it can catch the
    // exception from Initialize alone.
    std::unique_ptr<CCANOpenTxPDOObjectDataContainer> ReadTx()
    {
        auto c = std::make_unique<CCANOpenTxPDOObjectDataContainer>(pellix, &clock);
        c->Initialize();
        return c;
    }
    std::unique_ptr<CCANOpenRxPDOObjectDataContainer> ReadRx()
    {
        auto c = std::make_unique<CCANOpenRxPDOObjectDataContainer>(pellix, &clock);
        c->Initialize();
        return c;
    }

    // Gives the mapping ids in mapped order and checks on the way that each entry's stored
    // position equals its index. Every use after a move or a removal therefore also proves that
    // the entries were renumbered.
    std::vector<int32_t> IdsOf(CPDO& pdo)
    {
        std::vector<CPDO::pdo_mapped_object*> entries;
        pdo.GetObjects(entries);
        std::vector<int32_t> ids;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i]->position, i);
            ids.push_back(entries[i]->object->mappingId);
        }
        return ids;
    }

    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    VirtualDriveClock clock;
    // Declared after pellix, so it is destroyed first. The fake's hooks point into this table, and
    // no hook may run once it is gone.
    std::unique_ptr<PdoDriveTable> drive;
};

TEST_F(PdoModelTest, ObjectsAreConfiguredByTheirDataType)
{
    // The last row uses a type number without a size text: it falls back to INT and still counts
    // as 2 bytes or 1 word. USINT also takes a whole word, so its size text is 16.
    struct Case {
        int32_t type;
        const char* size;
        const char* typeText;
        bool is32;
        bool is64;
        uint32_t bytes;
        uint32_t words;
    } cases[] = {
        {U_S_INTEGER, "16", "USINT", false, false, 2, 1},   {INTEGER, "16", "INT", false, false, 2, 1},
        {U_INTEGER, "16", "UINT", false, false, 2, 1},      {D_INTEGER, "32", "DINT", true, false, 4, 2},
        {U_LONG_INTEGER, "64", "ULINT", false, true, 8, 4}, {9, "", "INT", false, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CPDOMappableObject object;
        // The texts are hexadecimal without a prefix, and the sub-index is padded to two digits:
        // 0x6040 gives "6040" and 3 gives "03".
        object.Configure("Control Word", 0x6040, 3, c.type, ControlWordMappingID);
        EXPECT_EQ(object.indexText, "6040");
        EXPECT_EQ(object.subIndexText, "03");
        EXPECT_EQ(object.sizeText, c.size);
        EXPECT_EQ(object.typeText, c.typeText);
        EXPECT_EQ(object.is32Bit, c.is32);
        EXPECT_EQ(object.is64Bit, c.is64);
        // The argument picks the unit: true asks for bytes, false for 16-bit words. A DINT is 4 or
        // 2, a ULINT 8 or 4.
        EXPECT_EQ(object.SizeIn(true), c.bytes);
        EXPECT_EQ(object.SizeIn(false), c.words);
    }
}

TEST_F(PdoModelTest, PdosReadFromTheRecords)
{
    // Each record differs from what is expected where a rule applies. With settings marked not
    // valid, the record's disabled, RTR, 0x285, cyclic and 9 are all ignored, and the PDO shows
    // enabled, no RTR, COB-ID 0, acyclic and period 1. With an unknown type the other settings are
    // kept, but the period 9 becomes 1. The cyclic row keeps its 10.
    struct Case {
        const char* what;
        PdoMappingParameters record;
        bool enabled;
        bool rtr;
        const char* cobId;
        const char* typeText;
        const char* period;
    } cases[] = {
        {"settings not valid", MakePdo("TPDO 1", 2, false, {}, false, false, true, 0x285, SyncCyclic, 9), true, false,
         "0", "Sync Acyclic", "1"},
        {"unknown type", MakePdo("TPDO 1", 2, false, {}, true, true, false, 0x1A5, PdoTransmissionTypes(7), 9), true,
         false, "1A5", "Unknown", "1"},
        {"cyclic", MakePdo("TPDO 1", 2, false, {}, true, false, true, 0x285, SyncCyclic, 10), false, true, "285",
         "Sync Cyclic", "10"},
        {"rtr", MakePdo("TPDO 1", 2, false, {}, true, true, true, 0x185, SyncRTR, 1), true, true, "185", "Sync RTR",
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive->pdos[Transmit] = {c.record};
        auto container = ReadTx();
        ASSERT_EQ(container->PdoCount(), 1u);
        CPDO& pdo = *container->GetPdo(0);
        EXPECT_EQ(pdo.name, "TPDO 1");
        EXPECT_EQ(pdo.enabled, c.enabled);
        EXPECT_EQ(pdo.rtrAllowed, c.rtr);
        EXPECT_EQ(pdo.cobIdText, c.cobId);
        EXPECT_EQ(pdo.transmissionTypeText, c.typeText);
        EXPECT_EQ(pdo.periodText, c.period);
        // The record gives its size in words and this container counts in bytes, so 2 becomes 4.
        EXPECT_EQ(pdo.capacity, 4u);
    }
}

TEST_F(PdoModelTest, CapacityUsedSizeAndTheWrittenLengthInBytes)
{
    drive->pdos[Transmit] = {MakePdo("TPDO 26", 4, true)};
    auto container = ReadTx();
    CPDO& pdo = *container->GetPdo(0);
    EXPECT_EQ(pdo.capacity, 8u);
    CPDOMappableObject* statusWord = container->FindObject(StatusWordMappingID);    // UINT
    CPDOMappableObject* userBits = container->FindObject(UserBitsMappingID);        // UINT
    CPDOMappableObject* position = container->FindObject(ActualPositionMappingID);  // DINT
    CPDOMappableObject* current = container->FindObject(ActualCurrentMappingID);    // INT
    // The three objects take 2 + 2 + 4 bytes and fill the 8 exactly, which shows that a PDO may be
    // filled to its last byte. The fit is asked before each add, as the limit is checked there.
    for (CPDOMappableObject* o : {statusWord, userBits, position}) {
        ASSERT_TRUE(container->CanObjectFit(0, o));
        container->AddObjectToPdo(0, o);
    }
    EXPECT_EQ(pdo.usedSize, 8u);
    // Not one byte is left, so even the 2-byte INT is refused.
    EXPECT_FALSE(container->CanObjectFit(0, current));
    EXPECT_TRUE(container->IsObjectInPdo(0, userBits));
    EXPECT_FALSE(container->IsObjectInPdo(0, current));
    // There is just one PDO, so index 1 is out of range. That index and a null object are answered
    // with false instead of an error.
    EXPECT_FALSE(container->CanObjectFit(1, current));
    EXPECT_FALSE(container->CanObjectFit(0, nullptr));

    // The answer to the server's write call decides the return value: 1 makes
    // WritePdoConfiguration return true, 0 makes it return false.
    fake->SetResult("SetPdoConfiguration", 1);
    ASSERT_TRUE(container->WritePdoConfiguration(Transmit, true));
    ASSERT_EQ(drive->written.size(), 1u);
    ASSERT_EQ(drive->written[0].pdos.size(), 1u);
    const PdoMappingParameters& w = drive->written[0].pdos[0];
    // The size goes back as 4, the number the record came with, although the model shows a
    // capacity of 8. Length and capacity differ in unit, so they must not be compared directly.
    EXPECT_EQ(w.SizeOfMapping, 4u);
    EXPECT_EQ(w.NumberOfObjectMappings, 3u);
    EXPECT_EQ(w.ObjectMappings[2].PdoMappingID, ActualPositionMappingID);
    EXPECT_EQ(w.ObjectMappings[2].Index, 0x6064u);
    EXPECT_EQ(w.ObjectMappings[2].DataType, D_INTEGER);
    EXPECT_STREQ(w.Name, "TPDO 26");
    EXPECT_EQ(w.NameLength, 7u);
    EXPECT_EQ(w.Configurable, 1);
    EXPECT_EQ(w.PdoCommunicationParameters.ParametersValid, 1);
    // The drive table's event settings are zero here, and writing the PDOs does not mark the event
    // part as valid.
    EXPECT_EQ(drive->written[0].events.ParametersValid, 0);
}

TEST_F(PdoModelTest, TheWrittenSettingsComeFromTheTexts)
{
    drive->pdos[Transmit] = {MakePdo("TPDO 26", 4, true)};
    auto container = ReadTx();
    CPDO& pdo = *container->GetPdo(0);
    // The COB-ID text is read as hexadecimal and the period text as decimal: "285" becomes 0x285
    // and "10" becomes 10. The transmission type and the two flags are taken from their own
    // fields, not from a text.
    pdo.cobIdText = "285";
    pdo.periodText = "10";
    pdo.transmissionType = SyncCyclic;
    pdo.enabled = true;
    pdo.rtrAllowed = false;
    fake->SetResult("SetPdoConfiguration", 0);
    // A refused write still reaches the server, so the record can be checked although the answer
    // is false.
    EXPECT_FALSE(container->WritePdoConfiguration(Transmit, true));
    ASSERT_EQ(drive->written.size(), 1u);
    const PdoCommParameters& c = drive->written[0].pdos[0].PdoCommunicationParameters;
    EXPECT_EQ(c.CobId, 0x285u);
    EXPECT_EQ(c.Period, 10u);
    EXPECT_EQ(c.TransmissionType, SyncCyclic);
    EXPECT_EQ(c.Enabled, 1);
    EXPECT_EQ(c.RemoteTransmitRequest, 0);

    fake->SetResult("SetPdoConfiguration", 1);
    // With false as second argument the PDO is written without its communication settings: they
    // are marked not valid and the COB-ID stays 0, even though the text still says 285.
    EXPECT_TRUE(container->WritePdoConfiguration(Transmit, false));
    EXPECT_EQ(drive->written[1].pdos[0].PdoCommunicationParameters.ParametersValid, 0);
    EXPECT_EQ(drive->written[1].pdos[0].PdoCommunicationParameters.CobId, 0u);
}

TEST_F(PdoModelTest, WordUnitsCountWordsAndMoveByTheObjectsSize)
{
    CPDOMappableObject usint, uint16, dint, ulint;
    usint.Configure("Modes", 0x6060, 0, U_S_INTEGER, ModesOfOperationMappingID);
    uint16.Configure("Control Word", 0x6040, 0, U_INTEGER, ControlWordMappingID);
    dint.Configure("Target Position", 0x607A, 0, D_INTEGER, TargetPositionMappingID);
    ulint.Configure("PVT Buffer", 0x2012, 1, U_LONG_INTEGER, PvtBufferMappingID);
    CPDO words;
    // The third argument selects the unit. With false the size is taken as words and not doubled,
    // so 16 stays 16; with true, as for the second PDO below, sizes are counted in bytes.
    words.Configure("RxPDO", 16, false, true, true, false, 0x201, Async, 1);
    EXPECT_EQ(words.capacity, 16u);
    for (CPDOMappableObject* o : {&usint, &uint16, &dint, &ulint})
        words.AddObject(0, o);
    EXPECT_EQ(words.usedSize, 1u + 1u + 2u + 4u);
    // In word units a move returns the size of the neighbour that changed places, not of the
    // object that was moved. The UINT goes from 1 to 2 and the DINT passed on the way gives 2.
    EXPECT_EQ(words.MoveObjectDown(1), 2u);  // the DINT came up
    // The ULINT goes from 3 to 2 and the UINT it displaces gives 1. The order is then USINT, DINT,
    // ULINT, UINT.
    EXPECT_EQ(words.MoveObjectUp(3), 1u);    // the UINT went down
    EXPECT_EQ(IdsOf(words), (std::vector<int32_t>{ModesOfOperationMappingID, TargetPositionMappingID,
                                                  PvtBufferMappingID, ControlWordMappingID}));

    CPDO bytes;
    bytes.Configure("RPDO 1", 2, true, true, true, false, 0x201, Async, 1);
    bytes.AddObject(0, &usint);
    EXPECT_EQ(bytes.usedSize, 2u);
    bytes.AddObject(0, &dint);
    // In byte units the same kind of move returns 1, although the DINT that came up takes 4 bytes.
    // A caller must not read the result as a byte count.
    EXPECT_EQ(bytes.MoveObjectDown(0), 1u);
    EXPECT_EQ(bytes.AddObject(0, nullptr), nullptr);
    // An object that was never configured is refused like a null one. Neither adds to the used
    // size, which stays at 2 + 4 = 6.
    CPDOMappableObject empty;
    EXPECT_EQ(bytes.AddObject(0, &empty), nullptr);
    EXPECT_EQ(bytes.usedSize, 6u);
}

TEST_F(PdoModelTest, MovesAtTheEndsAndRemovalsChangeNothingThatIsNotThere)
{
    // Declared before the PDO so that they outlive it: AddObject is given their addresses.
    CPDOMappableObject a, b;
    a.Configure("Status Word", 0x6041, 0, U_INTEGER, StatusWordMappingID);
    b.Configure("Actual Position", 0x6064, 0, D_INTEGER, ActualPositionMappingID);
    CPDO pdo;
    pdo.Configure("TPDO 26", 4, true, true, true, true, 0x285, Async, 1);
    pdo.AddObject(0, &a);
    pdo.AddObject(0, &b);
    // A return of 0 means that nothing moved: the first entry cannot go up, the last cannot go
    // down, and index 7 does not exist. Since a real move returned at least 1 in the test above, 0
    // is free to say this.
    EXPECT_EQ(pdo.MoveObjectUp(0), 0u);
    EXPECT_EQ(pdo.MoveObjectDown(1), 0u);
    EXPECT_EQ(pdo.MoveObjectDown(7), 0u);
    EXPECT_EQ(pdo.MoveObjectUp(7), 0u);
    EXPECT_EQ(IdsOf(pdo), (std::vector<int32_t>{StatusWordMappingID, ActualPositionMappingID}));
    // Removing an index past the end keeps the used size at 2 + 4 = 6. Removing entry 0 then
    // leaves the position alone, and a removal from the empty PDO is ignored too.
    pdo.RemoveObject(5);
    EXPECT_EQ(pdo.usedSize, 6u);
    pdo.RemoveObject(0);
    EXPECT_EQ(IdsOf(pdo), (std::vector<int32_t>{ActualPositionMappingID}));
    pdo.RemoveObject(0);
    EXPECT_EQ(pdo.usedSize, 0u);
    EXPECT_EQ(pdo.ObjectCount(), 0u);
    pdo.RemoveObject(0);
    EXPECT_EQ(pdo.usedSize, 0u);
    // An entry added to a PDO whose used size was cleared does not wrap below 0.
    pdo.AddObject(0, &b);
    pdo.usedSize = 0;
    pdo.RemoveObject(0);
    EXPECT_EQ(pdo.usedSize, 0u);
    CPDO empty;
    // A PDO that was never configured or filled must also take a move without touching an entry.
    EXPECT_EQ(empty.MoveObjectDown(0), 0u);
}

TEST_F(PdoModelTest, UserDefinedObjectsBelongToTheirPdo)
{
    // Four mappings are read and three remain. A user defined mapping carries its own index,
    // sub-index and type, so it needs no catalogue entry and two of them can stand in one PDO. An
    // ordinary id is looked up in the catalogue, and the status word therefore needs no more than
    // its id.
    drive->pdos[Transmit] = {MakePdo("TPDO 26", 8, true,
                                     {{UserDefinedMappingID, 0x2200, 4, D_INTEGER},
                                      {UserDefinedMappingID, 0x2201, 1, U_INTEGER},
                                      {PdoMappingIDs(70)},  // not in the catalogue: left out
                                      {StatusWordMappingID}})};
    auto container = ReadTx();
    CPDO& pdo = *container->GetPdo(0);
    ASSERT_EQ(pdo.ObjectCount(), 3u);
    const CPDOMappableObject& first = *pdo.EntryAt(0)->object;
    EXPECT_EQ(first.name, "User Defined");
    EXPECT_EQ(first.index, 0x2200u);
    EXPECT_EQ(first.subIndex, 4u);
    EXPECT_EQ(first.dataType, D_INTEGER);
    EXPECT_EQ(pdo.usedSize, 4u + 2u + 2u);
    EXPECT_TRUE(pdo.ContainsObject(pdo.EntryAt(0)->object));
    EXPECT_TRUE(pdo.ContainsObject(pdo.EntryAt(1)->object));
    CPDOMappableObject other;
    other.Configure("User Defined", 0x2300, 0, U_INTEGER, UserDefinedMappingID);
    // This object has another index than either mapped one and still counts as present, because
    // user defined objects share one mapping id. The check cannot tell which of them is meant.
    EXPECT_TRUE(container->IsObjectInPdo(0, &other));
    pdo.RemoveObject(0);  // frees the PDO's own object (the sanitizer sees a leak or a double free)
    // The second user defined object has moved up to entry 0 and must still be alive after the
    // first was freed.
    EXPECT_EQ(pdo.EntryAt(0)->object->index, 0x2201u);
}

TEST_F(PdoModelTest, ASeventeenthObjectDoesNotFit)
{
    CPDOMappableObject objects[17];  // outlive the PDO that maps them
    // The size of 64 words leaves far more room than 17 UINTs need, so the refusal at the end can
    // only come from the limit on the number of objects.
    drive->pdos[Receive] = {MakePdo("RxPDO 1", 64, true)};
    auto container = ReadRx();
    for (int i = 0; i < 17; ++i)
        objects[i].Configure("Object", 0x2000 + i, 0, U_INTEGER, i + 1);
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(container->CanObjectFit(0, &objects[i])) << i;
        container->AddObjectToPdo(0, &objects[i]);
    }
    // 16 objects of 2 bytes each use 32 of the 128 bytes. The next one would fit by size, but a
    // mapping record holds 16 entries.
    EXPECT_EQ(container->GetPdo(0)->usedSize, 32u);
    EXPECT_FALSE(container->CanObjectFit(0, &objects[16]));
}

TEST_F(PdoModelTest, RecordsAreReadWithinTheirBounds)
{
    PdoMappingParameters twenty = MakePdo("TPDO 26", 64, true);
    // The count claims more entries than the array has, while the loop below fills just the real
    // ones. The reader has to stop at 16 instead of following the count.
    twenty.NumberOfObjectMappings = 20;
    for (auto& m : twenty.ObjectMappings)
        m = {StatusWordMappingID, 0x6041, 0, U_INTEGER};
    PdoMappingParameters longName = MakePdo("TPDO 21", 2, false);
    std::memcpy(longName.Name, "ABCDEFGH", 8);  // no terminating zero
    // The stated length of 40 is far beyond the name field. Neither it nor a terminating zero can
    // bound the read, so the field size has to: 7 of the 8 characters come back.
    longName.NameLength = 40;
    drive->pdos[Transmit] = {twenty, longName};
    std::string name35(35, 'x');
    // The standard catalogue has no object with this id, so the lookup below finds this record.
    // Its name of 35 characters comes back cut to 34.
    drive->canObjects[TransmitMappable].push_back(MakeCanObject(name35, 0x2100, 0, U_INTEGER, PositionDemandMappingID));
    auto container = ReadTx();
    ASSERT_EQ(container->PdoCount(), 2u);
    EXPECT_EQ(container->GetPdo(0)->ObjectCount(), 16u);
    EXPECT_EQ(container->GetPdo(1)->name, "ABCDEFG");
    ASSERT_NE(container->FindObject(PositionDemandMappingID), nullptr);
    EXPECT_EQ(container->FindObject(PositionDemandMappingID)->name, std::string(34, 'x'));
}

TEST_F(PdoModelTest, ASecondCountOtherThanTheFirstUsesNoMoreThanAllocatedOrReported)
{
    // The container asks for the count, allocates, then asks again to fill, and the second answer
    // may differ. The smaller number wins: with 3 PDOs and 7 receive objects, a second count of 1
    // uses one of each, 9 uses 3 and 7, and 0 uses none.
    struct Case {
        uint32_t second;
        uint32_t pdos;
        uint32_t objects;
    } cases[] = {{1, 1, 1}, {9, 3, 7}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        drive->pdos[Receive] = {MakePdo("RPDO 1", 2, false), MakePdo("RPDO 2", 4, false), MakePdo("RPDO 3", 4, false)};
        drive->secondPdoCount = c.second;
        drive->secondCanCount = c.second;
        auto container = ReadRx();
        EXPECT_EQ(container->PdoCount(), c.pdos);
        EXPECT_EQ(container->ObjectCount(), c.objects);
        // The count is also the first index past the end, which answers null.
        EXPECT_EQ(container->GetPdo(c.pdos), nullptr);
    }
}

TEST_F(PdoModelTest, ValueListsKeepOnlyTheOrderedNames)
{
    // The records are out of order on purpose and two of them, User Bits and Something Else, do
    // not belong in this list. The container has to sort and drop entries, not just copy what the
    // server sent.
    drive->canObjects[ValueChangedObserved] = {
        MakeCanObject("User Bits", 0x2190, 1, U_INTEGER, UserBitsMappingID),
        MakeCanObject("Actual Position", 0x6064, 0, D_INTEGER, ActualPositionMappingID),
        MakeCanObject("Something Else", 0x2000, 0, U_INTEGER, PdoMappingIDs(60)),
        MakeCanObject("None", 0, 0, U_INTEGER, EmptyMappingID),
        MakeCanObject("Capture C Value", 0x2040, 3, D_INTEGER, CaptureCMappingID),
        MakeCanObject("Actual Current", 0x6078, 0, INTEGER, ActualCurrentMappingID),
    };
    drive->canObjects[PdoEventBitObserved] = {
        MakeCanObject("User Bits", 0x2190, 1, U_INTEGER, UserBitsMappingID),
        MakeCanObject("Status Word", 0x6041, 0, U_INTEGER, StatusWordMappingID),
    };
    // The transmit catalogue answers type 1 only; the value lists are asked by their own bits.
    auto container = ReadTx();
    std::vector<std::string> names;
    for (uint32_t i = 0; i < container->ValueChangedCount(); ++i)
        names.push_back(container->GetValueChangedObject(i)->name);
    // Four of the six records remain, in the container's own order: Capture C Value was sent
    // before Actual Current but comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"None", "Actual Current", "Actual Position", "Capture C Value"}));
    EXPECT_EQ(container->GetValueChangedObject(4), nullptr);
    // No record carries this list's type, so it is empty. The bit list keeps both of its records,
    // User Bits among them, although the value list dropped that object.
    EXPECT_EQ(container->ValueReachedCount(), 0u);
    EXPECT_EQ(container->BitObservedCount(), 2u);
    EXPECT_EQ(container->FindBitObservedObject(UserBitsMappingID)->name, "User Bits");
    EXPECT_EQ(container->FindValueChangedObject(UserBitsMappingID), nullptr);
}

TEST_F(PdoModelTest, TpdoSetsHaveNoTpdo2)
{
    CAsynchronousTransmission events;
    const int numbers[] = {1, 3, 4, 5, 21, 22, 23, 24, 25, 26};
    uint32_t all = 0;
    // TPDO numbers have gaps, so a number cannot be used as a bit position. The ten that exist
    // together fill the low ten bits, 0x3FF.
    for (int n : numbers) {
        events.Assign(CAsynchronousTransmission::ValueReached, n);
        EXPECT_TRUE(events.IsAssigned(CAsynchronousTransmission::ValueReached, n)) << n;
        EXPECT_FALSE(events.IsAssigned(CAsynchronousTransmission::Timer1, n)) << n;
        all |= CAsynchronousTransmission::TpdoBit(n);
    }
    EXPECT_EQ(all, 0x3FFu);
    EXPECT_EQ(events.valueReachedTpdos, 0x3FFu);
    // Numbers without a TPDO, zero and negatives included, are ignored when assigned and answer
    // false when asked, so no stray bit gets into the set.
    for (int n : {0, 2, 6, 20, 27, -1}) {
        events.Assign(CAsynchronousTransmission::Timer2, n);
        EXPECT_FALSE(events.IsAssigned(CAsynchronousTransmission::Timer2, n)) << n;
        EXPECT_FALSE(events.IsAssigned(CAsynchronousTransmission::ValueReached, n)) << n;
    }
    EXPECT_EQ(events.timer2Tpdos, 0u);
    // An event number outside the known ones is ignored in the same way.
    events.Assign(6, 1);
    EXPECT_FALSE(events.IsAssigned(6, 1));
    events.Unassign(CAsynchronousTransmission::ValueReached, 26);
    // TPDO 26 has the highest of the ten bits, 0x200, so taking it out leaves 0x1FF.
    EXPECT_EQ(events.valueReachedTpdos, 0x1FFu);
}

TEST_F(PdoModelTest, EventSettingsAreReadForATransmitConfigurationWithPdosAndWrittenBack)
{
    // Each setting gets its own values and TPDO, so that a swapped field shows up in the
    // comparison after writing. Timer 1 has two TPDOs, to check that a set can hold more than one.
    AsynchronousTransmissionParameters e{};
    e.ParametersValid = 1;
    e.TpdoTimerOne = {100, TPDO1 | TPDO26};
    e.TpdoTimerTwo = {250, TPDO3};
    e.TpdoValueChanged = {ActualPositionMappingID, 5, TPDO4, 0};
    e.TpdoValueReached = {PdoMappingIDs(0), TPDO5, 1000, 1, 0x606400};
    e.TpdoBitChangedOne = {UserBitsMappingID, 0x10, TPDO21, 0};
    e.TpdoBitChangedTwo = {StatusWordMappingID, 0x8, TPDO22, 0};
    drive->events = e;

    auto none = ReadTx();  // no PDOs: the event settings stay unread
    EXPECT_EQ(none->GetAsynchronousTransmission(), nullptr);

    drive->pdos[Transmit] = {MakePdo("TPDO 1", 2, false)};
    auto container = ReadTx();
    CAsynchronousTransmission* events = container->GetAsynchronousTransmission();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->timer1CycleTime, 100u);
    EXPECT_TRUE(events->IsAssigned(CAsynchronousTransmission::Timer1, 26));
    EXPECT_EQ(events->valueReachedObjectValue, 0x606400u);
    EXPECT_EQ(events->valueReachedTarget, 1000u);
    EXPECT_EQ(events->bitMonitor2Mask, 0x8u);

    // Settings marked not valid leave the old ones.
    drive->events.ParametersValid = 0;
    // Loading again must neither replace nor clear the event object: the same pointer is expected,
    // and the writes below still send the values read first.
    container->LoadPdos();
    EXPECT_EQ(container->GetAsynchronousTransmission(), events);

    // Skipping counts as success without a call to the server. Otherwise the call is made and its
    // answer is returned, so a refused write appears in the table but gives false.
    struct Case {
        const char* what;
        bool skip;
        int64_t result;
        bool written;
        bool answer;
    } cases[] = {
        {"skipped", true, 0, false, true},
        {"refused", false, 0, true, false},
        {"accepted", false, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive->written.clear();
        fake->SetResult("SetPdoConfiguration", c.result);
        EXPECT_EQ(container->WriteAsynchronousTransmission(c.skip), c.answer);
        ASSERT_EQ(drive->written.size(), c.written ? 1u : 0u);
        if (c.written) {
            const AsynchronousTransmissionParameters& w = drive->written[0].events;
            // Event settings travel in a configuration without PDO records, so writing them sends
            // no mapping along.
            EXPECT_TRUE(drive->written[0].pdos.empty());
            EXPECT_EQ(w.ParametersValid, 1);
            // The bytes are compared from the first timer to the end of the record. The valid flag
            // before it is checked on its own, which keeps any padding after the flag out of the
            // comparison.
            EXPECT_EQ(std::memcmp(&w.TpdoTimerOne, &e.TpdoTimerOne,
                                  sizeof w - offsetof(AsynchronousTransmissionParameters, TpdoTimerOne)),
                      0);
        }
    }
    drive->written.clear();
    EXPECT_TRUE(none->WriteAsynchronousTransmission(false));  // nothing to write
    EXPECT_TRUE(drive->written.empty());
}

TEST_F(PdoModelTest, NodeIdByHardwareType)
{
    // The hardware type decides where the node id comes from: type 0 takes parameter 2, type 1
    // takes parameter 0x460000 and type 5 the drive address. For types 0 and 1 a connected drive
    // is first told to refresh the parameter, followed by a pause of 200; without a connection the
    // stored value is used at once. The call texts are decimal, so 0x2C000B appears as 2883595 and
    // 0x460000 as 4587520.
    struct Case {
        const char* what;
        int64_t hardwareType;
        int64_t connected;
        int expected;
        std::vector<std::string> calls;
        std::vector<int> pauses;
    } cases[] = {
        {"type 0 connected",
         0,
         1,
         5,
         {"GetConnectionStatus()", "GetParameterValueInt(2883595)", "ReadParameterFromDrive(2)",
          "GetParameterValueInt(2)"},
         {200}},
        {"type 0 not connected",
         0,
         0,
         5,
         {"GetConnectionStatus()", "GetParameterValueInt(2883595)", "GetParameterValueInt(2)"},
         {}},
        {"type 1 connected",
         1,
         1,
         7,
         {"GetConnectionStatus()", "GetParameterValueInt(2883595)", "ReadParameterFromDrive(4587520)",
          "GetParameterValueInt(4587520)"},
         {200}},
        {"type 1 not connected",
         1,
         0,
         7,
         {"GetConnectionStatus()", "GetParameterValueInt(2883595)", "GetParameterValueInt(4587520)"},
         {}},
        {"type 5", 5, 1, 12, {"GetConnectionStatus()", "GetParameterValueInt(2883595)", "GetDriveAddress()"}, {}},
        {"type 5 not connected",
         5,
         0,
         12,
         {"GetConnectionStatus()", "GetParameterValueInt(2883595)", "GetDriveAddress()"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers set for the previous row would otherwise carry over into this one.
        fake->RestoreDefaults();
        fake->SetResult("GetConnectionStatus", c.connected);
        FakePellix::Answer type;
        type.value = c.hardwareType;
        fake->SetAnswer("GetParameterValueInt", 0x2C000B, type);
        // The three sources answer 5, 7 and 12, so the result alone shows which one was used.
        FakePellix::Answer serial;
        serial.value = 5;
        fake->SetAnswer("GetParameterValueInt", 0x000002, serial);
        FakePellix::Answer commTwo;
        commTwo.value = 7;
        fake->SetAnswer("GetParameterValueInt", 0x460000, commTwo);
        fake->SetResult("GetDriveAddress", 12);
        // A clock per row keeps the pauses of earlier rows out of the list.
        VirtualDriveClock localClock;
        CCANOpenTxPDOObjectDataContainer container(pellix, &localClock);
        // Clears the calls after construction, so the list holds what GetNodeId itself asked for.
        fake->ClearCalls();
        EXPECT_EQ(container.GetNodeId(), c.expected);
        EXPECT_EQ(fake->CallTexts(), c.calls);
        EXPECT_EQ(localClock.Pauses(), c.pauses);
    }
}

TEST_F(PdoModelTest, PresetsFromTheNodeId)
{
    // Hardware type 5 makes the drive address the node id, here 1. The COB-IDs below end in it:
    // 0x400 + 1 gives "401" and 0x380 + 1 gives "381".
    FakePellix::Answer type;
    type.value = 5;
    fake->SetAnswer("GetParameterValueInt", 0x2C000B, type);
    fake->SetResult("GetDriveAddress", 1);
    auto rx = ReadRx();
    auto tx = ReadTx();
    // The drive reports no PDOs in this test, so the nine and ten PDOs counted below come from the
    // preset alone.
    rx->LoadPreset(2);
    tx->LoadPreset(2);
    ASSERT_EQ(rx->PdoCount(), 9u);
    ASSERT_EQ(tx->PdoCount(), 10u);
    struct Row {
        CPDOObjectDataContainer* container;
        uint32_t pdo;
        const char* name;
        const char* cobId;
        bool enabled;
        bool configurable;
        uint32_t capacity;
        std::vector<int32_t> ids;
    } rows[] = {
        {rx.get(), 3, "RPDO 4", "401", true, false, 8, {ControlWordMappingID, TargetVelocityMappingID}},
        {rx.get(), 0, "RPDO 1", "201", false, false, 4, {ControlWordMappingID}},
        {rx.get(), 8, "RPDO 24", "501", false, false, 8, {PvtBufferMappingID}},
        {tx.get(), 2, "TPDO 4", "381", true, false, 8, {StatusWordMappingID, ActualVelocityMappingID}},
        {tx.get(), 8, "TPDO 25", "481", false, false, 4, {DigitalInputValuesMappingID}},
        {tx.get(), 9, "TPDO 26", "281", false, true, 8, {}},
    };
    // The mapped objects have to fit the capacities: RPDO 4 uses 2 + 4 of 8 bytes, while the PVT
    // buffer fills RPDO 24 with 8 and the digital inputs fill TPDO 25 with 4.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CPDO& pdo = *r.container->GetPdo(r.pdo);
        EXPECT_EQ(pdo.name, r.name);
        EXPECT_EQ(pdo.cobIdText, r.cobId);
        EXPECT_EQ(pdo.enabled, r.enabled);
        EXPECT_EQ(pdo.configurable, r.configurable);
        EXPECT_TRUE(pdo.rtrAllowed);
        EXPECT_EQ(pdo.transmissionTypeText, "Async");
        EXPECT_EQ(pdo.capacity, r.capacity);
        EXPECT_EQ(IdsOf(pdo), r.ids);
    }
    EXPECT_EQ(tx->GetLastPdoIndex(), 9);
    // Preset 0 has to switch off what preset 2 had enabled, TPDO 4 for one.
    tx->LoadPreset(0);
    for (uint32_t i = 0; i < tx->PdoCount(); ++i)
        EXPECT_FALSE(tx->GetPdo(i)->enabled) << i;
}

TEST_F(PdoModelTest, AFailedServerCallThrows)
{
    fake->Fail("GetPdoConfiguration", E_FAIL);
    CCANOpenRxPDOObjectDataContainer container(pellix, &clock);
    EXPECT_THROW(container.Initialize(), _com_error);
    // Building a container without a server is allowed; the first use in Initialize has to throw
    // the same exception type as a failed call.
    CCANOpenRxPDOObjectDataContainer withoutServer(nullptr, &clock);
    EXPECT_THROW(withoutServer.Initialize(), _com_error);
}

}  // namespace
