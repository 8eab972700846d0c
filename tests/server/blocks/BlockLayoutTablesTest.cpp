// Every layout of the identity, configuration and status blocks, reached the
// way the store reaches it: the firmware feature table picks the registered
// level for a firmware level, and the block's image, whole-block ids and
// field order follow.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "BlockLevels.h"
#include "server/blocks/ActiveModeStatus.h"
#include "server/blocks/ControlBoardFirmwareValues.h"
#include "server/blocks/ControlBoardValues.h"
#include "server/blocks/DriveConfigurationData.h"
#include "server/blocks/StatusData.h"

namespace {
namespace block_layout_tables_test {

const UnitScalingTable kNoUnits;

using Factory = std::function<std::unique_ptr<CParameterData>()>;

// Returns a recipe instead of a block, because the case table is copied from an initializer list
// and a unique_ptr cannot be copied. It also gives each row a fresh block, with no layout left
// over from the row before.
template <class Block>
Factory Make()
{
    return [] { return std::make_unique<Block>(); };
}

// Puts the base into each low code and keeps the given order, which matters because the lists are
// compared in sub-index order. Codes(0x2F0000, {0x11, 0x27}) gives 0x2F0011, 0x2F0027.
std::vector<uint32_t> Codes(uint32_t base, std::vector<uint32_t> low)
{
    for (uint32_t& c : low)
        c |= base;
    return low;
}

// Both ends are included: Range(0x0D0000, 0, 5) gives six ids, 0x0D0000 to 0x0D0005. A first above
// last gives an empty list.
std::vector<uint32_t> Range(uint32_t base, uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t c = first; c <= last; ++c)
        ids.push_back(base | c);
    return ids;
}

// Appends without sorting or removing duplicates, so an id present in both lists would appear
// twice and fail the comparison.
std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One expected layout. The rows fill it by position, so reordering members means reordering every
// row.
struct LevelCase {
    const char* block;
    Factory make;
    uint32_t firmwareLevel;
    uint32_t registeredLevel;  // the layout the feature table picks
    uint32_t address;          // serial index of every active code
    uint32_t access;
    // Counts sub-indexes, not ids, and is also the highest sub-index expected. Active mode at
    // level 49 has eight ids on two fields.
    uint32_t fields;
    uint32_t imageBytes;
    // In each row with active ids this equals the last entry of idsBySubIndex.
    uint32_t readEntryId;
    // Equal to the read id in the rows with access 3, and 0 in the others.
    uint32_t writeEntryId;
    std::vector<uint32_t> idsBySubIndex;  // ties (bit fields) by ascending id
};

// Control-loop configuration, codes in sub-index order as the layouts list them.
const std::vector<uint32_t> kConfig1 =
    Codes(0x2F0000, {0x00, 0x01, 0x0D, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C});
// Adds 0x0F after 0x0E, which moves 0x07 from sub-index 10 to 11 and the codes behind it likewise.
const std::vector<uint32_t> kConfig3 =
    Codes(0x2F0000, {0x00, 0x01, 0x0D, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x0F, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C});
// Keeps the first ten codes of kConfig3, then 0x10 takes the place of 0x07 to 0x0C.
const std::vector<uint32_t> kConfig8 =
    Codes(0x2F0000, {0x00, 0x01, 0x0D, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x0F, 0x10});
// 0x11 goes in front, so each code of kConfig8 moves up by one sub-index.
const std::vector<uint32_t> kConfig10 =
    Codes(0x2F0000, {0x11, 0x00, 0x01, 0x0D, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x0F, 0x10});
// 0x12 comes in just before 0x10, which stays last and moves to sub-index 13.
const std::vector<uint32_t> kConfig20 =
    Codes(0x2F0000, {0x11, 0x00, 0x01, 0x0D, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x0F, 0x12, 0x10});
const std::vector<uint32_t> kConfig21 =
    Codes(0x2F0000, {0x11, 0x27, 0x0F, 0x01, 0x0E, 0x0D, 0x13, 0x14, 0x15, 0x16, 0x17,
                     0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22});
// Differs from kConfig21 in the last four codes alone. Both have 22 fields and 44 bytes, so the
// ids are what tells the two layouts apart.
const std::vector<uint32_t> kConfig26 =
    Codes(0x2F0000, {0x11, 0x27, 0x0F, 0x01, 0x0E, 0x0D, 0x13, 0x14, 0x15, 0x16, 0x17,
                     0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x23, 0x24, 0x25, 0x26});
// 22 listed codes plus 25 from the range make 47. 0x41 to 0x44 come before 0x28 in sub-index
// order, so they cannot be folded into the range.
const std::vector<uint32_t> kConfig27 =
    Join(Codes(0x2F0000, {0x11, 0x27, 0x0F, 0x01, 0x0E, 0x0D, 0x13, 0x14, 0x15, 0x16, 0x17,
                          0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x41, 0x42, 0x43, 0x44}),
         Range(0x2F0000, 0x28, 0x40));
// The joined lists are built from earlier ones during static initialisation, which runs top to
// bottom within a file, so kConfig27 must stay defined above. This list serves registered levels
// 35 and 45, since level 45 drops the 0x46 that level 40 has.
const std::vector<uint32_t> kConfig35 = Join(kConfig27, {0x2F0045});
const std::vector<uint32_t> kConfig40 = Join(kConfig27, {0x2F0045, 0x2F0046});
const std::vector<uint32_t> kConfig48 =
    Join(Codes(0x2F0000, {0x11, 0x47, 0x48, 0x01, 0x0E}), Range(0x2F0000, 0x49, 0x62));
// 0x63 enters at sub-index 2 and pushes the rest of kConfig48 up by one, 31 fields becoming 32.
const std::vector<uint32_t> kConfig52 =
    Join(Codes(0x2F0000, {0x11, 0x63, 0x47, 0x48, 0x01, 0x0E}), Range(0x2F0000, 0x49, 0x62));

// Control board.
const std::vector<uint32_t> kBoard1 = Range(0x230000, 0x00, 0x09);
const std::vector<uint32_t> kBoard2 = Range(0x230000, 0x00, 0x13);
const std::vector<uint32_t> kBoard3 = Range(0x230000, 0x00, 0x14);
// Starts from kBoard2 and not kBoard3, so 0x14 is absent. The image is 384 bytes for both this
// list and kBoard3, while the field count goes from 21 to 28.
const std::vector<uint32_t> kBoard36 = Join(kBoard2, Range(0x230000, 0x15, 0x1C));
// Same 28 fields and 384 bytes as kBoard36, so a mix-up of the two shows in the ids and their
// order, and in the entry ids.
const std::vector<uint32_t> kBoard47 = Join(kBoard2, Codes(0x230000, {0x15, 0x1D, 0x1E, 0x1F, 0x16, 0x17, 0x20, 0x21}));

// Control-board firmware values.
const std::vector<uint32_t> kFirmware1 = Codes(0x2C0000, {0x01, 0x00, 0x02});
const std::vector<uint32_t> kFirmware3 = Codes(0x2C0000, {0x01, 0x00, 0x02, 0x03, 0x04});
// Builds on kFirmware1, so 0x03 and 0x04 of kFirmware3 are gone: 3 + 14 = 17 codes.
const std::vector<uint32_t> kFirmware10 = Join(kFirmware1, Range(0x2C0000, 0x05, 0x12));
const std::vector<uint32_t> kFirmware35 = Join(kFirmware10, {0x2C0013, 0x2C0014});
// Holds 22 ids on 20 fields, so some ids share a sub-index. 0x14 follows 0x18 although ties sort
// by ascending id, which means it has a later sub-index of its own.
const std::vector<uint32_t> kFirmware53 = Join(kFirmware10, Codes(0x2C0000, {0x15, 0x16, 0x17, 0x18, 0x14}));

const std::vector<uint32_t> kStatus1 = Range(0x0D0000, 0, 5);

// Many rows use a firmware level between two registered ones, to pin where one layout gives way to
// the next: config level 19 still gets layout 10, and level 20 gets 20.
const std::vector<LevelCase>& Cases()
{
    // Built on the first call, from inside a running test, when the id lists above have already
    // been initialised.
    static const std::vector<LevelCase> cases = {
        // block, make, firmware level, registered level, address, access, fields, bytes, read id, write id, ids
        {"config", Make<CDriveConfigurationData>(), 1, 1, 0xD0, 3, 15, 30, 0x2F000C, 0x2F000C, kConfig1},
        {"config", Make<CDriveConfigurationData>(), 2, 1, 0xD0, 3, 15, 30, 0x2F000C, 0x2F000C, kConfig1},
        {"config", Make<CDriveConfigurationData>(), 7, 3, 0xD0, 3, 16, 32, 0x2F000C, 0x2F000C, kConfig3},
        {"config", Make<CDriveConfigurationData>(), 9, 8, 0xD0, 3, 11, 22, 0x2F0010, 0x2F0010, kConfig8},
        {"config", Make<CDriveConfigurationData>(), 19, 10, 0xD0, 3, 12, 24, 0x2F0010, 0x2F0010, kConfig10},
        {"config", Make<CDriveConfigurationData>(), 20, 20, 0xD0, 3, 13, 26, 0x2F0010, 0x2F0010, kConfig20},
        {"config", Make<CDriveConfigurationData>(), 25, 21, 0xD0, 3, 22, 44, 0x2F0022, 0x2F0022, kConfig21},
        {"config", Make<CDriveConfigurationData>(), 26, 26, 0xD0, 3, 22, 44, 0x2F0026, 0x2F0026, kConfig26},
        {"config", Make<CDriveConfigurationData>(), 31, 27, 0xD0, 3, 47, 94, 0x2F0040, 0x2F0040, kConfig27},
        {"config", Make<CDriveConfigurationData>(), 34, 32, 0xD0, 3, 47, 94, 0x2F0040, 0x2F0040, kConfig27},
        {"config", Make<CDriveConfigurationData>(), 39, 35, 0xD0, 3, 48, 96, 0x2F0045, 0x2F0045, kConfig35},
        {"config", Make<CDriveConfigurationData>(), 40, 40, 0xD0, 3, 49, 98, 0x2F0046, 0x2F0046, kConfig40},
        {"config", Make<CDriveConfigurationData>(), 44, 40, 0xD0, 3, 49, 98, 0x2F0046, 0x2F0046, kConfig40},
        {"config", Make<CDriveConfigurationData>(), 47, 45, 0xD0, 3, 48, 96, 0x2F0045, 0x2F0045, kConfig35},
        {"config", Make<CDriveConfigurationData>(), 51, 48, 0xD0, 3, 31, 62, 0x2F0062, 0x2F0062, kConfig48},
        {"config", Make<CDriveConfigurationData>(), 54, 52, 0xD0, 3, 32, 64, 0x2F0062, 0x2F0062, kConfig52},

        {"board", Make<CControlBoardValues>(), 1, 1, 0x8C, 3, 10, 170, 0x230009, 0x230009, kBoard1},
        {"board", Make<CControlBoardValues>(), 2, 2, 0x8C, 3, 20, 352, 0x230013, 0x230013, kBoard2},
        {"board", Make<CControlBoardValues>(), 35, 3, 0x8C, 3, 21, 384, 0x230014, 0x230014, kBoard3},
        {"board", Make<CControlBoardValues>(), 46, 36, 0x8C, 3, 28, 384, 0x23001C, 0x23001C, kBoard36},
        {"board", Make<CControlBoardValues>(), 54, 47, 0x8C, 3, 28, 384, 0x230021, 0x230021, kBoard47},

        {"firmware", Make<CControlBoardFirmwareValues>(), 2, 1, 0x8D, 1, 3, 96, 0x2C0002, 0, kFirmware1},
        {"firmware", Make<CControlBoardFirmwareValues>(), 9, 3, 0x8D, 1, 5, 160, 0x2C0004, 0, kFirmware3},
        {"firmware", Make<CControlBoardFirmwareValues>(), 34, 10, 0x8D, 1, 17, 124, 0x2C0012, 0, kFirmware10},
        {"firmware", Make<CControlBoardFirmwareValues>(), 52, 35, 0x8D, 1, 19, 160, 0x2C0014, 0, kFirmware35},
        {"firmware", Make<CControlBoardFirmwareValues>(), 53, 53, 0x8D, 1, 20, 160, 0x2C0014, 0, kFirmware53},

        {"status", Make<CStatusData>(), 47, 1, 0x02, 1, 6, 12, 0x0D0005, 0, kStatus1},
        {"status", Make<CStatusData>(), 49, 48, 0x02, 1, 7, 14, 0x0D0006, 0, Join(kStatus1, {0x0D0006})},
        {"status", Make<CStatusData>(), 50, 50, 0x02, 1, 7, 14, 0x0D0007, 0, Join(kStatus1, {0x0D0007})},

        {"active mode", Make<CActiveModeStatus>(), 47, 0, 0, 0, 0, 0, 0, 0, {}},
        {"active mode", Make<CActiveModeStatus>(), 49, 48, 0xD3, 1, 2, 4, 0x710007, 0, Range(0x710000, 0, 7)},
        {"active mode", Make<CActiveModeStatus>(), 54, 50, 0xD3, 1, 4, 8, 0x71000F, 0, Range(0x710000, 0, 15)},
    };
    return cases;
}

// A recognisable image without 0x00 and 0xFF bytes, so that every text
// field of it is a full 32-character text.
ByteList PatternImage(std::size_t size)
{
    ByteList image(size);
    // The values run from 1 to 250: byte 0 is 12, byte 1 is 49, byte 7 is (259 + 11) % 250 + 1 =
    // 21. As 37 and 250 share no factor, no value repeats within 250 consecutive bytes, so swapped
    // or shifted fields show.
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<uint8_t>((i * 37 + 11) % 250 + 1);
    return image;
}

TEST(BlockLayoutTables, ImageSizesIdsAndFieldOrderPerFirmwareLevel)
{
    for (const LevelCase& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.block << " at firmware level " << c.firmwareLevel);
        const std::unique_ptr<CParameterData> block = c.make();
        // The return value is the registered level that was picked, or 0 when the block has no
        // layout yet, as for active mode at level 47.
        EXPECT_EQ(ApplyFirmwareLevel(*block, c.firmwareLevel), c.registeredLevel);

        std::vector<std::pair<uint32_t, uint32_t>> active;  // (sub-index, id)
        for (const auto& [id, entry] : block->Entries()) {
            // Entries also lists codes that the applied layout does not hold. Their address is 0,
            // and counting them would spoil the id list.
            if (entry.address == 0)
                continue;
            active.emplace_back(entry.subIndex, id);
            EXPECT_EQ(entry.address, c.address) << std::hex << id;
            EXPECT_EQ(entry.access, c.access) << std::hex << id;
        }
        // Pairs compare by sub-index first and then by id, which yields the tie order that
        // idsBySubIndex is written in.
        std::sort(active.begin(), active.end());
        std::vector<uint32_t> ids;
        for (const auto& [subIndex, id] : active)
            ids.push_back(id);
        EXPECT_EQ(ids, c.idsBySubIndex);
        // Calling front or back on an empty vector is undefined, and the active mode row at level
        // 47 has no active codes.
        if (!active.empty()) {
            EXPECT_EQ(active.front().first, 1u);
            EXPECT_EQ(active.back().first, c.fields);
        }
        EXPECT_EQ(block->FieldList().size(), c.fields);
        EXPECT_EQ(block->ReadEntryId(), c.readEntryId);
        EXPECT_EQ(block->WriteEntryId(), c.writeEntryId);
        EXPECT_EQ(block->GetDataSize(block->BlockId()), c.imageBytes);

        // The whole image read from the drive packs back byte for byte: no two
        // fields of a layout share a member and every field has its wire size.
        const ByteList image = PatternImage(c.imageBytes);
        EXPECT_EQ(block->UnpackValues(image, block->BlockId(), 0, kNoUnits), kBlockOk);
        // Packs through the read entry id because the blocks with access 1 have a write entry id
        // of 0.
        EXPECT_EQ(block->PackValues(block->ReadEntryId(), kNoUnits), image);
    }
}

