/*
 * Describes eight signed 16-bit test values of object 0x20FA, which the program holds as doubles.
 * The member table ties each id to one element of testValues, and the layout lists the same ids
 * for the drive side. Both are joined in one constant table set that the constructor passes to the
 * base class.
 */
#include "server/blocks/InternalCLValues.h"

#include "server/params/ParameterTables.h"

namespace {
namespace internal_cl_values {

using B = CInternalCLValues;

// The low digits of an id equal the array index, so 0x90005 lands in testValues[5]. An index that
// repeats would make two ids share one element.
constexpr MemberDecl kMembers[] = {
    {0x90000, wire::kS16, wire::kDouble, MemberAt<&B::testValues>(0)},
    {0x90001, wire::kS16, wire::kDouble, MemberAt<&B::testValues>(1)},
    {0x90002, wire::kS16, wire::kDouble, MemberAt<&B::testValues>(2)},
    {0x90003, wire::kS16, wire::kDouble, MemberAt<&B::testValues>(3)},
    {0x90004, wire::kS16, wire::kDouble, MemberAt<&B::testValues>(4)},
    {0x90005, wire::kS16, wire::kDouble, MemberAt<&B::testValues>(5)},
    {0x90006, wire::kS16, wire::kDouble, MemberAt<&B::testValues>(6)},
    {0x90007, wire::kS16, wire::kDouble, MemberAt<&B::testValues>(7)},
};

// The attributes common to all the values sit in the first row, so the rows below need only their
// ids. With a scale of 1.0 a raw -5 reads as -5.0, and a double holds every 16-bit value exactly.
constexpr auto kLayout = MakeLayout(Row().Object(0x20FA, 0xFA).Access(1).Scale(1.0).Unit(1), {
                                                                                                 Row(0x90000),
                                                                                                 Row(0x90001),
                                                                                                 Row(0x90002),
                                                                                                 Row(0x90003),
                                                                                                 Row(0x90004),
                                                                                                 Row(0x90005),
                                                                                                 Row(0x90006),
                                                                                                 Row(0x90007),
                                                                                             });

constexpr LayoutLevel kLevels[] = {{1, kLayout}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace internal_cl_values
}  // namespace

CInternalCLValues::CInternalCLValues() : CParameterData(internal_cl_values::kTables) {}
