#include "server/firmware/FirmwareBurn.h"

#include <atomic>

namespace {

std::atomic<CFirmwareBurn*> newestBurn{nullptr};

}  // namespace

CFirmwareBurn* GetNewestFirmwareBurn()
{
    return newestBurn;
}

CFirmwareBurn::CFirmwareBurn()
{
    newestBurn = this;
}

CFirmwareBurn::~CFirmwareBurn()
{
    CFirmwareBurn* self = this;
    newestBurn.compare_exchange_strong(self, nullptr);
}

void CFirmwareBurn::BurnFirmwareFile(BURN_FIRMWARE_CODES* result, const std::string&, const std::string&, int32_t)
{
    {
        std::lock_guard guard(lock_);
        busy_ = 1;
    }
    PostStatus(ERRORS_UNABLE_TO_PROCESS_FILE, kNotAvailableText);
    *result = ERRORS_UNABLE_TO_PROCESS_FILE;
}

void CFirmwareBurn::PostStatus(int32_t code, std::string text)
{
    std::lock_guard guard(lock_);
    current_ = {code, std::move(text)};
    statuses_.push_back(current_);
}

std::pair<int32_t, std::string> CFirmwareBurn::GetNextStatus()
{
    std::lock_guard guard(lock_);
    if (statuses_.size() < 2) {
        // The last status stays current; the refused update is over.
        statuses_.clear();
        busy_ = 0;
        return current_;
    }
    std::pair<int32_t, std::string> oldest = std::move(statuses_.front());
    statuses_.pop_front();
    return oldest;
}

int32_t CFirmwareBurn::IsUpdateInProgress() const
{
    std::lock_guard guard(lock_);
    return busy_;
}

int32_t CFirmwareBurn::GetProgress() const
{
    std::lock_guard guard(lock_);
    return progress_;
}

void CFirmwareBurn::ForgetDriveFirmwareTexts()
{
    std::lock_guard guard(lock_);
    driveFirmwareText_.clear();
    workingFirmwareText_.clear();
}
