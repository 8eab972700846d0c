/*
 * Binds eight parameter ids to two 16-bit request words, so that a word can be reached whole or by
 * bit field. The member table says which word an id uses, and the layout rows say which sub index
 * and bits. The two tables are tied together by id, so an id added to one needs its entry in the
 * other.
 */
#include "server/blocks/ActiveModeSelectionRequest.h"

#include "server/params/ParameterTables.h"

namespace {
namespace active_mode_selection_request {

using B = CActiveModeSelectionRequest;

// Several ids share one member; the bit ranges in kLayout set them apart. With requestWord1 at
// 0x0035, 0x700001 stands for bit 0, which is 1, 0x700002 for bits 1 to 3, which hold 2, and
// 0x700003 for bits 4 to 7, which hold 3.
constexpr MemberDecl kMembers[] = {
    {0x700000, wire::kU16, wire::kBitField, Member<&B::requestWord1>},
    {0x700001, wire::kU16, wire::kBitField, Member<&B::requestWord1>},
    {0x700002, wire::kU16, wire::kBitField, Member<&B::requestWord1>},
    {0x700003, wire::kU16, wire::kBitField, Member<&B::requestWord1>},
    {0x700004, wire::kU16, wire::kBitField, Member<&B::requestWord1>},
    {0x700005, wire::kU16, wire::kBitField, Member<&B::requestWord1>},
    {0x700006, wire::kU16, wire::kBitField, Member<&B::requestWord2>},
    {0x700007, wire::kU16, wire::kBitField, Member<&B::requestWord2>},
};

constexpr LayoutRow kCommon = Row().Object(0x20D1, 0xD1).Access(3).Range(0, 65535);

// Bit 15 of word 1 and bits 8 to 15 of word 2 belong to no field here; they are covered by the
// whole-word ids alone.
constexpr auto kLayout = MakeLayout(kCommon, {
                                                 Row(0x700000).Sub(1),               // the whole first request word
                                                 Row(0x700001).Sub(1).Bits(0, 0),    // loop configuration
                                                 Row(0x700002).Sub(1).Bits(1, 3),    // control-loop configuration
                                                 Row(0x700003).Sub(1).Bits(4, 7),    // command profiler
                                                 Row(0x700004).Sub(1).Bits(8, 12),   // source modifier
                                                 Row(0x700005).Sub(1).Bits(13, 14),  // loop offset source
                                                 Row(0x700006).Sub(2),               // the whole second request word
                                                 Row(0x700007).Sub(2).Bits(0, 7),    // command source
                                             });

constexpr LayoutLevel kLevels[] = {{48, kLayout}};

constexpr BlockTables kTables =
    DeclareBlock({.blockId = CActiveModeSelectionRequest::kBlockId, .members = kMembers, .levels = kLevels});

}  // namespace active_mode_selection_request
}  // namespace

CActiveModeSelectionRequest::CActiveModeSelectionRequest() : CParameterData(active_mode_selection_request::kTables) {}

CActiveModeSelectionRequest::~CActiveModeSelectionRequest() = default;
