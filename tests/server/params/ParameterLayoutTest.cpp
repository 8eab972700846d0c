// Layout application: address columns, whole-block entries, field list,
// clearing, and copies of a block.

#include <gtest/gtest.h>

#include <vector>

#include "TestBlocks.h"

namespace {

// Reports one fixed link type. ApplySectionLayout takes it by pointer to choose between the serial
// and the CAN column.
class FixedLink : public ILinkTypeSource {
public:
    explicit FixedLink(PELLIX_COMMUNICATION_INTERFACES type) : type_(type) {}
    PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return type_; }

private:
    PELLIX_COMMUNICATION_INTERFACES type_;
};

using C = CColumnBlock;

// Reads the member behind each listed field, in list order. The tests leave the members at their
// distinct starting values, so the numbers tell which rows made the list. The members must be
// uint32_t, as MemberOf is asked for that type.
std::vector<uint32_t> FieldMembers(CParameterData& block)
{
    std::vector<uint32_t> values;
    for (const ParameterBinding& f : block.FieldList())
        values.push_back(*block.MemberOf<uint32_t>(f));
    return values;
}

TEST(ParameterLayout, BeforeAnyLayoutNothingIsAddressed)
{
    C block;
    // The ids are declared from the start; a layout pass only fills in their addresses and
    // attributes.
    for (const auto& [id, entry] : block.Entries()) {
        EXPECT_EQ(entry.address, 0u) << std::hex << id;
        EXPECT_EQ(entry.subIndex, 0u);
    }
    EXPECT_TRUE(block.FieldList().empty());
    EXPECT_EQ(block.ReadEntryId(), 0u);
    EXPECT_TRUE(block.PackValues(C::kBlockId, {}).empty());

    // The list is appended to, not replaced: the 7 stays in front of the levels 1 and 2.
    std::vector<uint32_t> levels{7};
    EXPECT_EQ(block.ListSectionTables(levels), 1u);
    EXPECT_EQ(levels, (std::vector<uint32_t>{7, 1, 2}));
    EXPECT_FALSE(block.MarksProjectModified());
    EXPECT_EQ(block.BlockId(), C::kBlockId);
}

TEST(ParameterLayout, SerialColumnAddressesEveryRowAndListsOneFieldPerSubIndex)
{
    C block;
    // No link is given, which selects the serial column.
    block.ApplySectionLayout(1, false);

    const ParameterEntry& serialOnly = block.Entries().at(C::kSerialOnly);
    EXPECT_EQ(serialOnly.address, 0x51u);
    EXPECT_EQ(serialOnly.subIndex, 2u);
    EXPECT_EQ(serialOnly.binding.section, "Columns");

    // kTwinHigh shares sub-index 4 with kTwinLow; the lower id takes the place.
    EXPECT_EQ(block.Entries().at(C::kTwinHigh).subIndex, 4u);
    // One value for each sub-index. The 14 is missing because its row lost the shared sub-index 4
    // to the lower id.
    EXPECT_EQ(FieldMembers(block), (std::vector<uint32_t>{10, 11, 12, 13, 15, 16}));

    // The block is requested through the entry with the highest sub-index that allows the
    // direction. At level 1 the same entry serves for reading and writing.
    EXPECT_EQ(block.ReadEntryId(), C::kOnlyInLevel1);
    EXPECT_EQ(block.WriteEntryId(), C::kOnlyInLevel1);
}

TEST(ParameterLayout, AttributesComeFromTheLayoutRow)
{
    C block;
    block.ApplySectionLayout(1, false);

    const ParameterEntry& both = block.Entries().at(C::kBoth);
    // Stops here if the count is wrong, as the next lines index the list.
    ASSERT_EQ(both.binding.keyNames.size(), 2u);
    EXPECT_EQ(both.binding.keyNames[0], "Both");
    EXPECT_EQ(both.binding.keyNames[1], "B");
    EXPECT_EQ(both.binding.validation, 1u);
    EXPECT_EQ(both.binding.minimum.AsInt32(), 1);
    EXPECT_EQ(both.binding.maximum.AsInt32(), 100);
    EXPECT_EQ(both.access, 3u);
    EXPECT_EQ(both.firstBit, 16u);
    EXPECT_EQ(both.lastBit, 16u);

    const ParameterEntry& readOnly = block.Entries().at(C::kReadOnly);
    // Access 1 allows reading only, 2 writing only and 3 both.
    EXPECT_EQ(readOnly.access, 1u);
    EXPECT_EQ(readOnly.description, "Read Only");
    ASSERT_EQ(readOnly.binding.listValues.size(), 3u);
    EXPECT_EQ(readOnly.binding.listValues[2].AsUint32(), 4u);

    EXPECT_EQ(block.Entries().at(C::kWriteOnly).pdoMappable, 1);
    EXPECT_EQ(block.Entries().at(C::kWriteOnly).binding.wireType, 1u);
}

