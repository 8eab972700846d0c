/*
 * Ties the four members of the serial encoder command block to their parameter ids and describes,
 * per firmware level, which of them travel to the drive. The tables are built at compile time, and
 * the constructor at the end only hands them to CParameterData.
 */
#include "server/blocks/SerialEncoderAccessWrite.h"

#include "server/params/ParameterTables.h"

namespace {
namespace serial_encoder_access_write {

using B = CSerialEncoderAccessWrite;

constexpr MemberDecl kMembers[] = {
    {0x690000, wire::kU16, wire::kU16, Member<&B::commandCode>},
    {0x690001, wire::kU16, wire::kU16, Member<&B::memoryAddress>},
    {0x690002, wire::kU16, wire::kU16, Member<&B::wordCount>},
    {0x690003, wire::kU16, wire::kU16, Member<&B::dataWord>},
};

// Level 37 knows the command word but gives the block no address.
constexpr auto kLevel37 = MakeLayout(Row().Object(0, 0).Access(3).BlockTransfer(), {
                                                                                       Row(0x690000).Sub(0),
                                                                                   });

// The rows stand in wire order, so a block write carries the command code first and the data word
// last.
constexpr auto kLevel38 = MakeLayout(Row().Object(0x20D9, 0xD9).Access(3).BlockTransfer(), {
                                                                                               Row(0x690000),
                                                                                               Row(0x690001),
                                                                                               Row(0x690002),
                                                                                               Row(0x690003),
                                                                                           });

// An entry holds from its level up to the next entry, so level 37 gets the command-only row and
// levels from 38 get all four.
constexpr LayoutLevel kLevels[] = {{37, kLevel37}, {38, kLevel38}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace serial_encoder_access_write
}  // namespace

CSerialEncoderAccessWrite::CSerialEncoderAccessWrite() : CParameterData(serial_encoder_access_write::kTables) {}
