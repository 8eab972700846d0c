// Live readings, voltage and temperature protection, status history and
// reset words, program checksums, the programming mode word and the analog
// output view against the drive simulator: the simulator's own table of
// these blocks agrees with the server's layouts at every feature level, and
// through a connected drive session the readings convert as the drive
// means them, the settings travel byte for byte, a reset clears the
// drive's history bits and a gain set through the view reaches the drive
// as mantissa and shift.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/AmplifierTemperature.h"
#include "server/blocks/AmplifierTemperatureData.h"
#include "server/blocks/AnalogInputs.h"
#include "server/blocks/AnalogOutValue.h"
#include "server/blocks/AnalogOutputData.h"
#include "server/blocks/DriveStatusHistoryData.h"
#include "server/blocks/DriveStatusReset.h"
#include "server/blocks/FeedbackSensors.h"
#include "server/blocks/FirmwareProgrammingModeData.h"
#include "server/blocks/InternalCLValues.h"
#include "server/blocks/InternalCommutationValues.h"
#include "server/blocks/PowerBridge.h"
#include "server/blocks/ProgramCheckSumData.h"
#include "server/blocks/VoltageProtectionData.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

using namespace sessionrig;

// Gives a factory, not a block, so that the catalog test can build a new block for each level and
// no layout chosen for one level carries over to the next.
template <class Block>
std::function<std::unique_ptr<CParameterData>()> Make()
{
    return [] { return std::make_unique<Block>(); };
}

// A block is known here by its name and its factory alone. The catalog test asks the block itself
// for its serial index, since that can change with the level: the reset words go to 0x02 up to
// level 7 and to 0x03 from level 8.
struct Block {
    const char* name;
    std::function<std::unique_ptr<CParameterData>()> make;
};

const Block kBlocks[] = {
    {"power bridge", Make<CPowerBridge>()},
    {"feedback", Make<CFeedbackSensors>()},
    {"internal current loop", Make<CInternalCLValues>()},
    {"internal commutation", Make<CInternalCommutationValues>()},
    {"analog outputs", Make<CAnalogOutValue>()},
    {"analog inputs", Make<CAnalogInputs>()},
    {"temperatures", Make<CAmplifierTemperature>()},
    {"voltage protection", Make<CVoltageProtectionData>()},
    {"temperature protection", Make<CAmplifierTemperatureData>()},
    {"status reset", Make<CDriveStatusReset>()},
    {"status history", Make<CDriveStatusHistoryData>()},
    {"program checksums", Make<CProgramCheckSumData>()},
    {"programming mode", Make<CFirmwareProgrammingModeData>()},
};

// Each byte is 7 more than the one before it, modulo 64: seed 1 gives 1, 8, 15 and so on, and byte
// 9 wraps to 0. Neighbours differ, so a shifted or swapped byte shows. No byte exceeds 0x3F, so
// every 16-bit word read from it is positive and below 0x4000.
Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + seed) & 0x3F;
    return image;
}

// Lays the values out low byte first and keeps only the lowest `width` bytes of each: -8192
// becomes 00 E0, and 0xBEEF becomes EF BE. The cast to unsigned makes the shift of a negative
// value a plain move of bits. `width` must not exceed 4, as a shift by 32 or more is undefined.
Bytes Words(std::initializer_list<std::int32_t> words, std::size_t width = 2)
{
    Bytes image;
    for (std::int32_t w : words)
        for (std::size_t i = 0; i < width; ++i)
            image.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * i)));
    return image;
}

// The status of the call is dropped. If the store leaves the value untouched it stays NaN, which
// equals nothing, so the caller's comparison fails instead of passing on a stale 0.
double Double(CDriveParameterStore& store, std::uint32_t id)
{
    double value = std::nan("");
    store.GetParameterValueDouble(id, value);
    return value;
}

