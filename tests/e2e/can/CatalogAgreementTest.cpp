// The simulated drive's own tables of the configuration, stored-set, fault
// log, status and encoder-reading blocks against the server's layouts at every feature
// level: the same fields in the same widths under the same object, and no
// block where the server gives it no address.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/blocks/ActiveModeSelectionRequest.h"
#include "server/blocks/ActiveModeStatus.h"
#include "server/blocks/CanOpenParameters.h"
#include "server/blocks/CommTwoParameters.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/EncoderData.h"
#include "server/blocks/EventUserHistoryResetData.h"
#include "server/blocks/FaultLogCountersData.h"
#include "server/blocks/FaultLogData.h"
#include "server/blocks/FaultLogPageData.h"
#include "server/blocks/FirmwareFeatureTable.h"
#include "server/blocks/FunctionalityIdValues.h"
#include "server/blocks/JoggingParameters.h"
#include "server/blocks/MotionEngineConfCommand.h"
#include "server/blocks/MotionEngineControlCommands.h"
#include "server/blocks/MotionEngineDynamicProgram.h"
#include "server/blocks/MotionEngineStatus.h"
#include "server/blocks/PVTParameters.h"
#include "server/blocks/PdoChangeParameters.h"
#include "server/blocks/PdoConfigurationParameters.h"
#include "server/blocks/ProgrammableStatusParameters.h"
#include "server/blocks/PvtQuickStatus.h"
#include "server/blocks/PvtStatus.h"
#include "server/blocks/Rs232Data.h"
#include "server/blocks/ScopeData.h"
#include "server/blocks/ScopeTraceData.h"
#include "server/blocks/SequenceDownloadAddress.h"
#include "server/blocks/SerialEncoderAccessRead.h"
#include "server/blocks/SerialEncoderAccessWrite.h"
#include "server/blocks/SinCosEncoder.h"
#include "server/blocks/StoredMotorData.h"
#include "server/blocks/StoredMotorData2.h"
#include "server/blocks/StoredSetupSoftwareData.h"
#include "server/blocks/StoredUserUnits.h"
#include "server/blocks/TpdoTimerParameters.h"
#include "server/blocks/UserMemoryStorage.h"
#include "server/blocks/UserMemoryStorageAddress.h"
#include "server/params/ParameterDescriptors.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/BlockCatalog.h"

