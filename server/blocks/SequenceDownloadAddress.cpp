/*
 * Binds one unsigned 32-bit member to parameter 0x6B0000 through tables built at compile time,
 * which the constructor hands to CParameterData.
 */
#include "server/blocks/SequenceDownloadAddress.h"

#include "server/params/ParameterTables.h"

namespace {
namespace sequence_download_address {

using B = CSequenceDownloadAddress;

constexpr MemberDecl kMembers[] = {
    {0x6B0000, wire::kU32, wire::kU32, Member<&B::address>},
};

constexpr auto kLevel47 = MakeLayout(Row().Object(0x20DD, 0xDD).Access(3), {
                                                                               Row(0x6B0000),
                                                                           });

// The only layout is keyed 47, so no lower level is given one; a changed layout would need a
// further entry here.
constexpr LayoutLevel kLevels[] = {{47, kLevel47}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace sequence_download_address
}  // namespace

CSequenceDownloadAddress::CSequenceDownloadAddress() : CParameterData(sequence_download_address::kTables) {}
