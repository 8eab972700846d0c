#pragma once

#include <cstdint>
#include <utility>

#include "server/params/ParameterData.h"

// One 256-byte window of the motion-engine storage (structure index 0x6C,
// from feature level 47), at the offset the sequence download address names.
class CSequenceDownloadData : public CParameterData {
public:
    static constexpr uint32_t kBlockId = 0x406C0000;
    static constexpr uint32_t kDataId = 0x6C0000;
    static constexpr uint32_t kWindowBytes = 256;

    CSequenceDownloadData();

    ByteList GetMessageBytes() const { return dataBytes; }
    void SetMessageBytes(ByteList bytes) { dataBytes = std::move(bytes); }

    ByteList dataBytes;  // 0x6C0000
};
