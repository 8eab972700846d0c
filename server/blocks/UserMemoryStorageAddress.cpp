/*
 * Exposes two unsigned 32-bit pointers of object 0x20DF in one layout from level 36.
 */
#include "server/blocks/UserMemoryStorageAddress.h"

#include "server/params/ParameterTables.h"

namespace {
namespace user_memory_storage_address {

using B = CUserMemoryStorageAddress;

// The two members are separate in memory but travel together when the write pointer is written. To
// move the write pointer alone, readPointer must first hold the drive's current read position, or
// that position changes as well.
constexpr MemberDecl kMembers[] = {
    {0x670000, wire::kU32, wire::kU32, Member<&B::readPointer>},
    {0x670001, wire::kU32, wire::kU32, Member<&B::writePointer>},
};

constexpr auto kLevel36 = MakeLayout(Row().Object(0x20DF, 0xDF).Access(3), {
                                                                               Row(0x670000),
                                                                               Row(0x670001),
                                                                           });

constexpr LayoutLevel kLevels[] = {{36, kLevel36}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace user_memory_storage_address
}  // namespace

CUserMemoryStorageAddress::CUserMemoryStorageAddress() : CParameterData(user_memory_storage_address::kTables) {}
