/*
 * Gives the inherited image queue its own id, drive object and level, through the base constructor
 * that takes tables.
 */
#include "server/blocks/FpgaFirmwareBurnData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace fpga_firmware_burn_data {

using B = CFpgaFirmwareBurnData;

constexpr MemberDecl kMembers[] = {
    {B::kImageId, wire::kImage, wire::kImage, Member<&CFirmwareBurnData::currentBlock>},
};

constexpr auto kLevel20 = MakeLayout(Row().Object(0x2089, 0x89).Access(2), {Row(B::kImageId)});

// With 20 as the only level, firmware of a lower feature level finds no layout here.
constexpr LayoutLevel kLevels[] = {{20, kLevel20}};

constexpr BlockTables kTables = DeclareBlock({.blockId = B::kBlockId, .members = kMembers, .levels = kLevels});

}  // namespace fpga_firmware_burn_data
}  // namespace

CFpgaFirmwareBurnData::CFpgaFirmwareBurnData() : CFirmwareBurnData(fpga_firmware_burn_data::kTables) {}
