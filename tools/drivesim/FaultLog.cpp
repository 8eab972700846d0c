/*
 * Answers reads of the record block from a list of records in memory. Each read, serial or
 * CANopen, takes the number of its first record from the page selector in the drive's image, then
 * builds the bytes under the lock. The read callbacks share the State and hold no pointer to the
 * log itself, but they do point to the drive, which must outlive the log.
 */
#include "tools/drivesim/FaultLog.h"

#include <mutex>

#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {
namespace fault_log {

constexpr std::uint16_t kEmptyHeader = 0xFFFF;
constexpr std::uint16_t kRecordObject = 0x2000 + FaultLog::kRecordIndex;
// From this level the drive serves one record a read.
constexpr std::uint32_t kOneRecordLevel = 3;
constexpr std::size_t kRecordsOnFirstFirmware = 7;

}  // namespace fault_log
}  // namespace

struct FaultLog::State {
    explicit State(std::size_t perRead) : recordsPerRead(perRead) {}

    // Takes no lock: the caller must hold it already, since one thread can't lock this mutex
    // twice.
    Record At(std::size_t number) const
    {
        if (number < records.size())
            return records[number];
        Record empty{};
        empty[0] = fault_log::kEmptyHeader;
        return empty;
    }

    // The records of one read from `first` on, little-endian words.
    std::vector<std::uint8_t> Page(std::size_t first) const
    {
        // One record makes 32 bytes, seven make 224. Places past the end of the list hold empty
        // records, so the length does not depend on the list.
        std::vector<std::uint8_t> bytes;
        for (std::size_t r = 0; r < recordsPerRead; ++r)
            for (const std::uint16_t word : At(first + r)) {
                bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(word >> 8));
            }
        return bytes;
    }

    mutable std::mutex lock;
    // Fixed at construction, which lets RecordsPerRead read it without the lock.
    const std::size_t recordsPerRead;
    std::vector<Record> records;
};

FaultLog::FaultLog(DriveSimulator& drive, std::uint32_t featureLevel)
    : drive_(drive),
      s_(std::make_shared<State>(featureLevel < fault_log::kOneRecordLevel ? fault_log::kRecordsOnFirstFirmware : 1))
{
    std::shared_ptr<State> s = s_;
    DriveSimulator* d = &drive;
    drive.SetReadHandler(kRecordIndex, [s, d](const Request& request) {
        const std::vector<std::uint8_t> page = d->GetBlockImage(kPageIndex).value_or(std::vector<std::uint8_t>{});
        // The selector counts records, not pages: at seven a read, 1 gives records 1 to 7. It is
        // little-endian, so bytes 0x05 0x01 name record 261. A missing or short selector block
        // means record 0.
        const std::size_t first = page.size() >= 2 ? static_cast<std::size_t>(page[0] | page[1] << 8) : 0;
        Answer answer;
        {
            std::lock_guard guard(s->lock);
            answer.data = s->Page(first);
        }
        // The leading fields of the page the request covers.
        answer.data.resize(std::size_t{request.words} * 2, 0);
        return answer;
    });
}

FaultLog::~FaultLog()
{
    drive_.SetReadHandler(kRecordIndex, {});
}

void FaultLog::SetRecords(std::vector<Record> records)
{
    std::lock_guard guard(s_->lock);
    s_->records = std::move(records);
}

void FaultLog::ServeCan(CanOpenNode& node)
{
    std::shared_ptr<State> s = s_;
    DriveSimulator* d = &drive_;
    served_.Serve(node, fault_log::kRecordObject, 1,
                  [s, d](std::vector<std::uint8_t>* value) -> std::uint32_t {
                      // Looked up at each transfer, because the selector may change between reads.
                      const std::vector<std::uint8_t> page =
                          d->GetBlockImage(kPageIndex).value_or(std::vector<std::uint8_t>{});
                      const std::size_t first = page.size() >= 2 ? static_cast<std::size_t>(page[0] | page[1] << 8) : 0;
                      // The whole page goes out here, whereas the serial answer is cut or
                      // zero-filled to the words requested.
                      std::lock_guard guard(s->lock);
                      *value = s->Page(first);
                      return 0;
                  },
                  {});
}

std::size_t FaultLog::RecordsPerRead() const
{
    return s_->recordsPerRead;
}

FaultLog::Record FaultLog::RecordAt(std::size_t number) const
{
    std::lock_guard guard(s_->lock);
    return s_->At(number);
}

}  // namespace drivesim
