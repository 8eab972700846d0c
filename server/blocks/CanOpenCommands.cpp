/*
 * Maps CANopen commands and readings to ids and, by firmware level, to CAN addresses. One member
 * table covers all the ids; three layouts each pick a subset, and kLevels switches among them,
 * returning to earlier ones at higher levels. An id without a row in the current layout has no
 * address there, so whether a value can be requested depends on the level. The constructor only
 * passes the tables to CParameterData.
 */
#include "server/blocks/CanOpenCommands.h"

#include "server/params/ParameterTables.h"

namespace {
namespace can_open_commands {

using B = CCanOpenCommands;

// 0x4D0001 and 0x4D000E share canPointQueue: layout A addresses the queue by the first id, layout
// B by the second, and both reach the same points. Torques and velocities are doubles over integer
// wire types, so their rows in layout C carry a scale.
constexpr MemberDecl kMembers[] = {
    {0x4D0000, wire::kU16, wire::kU16, Member<&B::statusWord>},
    {0x4D0001, wire::kPvtCan, wire::kPvtCan, Member<&B::canPointQueue>},
    {0x4D0002, wire::kU16, wire::kU16, Member<&B::rawFrameIdentifier>},
    {0x4D0003, wire::kU32, wire::kU32, Member<&B::maximumBufferSize>},
    {0x4D0004, wire::kU32, wire::kU32, Member<&B::actualBufferSize>},
    {0x4D0005, wire::kU8, wire::kU8, Member<&B::bufferOrganisation>},
    {0x4D0006, wire::kU32, wire::kU32, Member<&B::bufferPosition>},
    {0x4D0007, wire::kU8, wire::kU8, Member<&B::sizeOfDataRecord>},
    {0x4D0008, wire::kU8, wire::kU8, Member<&B::bufferClear>},
    {0x4D000B, wire::kU8, wire::kU8, Member<&B::networkCommand>},
    {0x4D000D, wire::kU8, wire::kU8, Member<&B::resetCommunication>},
    {0x4D000E, wire::kPvtCan, wire::kPvtCan, Member<&B::canPointQueue>},
    {0x4D000F, wire::kS16, wire::kDouble, Member<&B::targetTorque>},
    {0x4D0010, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(0)},
    {0x4D0011, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(1)},
    {0x4D0012, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(2)},
    {0x4D0013, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(3)},
    {0x4D0014, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(4)},
    {0x4D0015, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(5)},
    {0x4D0016, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(6)},
    {0x4D0017, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(7)},
    {0x4D0018, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(8)},
    {0x4D0019, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(9)},
    {0x4D001A, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(10)},
    {0x4D001B, wire::kU32, wire::kU32, MemberAt<&B::vendorWords>(11)},
    {0x4D001C, wire::kS16, wire::kDouble, Member<&B::torqueOffset>},
    {0x4D001D, wire::kS32, wire::kDouble, Member<&B::velocityOffset>},
    {0x4D001E, wire::kU8, wire::kU8, Member<&B::modesOfOperationDisplay>},
    {0x4D001F, wire::kS32, wire::kS32, Member<&B::positionActualValue>},
    {0x4D0020, wire::kS32, wire::kS32, Member<&B::followingErrorActualValue>},
    {0x4D0021, wire::kS32, wire::kDouble, Member<&B::velocityActualValue>},
    {0x4D0022, wire::kS32, wire::kDouble, Member<&B::velocityDemandValue>},
};

// Object 0x500 and object 1 are the raw-frame and network-management forms
// of the CAN link, not dictionary objects.
constexpr uint32_t kRawFrame = 0x500;
// The two ids that use it, 0x4D000B and 0x4D000D, also share sub-index 0, so the address alone
// doesn't tell them apart.
constexpr uint32_t kNetworkManagement = 1;
// A velocity count of 65536 becomes 1.0. Torque has only a 16-bit count, so 16384 becomes 0.25 and
// the magnitude can't exceed 0.5.
constexpr double kFixedPoint = PowerOfTwo(-16);

// Access is set per row because this layout mixes values read from the drive with commands sent to
// it. The second arguments of Object and Subs concern the serial links and stay 0 here.
constexpr auto kLayoutA =
    MakeLayout(Row(), {
                          Row(0x4D0000).Object(0x6041, 0).Subs(0, 0).Access(1),
                          Row(0x4D0001).Object(kRawFrame, 0).Subs(0, 0).Access(2),
                          Row(0x4D0002).Object(kRawFrame, 0).Subs(0, 0).Access(2).ReservedOption(),
                          Row(0x4D0003).Object(0x60C4, 0).Subs(1, 0).Access(1),
                          Row(0x4D0004).Object(0x60C4, 0).Subs(2, 0).Access(1),
                          Row(0x4D0005).Object(0x60C4, 0).Subs(3, 0).Access(1),
                          Row(0x4D0006).Object(0x60C4, 0).Subs(4, 0).Access(1),
                          Row(0x4D0007).Object(0x60C4, 0).Subs(5, 0).Access(1),
                          Row(0x4D0008).Object(0x60C4, 0).Subs(6, 0).Access(2),
                          Row(0x4D000B).Object(kNetworkManagement, 0).Subs(0, 0).Access(2),
                          Row(0x4D000D).Object(kNetworkManagement, 0).Subs(0, 0).Access(2),
                      });

// Adds the mode display and the actual position to the values of layout A. The rows are not in id
// order, so don't take the table as sorted.
constexpr auto kLayoutB = MakeLayout(
    Row(),
    {
        Row(0x4D0000).Object(0x6041, 0).Subs(0, 0).Access(1).PdoMappable().Describe("Status Word"),
        Row(0x4D001E).Object(0x6061, 0).Subs(0, 0).Access(1).PdoMappable().Describe("Modes Of Operation Display"),
        Row(0x4D001F).Object(0x6064, 0).Subs(0, 0).Access(1).PdoMappable().Describe("Position Actual Value"),
        Row(0x4D000E).Object(kRawFrame, 0).Subs(0, 0).Access(2),
        Row(0x4D0002).Object(kRawFrame, 0).Subs(0, 0).Access(2).ReservedOption(),
        Row(0x4D0003).Object(0x60C4, 0).Subs(1, 0).Access(1),
        Row(0x4D0004).Object(0x60C4, 0).Subs(2, 0).Access(1),
        Row(0x4D0005).Object(0x60C4, 0).Subs(3, 0).Access(1),
        Row(0x4D0006).Object(0x60C4, 0).Subs(4, 0).Access(1),
        Row(0x4D0007).Object(0x60C4, 0).Subs(5, 0).Access(1),
        Row(0x4D0008).Object(0x60C4, 0).Subs(6, 0).Access(2),
        Row(0x4D000B).Object(kNetworkManagement, 0).Subs(0, 0).Access(2),
        Row(0x4D000D).Object(kNetworkManagement, 0).Subs(0, 0).Access(2),
    });

// Access is the same for every row of layout C, so it is stated once here.
constexpr LayoutRow kCommonC = Row().Access(3);
// Shares no id with layouts A and B. vendorWords is split into two runs of six, elements 0 to 5 at
// object 0x3F2 and 6 to 11 at 0x3F3, each with sub-indices 1 and 4 to 8. Element 7 is therefore id
// 0x4D0017 at object 0x3F3, sub-index 4.
constexpr auto kLayoutC = MakeLayout(
    kCommonC,
    {
        Row(0x4D000F).Object(0x6071, 0).Subs(0, 0).Scale(kFixedPoint).Unit(0),
        Row(0x4D0010).Object(0x3F2, 0).Subs(1, 0),
        Row(0x4D0011).Object(0x3F2, 0).Subs(4, 0),
        Row(0x4D0012).Object(0x3F2, 0).Subs(5, 0),
        Row(0x4D0013).Object(0x3F2, 0).Subs(6, 0),
        Row(0x4D0014).Object(0x3F2, 0).Subs(7, 0),
        Row(0x4D0015).Object(0x3F2, 0).Subs(8, 0),
        Row(0x4D0016).Object(0x3F3, 0).Subs(1, 0),
        Row(0x4D0017).Object(0x3F3, 0).Subs(4, 0),
        Row(0x4D0018).Object(0x3F3, 0).Subs(5, 0),
        Row(0x4D0019).Object(0x3F3, 0).Subs(6, 0),
        Row(0x4D001A).Object(0x3F3, 0).Subs(7, 0),
        Row(0x4D001B).Object(0x3F3, 0).Subs(8, 0),
        Row(0x4D001C).Object(0x60B2, 0).Subs(0, 0).PdoMappable().Scale(kFixedPoint).Unit(0).Describe("Torque Offset"),
        Row(0x4D001D)
            .Object(0x60B1, 0)
            .Subs(0, 0)
            .PdoMappable()
            .Scale(kFixedPoint)
            .Unit(13)
            .Describe("Velocity Offset"),
        Row(0x4D0020).Object(0x60F4, 0).Subs(0, 0).PdoMappable(),
        Row(0x4D0022).Object(0x606B, 0).Subs(0, 0).PdoMappable().Scale(kFixedPoint).Unit(13),
        Row(0x4D0021).Object(0x606C, 0).Subs(0, 0).PdoMappable().Scale(kFixedPoint).Unit(13),
    });

// Level 12 falls under the entry for 11 and gets layout C, where the status word has no address;
// from 14 layout B brings it back. Layouts don't add up across levels, so a row has to be in each
// layout that needs it.
constexpr LayoutLevel kLevels[] = {
    {2, kLayoutA}, {5, kLayoutB}, {11, kLayoutC}, {14, kLayoutB}, {17, kLayoutA}, {19, kLayoutB},
};

// The levels above are family levels, so they can't be compared with the 25 and 37 of the cam
// blocks.
constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .usesFamilyLevels = 1,
});

}  // namespace can_open_commands
}  // namespace

CCanOpenCommands::CCanOpenCommands() : CParameterData(can_open_commands::kTables) {}
