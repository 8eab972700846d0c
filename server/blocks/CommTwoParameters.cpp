/*
 * Describes two kinds of second port with one member table: a fieldbus port with node address and
 * bit rate, and a network port with address and cycle settings. Each layout lists the members that
 * its firmware has, and the level table, read by family level, chooses among them. The constructor
 * hands the result to the base class.
 */
#include "server/blocks/CommTwoParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace comm_two_parameters {

using B = CCommTwoParameters;

constexpr MemberDecl kMembers[] = {
    {0x460000, wire::kU16, wire::kU16, Member<&B::driveAddress>},
    {0x460001, wire::kU16, wire::kU16, Member<&B::baudRate>},
    {0x460002, wire::kU32, wire::kU32, Member<&B::ipAddress>},
    {0x460003, wire::kU32, wire::kU32, Member<&B::ipAddressNetMask>},
    {0x460004, wire::kU32, wire::kU32, Member<&B::ipAddressGateway>},
    {0x460005, wire::kU16, wire::kU16, Member<&B::eplNodeId>},
    {0x460006, wire::kU32, wire::kU32, Member<&B::nmtCycleLength>},
    {0x460007, wire::kU16, wire::kU16, Member<&B::multipleCycleCount>},
};

constexpr LayoutRow kCommon = Row().Access(3).Section("Communication Two Parameters");

// The first entry is what a project save puts in place of a rate outside the list, so the two
// lists differ in more than the 0: a rate of 300 becomes 0 with this one and 50 with the next.
constexpr ValueCell kBitRatesA[] = {0, 50, 63, 83, 100, 125, 250, 500, 1000};
constexpr ValueCell kBitRatesB[] = {50, 63, 83, 100, 125, 250, 500, 1000};

// Over the serial link both values share object 6 and differ in sub-index, 1 and 2; on the
// fieldbus each has an object of its own.
constexpr auto kLayoutA =
    MakeLayout(kCommon, {
                            Row(0x460000).Object(0x100B, 6).Subs(0, 1).Keys("Drive Address").Range(0, 63),
                            Row(0x460001).Object(0x2100, 6).Subs(0, 2).Keys("Baud Rate").Accept(kBitRatesA),
                        });

constexpr auto kLayoutB =
    MakeLayout(kCommon, {
                            Row(0x460000).Object(0x100B, 6).Subs(0, 1).Keys("Drive Address").Range(0, 127),
                            Row(0x460001).Object(0x2100, 6).Subs(0, 2).Keys("Baud Rate").Accept(kBitRatesB),
                        });

// Firmware without the port: the two values exist but have no address.
constexpr auto kLayoutC = MakeLayout(kCommon, {
                                                  Row(0x460000).Object(0, 0),
                                                  Row(0x460001).Object(0, 0),
                                              });

// Object gives back a changed row and leaves kCommon as it was, so layouts A to C are not
// affected.
constexpr LayoutRow kCommonD = kCommon.Object(0x2006, 6);
// The u suffixes keep both bounds of a 32-bit range unsigned; 4294967295 does not fit a 32-bit
// int.
constexpr auto kLayoutD = MakeLayout(kCommonD, {
                                                   Row(0x460002).Keys("Ip Address").Range(0u, 4294967295u),
                                                   Row(0x460003).Keys("Ip Address Net Mask").Range(0u, 4294967295u),
                                                   Row(0x460004).Keys("Ip Address Gateway").Range(0u, 4294967295u),
                                                   Row(0x460005).Keys("EPL Node Id").Range(0, 65535),
                                                   Row(0x460006).Keys("NMT Cycle Length").Range(0u, 4294967295u),
                                                   Row(0x460007).Keys("Multiple Cycle Count").Range(0, 65535),
                                               });

// The layouts do not simply grow with the level: 14 to 18 have no port, 19 and 20 use layout D, 21
// and 22 again have none, and from 23 on layout D returns.
constexpr LayoutLevel kLevels[] = {
    {1, kLayoutA}, {4, kLayoutB}, {14, kLayoutC}, {17, kLayoutC}, {19, kLayoutD}, {21, kLayoutC}, {23, kLayoutD},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .usesFamilyLevels = 1,
});

}  // namespace comm_two_parameters
}  // namespace

CCommTwoParameters::CCommTwoParameters() : CParameterData(comm_two_parameters::kTables) {}
