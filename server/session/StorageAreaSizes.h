#pragma once

// The control board's sizes of the drive's storage areas, as the session's
// project, transfer and storage operations read them.

#include <cstdint>

// File Storage Area Size: the user storage, in bytes.
inline constexpr uint32_t kFileStorageSizeId = 0x230015;
// Motion Engine Script Storage Area Size: the motion-engine storage, in
// bytes.
inline constexpr uint32_t kMotionEngineStorageSizeId = 0x23001D;

// The largest area the session keeps a copy of: a drive's or a project's
// size above it is no area the session can hold.
inline constexpr uint32_t kMaxStorageAreaSize = 1u << 20;

// A size names an area unless it is 0 or -1 (0xFFFFFFFF), or larger than
// the session holds.
inline bool IsStorageAreaSize(int32_t size)
{
    return size != 0 && size != -1 && static_cast<uint32_t>(size) <= kMaxStorageAreaSize;
}
