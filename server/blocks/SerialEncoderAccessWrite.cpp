#include "server/blocks/SerialEncoderAccessWrite.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CSerialEncoderAccessWrite::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CSerialEncoderAccessWrite::CSerialEncoderAccessWrite() : CParameterData(kTables) {}