// As in Double, the start value marks a read that brought nothing: no test here expects -7. Tests
// that expect 0 would otherwise pass on an untouched variable.
std::int64_t Int(CDriveParameterStore& store, std::uint32_t id)
{
    std::int32_t value = -7;
    store.GetParameterValueInt(id, value);
    return value;
}

// The requests of one operation on one serial index the drive took.
std::vector<drivesim::Request> Requests(drivesim::DriveSimulator& sim, std::uint8_t operation, std::uint16_t index)
{
    // Copies the requests in journal order, so the result outlives a later ClearJournal. A request
    // the link tried twice is in it twice.
    std::vector<drivesim::Request> found;
    for (const drivesim::JournalEntry& e : sim.Journal())
        if (e.request.operation == operation && e.request.index == index)
            found.push_back(e.request);
    return found;
}

}  // namespace

// Builds each block at each level and takes its serial index from its own request info, then holds
// the simulator's entry at that index against it: field widths, total size, direction of transfer
// and CAN object. A layout changed on one side only fails here with the block and level named in
// the trace.
TEST(ReadingsCatalog, TheSimulatorsTableMatchesTheServerLayoutsAtEveryLevel)
{
    for (const Block& b : kBlocks) {
        for (std::uint32_t level = 1; level <= 54; ++level) {
            SCOPED_TRACE(std::string(b.name) + " at level " + std::to_string(level));
            std::unique_ptr<CParameterData> block = b.make();
            // The result is the key of the layout picked for this level, used below to look up its
            // rows. It must not be 0: every block in the table has a layout at every level from 1
            // to 54.
            const std::uint32_t chosen = ApplyFirmwareLevel(*block, level);
            ASSERT_NE(chosen, 0u);
            // A block without a read entry can only be written, so its address has to be asked for
            // in the write direction. The reset words are such a block.
            const bool reads = block->ReadEntryId() != 0;
            const ParameterEntry whole = block->GetRequestInfo(block->BlockId(), reads);
            const std::optional<drivesim::CatalogBlock> entry =
                drivesim::FindCatalogBlock(static_cast<std::uint16_t>(whole.address));
            ASSERT_TRUE(entry.has_value());
            const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
            ASSERT_NE(layout, nullptr);
            // The widths are compared field by field because a total would hide a swap: 2 + 4 and
            // 4 + 2 bytes have the same size but put the values in different places.
            std::vector<std::uint8_t> widths;
            for (const ParameterBinding& field : block->FieldList())
                widths.push_back(static_cast<std::uint8_t>(SerialFieldSize(field.wireType)));
            EXPECT_EQ(layout->fieldBytes, widths);
            EXPECT_EQ(drivesim::ImageSize(*layout),
                      block->GetDataSize(reads ? block->BlockId() : block->WriteEntryId()));
            // The drive takes what the server writes: settings it stores,
            // reset words it applies to the history it is read from.
            if (reads)
                EXPECT_EQ(entry->writable, block->WriteEntryId() != 0);
            else
                EXPECT_TRUE(entry->writable || entry->resetsBitsOf != 0);
            // Only the rows of the chosen layout are checked. The rows of other levels may belong
            // to another serial index and so to another catalog entry.
            for (const LayoutEntry& row : block->Layouts().at(chosen))
                EXPECT_EQ(row.canObject, entry->object) << std::hex << row.id;
        }
    }
}

// The parameter is the feature level of the simulated drive. The fixture holds nothing, so each
// test connects a rig of its own and no factor, store value or journal entry passes from one test
// to another.
class ReadingsEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