// Applies level 1 first so that the row has real attributes to lose. A pass that merely skipped
// missing rows would leave the level 1 address standing.
TEST(ParameterLayout, AnIdMissingFromTheLayoutIsUnavailable)
{
    C block;
    block.ApplySectionLayout(1, false);
    block.ApplySectionLayout(2, false);

    const ParameterEntry& gone = block.Entries().at(C::kOnlyInLevel1);
    EXPECT_EQ(gone.address, 0u);
    EXPECT_EQ(gone.access, 0u);
    EXPECT_EQ(gone.subIndex, 0u);
    // Scale 1 and unit class 1 are the values of an entry without a row, not leftovers from level
    // 1.
    EXPECT_EQ(gone.binding.scale, 1.0);
    EXPECT_EQ(gone.binding.unitClass, 1u);
    EXPECT_EQ(FieldMembers(block), (std::vector<uint32_t>{10, 11, 12, 13, 15}));
    // Readable sub-indices 1..4 remain; the tie at 4 goes to the later id.
    EXPECT_EQ(block.ReadEntryId(), C::kTwinHigh);
    // Reading and writing now differ: the write-only row at sub-index 5 lies above the highest
    // readable one.
    EXPECT_EQ(block.WriteEntryId(), C::kWriteOnly);
    // Four readable sub-indices of two bytes make 8; the write-only field, though listed, is not
    // counted.
    EXPECT_EQ(block.GetDataSize(C::kBlockId), 8u);
}

// Only CAN_KVASER and POWER_LINK take the CAN column, and forcing serial overrides even these. A
// row without a CAN address is cleared as if it were missing from the layout.
TEST(ParameterLayout, CanLinksUseTheCanColumnUnlessSerialIsForced)
{
    struct Case {
        PELLIX_COMMUNICATION_INTERFACES link;
        bool forceSerial;
        bool can;
    };
    const Case cases[] = {
        {CAN_KVASER, false, true}, {POWER_LINK, false, true}, {CAN_KVASER, true, false},
        {RS_232, false, false},    {SYNQ_NET, false, false},  {COMM_GATEWAY, false, false},
        {ETHERNET, false, false},  {RS_485, false, false},    {USB, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        C block;
        FixedLink link(c.link);
        block.ApplySectionLayout(1, c.forceSerial, &link);
        const ParameterEntry& serialOnly = block.Entries().at(C::kSerialOnly);
        const ParameterEntry& both = block.Entries().at(C::kBoth);
        if (c.can) {
            EXPECT_EQ(both.address, 0x2051u);
            EXPECT_EQ(serialOnly.address, 0u);
            EXPECT_EQ(serialOnly.subIndex, 0u);
            EXPECT_TRUE(serialOnly.binding.section.empty());
            // The 11 of kSerialOnly drops out, leaving five fields.
            EXPECT_EQ(FieldMembers(block), (std::vector<uint32_t>{10, 12, 13, 15, 16}));
        } else {
            EXPECT_EQ(both.address, 0x51u);
            EXPECT_EQ(serialOnly.address, 0x51u);
            EXPECT_EQ(block.FieldList().size(), 6u);
        }
    }
}

// One block taken through a sequence of passes: each leaves the layout its
// own level and column give, whatever the block stood in before (a pass at
// the layout it already stands in may be skipped, no other).
TEST(ParameterLayout, EachPassLeavesItsOwnLayout)
{
    // kForcedSerial uses the same link and level as kCan and differs in the flag alone.
    // kUnregistered asks for level 5, for which the block has no layout.
    enum Step { kCan, kSerial, kForcedSerial, kClear, kUnregistered };
    struct Case {
        Step step;
        // The address of kSerialOnly shows which column is in force: 0x51 for serial, 0 for CAN or
        // for no layout at all.
        uint32_t serialOnlyAddress;
        std::size_t fields;
    };
    // The order is the test. CAN comes twice to allow a skipped pass, then forced serial on the
    // same link, which must not be skipped. Later steps return to a layout after a clear and after
    // the unregistered level, where a stale note of the last layout would wrongly skip the pass.
    const Case cases[] = {
        {kCan, 0u, 5u},   {kCan, 0u, 5u},       {kForcedSerial, 0x51u, 6u}, {kCan, 0u, 5u},       {kSerial, 0x51u, 6u},
        {kClear, 0u, 0u}, {kSerial, 0x51u, 6u}, {kUnregistered, 0u, 0u},    {kSerial, 0x51u, 6u}, {kClear, 0u, 0u},
        {kCan, 0u, 5u},
    };
    // One block for all steps; a new one in each turn would have no former layout to carry over.
    C block;
    const FixedLink can(CAN_KVASER);
    const FixedLink serial(RS_232);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        switch (c.step) {
        case kCan:
            block.ApplySectionLayout(1, false, &can);
            break;
        case kSerial:
            block.ApplySectionLayout(1, false, &serial);
            break;
        case kForcedSerial:
            block.ApplySectionLayout(1, true, &can);
            break;
        case kClear:
            block.ClearLayout();
            break;
        case kUnregistered:
            block.ApplySectionLayout(5, false, &serial);
            break;
        }
        EXPECT_EQ(block.Entries().at(C::kSerialOnly).address, c.serialOnlyAddress);
        EXPECT_EQ(block.FieldList().size(), c.fields);
        // An entry to read exists exactly when fields are listed.
        EXPECT_EQ(block.ReadEntryId() != 0, c.fields != 0);
    }
}

