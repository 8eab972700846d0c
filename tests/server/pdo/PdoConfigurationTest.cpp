// The CAN object table and the PDO configuration methods of a drive-access
// object without a drive: counts, the table by firmware identity, the
// encodings both ways, the refused inputs and what stays set after them.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/com/ComPtr.h"
#include "server/session/CanObjectTable.h"
#include "server/session/Pellix.h"

namespace {

using qvx::com::CreateComObject;

// These tests check how CAN objects and PDO settings are turned into parameter words and back. The
// first group builds a CCanObjectTable from hand-made inputs and compares entries, flags, mapping
// words and address lookups. The second group drives a CPellix object through its fixture: Set and
// Get reach single parameter words by code, while Read and Write pass whole PDO configurations, so
// a test can store a word and read the record, or write a record and look at the word. The
// firmware variant at 0x2C000B decides which PDOs exist, so tests that need PDO records set it
// first. Preset marker values show what a call left untouched.
std::vector<std::string> Names(const std::vector<const CanObjectEntry*>& entries)
{
    std::vector<std::string> names;
    for (const CanObjectEntry* e : entries)
        names.push_back(e->name);
    return names;
}

// The common starting point: variant 1 with no network words set, so a test changes only the input
// it is about.
CanObjectTableInputs CanOpenInputs()
{
    CanObjectTableInputs in;
    in.firmwareVariant = 1;
    in.analogInputs = 2;
    in.analogOutputs = 1;
    in.userBitsWord = CCanObjectTable::UserBitsWord(2, true);
    return in;
}

TEST(CanObjectTable, ReceiveMappableObjectsInTableOrder)
{
    const std::vector<std::string> base = {"Target Current",  "Current Offset", "Velocity Offset",    "Target Velocity",
                                           "Target Position", "Controlword",    "Modes Of Operation", "User Bits"};
    // The expected lists are compared whole, so both the order and the absence of further entries
    // are checked. Variant 1 adds PVT Buffer at the end and variant 3 does not.
    CanObjectTableInputs in = CanOpenInputs();
    std::vector<std::string> canOpen = base;
    canOpen.push_back("PVT Buffer");
    // Collect returns pointers to entries. The temporary table lives until the end of this full
    // expression, and Names has copied the strings by then.
    EXPECT_EQ(Names(CCanObjectTable(in).Collect(ReceiveMappable)), canOpen);

    in.firmwareVariant = 3;
    EXPECT_EQ(Names(CCanObjectTable(in).Collect(ReceiveMappable)), base);

    // Network outputs: the network I/O word and the bank's or group's word
    // each need bit 0 and one of bits 1 to 4.
    in.networkWords[0] = 0x03;
    // 0x05 is bit 0 plus bit 2, so the bank counts as available. Bank 2 has only bit 0 and bank 4
    // only bit 4, and neither may appear.
    in.networkWords[7] = 0x05;   // digital output bank 1
    in.networkWords[8] = 0x01;   // bank 2: bit 0 alone
    in.networkWords[10] = 0x10;  // bank 4: no bit 0
    // 0x09 is bit 0 plus bit 3. This one group word brings in two entries, values 2 and 3.
    in.networkWords[12] = 0x09;  // analog outputs 2 and 3
    std::vector<std::string> network = base;
    network.insert(network.end(), {"Network Digital Outputs Bank 1", "Network Analog Output Value 2",
                                   "Network Analog Output Value 3"});
    EXPECT_EQ(Names(CCanObjectTable(in).Collect(ReceiveMappable)), network);
    // Words 7 and 12 still hold their passing values, but word 0 now has bit 0 alone, and that is
    // enough to drop every network output from the list.
    in.networkWords[0] = 0x01;  // network I/O itself unavailable
    EXPECT_EQ(Names(CCanObjectTable(in).Collect(ReceiveMappable)), base);
}

TEST(CanObjectTable, NoneAndUserDefinedForEveryEventMask)
{
    const CCanObjectTable table(CanOpenInputs());
    // Fatal checks, because the lines below dereference both pointers.
    ASSERT_NE(table.FindByMappingId(0), nullptr);
    ASSERT_NE(table.FindByMappingId(57), nullptr);
    // 28 is 4 + 8 + 16, one bit for each event mask tried below. User Defined also has bit 0,
    // which makes 29.
    EXPECT_EQ(table.FindByMappingId(0)->flags, 28u);
    EXPECT_EQ(table.FindByMappingId(57)->flags, 29u);
    for (uint32_t mask : {4u, 8u, 16u}) {
        SCOPED_TRACE(mask);
        const std::vector<std::string> names = Names(table.Collect(mask));
        EXPECT_NE(std::find(names.begin(), names.end(), "None"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "User Defined"), names.end());
    }
    // A lookup by ID or by word gives null for something unknown, so callers must test the
    // pointer. GetObjectAddress gives 0 instead, which is also the address that belongs to mapping
    // ID 0.
    EXPECT_EQ(table.FindByMappingId(99), nullptr);
    EXPECT_EQ(table.FindByMappingWord(0x12345678), nullptr);
    EXPECT_EQ(table.GetObjectAddress(99), 0u);
}

TEST(CanObjectTable, AnalogInputsAndModeLengths)
{
    const struct {
        uint32_t inputs;
        std::vector<std::string> names;
    } cases[] = {
        {3, {"Analog Input 3 Value", "Analog Input 2 Value", "Analog Input 1 Value"}},
        {0, {}},
        {6, {}},
        {5,
         {"Analog Input 5 Value", "Analog Input 4 Value", "Analog Input 3 Value", "Analog Input 2 Value",
          "Analog Input 1 Value"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputs);
        CanObjectTableInputs in = CanOpenInputs();
        in.analogInputs = c.inputs;
        std::vector<std::string> names;
        // The table is a named object so that it outlives the loop over its entries.
        const CCanObjectTable table(in);
        for (const CanObjectEntry& e : table.Entries())
            if (e.name.rfind("Analog Input", 0) == 0)
                names.push_back(e.name);
        EXPECT_EQ(names, c.names);
        // The highest input has mapping ID 12 plus the count. With 3 inputs that is ID 15 and the
        // word 0x201A0310: index 0x201A, subindex 3, length 0x10, which is 16 bits.
        if (!c.names.empty())
            EXPECT_EQ(CCanObjectTable(in).FindByMappingId(12 + static_cast<int32_t>(c.inputs))->mappingWord,
                      0x201A0010u + c.inputs * 0x100);
    }
    for (uint32_t variant : {0u, 1u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(variant);
        CanObjectTableInputs in = CanOpenInputs();
        in.firmwareVariant = variant;
        // The low byte of a mapping word is the object's length in bits. Variants 5 and 6 carry
        // both mode objects as 16 bits, so ID 25 gives 0x60600010 there and 0x60600008 for the
        // other variants tried.
        const uint32_t length = variant == 5 || variant == 6 ? 0x10 : 0x08;
        const CCanObjectTable table(in);
        EXPECT_EQ(table.FindByMappingId(25)->mappingWord, 0x60600000u | length);
        EXPECT_EQ(table.FindByMappingId(26)->mappingWord, 0x60610000u | length);
    }
}

TEST(CanObjectTable, UserBitsMapTheAmplifierEnableObject)
{
    // With true, the first argument becomes the subindex under index 0x2001, so 2 gives
    // 0x20010210. With 0 and false the word falls back to index 0x2000, subindex 0.
    EXPECT_EQ(CCanObjectTable::UserBitsWord(2, true), 0x20010210u);
    EXPECT_EQ(CCanObjectTable::UserBitsWord(3, true), 0x20010310u);
    EXPECT_EQ(CCanObjectTable::UserBitsWord(0, false), 0x20000010u);
}

TEST(CanObjectTable, EventObjectAddresses)
{
    const CCanObjectTable table(CanOpenInputs());
    // An object address is the index followed by the subindex byte, without a length: 0x606400 is
    // index 0x6064, subindex 0.
    EXPECT_EQ(table.FindMappingIdByObjectAddress(0x606400), 9);  // Actual Position
    // An address that no entry has is reported as 57, User Defined, and not as an error. Address 0
    // is the exception and means None.
    EXPECT_EQ(table.FindMappingIdByObjectAddress(0x123456), 57);
    EXPECT_EQ(table.FindMappingIdByObjectAddress(0), 0);
    EXPECT_EQ(table.FindMappingIdByObjectAddress(0x01000000), 57);  // beyond 24 bits: no entry
    EXPECT_EQ(table.GetObjectAddress(9), 0x606400u);
}

// ---- Through the drive-access object, without a drive ----

class PdoWithoutDrive : public ::testing::Test {
protected:
    // Each test gets its own object. A fatal failure here keeps the test body from running with an
    // empty pointer.
    void SetUp() override { ASSERT_EQ(CreateComObject<CPellix>(&pellix), S_OK); }

    // The casts carry the bit pattern through the signed interface, so words with bit 31 set, such
    // as 0xC0000181, can be stored. A fatal check in here leaves only this helper; the calling
    // test goes on.
    void Set(uint32_t code, uint32_t value)
    {
        PARAMETER_ERRORS error{};
        ASSERT_EQ(pellix->SetParameterValueInt(static_cast<LONG>(code), static_cast<LONG>(value), &error), S_OK);
        ASSERT_EQ(error, PARAMETER_OK) << std::hex << code;
    }
    // The value starts at 0 and the parameter error is not checked, so when 0 is expected, a value
    // the call never delivered looks the same as a stored 0.
    uint32_t Get(uint32_t code)
    {
        LONG value = 0;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->GetParameterValueInt(static_cast<LONG>(code), &value, &error), S_OK);
        return static_cast<uint32_t>(value);
    }
    LONG Count(PdoTypes type)
    {
        PdoConfiguration pdos{};
        // Without an array the call must overwrite this count with the number of PDOs. 77 matches
        // no expected count, so a call that leaves it alone is noticed.
        pdos.NumberOfPdoMappings = 77;
        LONG result = 0;
        EXPECT_EQ(pellix->GetPdoConfiguration(type, &pdos, &result), S_OK);
        EXPECT_EQ(result, 1);
        return static_cast<LONG>(pdos.NumberOfPdoMappings);
    }
    // The records of a direction, read with an array of `n`.
    std::vector<PdoMappingParameters> Read(PdoTypes type, uint32_t n, PdoConfiguration* out = nullptr)
    {
        std::vector<PdoMappingParameters> records(n);
        PdoConfiguration pdos{};
        // On input the count tells the call how many records the array has room for; it must match
        // the size of the vector.
        pdos.NumberOfPdoMappings = n;
        pdos.PdoMappings = records.data();
        LONG result = 0;
        EXPECT_EQ(pellix->GetPdoConfiguration(type, &pdos, &result), S_OK);
        EXPECT_EQ(result, 1);
        if (out)
            *out = pdos;
        return records;
    }
    // Returns the result value, not the HRESULT: a refused configuration still returns S_OK and
    // shows only in the negative result. Without events, ParametersValid stays 0 from the
    // initialization.
    LONG Write(PdoTypes type, std::vector<PdoMappingParameters>& records,
               const AsynchronousTransmissionParameters* events = nullptr)
    {
        PdoConfiguration pdos{};
        pdos.NumberOfPdoMappings = static_cast<uint32_t>(records.size());
        // An empty list is sent as a null array with count 0. That is accepted, unlike a null
        // array with a count above 0, which gives -1.
        pdos.PdoMappings = records.empty() ? nullptr : records.data();
        if (events)
            pdos.AsynchTransmissionParameters = *events;
        LONG result = 0;
        EXPECT_EQ(pellix->SetPdoConfiguration(type, &pdos, &result), S_OK);
        return result;
    }

    CComPtr<IPellix> pellix;
};

TEST_F(PdoWithoutDrive, RecordCountsByFirmwareVariant)
{
    const struct {
        uint32_t variant;
        LONG transmit, receive;
    } cases[] = {{1, 10, 9}, {3, 1, 1}, {4, 1, 1}, {6, 1, 1}, {0, 0, 0}, {2, 0, 0}, {7, 0, 0}};
    // One object goes through all the variants, so the counts must follow the stored variant at
    // each call. Variants 0, 2 and 7 have no PDOs, and the call still reports success.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        Set(0x2C000B, c.variant);
        EXPECT_EQ(Count(Transmit), c.transmit);
        EXPECT_EQ(Count(Receive), c.receive);
    }
}

TEST_F(PdoWithoutDrive, PointerChecks)
{
    LONG result = 0;
    PdoConfiguration pdos{};
    // Only a missing result pointer makes the call itself fail. A missing configuration is
    // reported through the result as -1, with S_OK.
    EXPECT_EQ(pellix->GetPdoConfiguration(Transmit, &pdos, nullptr), E_POINTER);
    EXPECT_EQ(pellix->GetPdoConfiguration(Transmit, nullptr, &result), S_OK);
    EXPECT_EQ(result, -1);
    // Cleared so that the -1 of the previous call cannot satisfy the next check.
    result = 0;
    EXPECT_EQ(pellix->SetPdoConfiguration(Transmit, nullptr, &result), S_OK);
    EXPECT_EQ(result, -1);
    UINT count = 0;
    // Here the count pointer is required as well, while the object array may be null, which asks
    // for the count alone.
    EXPECT_EQ(pellix->GetCanObjects(ReceiveMappable, nullptr, nullptr, &result), E_POINTER);
    EXPECT_EQ(pellix->GetCanObjects(ReceiveMappable, &count, nullptr, nullptr), E_POINTER);
}

TEST_F(PdoWithoutDrive, ArraysAreFilledNoFurtherThanTheCallersCount)
{
    Set(0x2C000B, 1);
    UINT count = 0;
    LONG result = 0;
    ASSERT_EQ(pellix->GetCanObjects(ReceiveMappable, &count, nullptr, &result), S_OK);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(count, 9u);
    std::vector<CanObject> objects(count);
    // Fills the records with a pattern no real entry has, so that a write past the caller's room
    // shows in the tail. With 9 objects and room for 6, records 6 to 8 must keep 0xAB in every
    // byte.
    std::memset(objects.data(), 0xAB, objects.size() * sizeof(CanObject));
    UINT room = count - 3;
    ASSERT_EQ(pellix->GetCanObjects(ReceiveMappable, &room, objects.data(), &result), S_OK);
    EXPECT_EQ(room, count - 3);
    EXPECT_STREQ(objects[0].Name, "Target Current");
    // The length includes the terminating zero: 14 characters plus 1.
    EXPECT_EQ(objects[0].NameLength, 15u);
    EXPECT_EQ(objects[0].Index, 0x6071u);
    EXPECT_EQ(objects[0].ObjectID, TargetCurrentMappingID);
    EXPECT_EQ(objects[0].DataType, INTEGER);
    // Index 5 is the last record with room, so it must be filled.
    EXPECT_EQ(objects[5].ObjectID, ControlWordMappingID);
    for (std::size_t i = room; i < objects.size(); ++i)
        EXPECT_EQ(objects[i].NameLength, 0xABABABABu) << i;

    std::vector<PdoMappingParameters> records(10);
    std::memset(records.data(), 0xCD, records.size() * sizeof(PdoMappingParameters));
    PdoConfiguration pdos{};
    pdos.NumberOfPdoMappings = 3;
    pdos.PdoMappings = records.data();
    ASSERT_EQ(pellix->GetPdoConfiguration(Transmit, &pdos, &result), S_OK);
    // A record's position is not its PDO number: the third transmit record is Tpdo 4 and the tenth
    // is Tpdo 26.
    EXPECT_EQ(std::string(records[2].Name), "Tpdo 4");
    EXPECT_EQ(records[3].NameLength, 0xCDCDCDCDu);
    // When an array is given, the caller's count is left as it was and is not replaced by the
    // drive's 10.
    EXPECT_EQ(pdos.NumberOfPdoMappings, 3u);
}

TEST_F(PdoWithoutDrive, CobIdAndTransmissionTypesBothWays)
{
    Set(0x2C000B, 1);
    // Bits 31 and 30 are inverted flags: bit 31 set means the PDO is off, and bit 30 set means
    // remote requests are not allowed. The word therefore reads as COB-ID 0x181 with both fields
    // 0.
    Set(0x490009, 0xC0000181);  // Tpdo 1
    auto records = Read(Transmit, 10);
    const PdoCommParameters& comm = records[0].PdoCommunicationParameters;
    EXPECT_EQ(std::string(records[0].Name), "Tpdo 1");
    EXPECT_EQ(comm.ParametersValid, 1);
    EXPECT_EQ(comm.CobId, 0x181u);
    EXPECT_EQ(comm.Enabled, 0);
    EXPECT_EQ(comm.RemoteTransmitRequest, 0);
    // Cleared first, so the value found afterwards can only have been rebuilt from the record.
    Set(0x490009, 0);
    EXPECT_EQ(Write(Transmit, records), 1);
    EXPECT_EQ(Get(0x490009), 0xC0000181u);

    // {stored, read type, read period, written back}
    const struct {
        uint32_t stored;
        PdoTransmissionTypes type;
        uint32_t period;
        uint32_t written;
    } cases[] = {
        {0, SyncAcyclic, 1, 0}, {1, SyncCyclic, 1, 1}, {200, SyncCyclic, 200, 200}, {240, SyncCyclic, 240, 240},
        {252, SyncRTR, 1, 252}, {254, Async, 1, 255},  {245, SyncRTR, 77, 252},  // the caller's record kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Set(0x4A0012, c.stored);
        std::vector<PdoMappingParameters> mine(10);
        // Preset to values that reveal whether the read touched the record. Stored 252 also gives
        // SyncRTR, but its period becomes 1; for 245 the 77 has to survive. The Read helper cannot
        // be used here because it starts from zeroed records.
        for (auto& r : mine) {
            r.PdoCommunicationParameters.TransmissionType = SyncRTR;
            r.PdoCommunicationParameters.Period = 77;
        }
        PdoConfiguration pdos{};
        pdos.NumberOfPdoMappings = 10;
        pdos.PdoMappings = mine.data();
        LONG result = 0;
        ASSERT_EQ(pellix->GetPdoConfiguration(Transmit, &pdos, &result), S_OK);
        EXPECT_EQ(mine[0].PdoCommunicationParameters.TransmissionType, c.type);
        EXPECT_EQ(mine[0].PdoCommunicationParameters.Period, c.period);
        // No case expects 99, so finding the right value proves that Write stored it.
        Set(0x4A0012, 99);
        EXPECT_EQ(Write(Transmit, mine), 1);
        EXPECT_EQ(Get(0x4A0012), c.written);
    }
}

TEST_F(PdoWithoutDrive, MappingWordsBothWays)
{
    Set(0x2C000B, 1);
    std::vector<PdoMappingParameters> records = Read(Transmit, 10);
    // This reference is good only until records is assigned again below; from then on the record
    // has to be reached through records[9].
    PdoMappingParameters& tpdo26 = records[9];
    ASSERT_EQ(std::string(tpdo26.Name), "Tpdo 26");
    EXPECT_EQ(tpdo26.Configurable, 1);
    tpdo26.NumberOfObjectMappings = 2;
    // A user-defined object is built from the caller's fields: index 0x2010, subindex 2 and
    // INTEGER, which is 16 bits, give 0x20100210.
    tpdo26.ObjectMappings[0] = {UserDefinedMappingID, 0x2010, 2, INTEGER};
    // For an ID the table knows, the word comes from the table, and the index, subindex and type
    // given here do not matter. The result is 0x60640020.
    tpdo26.ObjectMappings[1] = {ActualPositionMappingID, 0, 0, U_S_INTEGER};
    EXPECT_EQ(Write(Transmit, records), 1);
    EXPECT_EQ(Get(0x4A0000), 0x20100210u);
    EXPECT_EQ(Get(0x4A0001), 0x60640020u);
    // The first word past the two mapped objects reads 0, and the number of objects is kept
    // separately at 0x4A0008.
    EXPECT_EQ(Get(0x4A0002), 0u);
    EXPECT_EQ(Get(0x4A0008), 2u);
    records = Read(Transmit, 10);
    ASSERT_EQ(records[9].NumberOfObjectMappings, 2u);
    // Reading looks the word up in the table first. An object written as user-defined therefore
    // comes back under its table ID if some entry has the same word; the caller's choice of
    // UserDefinedMappingID is not kept.
    EXPECT_EQ(records[9].ObjectMappings[0].PdoMappingID, DemandCurrentMappingID);  // "Iq - Demand"
    EXPECT_EQ(records[9].ObjectMappings[1].PdoMappingID, ActualPositionMappingID);

    Set(0x4A0000, 0x21110020);  // no entry has it
    records = Read(Transmit, 10);
    const ObjectMappingData& unknown = records[9].ObjectMappings[0];
    EXPECT_EQ(unknown.PdoMappingID, UserDefinedMappingID);
    EXPECT_EQ(unknown.Index, 0x2111u);
    EXPECT_EQ(unknown.SubIndex, 0u);
    // The type is derived from the length byte: 0x20, 32 bits, reads as U_LONG_INTEGER.
    EXPECT_EQ(unknown.DataType, U_LONG_INTEGER);

    // The fixed PDOs report their objects only.
    EXPECT_EQ(records[1].NumberOfObjectMappings, 2u);
    EXPECT_EQ(records[1].ObjectMappings[1].PdoMappingID, ActualPositionMappingID);
    // Only the ID is filled in for a fixed PDO; the index stays 0 although the object has one.
    EXPECT_EQ(records[1].ObjectMappings[1].Index, 0u);
    EXPECT_EQ(records[1].SizeOfMapping, 4u);
}

TEST_F(PdoWithoutDrive, EventObjectIdsBothWays)
{
    Set(0x2C000B, 1);
    // Three cases for reading: an address the table knows, one it lacks, and 0. The first two also
    // hand back the raw address in ObjectIdValue, so an unknown object can still be shown and
    // written again.
    Set(0x4B0000, 0x606400);
    Set(0x4B0003, 0x123456);
    Set(0x4B0006, 0);
    PdoConfiguration pdos{};
    Read(Transmit, 10, &pdos);
    const AsynchronousTransmissionParameters& a = pdos.AsynchTransmissionParameters;
    EXPECT_EQ(a.ParametersValid, 1);
    EXPECT_EQ(a.TpdoValueChanged.ObjectID, ActualPositionMappingID);
    EXPECT_EQ(a.TpdoValueChanged.ObjectIdValue, 0x606400u);
    EXPECT_EQ(a.TpdoBitChangedOne.ObjectID, UserDefinedMappingID);
    EXPECT_EQ(a.TpdoBitChangedOne.ObjectIdValue, 0x123456u);
    EXPECT_EQ(a.TpdoBitChangedTwo.ObjectID, EmptyMappingID);

    PdoConfiguration receive{};
    Read(Receive, 9, &receive);
    // The event settings belong to the transmit direction only, and a receive read marks them as
    // not valid.
    EXPECT_EQ(receive.AsynchTransmissionParameters.ParametersValid, 0);

    AsynchronousTransmissionParameters events{};
    events.ParametersValid = 1;
    // A known ID needs no address: the 0 at the end is ignored and 0x604100 is looked up. The
    // user-defined one below is stored from its own value, 0x200102.
    events.TpdoValueChanged = {StatusWordMappingID, 5, TPDO26, 0};
    events.TpdoBitChangedOne = {UserDefinedMappingID, 0x0F, TPDO1, 0x200102};
    // The field order differs from the other events: the assigned TPDOs come second, before the
    // threshold of 1000.
    events.TpdoValueReached = {ActualVelocityMappingID, TPDO3, 1000, 1, 0};
    events.TpdoTimerOne = {100, TPDO1 | TPDO26};
    std::vector<PdoMappingParameters> none;
    // As the program sends its event settings: no records, no array.
    EXPECT_EQ(Write(Transmit, none, &events), 1);
    EXPECT_EQ(Get(0x4B0000), 0x604100u);
    EXPECT_EQ(Get(0x4B0001), 5u);
    EXPECT_EQ(Get(0x4B0002), 512u);
    EXPECT_EQ(Get(0x4B0003), 0x200102u);
    EXPECT_EQ(Get(0x4B0009), 0x606C00u);
    EXPECT_EQ(Get(0x4B000A), 1000u);
    EXPECT_EQ(Get(0x4B000C), 1u);
    EXPECT_EQ(Get(0x480000), 100u);
    // The assignments are a bit mask: 513 is 512 for TPDO26 plus 1 for TPDO1.
    EXPECT_EQ(Get(0x480001), 513u);
}

TEST_F(PdoWithoutDrive, RefusedInputs)
{
    // {variant, what the call gets, result, a value that must stay as it was}
    Set(0x2C000B, 1);
    std::vector<PdoMappingParameters> records = Read(Transmit, 10);

    // No array with a count: -1.
    {
        PdoConfiguration pdos{};
        // The array pointer is still null from the initialization, so the two announced records
        // cannot be read.
        pdos.NumberOfPdoMappings = 2;
        LONG result = 0;
        ASSERT_EQ(pellix->SetPdoConfiguration(Transmit, &pdos, &result), S_OK);
        EXPECT_EQ(result, -1);
    }
    // The timers and events above 1023 assigned: -2 to -7, earlier values kept.
    const struct {
        int which;
        LONG result;
        uint32_t setCode;   // set before the refusal
        uint32_t keptCode;  // not reached
    } events[] = {
        {0, -2, 0, 0x480000},        {1, -3, 0x480000, 0x480002}, {2, -4, 0x4B0001, 0x4B0002},
        {3, -5, 0x4B0004, 0x4B0005}, {4, -6, 0x4B0007, 0x4B0008}, {5, -7, 0x4B0009, 0x4B000A},
    };
    for (const auto& e : events) {
        SCOPED_TRACE(e.result);
        // Preset again on every pass, because the accepted write at the end of the previous pass
        // has overwritten these words.
        for (uint32_t code : {0x480000u, 0x480002u, 0x4B0001u, 0x4B0002u, 0x4B0004u, 0x4B0005u, 0x4B0007u, 0x4B0008u,
                              0x4B0009u, 0x4B000Au})
            Set(code, 7);
        AsynchronousTransmissionParameters a{};
        a.ParametersValid = 1;
        a.TpdoTimerOne = {11, 1};
        a.TpdoTimerTwo = {12, 2};
        a.TpdoValueChanged = {ActualPositionMappingID, 13, 4, 0};
        a.TpdoBitChangedOne = {StatusWordMappingID, 14, 8, 0};
        a.TpdoBitChangedTwo = {StatusWordMappingID, 15, 16, 0};
        a.TpdoValueReached = {ActualVelocityMappingID, 32, 16, 0, 0};
        // The order must match the which numbers of the table above.
        uint32_t* assigned[] = {&a.TpdoTimerOne.AssignedTpdos,      &a.TpdoTimerTwo.AssignedTpdos,
                                &a.TpdoValueChanged.AssignedTpdos,  &a.TpdoBitChangedOne.AssignedTpdos,
                                &a.TpdoBitChangedTwo.AssignedTpdos, &a.TpdoValueReached.AssignedTpdos};
        *assigned[e.which] = 1024;
        EXPECT_EQ(Write(Transmit, records, &a), e.result);
        if (e.setCode != 0)
            EXPECT_NE(Get(e.setCode), 7u);
        EXPECT_EQ(Get(e.keptCode), 7u);
        *assigned[e.which] = 1023;
        // 1023 is ten bits, one for each transmit PDO, and is the largest value accepted. The same
        // settings pass once the single bad mask is corrected.
        EXPECT_EQ(Write(Transmit, records, &a), 1);
    }

    // A mapping the table lacks, or more than a record holds: -1 before
    // anything is set.
    Set(0x4A0000, 0x11111111);
    Set(0x4A0012, 33);
    // Record 0 comes before the bad record 9 and asks for a change from 33 to 44. That 33 is still
    // there afterwards shows that all mappings are checked before the first word is stored.
    records[0].PdoCommunicationParameters.TransmissionType = SyncCyclic;
    records[0].PdoCommunicationParameters.Period = 44;
    records[9].Configurable = 1;
    records[9].NumberOfObjectMappings = 1;
    records[9].ObjectMappings[0].PdoMappingID = static_cast<PdoMappingIDs>(99);
    EXPECT_EQ(Write(Transmit, records), -1);
    records[9].ObjectMappings[0].PdoMappingID = NetworkDigitalOutputValue0ID;  // not on this drive
    EXPECT_EQ(Write(Transmit, records), -1);
    // The ID is valid again, so only the count of 17 is left to cause the refusal.
    records[9].ObjectMappings[0].PdoMappingID = ActualPositionMappingID;
    records[9].NumberOfObjectMappings = 17;
    EXPECT_EQ(Write(Transmit, records), -1);
    EXPECT_EQ(Get(0x4A0000), 0x11111111u);
    EXPECT_EQ(Get(0x4A0012), 33u);

    // A fixed PDO's Configurable is ignored.
    records[9].NumberOfObjectMappings = 1;
    records[0].Configurable = 1;
    records[0].NumberOfObjectMappings = 1;
    records[0].ObjectMappings[0].PdoMappingID = ActualPositionMappingID;
    EXPECT_EQ(Write(Transmit, records), 1);
    EXPECT_EQ(Get(0x4A0000), 0x60640020u);  // from Tpdo 26's record
    // With every mapping in order, the period that was held back by the refusals is finally
    // stored.
    EXPECT_EQ(Get(0x4A0012), 44u);
}

TEST_F(PdoWithoutDrive, OtherNetworkFirmwareKeepsToItsSixteenWords)
{
    Set(0x2C000B, 4);
    // The transmit count is at 0x4A001E and its 16 words run from 0x4A001F to 0x4A002E. A 17th
    // word would land on 0x4A002F, so the 9 stored there acts as a guard.
    Set(0x4A002F, 9);  // the receive count, just after the transmit words
    std::vector<PdoMappingParameters> records = Read(Transmit, 1);
    EXPECT_EQ(std::string(records[0].Name), "Tpdo 1");
    EXPECT_EQ(records[0].NumberOfObjectMappings, 6u);  // the block's default mapping
    EXPECT_EQ(records[0].ObjectMappings[0].PdoMappingID, StatusWordMappingID);
    EXPECT_EQ(records[0].SizeOfMapping, 16u);
    records[0].NumberOfObjectMappings = 17;
    // Every slot gets a valid ID, so the refusal can come only from the count.
    for (auto& m : records[0].ObjectMappings)
        m.PdoMappingID = ActualPositionMappingID;
    EXPECT_EQ(Write(Transmit, records), -1);
    EXPECT_EQ(Get(0x4A002F), 9u);
    EXPECT_EQ(Get(0x4A001E), 6u);
    records[0].NumberOfObjectMappings = 2;
    EXPECT_EQ(Write(Transmit, records), 1);
    EXPECT_EQ(Get(0x4A001E), 2u);
    EXPECT_EQ(Get(0x4A001F), 0x60640020u);
    // The third word was in use under the default mapping of six objects, so shortening the list
    // to two must also clear what lies beyond it.
    EXPECT_EQ(Get(0x4A0021), 0u);
    EXPECT_EQ(Get(0x4A002F), 9u);
    // A second record is beyond the direction's PDOs and the caller's count
    // may be larger than the array of one the drive has: one record is read.
    std::vector<PdoMappingParameters> two(2);
    // A marker in the record that the drive has no PDO for; it must still be there after the call.
    two[1].NameLength = 0x5A5A;
    PdoConfiguration pdos{};
    pdos.NumberOfPdoMappings = 2;
    pdos.PdoMappings = two.data();
    LONG result = 0;
    ASSERT_EQ(pellix->GetPdoConfiguration(Receive, &pdos, &result), S_OK);
    EXPECT_EQ(std::string(two[0].Name), "Rpdo 1");
    EXPECT_EQ(two[1].NameLength, 0x5A5Au);
}

// Many callers at once: each call builds its own table.
TEST_F(PdoWithoutDrive, CallersOnSeveralThreadsEachSeeAWholeTable)
{
    Set(0x2C000B, 1);
    // Atomic because several threads may set it. The threads record a failure here, and the one
    // check is made after they have been joined.
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // Thread 0 only writes, switching one parameter between 0 and 5, so the other
                // threads build their tables while the inputs change.
                if (t == 0) {
                    PARAMETER_ERRORS error{};
                    pellix->SetParameterValueInt(0x230008, (i % 2) != 0 ? 5 : 0, &error);
                    continue;
                }
                UINT count = 0;
                LONG result = 0;
                pellix->GetCanObjects(TransmitMappable, &count, nullptr, &result);
                // The table may shrink between the two calls (thread 0 changes
                // what it holds) and the count is left alone: records the call
                // does not reach keep a whole name of their own.
                CanObject unfilled{};
                // A length of 1 with a zero first character passes the check below, so a record
                // that was never filled does not count as torn.
                unfilled.NameLength = 1;
                std::vector<CanObject> objects(count, unfilled);
                // If the table has grown since the count was taken, this limit keeps the second
                // call inside the vector.
                UINT room = count;
                pellix->GetCanObjects(TransmitMappable, &room, objects.data(), &result);
                // The order of the conditions matters: a length of 0 or above 35 is caught before
                // it is used to index Name.
                for (const CanObject& o : objects)
                    if (o.NameLength == 0 || o.NameLength > 35 || o.Name[o.NameLength - 1] != '\0')
                        wrong = true;
            }
        });
    // The threads use the fixture's object and the local flag by reference, so they must end
    // before either goes away.
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(wrong.load());
}

}  // namespace