// Puts known raw words into the simulator, reads them through the session and compares the
// converted values in the store. The power bridge comes first, on a new connection, because its
// first answer must meet a phase factor that no earlier answer has set.
TEST_P(ReadingsEndToEnd, ReadingsConvertAsTheDriveMeansThem)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    // Power bridge: the phases arrive as fractions of the bus voltage, and
    // the factor that converts them is the previous answer's.
    const double bus = 10000.0 * PowerOfTwo(-14) / store.unitScaling.Table().FactorA(2);
    // 10000 counts are 10000 / 16384 = 0.61035 of the voltage unit, so 276.18 volts means a unit
    // of about 452.5 volts. Pinning this number keeps the later checks from agreeing with a wrong
    // factor, since they are computed from the same table.
    ASSERT_NEAR(bus, 276.18, 0.01) << "the bus voltage unit of the simulated board";
    // The fifth bridge word exists from level 53, which makes the block 10 bytes instead of 8.
    const std::size_t bridgeBytes = level >= 53 ? 10 : 8;
    ASSERT_EQ(store.GetDataSize(CPowerBridge::kBlockId), bridgeBytes);
    // The bus word is followed by phases of 8192, 4096, -8192 and 16384 counts, which are 1/2,
    // 1/4, -1/2 and the whole of the bus voltage. The resize cuts the last word off where the
    // level does not have it.
    Bytes bridge = Words({10000, 8192, 4096, -8192, 16384});
    bridge.resize(bridgeBytes);
    sim.SetBlockImage(0x0F, bridge);
    ASSERT_TRUE(ReadBlock(rig, CPowerBridge::kBlockId));
    EXPECT_NEAR(Double(store, 0x70000), bus, 1e-9);
    EXPECT_EQ(Double(store, 0x70001), 0.0) << "converted with the factor 0 of no previous answer";
    EXPECT_EQ(Double(store, 0x70003), 0.0);
    // The drive's image is unchanged; what differs is the factor, which the first answer's bus
    // word has now set. The same phase words therefore convert to real voltages this time.
    ASSERT_TRUE(ReadBlock(rig, CPowerBridge::kBlockId));
    EXPECT_NEAR(Double(store, 0x70001), bus / 2, 1e-9);
    EXPECT_NEAR(Double(store, 0x70002), bus / 4, 1e-9);
    EXPECT_NEAR(Double(store, 0x70003), -bus / 2, 1e-9);
    EXPECT_NEAR(Double(store, 0x70004), level >= 53 ? bus : 0.0, 1e-9);
    // The id of the last field packs every field up to it, so it yields the whole image, and that
    // id depends on the level.
    EXPECT_EQ(store.GetPackedBytes(level >= 53 ? 0x70004 : 0x70003), bridge);
    // A bus word of 0 takes the phase factor back to 0. The phase words are 0 as well and would
    // read 0.0 with any factor, so the check of the factor itself is the one that proves the
    // update.
    sim.SetBlockImage(0x0F, Bytes(bridgeBytes, 0));
    ASSERT_TRUE(ReadBlock(rig, CPowerBridge::kBlockId));
    EXPECT_EQ(store.unitScaling.Table().FactorA(3), 0.0);
    EXPECT_EQ(Double(store, 0x70001), 0.0);

    // One row of the reading table: the image to put at a serial index, the request that fetches
    // it, and the id whose value is then compared. The request can reach further than the id, as
    // when a whole block is read for one field.
    struct Reading {
        const char* what;
        std::uint16_t index;
        std::uint32_t request;  // a block id or one id
        Bytes image;
        std::uint32_t id;
        double expected;
    };
    // The wire order is not the id order. The four fields, low byte first, are 1 for id 0x80000,
    // 0xFFFFFFFF for 0x80003, -2 for 0x80002 and the 16-bit 5 for 0x80001. A binding that followed
    // the ids would mix up the last three.
    const Bytes feedback = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x05, 0x00};
    // The analog scales differ: an output reads 10 at 16384 counts, an input already at 8192.
    // Negative words show that the sign is kept, while 0xBEEF and 0x8040 must come out as unsigned
    // words.
    const Reading readings[] = {
        {"feedback position", 0x0E, CFeedbackSensors::kBlockId, feedback, 0x80000, 1},
        {"fourth feedback reading", 0x0E, CFeedbackSensors::kBlockId, feedback, 0x80003, 4294967295.0},
        {"synchronization error", 0x0E, CFeedbackSensors::kBlockId, feedback, 0x80002, -2},
        {"Hall state", 0x0E, CFeedbackSensors::kBlockId, feedback, 0x80001, 5},
        {"internal test value", 0xFA, CInternalCLValues::kBlockId, Words({3, -1, 0, 0, 0, 0, 0, 7}), 0x90001, -1.0},
        {"internal test value 8", 0xFA, CInternalCLValues::kBlockId, Words({3, -1, 0, 0, 0, 0, 0, 7}), 0x90007, 7.0},
        {"electrical cycle position", 0xFB, CInternalCommutationValues::kBlockId, Words({-5, 6, 7, 8}, 4), 0xA0000, -5},
        {"analog output 1", 0x25, CAnalogOutValue::kBlockId, Words({16384, -32768}), 0x50000, 10.0},
        {"analog output 2", 0x25, CAnalogOutValue::kBlockId, Words({16384, -32768}), 0x50001, -20.0},
        {"analog input 1", 0x1A, 0xC0001, Words({8192, -4096}), 0xC0000, 10.0},
        {"analog input 2", 0x1A, 0xC0001, Words({8192, -4096}), 0xC0001, -5.0},
        {"checksum word 2", 0x86, CProgramCheckSumData::kBlockId, Words({0, 0xBEEF, 3}), 0x210001, 0xBEEF},
        {"status history word 6", 0x03, CDriveStatusHistoryData::kBlockId, Words({1, 2, 3, 4, 5, 0x8040}), 0x270005,
         0x8040},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.what);
        Bytes image = r.image;
        // The table gives only the leading words; the image is padded with zeros to the size the
        // simulator has at this level, so one table serves all levels.
        image.resize(sim.GetBlockImage(r.index).value_or(Bytes{}).size());
        sim.SetBlockImage(r.index, image);
        ASSERT_TRUE(ReadBlock(rig, r.request));
        double value = 0;
        // Some ids have no floating-point form. When the store refuses the double, the integer is
        // fetched, and a refusal of that too ends the test.
        if (store.GetParameterValueDouble(r.id, value) != PARAMETER_OK) {
            std::int32_t raw = 0;
            ASSERT_EQ(store.GetParameterValueInt(r.id, raw), PARAMETER_OK);
            // The integer getter is signed, so 0xFFFFFFFF arrives as -1. Where the expected value
            // lies above the signed range, the same bits are taken as unsigned and give
            // 4294967295.
            value = r.expected > 2147483647.0 ? static_cast<double>(static_cast<std::uint32_t>(raw)) : raw;
        }
        EXPECT_EQ(value, r.expected);
    }

    // Analog input 5 exists at levels 43 to 45 and 51 only.
    const bool fifth = (level >= 43 && level <= 45) || level == 51;
    const std::size_t inputBytes = fifth ? 10 : 8;
    ASSERT_EQ(store.GetDataSize(CAnalogInputs::kBlockId), inputBytes);
    sim.SetBlockImage(0x1A, Bytes(inputBytes, 0));
    // The journal is emptied here so that the count below covers just the two reads that follow:
    // the whole block and the single id.
    sim.ClearJournal();
    Bytes inputs = Words({1, 2, 3, 4, 8192});
    inputs.resize(inputBytes);
    sim.SetBlockImage(0x1A, inputs);
    ASSERT_TRUE(ReadBlock(rig, CAnalogInputs::kBlockId));
    EXPECT_EQ(Double(store, 0xC0004), fifth ? 10.0 : 0.0);
    ASSERT_TRUE(ReadBlock(rig, 0xC0002));
    const std::vector<drivesim::Request> reads = Requests(sim, drivesim::kOperationRead, 0x1A);
    ASSERT_EQ(reads.size(), 2u);
    // Requests count 16-bit words, so the length is doubled to compare it with bytes: 5 words for
    // 10 bytes, 4 for 8.
    EXPECT_EQ(reads[0].words * 2u, inputBytes);
    EXPECT_EQ(reads[1].words, 3u) << "inputs 1 to 3";

    // Temperatures: the amplifier's up to level 18 (unit class 11), the
    // motor's in 16.16, from level 34 the thermistor's resistance.
    const std::size_t temperatureBytes = level >= 34 ? 6 : level >= 19 ? 4 : 6;
    // The two 6-byte cases are different layouts: below level 19 the 2-byte amplifier value
    // precedes the 4-byte motor value, from level 34 the 2-byte resistance follows it. Between
    // them the motor value stands alone.
    ASSERT_EQ(store.GetDataSize(CAmplifierTemperature::kBlockId), temperatureBytes);
    // In 16.16 the upper half is the whole part and the lower half counts 1/65536: 0x0028 is 40
    // and 0x4000 is a quarter, so the motor reads 40.25.
    Bytes temperatures = level >= 19 ? Words({0x00284000}, 4) : Words({1000}, 2);
    if (level < 19) {
        const Bytes motor = Words({0x00284000}, 4);
        temperatures.insert(temperatures.end(), motor.begin(), motor.end());
    } else if (level >= 34) {
        // D2 04, low byte first, is 0x04D2, the 1234 expected below.
        temperatures.push_back(0xD2);
        temperatures.push_back(0x04);
    }
    sim.SetBlockImage(0x21, temperatures);
    ASSERT_TRUE(ReadBlock(rig, CAmplifierTemperature::kBlockId));
    EXPECT_EQ(Double(store, 0x260001), 40.25);
    if (level >= 34) {
        EXPECT_EQ(Int(store, 0x260002), 1234);
    }
    if (level < 19) {
        EXPECT_NEAR(Double(store, 0x260000),
                    1000 * PowerOfTwo(-14) / store.unitScaling.Table().FactorA(11) /
                        store.unitScaling.Table().FactorB(11),
                    1e-9);
    }
    EXPECT_EQ(store.GetPackedBytes(level >= 34 ? 0x260002u : 0x260001u), temperatures);
}