namespace {

// Hands back a factory instead of an object, because a block keeps the layout applied to it. The
// tests call the factory afresh for each level, so no layout from an earlier level can carry over
// into the next comparison.
template <class Block>
std::function<std::unique_ptr<CParameterData>()> Make()
{
    // The lambda captures nothing, so it can be stored in a static table and called as often as
    // wanted. Each call passes ownership of a new block to the caller, converted to a pointer to
    // the base class.
    return [] { return std::make_unique<Block>(); };
}

// One server block to compare: the class that holds its layouts, and the serial index under which
// both sides must know it. To cover a further block, add a row to the table whose kind of level
// its layouts follow.
struct Block {
    // Goes into traces and failure messages only, so nothing is looked up by it.
    const char* name;
    // Serves twice: as the key for the simulator's catalog, and as the address the server's layout
    // must give for the same block.
    std::uint16_t serialIndex;
    std::function<std::unique_ptr<CParameterData>()> make;
};

// Blocks whose layouts are chosen by feature level. The catalog must name one CAN object for each
// of them, as the test compares that object with every row of the server's layout.
const Block kBlocks[] = {
    {"serial-line settings", 0x05, Make<CRs232Data>()},
    {"control-loop configuration", 0xD0, Make<CDriveConfigurationData>()},
    {"mode selection request", 0xD1, Make<CActiveModeSelectionRequest>()},
    {"active mode status", 0xD3, Make<CActiveModeStatus>()},
    {"functionality table", 0x8E, Make<CFunctionalityIdValues>()},
    {"encoder data", 0xE5, Make<CEncoderData>()},
    {"stored motor data", 0xE3, Make<CStoredMotorData>()},
    {"second stored motor set", 0xE4, Make<CStoredMotorData2>()},
    {"stored user units", 0xE2, Make<CStoredUserUnits>()},
    {"stored set-up data", 0xE1, Make<CStoredSetupSoftwareData>()},
    {"fault counters", 0x28, Make<CFaultLogCountersData>()},
    {"fault page", 0x9B, Make<CFaultLogPageData>()},
    {"fault records", 0x9C, Make<CFaultLogData>()},
    {"programmable status", 0x5B, Make<CProgrammableStatusParameters>()},
    {"status-history reset", 0x69, Make<CEventUserHistoryResetData>()},
    {"sine/cosine encoder", 0x27, Make<CSinCosEncoder>()},
    {"user memory pointers", 0xDF, Make<CUserMemoryStorageAddress>()},
    {"user memory window", 0xE0, Make<CUserMemoryStorage>()},
    {"serial-encoder command", 0xD9, Make<CSerialEncoderAccessWrite>()},
    {"serial-encoder answer", 0xDA, Make<CSerialEncoderAccessRead>()},
    {"motion-engine download address", 0xDD, Make<CSequenceDownloadAddress>()},
    {"dynamic program", 0xCA, Make<CMotionEngineDynamicProgram>()},
    {"PVT settings", 0x48, Make<CPVTParameters>()},
    {"PVT status", 0x1D, Make<CPvtStatus>()},
    {"PVT quick status", 0x0C, Make<CPvtQuickStatus>()},
    {"motion engine configuration", 0xC8, Make<CMotionEngineConfCommand>()},
    {"motion engine commands", 0xC9, Make<CMotionEngineControlCommands>()},
    {"motion engine status", 0x29, Make<CMotionEngineStatus>()},
    {"jogging", 0x3E, Make<CJoggingParameters>()},
    {"scope set-up", 0xB1, Make<CScopeData>()},
    {"scope trace", 0xB0, Make<CScopeTraceData>()},
    {"motion engine configuration", 0xC8, Make<CMotionEngineConfCommand>()},
    {"motion engine commands", 0xC9, Make<CMotionEngineControlCommands>()},
    {"motion engine status", 0x29, Make<CMotionEngineStatus>()},
    {"jogging", 0x3E, Make<CJoggingParameters>()},
};

// Blocks whose layouts follow the firmware family's level; their values
// sit in CANopen objects of their own, so the catalog names no object.
const Block kFamilyBlocks[] = {
    {"TPDO timers", 0xE8, Make<CTpdoTimerParameters>()},
    {"TPDO change events", 0xE7, Make<CPdoChangeParameters>()},
    {"PDO mappings", 0xEA, Make<CPdoConfigurationParameters>()},
    {"second port", 0x06, Make<CCommTwoParameters>()},
    {"CANopen settings", 0xE6, Make<CCanOpenParameters>()},
};

// Firmware texts of every version in the feature table under each family
// it can name (family selectors 1, 5, 0 and 3 of a numbered version; a
// dotted version as family 1 or 0), with the family level the table gives.
std::vector<std::pair<std::string, std::uint32_t>> FamilyTexts()
{
    // The texts are built from the server's own feature table, so a version added there is tested
    // without a change here. The strings and levels are copied out, so the table may go when the
    // function returns.
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    std::vector<std::pair<std::string, std::uint32_t>> texts;
    for (const auto& [key, row] : table) {
        // A version number of zero marks a dotted version, whose text comes from major and minor:
        // 2 and 6 give "SSL300 2.6" with level A and "TK 2.6" with level C. Levels B and D get no
        // text for such a row.
        if (key.versionNumber == 0) {
            const std::string version = std::to_string(key.major) + "." + std::to_string(key.minor);
            texts.emplace_back("SSL300 " + version, row.familyLevelA);
            texts.emplace_back("TK " + version, row.familyLevelC);
            continue;
        }
        // The trailing blank separates the version from the family selector added below, so
        // version number 2304 with selector 1 becomes "QVX300 2304.0 1".
        const std::string version = "QVX300 " + std::to_string(key.versionNumber) + ".0 ";
        // The selectors 1, 5, 0 and 3 go with the levels A, B, C and D in that order, which is not
        // numeric. A swapped pair would look up the catalog at another level than the one the
        // server derives from the text.
        texts.emplace_back(version + "1", row.familyLevelA);
        texts.emplace_back(version + "5", row.familyLevelB);
        texts.emplace_back(version + "0", row.familyLevelC);
        texts.emplace_back(version + "3", row.familyLevelD);
    }
    return texts;
}

}  // namespace

