/*
 * Checks which CANopen object each id of the command block reaches under its layouts, and that the
 * same layouts give no address on links other than CAN. A stub supplies the link type; a layout is
 * applied with it first, and the request info is then read per id. The first test reapplies
 * layouts to one block, so each must fully replace the one before. The last test packs an empty
 * point queue and reads a COB-ID field by its id.
 */
#include "server/blocks/CanOpenCommands.h"

#include <gtest/gtest.h>

#include "interfaces/PellixTypes.h"
#include "server/blocks/CobIdControlParameters.h"
#include "server/params/LinkTypeSource.h"

namespace {
namespace can_open_commands_test {

// Passed by address when a layout is applied, so each test keeps it alive beside the block.
struct Link : ILinkTypeSource {
    explicit Link(PELLIX_COMMUNICATION_INTERFACES t) : type(t) {}
    PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return type; }
    PELLIX_COMMUNICATION_INTERFACES type;
};

// Ids from all three layouts, so that each level tried on the other links includes ids that would
// have an object on CAN.
constexpr std::uint32_t kIds[] = {0x4D0000, 0x4D0001, 0x4D0002, 0x4D0003, 0x4D0006, 0x4D0008, 0x4D000B,
                                  0x4D000D, 0x4D000E, 0x4D000F, 0x4D0010, 0x4D001B, 0x4D001C, 0x4D001D,
                                  0x4D001E, 0x4D001F, 0x4D0020, 0x4D0021, 0x4D0022};

TEST(CanOpenCommands, LayoutsByFamilyLevelAddressTheirObjects)
{
    const Link can(CAN_KVASER);
    CCanOpenCommands block;
    EXPECT_EQ(block.BlockId(), 0u);
    std::vector<std::uint32_t> levels;
    EXPECT_EQ(block.ListSectionTables(levels), 1u);
    EXPECT_EQ(levels, (std::vector<std::uint32_t>{2, 5, 11, 14, 17, 19}));

    // id -> object under layouts A (level 2), B (level 5) and C (level 11); 0: unaddressed.
    const struct {
        std::uint32_t id;
        std::uint32_t a, b, c;
    } cases[] = {
        {0x4D0000, 0x6041, 0x6041, 0}, {0x4D0001, 0x500, 0, 0},  {0x4D000E, 0, 0x500, 0},  {0x4D0002, 0x500, 0x500, 0},
        {0x4D0006, 0x60C4, 0x60C4, 0}, {0x4D000B, 1, 1, 0},      {0x4D000D, 1, 1, 0},      {0x4D001E, 0, 0x6061, 0},
        {0x4D001F, 0, 0x6064, 0},      {0x4D000F, 0, 0, 0x6071}, {0x4D001C, 0, 0, 0x60B2}, {0x4D001D, 0, 0, 0x60B1},
        {0x4D0021, 0, 0, 0x606C},      {0x4D0022, 0, 0, 0x606B}, {0x4D0010, 0, 0, 0x3F2},  {0x4D001B, 0, 0, 0x3F3},
    };
    // Levels are not an ascending scale here: 17 returns to the layout of level 2, while 14 and 19
    // share that of level 5. Object 0x500 shows the switch, moving from 0x4D0001 to 0x4D000E.
    for (const std::uint32_t level : {2u, 17u}) {
        block.ApplySectionLayout(level, false, &can);
        for (const auto& c : cases)
            EXPECT_EQ(block.GetRequestInfo(c.id, false).address, c.a) << std::hex << c.id << " level " << level;
    }
    for (const std::uint32_t level : {5u, 14u, 19u}) {
        block.ApplySectionLayout(level, false, &can);
        for (const auto& c : cases)
            EXPECT_EQ(block.GetRequestInfo(c.id, false).address, c.b) << std::hex << c.id << " level " << level;
    }
    // Comes after layout B on the same block, so the zeros in column c also prove that B's
    // addresses are gone.
    block.ApplySectionLayout(11, false, &can);
    for (const auto& c : cases)
        EXPECT_EQ(block.GetRequestInfo(c.id, false).address, c.c) << std::hex << c.id;

    // Access and option bytes as the layouts give them.
    block.ApplySectionLayout(5, false, &can);
    const ParameterEntry status = block.GetRequestInfo(0x4D0000, true);
    EXPECT_EQ(status.access, 1u);
    EXPECT_EQ(status.pdoMappable, 1u);
    EXPECT_EQ(status.description, "Status Word");
    EXPECT_EQ(block.GetRequestInfo(0x4D0002, false).reservedOption, 1u);
    EXPECT_EQ(block.GetRequestInfo(0x4D0008, false).access, 2u);
    EXPECT_EQ(block.GetRequestInfo(0x4D0007, true).subIndex, 5u);
    block.ApplySectionLayout(11, false, &can);
    EXPECT_EQ(block.GetRequestInfo(0x4D0011, false).subIndex, 4u);
    EXPECT_EQ(block.GetRequestInfo(0x4D001D, false).binding.unitClass, 13u);
    EXPECT_EQ(block.GetRequestInfo(0x4D001D, false).access, 3u);
}

TEST(CanOpenCommands, NoIdHasAnAddressOnASerialLink)
{
    for (const PELLIX_COMMUNICATION_INTERFACES type : {RS_232, RS_485, USB, ETHERNET, COMM_GATEWAY, SYNQ_NET}) {
        const Link link(type);
        CCanOpenCommands block;
        for (const std::uint32_t level : {2u, 5u, 11u}) {
            // The arguments match those of the CAN test except for the link, so the link type
            // alone must suppress the addresses.
            block.ApplySectionLayout(level, false, &link);
            for (const std::uint32_t id : kIds)
                EXPECT_EQ(block.GetRequestInfo(id, false).address, 0u) << std::hex << id << " type " << type;
        }
    }
}

TEST(CanOpenCommands, AnEmptyPointQueueSendsEightZeroBytes)
{
    const Link can(CAN_KVASER);
    CCanOpenCommands block;
    block.ApplySectionLayout(2, false, &can);
    // Layout A gives this id object 0x500. With no point queued, the request must still carry a
    // full eight-byte frame, not an empty one.
    EXPECT_EQ(block.PackBlockParts(0x4D0001, UnitScalingTable{}), ByteList(8, 0));

    CCobIdControlParameters cobIds;
    cobIds.rpdo24 = 0x501;
    std::uint32_t value = 0;
    // No layout has been applied to this block; reading a stored value by id does not need one.
    EXPECT_EQ(cobIds.GetRawValue(0x490008, value), 0);
    EXPECT_EQ(value, 0x501u);
}

}  // namespace can_open_commands_test
}  // namespace