// Shows that what was read goes back unchanged, then that a single id carries only part of the
// block, and last that raw limits convert to volts.
TEST_P(ReadingsEndToEnd, ProtectionSettingsTravelByteForByte)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    struct Settings {
        std::uint32_t blockId;
        std::uint16_t index;
        std::size_t bytes;
    };
    const Settings settings[] = {
        {CVoltageProtectionData::kBlockId, 0x33, 14},
        {CAmplifierTemperatureData::kBlockId, 0x54,
         level >= 34   ? 14u
         : level >= 17 ? 8u
                       : 12u},
    };
    // Each block gets another seed, so bytes that ended up in the wrong block would not match by
    // chance.
    std::uint8_t seed = 1;
    for (const Settings& s : settings) {
        SCOPED_TRACE(s.index);
        ASSERT_EQ(store.GetDataSize(s.blockId), s.bytes);
        ASSERT_EQ(sim.GetBlockImage(s.index).value_or(Bytes{}).size(), s.bytes) << "the simulator's own image";
        const Bytes pattern = Pattern(s.bytes, seed++);
        sim.SetBlockImage(s.index, pattern);
        ASSERT_TRUE(ReadBlock(rig, s.blockId));
        // The drive is blanked between the read and the write. Without this the pattern set above
        // would still be there, and the last check would pass even if the write sent nothing.
        sim.SetBlockImage(s.index, Bytes(s.bytes, 0));
        ASSERT_TRUE(WriteBlock(rig, s.blockId));
        EXPECT_EQ(sim.GetBlockImage(s.index), pattern);
    }

    // One id: the fields up to it; volts in counts of 2^-14 of the board's
    // voltage unit.
    const double voltsPerCount = PowerOfTwo(-14) / store.unitScaling.Table().FactorA(2);
    // A count is about 452.5 / 16384 = 0.0276 volts. The value is built from the count, 4096, so
    // that the word on the wire is known exactly.
    ASSERT_EQ(store.SetParameterValueDouble(0x1A0002, 4096 * voltsPerCount), PARAMETER_OK);
    sim.ClearJournal();
    ASSERT_TRUE(WriteBlock(rig, 0x1A0002));
    const std::vector<drivesim::Request> writes = Requests(sim, drivesim::kOperationWrite, 0x33);
    ASSERT_EQ(writes.size(), 1u);
    // 0x1A0002 is the third 16-bit field, so three words or 6 bytes leave, and the value set is in
    // bytes 4 and 5, low byte first.
    ASSERT_EQ(writes[0].data.size(), 6u);
    EXPECT_EQ(writes[0].data[4] | writes[0].data[5] << 8, 4096);

    // Limits the drive holds read back as volts.
    sim.SetBlockImage(0x33, Words({14736, 12136, 14736, 0, 0, 0, 0}));
    ASSERT_TRUE(ReadBlock(rig, CVoltageProtectionData::kBlockId));
    // 14736 counts are about 407 volts and 12136 about 335.
    EXPECT_NEAR(Double(store, 0x1A0000), 14736 * voltsPerCount, 1e-9);
    EXPECT_NEAR(Double(store, 0x1A0001), 12136 * voltsPerCount, 1e-9);
}

