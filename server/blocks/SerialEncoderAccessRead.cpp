#include "server/blocks/SerialEncoderAccessRead.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CSerialEncoderAccessRead::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CSerialEncoderAccessRead::CSerialEncoderAccessRead() : CParameterData(kTables) {}