TEST(ParameterLayout, ClearingOrAnUnregisteredLevelLeavesNothingToTransfer)
{
    // Both ways start from a filled layout and must end in the same empty state.
    for (bool clear : {true, false}) {
        C block;
        block.ApplySectionLayout(1, false);
        if (clear)
            block.ClearLayout();
        else
            block.ApplySectionLayout(5, false);
        EXPECT_EQ(block.Entries().at(C::kBoth).address, 0u);
        EXPECT_EQ(block.ReadEntryId(), 0u);
        EXPECT_EQ(block.WriteEntryId(), 0u);
        EXPECT_TRUE(block.FieldList().empty());
        EXPECT_EQ(block.GetDataSize(C::kBlockId), 0u);
        EXPECT_TRUE(block.PackValues(C::kBlockId, {}).empty());
    }
}

// The layout binds ids to members. If a copy kept bindings to the original's members, setting its
// value would change the original, so both objects are checked after one write.
TEST(ParameterLayout, ACopiedBlockWorksOnItsOwnMembers)
{
    C original;
    original.ApplySectionLayout(1, false);
    C copy = original;
    ASSERT_EQ(copy.SetRawValue(C::kBoth, 99, {}), kBlockOk);
    EXPECT_EQ(original.slots[0], 10u);
    EXPECT_EQ(copy.slots[0], 99u);
    // Packing follows the bindings too: 99 and 10 each go out as a 16-bit word, low byte first.
    EXPECT_EQ(copy.PackValues(C::kBoth, {}), (ByteList{99, 0}));
    EXPECT_EQ(original.PackValues(C::kBoth, {}), (ByteList{10, 0}));

    // Assignment carries the values over as well, so the 10 becomes 99.
    original = copy;
    EXPECT_EQ(original.slots[0], 99u);
}

// The block id stands for a different entry in each direction. At level 2 that is sub-index 4 for
// reading and 5 for writing, which makes a mixed-up direction visible.
TEST(ParameterLayout, RequestInfoTranslatesTheBlockId)
{
    C block;
    block.ApplySectionLayout(2, false);
    EXPECT_EQ(block.GetRequestInfo(C::kBlockId, true).subIndex, 4u);   // kTwinHigh
    EXPECT_EQ(block.GetRequestInfo(C::kBlockId, false).subIndex, 5u);  // kWriteOnly
    EXPECT_EQ(block.GetRequestInfo(C::kBlockId, false).access, 2u);

    // An undeclared id gives a blank entry, whose access 0 permits neither direction.
    const ParameterEntry none = block.GetRequestInfo(0x7F00FF, true);
    EXPECT_EQ(none.address, 0u);
    EXPECT_EQ(none.access, 0u);
    EXPECT_EQ(none.subIndex, 0u);

    // GetEntryInfo does not translate the block id.
    EXPECT_TRUE(block.GetEntryInfo(C::kBlockId).keyNames.empty());
    EXPECT_FALSE(block.GetEntryInfo(C::kBlockId).member.IsBound());
    EXPECT_EQ(block.GetEntryInfo(C::kTwinLow).keyNames.front(), "Twin");
}

}  // namespace