TEST_P(ReadingsEndToEnd, StatusResetsClearTheDrivesHistoryAndProgrammingWordsReachIt)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();
    // Only the address of the reset words moves at level 8. The history they act on is at 0x03 on
    // either side of it.
    const std::uint16_t resetIndex = level >= 8 ? 0x03 : 0x02;

    sim.SetBlockImage(0x03, Words({0xFFFF, 0x0101, 0, 0, 0x8000, 0x00C0}));
    // The quick stop's reset: word 6 set to 64 and written by its own id
    // carries all six words, the first five as 0.
    ASSERT_EQ(store.SetParameterValueInt(0x1C0005, 64), PARAMETER_OK);
    sim.ClearJournal();
    ASSERT_TRUE(WriteBlock(rig, 0x1C0005));
    std::vector<drivesim::Request> writes = Requests(sim, drivesim::kOperationWrite, resetIndex);
    // A loaded machine may let a reply come after its time-out: the link's
    // next try carries the same words.
    ASSERT_GE(writes.size(), 1u);
    // A repeated try does not disturb the checks that follow, because clearing the same bits twice
    // leaves the same history.
    for (const drivesim::Request& write : writes)
        EXPECT_EQ(write.data, Words({0, 0, 0, 0, 0, 64}));
    ASSERT_TRUE(ReadBlock(rig, CDriveStatusHistoryData::kBlockId));
    // Word 6 held 0x00C0; clearing 64, which is 0x0040, leaves 0x0080. Word 1 must still be
    // 0xFFFF, as its reset word was sent as 0.
    EXPECT_EQ(Int(store, 0x270005), 0x0080);
    EXPECT_EQ(Int(store, 0x270000), 0xFFFF);

    // The whole block: the bits set in the words are cleared, no others.
    const std::int32_t words[] = {0x00F0, 0x0100, 0, 0, 0x8000, 0x0080};
    // All six words are set again, since the store still holds the 64 from the quick stop's reset
    // and would send it along.
    for (std::uint32_t i = 0; i < 6; ++i)
        ASSERT_EQ(store.SetParameterValueInt(0x1C0000 + i, words[i]), PARAMETER_OK);
    sim.ClearJournal();
    ASSERT_TRUE(WriteBlock(rig, CDriveStatusReset::kBlockId));
    writes = Requests(sim, drivesim::kOperationWrite, resetIndex);
    ASSERT_GE(writes.size(), 1u);
    for (const drivesim::Request& write : writes)
        EXPECT_EQ(write.data, Words({0x00F0, 0x0100, 0, 0, 0x8000, 0x0080}));
    ASSERT_TRUE(ReadBlock(rig, CDriveStatusHistoryData::kBlockId));
    // What is left is the history without the reset bits: 0xFFFF without 0x00F0 is 0xFF0F, 0x0101
    // without 0x0100 is 0x0001, and 0x8000 and the remaining 0x0080 go to 0.
    const std::int32_t remaining[] = {0xFF0F, 0x0001, 0, 0, 0, 0};
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Int(store, 0x270000 + i), remaining[i]) << i;
    // The values above came through the server; this looks at the drive's own memory, so a mistake
    // in the server's reading cannot hide one in the reset.
    EXPECT_EQ(sim.GetBlockImage(0x03), Words({0xFF0F, 0x0001, 0, 0, 0, 0}));
    EXPECT_EQ(store.GetRequestDescriptor(1, CDriveStatusReset::kBlockId).address, 0u) << "write-only";

    // Programming mode: its own block id writes the word.
    ASSERT_EQ(store.SetParameterValueInt(0x220000, 0x1234), PARAMETER_OK);
    ASSERT_TRUE(WriteBlock(rig, CFirmwareProgrammingModeData::kBlockId));
    EXPECT_EQ(sim.GetBlockImage(0x84), Words({0x1234}));

    // Checksums: one word alone carries the words up to it.
    sim.SetBlockImage(0x86, Words({0, 0x1111, 0x2222}));
    sim.ClearJournal();
    ASSERT_TRUE(ReadBlock(rig, 0x210001));
    EXPECT_EQ(Int(store, 0x210001), 0x1111);
    // The drive holds 0x2222 in the third word, but the request ended before it, so the store
    // keeps its initial 0.
    EXPECT_EQ(Int(store, 0x210002), 0);
    const std::vector<drivesim::Request> reads = Requests(sim, drivesim::kOperationRead, 0x86);
    ASSERT_GE(reads.size(), 1u);
    for (const drivesim::Request& read : reads)
        EXPECT_EQ(read.words, 2u);
}

