#pragma once

namespace qvx_drive {

// The drive's storage areas: 0 user storage, 1 dynamic step, 2 motion
// program. Sizes and lengths in bytes.
class IStorageTransfer {
public:
    // The area's capacity; 0 for an unknown area.
    virtual int GetStorageSize(int area) = 0;
    // The bytes the drive holds in the area; 0 when not known.
    virtual int GetStorageLength(int area) = 0;
    // Reads `bytes` bytes of the area into `buffer`, which holds at least
    // `bytes` rounded up to an even count.
    virtual bool GetStorage(int area, void* buffer, int bytes) = 0;
    virtual bool PutStorage(int area, const void* buffer, int bytes) = 0;

protected:
    ~IStorageTransfer() = default;
};

}  // namespace qvx_drive