// Checks which size a single id stands for over a CAN link: its own field at an early level, the
// whole block at a later one.
TEST(BlockLayoutTables, OnlyLaterLevelsSendTheControlBoardWhole)
{
    struct CanLink : ILinkTypeSource {
        PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return CAN_KVASER; }
    } can;
    CControlBoardValues board;
    board.ApplySectionLayout(2, false, &can);
    // With this link source the address is 0x208C, where the case table has 0x8C for the same
    // block.
    EXPECT_EQ(board.Entries().at(0x230001).address, 0x208Cu);
    EXPECT_EQ(board.SumFieldSizes(0x230001), 32u);  // its own text
    // Applied to the same board on purpose: the second layout has to replace the sizes that the
    // first one set.
    board.ApplySectionLayout(3, false, &can);
    // 384 is the full image size in the table row for registered level 3.
    EXPECT_EQ(board.SumFieldSizes(0x230001), 384u);  // the whole block

    CDriveConfigurationData config;
    config.ApplySectionLayout(52, false, &can);
    EXPECT_EQ(config.Entries().at(0x2F0011).address, 0x20D0u);
    // 32 fields of 2 bytes each, the image size of registered level 52, although 0x2F0011 is just
    // its first field.
    EXPECT_EQ(config.SumFieldSizes(0x2F0011), 64u);
}

}  // namespace block_layout_tables_test
}  // namespace
