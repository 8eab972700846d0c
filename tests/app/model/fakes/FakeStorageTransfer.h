#pragma once

#include "app/model/transfer/IStorageTransfer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qvx_test {

// The drive's three storage areas in memory: a capacity and the bytes held
// per area, failures to inject, and the calls with the byte counts passed.
class FakeStorageTransfer : public qvx_drive::IStorageTransfer {
public:
    static constexpr int kAreas = 3;
    struct Area {
        int size = 0;                // capacity answered by GetStorageSize
        std::vector<uint8_t> bytes;  // what the drive holds; its size is the length
        bool failGet = false;
        bool failPut = false;
        int length = -1;  // when not -1, the length answered instead
    };
    struct Call {
        char operation;  // 'S' size, 'L' length, 'G' get, 'P' put
        int area;
        int bytes;
    };

    virtual ~FakeStorageTransfer() = default;

    Area& GetArea(int area) { return m_areas[static_cast<std::size_t>(area)]; }
    const std::vector<Call>& Log() const { return m_log; }
    int CountCalls(char operation, int area) const;
    void ClearLog() { m_log.clear(); }

    int GetStorageSize(int area) override;
    int GetStorageLength(int area) override;
    bool GetStorage(int area, void* buffer, int bytes) override;
    bool PutStorage(int area, const void* buffer, int bytes) override;

private:
    bool IsArea(int area) const { return area >= 0 && area < kAreas; }

    std::array<Area, kAreas> m_areas;
    std::vector<Call> m_log;
};

}  // namespace qvx_test