// A gain set through the view reaches the drive as the block's mantissa
// and right shift when the analog output block is written.
TEST_P(ReadingsEndToEnd, AnAnalogOutputGainReachesTheDriveAsMantissaAndShift)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    // Motor temperature: 16.16 without a unit, so 0.001 is mantissa 0.8192
    // with shift 13 (0.8192 in counts of 2^-14: 13421).
    ASSERT_EQ(store.SetParameterValueInt(0x80010000, 0x003E003D), PARAMETER_OK);
    ASSERT_EQ(store.SetParameterValueDouble(0x80010004, 0.001), PARAMETER_OK);
    double gain = 0;
    ASSERT_EQ(store.GetParameterValueDouble(0x80010004, gain), PARAMETER_OK);
    // The tolerance is finer than the wire allows: 13421 counts would give a gain about 6e-8 off.
    // The store must therefore return the value it was given, and the loss appears only in the
    // drive's image.
    EXPECT_NEAR(gain, 0.001, 1e-15);
    ASSERT_TRUE(WriteBlock(rig, CAnalogOutputData::kBlockId));
    const Bytes image = rig.Sim().GetBlockImage(0x5C).value_or(Bytes{});
    // Before level 7: code (4), offset (2), gain (4), shift (2); from 7 the
    // code in two halves (2 + 2) and the rest alike.
    constexpr std::size_t gainAt = 6;
    ASSERT_GE(image.size(), gainAt + 6);
    // The code's halves change places between the layouts. As one 32-bit value, low byte first,
    // 0x003E003D is 3D 00 3E 00; as two words with the upper half first it is 3E 00 3D 00.
    if (level >= 7)
        EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), Words({0x3E, 0x3D}));
    else
        EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), Words({0x003E003D}, 4));
    // 0.8192 * 16384 is 13421.77, so the expected 13421 shows that the fraction is cut off, not
    // rounded.
    EXPECT_EQ(Bytes(image.begin() + gainAt, image.begin() + gainAt + 4), Words({13421}, 4));
    EXPECT_EQ(Bytes(image.begin() + gainAt + 4, image.begin() + gainAt + 6), Words({13}));
}

