/*
 * Ties a byte list to object 0x20E0 with one layout from level 36, and hands the tables to the
 * CParameterData base.
 */
#include "server/blocks/UserMemoryStorage.h"

#include "server/params/ParameterTables.h"

namespace {
namespace user_memory_storage {

using B = CUserMemoryStorage;

// The member is a list of free length that starts empty; the window size is a matter of the wire
// type named here and of kWindowBytes, not of dataBytes itself.
constexpr MemberDecl kMembers[] = {
    {0x680000, wire::kBytes64, wire::kBytes64, Member<&B::dataBytes>},
};

constexpr auto kLevel36 = MakeLayout(Row().Object(0x20E0, 0xE0).Access(3).BlockTransfer(), {
                                                                                               Row(0x680000),
                                                                                           });

constexpr LayoutLevel kLevels[] = {{36, kLevel36}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace user_memory_storage
}  // namespace

CUserMemoryStorage::CUserMemoryStorage() : CParameterData(user_memory_storage::kTables) {}
