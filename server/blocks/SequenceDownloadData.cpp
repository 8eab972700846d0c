/*
 * Binds a byte list to parameter 0x6C0000 as a 256-byte value, with CParameterData working from
 * the tables passed by the constructor.
 */
#include "server/blocks/SequenceDownloadData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace sequence_download_data {

using B = CSequenceDownloadData;

// The member is a ByteList, so its type does not fix the length at 256; SetMessageBytes stores
// whatever length it is given.
constexpr MemberDecl kMembers[] = {
    {0x6C0000, wire::kBytes256, wire::kBytes256, Member<&B::dataBytes>},
};

constexpr auto kLevel47 = MakeLayout(Row().Object(0x20DE, 0xDE).Access(3), {
                                                                               Row(0x6C0000),
                                                                           });

constexpr LayoutLevel kLevels[] = {{47, kLevel47}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace sequence_download_data
}  // namespace

CSequenceDownloadData::CSequenceDownloadData() : CParameterData(sequence_download_data::kTables) {}