// The levels stand for different layouts: 7 and 8 lie on either side of the move of the reset
// words, 16 has the 12-byte temperature protection, 34 the thermistor's resistance, 44 the fifth
// analog input and 53 the fifth bridge word.
INSTANTIATE_TEST_SUITE_P(Levels, ReadingsEndToEnd, ::testing::Values(7u, 8u, 16u, 34u, 44u, 53u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, so a level may appear in the list
                             // only once.
                             return "Level" + std::to_string(info.param);
                         });

// The same blocks over the virtual CAN bus: the drive's CANopen node
// addresses the simulator's images by object and sub-index.
TEST(ReadingsOverCan, BlocksTravelByObjectAndSubIndex)
{
    CanSessionRig rig(ProfileOfLevel(53));
    ASSERT_TRUE(rig.Connect());
    // The reset words and the programming mode word are not in this list; each is written and
    // checked on its own below.
    ExpectBlocksTravelWhole(
        rig,
        {
            {"feedback sensors", CFeedbackSensors::kBlockId, 0x0E},
            {"current loop values", CInternalCLValues::kBlockId, 0xFA},
            {"commutation values", CInternalCommutationValues::kBlockId, 0xFB},
            {"analog output value", CAnalogOutValue::kBlockId, 0x25},
            {"analog inputs", CAnalogInputs::kBlockId, 0x1A},
            {"amplifier temperature", CAmplifierTemperature::kBlockId, 0x21},
            {"voltage protection", CVoltageProtectionData::kBlockId, 0x33},
            {"temperature levels", CAmplifierTemperatureData::kBlockId, 0x54},
            {"status history", CDriveStatusHistoryData::kBlockId, 0x03},
            {"program checksums", CProgramCheckSumData::kBlockId, 0x86},
        },
        [](const drivesim::CatalogLayout& layout, std::uint8_t seed) {
            // The helper hands over a layout, but the pattern of these tests depends only on the
            // size, so the layout is reduced to its byte count.
            return Pattern(drivesim::ImageSize(layout), seed);
        },
        false);
    // The reset words clear the bits they carry in the history.
    rig.Sim().SetBlockImage(0x03, Words({0xFFFF, 0x0101, 0, 0, 0x8000, 0x00C0}));
    // The same words as in the serial test, but no quick stop reset came before them. Bit 0x0040
    // is therefore still set in word 6: 0x00C0 without 0x0080 leaves 0x0040, where the serial test
    // ends at 0.
    const std::int32_t resets[] = {0x00F0, 0x0100, 0, 0, 0x8000, 0x0080};
    for (std::uint32_t i = 0; i < 6; ++i)
        ASSERT_EQ(rig.Store().SetParameterValueInt(0x1C0000 + i, resets[i]), PARAMETER_OK);
    ASSERT_TRUE(rig.Verified(true, CDriveStatusReset::kBlockId));
    EXPECT_EQ(rig.Sim().GetBlockImage(0x03), Words({0xFF0F, 0x0001, 0, 0, 0, 0x0040}));

    // The programming mode word, written by its block id.
    ASSERT_EQ(rig.Store().SetParameterValueInt(0x220000, 0x0102), PARAMETER_OK);
    ASSERT_TRUE(rig.Verified(true, CFirmwareProgrammingModeData::kBlockId));
    EXPECT_EQ(rig.Sim().GetBlockImage(0x84), Words({0x0102}));
}