// The two sides reach their layout by different routes. The server gets the firmware text and
// works out the level itself, while the catalog gets the family level from the feature table. A
// mistake in either the text parsing or the catalog's level ranges therefore shows as a mismatch.
TEST(DriveCatalog, TheTpdoBlocksFollowTheFamilyLevelAsTheServerLayoutsDo)
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    const std::vector<std::pair<std::string, std::uint32_t>> texts = FamilyTexts();
    for (const Block& b : kFamilyBlocks) {
        // A missing entry has to end the test here, since the optional is dereferenced from the
        // next check on.
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value()) << b.name;
        // Tells that the entry's LayoutAt expects a family level. With a feature level the same
        // number would mean something else.
        EXPECT_TRUE(entry->byFamilyLevel) << b.name;
        EXPECT_EQ(entry->object, 0u) << b.name;
        // Starts empty for each block, so the count after the inner loop proves that this block
        // was tried at all the family levels.
        std::set<std::uint32_t> families;
        for (const auto& [text, family] : texts) {
            SCOPED_TRACE(std::string(b.name) + ", " + text + ": family level " + std::to_string(family));
            // Recorded before the early exits below, so levels at which the server has no layout
            // count too.
            families.insert(family);
            std::unique_ptr<CParameterData> block = b.make();
            std::vector<uint32_t> levels;
            // The block fills in the levels it has layouts for and returns the kind of level they
            // are. A block of another kind would be looked up by the wrong number, hence the fatal
            // check.
            const uint32_t mode = block->ListSectionTables(levels);
            ASSERT_EQ(mode, static_cast<uint32_t>(kFamilyLevelMode));
            const uint32_t chosen = GetFirmwareFeatureLevel(table, levels, static_cast<int32_t>(mode), text);
            const drivesim::CatalogLayout* layout = entry->LayoutAt(family);
            // Zero means that the server found no layout for this firmware, and the catalog must
            // then answer with a null pointer rather than a neighbouring level's layout.
            if (chosen == 0) {
                EXPECT_EQ(layout, nullptr) << "the server has no layout";
                continue;
            }
            // Has to come before the address and the field list are asked for, as both are
            // compared for the chosen layout.
            block->ApplySectionLayout(chosen, true);
            // The second way for a block to be absent: a layout exists, but its address is zero.
            if (block->GetRequestInfo(block->BlockId(), true).address == 0) {
                EXPECT_EQ(layout, nullptr) << "the server gives the block no address";
                continue;
            }
            // Fatal, because the pointer is dereferenced just below.
            ASSERT_NE(layout, nullptr);
            std::vector<std::uint8_t> widths;
            for (const ParameterBinding& field : block->FieldList())
                widths.push_back(static_cast<std::uint8_t>(SerialFieldSize(field.wireType)));
            // Compares the number of fields, their order and each width. Widths of 2, 4 and 2
            // bytes would not match 4, 2 and 2, although both add up to 8.
            EXPECT_EQ(layout->fieldBytes, widths);
            EXPECT_EQ(block->GetRequestInfo(block->BlockId(), true).address, b.serialIndex);
        }
        // Every family level a firmware names: 0 to 17 and 19 to 23.
        EXPECT_EQ(families.size(), 23u) << b.name;
    }
}

// Runs through every level from 1 to 54, not just those at which a layout begins, so a catalog
// range that starts or ends one level off is caught.
TEST(DriveCatalog, TheSimulatorsTablesMatchTheServerLayoutsAtEveryLevel)
{
    for (const Block& b : kBlocks) {
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value()) << b.name;
        for (std::uint32_t level = 1; level <= 54; ++level) {
            SCOPED_TRACE(std::string(b.name) + " at level " + std::to_string(level));
            std::unique_ptr<CParameterData> block = b.make();
            // The result names the layout that was picked and need not equal the level asked for.
            // It is kept as the key for the rows compared at the end.
            const std::uint32_t chosen = ApplyFirmwareLevel(*block, level);
            const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
            std::vector<std::uint8_t> widths;
            for (const ParameterBinding& field : block->FieldList())
                widths.push_back(static_cast<std::uint8_t>(SerialFieldSize(field.wireType)));
            // Absence is judged by the address alone here, unlike in the family test, which checks
            // for a chosen level of zero first.
            if (block->GetRequestInfo(block->BlockId(), true).address == 0) {
                EXPECT_EQ(layout, nullptr) << "the server gives the block no address";
                continue;
            }
            ASSERT_NE(layout, nullptr);
            EXPECT_EQ(layout->fieldBytes, widths);
            EXPECT_EQ(block->GetRequestInfo(block->BlockId(), true).address, b.serialIndex);
            // Each row of the server's layout carries its own CAN object, while the catalog holds
            // one for the whole block, so all rows must agree with it. A failure prints the row's
            // id in hexadecimal.
            for (const LayoutEntry& row : block->Layouts().at(chosen))
                EXPECT_EQ(row.canObject, entry->object) << std::hex << row.id;
        }
    }
}
