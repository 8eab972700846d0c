#pragma once
// The drive's fault log behind its record block: the records a test
// supplies, sixteen words each (word 0 the header), served from the record
// that the page selector (serial index 0x9B, CANopen object 0x209B, its
// first word) names: seven records a read on the first firmware (levels 1
// and 2), one from level 3. A record beyond those supplied is empty: header
// 0xFFFF, the other words 0. On a CANopen node (ServeCan) a record read is
// one transfer of object 0x209C sub-index 1.
//
// Every member function may be called from any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/drivesim/CanOpenNode.h"

namespace drivesim {

class DriveSimulator;

class FaultLog {
public:
    static constexpr std::uint16_t kPageIndex = 0x9B;
    static constexpr std::uint16_t kRecordIndex = 0x9C;
    static constexpr std::size_t kRecordWords = 16;
    using Record = std::array<std::uint16_t, kRecordWords>;

    // Takes over the record block of `drive`, a drive of `featureLevel`.
    FaultLog(DriveSimulator& drive, std::uint32_t featureLevel);
    FaultLog(const FaultLog&) = delete;
    FaultLog& operator=(const FaultLog&) = delete;
    // Hands the block back to the drive's image (and the node's object).
    ~FaultLog();

    void SetRecords(std::vector<Record> records);
    // Serves the records on `node` too; `node` must outlive the log.
    void ServeCan(CanOpenNode& node);
    // Records a read delivers at the drive's level.
    std::size_t RecordsPerRead() const;
    // The record `number` as the drive serves it.
    Record RecordAt(std::size_t number) const;

private:
    struct State;

    DriveSimulator& drive_;
    std::shared_ptr<State> s_;
    CanObjectDevices served_;
};

}  // namespace drivesim
