// Versions and project signatures: whether the project or the drive
// predates a release, whether the project was made for the drive's
// firmware, the conversion of a project to a release's layouts, and whether
// the drive's non-volatile memory holds the project's stored sets.
//
// The operations that look at the drive's values without disturbing the
// project copy the blocks concerned aside, read the drive and put the
// copies back. Every read they make is verified, and the copies go back
// only once each read has its final status, so that no late answer lands
// on the restored project.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>

#include "server/blocks/FirmwareFeatureTable.h"
#include "server/link/TicketStatus.h"
#include "server/session/DriveSession.h"
#include "server/session/StorageAreaSizes.h"
#include "server/store/DriveParameterStore.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kReleaseNumberId = 0x2C0009;
constexpr uint32_t kProjectVersionWordId = 0x2C000A;
constexpr uint32_t kVariantId = 0x2C000B;
constexpr uint32_t kConfigurationWordId = 0x2C000C;

constexpr uint32_t kTimeStampId = 0x660000;
constexpr uint32_t kNonAxisSignatureId = CDriveSignatureParameters::kNonAxisSignatureId;
constexpr uint32_t kAxisSignatureId = CDriveSignatureParameters::kAxisSignatureId;

// The stored sets in the order the comparison reads them, with their CRC
// values.
constexpr uint32_t kStoredSetBlocks[] = {0x40180000, 0x401D0000, 0x402D0000, 0x401E0000, 0x40240000, 0x40250000};
constexpr uint32_t kComparedValues[] = {
    kNonAxisSignatureId, kAxisSignatureId, 0x180015, 0x1D0049, 0x1E0030, 0x240011, 0x250017, 0x2D0076};

// The comparison's answer counts only when the drive confirms its last
// read within 150 pauses of 25 ms.
constexpr auto kSignatureAnswerWait = 150 * 25ms;
// Every ticket ends with a final status (the link's own time-outs and
// retries end it, and a stop abandons it); this only bounds a wait that
// would otherwise have none.
constexpr auto kFinalStatusWait = 10min;

struct Release {
    uint32_t level;
    const char* text;
};

// By ProjectVersions value; the newest release takes the newest level of
// the feature table.
constexpr Release kReleases[] = {{50, "7.0.0"}, {52, "7.1.0"}, {53, "7.2.0"}, {54, "7.3.0"}, {54, "7.3.2"}};

uint32_t ReleaseNumberOf(uint32_t level)
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    return static_cast<uint32_t>(GetMajorVersionOfLevel(table, level));
}

std::string ToUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool CDriveSession::IsVersionEarlierThan(int32_t version, uint32_t releaseNumber)
{
    // Only the three older releases can be later than a project: the newer
    // ones answer "not earlier" whatever the number.
    if (version < ProjectVersion_7_0 || version > ProjectVersion_7_2)
        return false;
    return releaseNumber < ReleaseNumberOf(kReleases[version].level);
}

bool CDriveSession::WaitFinalStatus(uint32_t ticket, int32_t* status)
{
    *status = 0;
    return ticket != 0 &&
           manager_->WaitTicketStatusUntil(ticket, std::chrono::steady_clock::now() + kFinalStatusWait, status);
}

char CDriveSession::IsProjectVersionEarlierThan(int32_t version)
{
    return IsVersionEarlierThan(version, static_cast<uint32_t>(GetStoreInt(kReleaseNumberId))) ? 1 : 0;
}

char CDriveSession::IsDriveProjectVersionEarlierThan(int32_t version)
{
    std::lock_guard storage(storageLock_);
    std::optional<CControlBoardFirmwareValues> saved;
    {
        std::lock_guard guard(store_->StoreLock());
        saved.emplace(store_->controlBoardFirmwareValues);
    }
    uint32_t ticket = 0;
    int32_t status = 0;
    // Whatever its status, the read has ended before the project's values
    // go back.
    if (QueueVerifiedRead(kReleaseNumberId, &ticket))
        WaitFinalStatus(ticket, &status);
    const bool earlier = IsVersionEarlierThan(version, static_cast<uint32_t>(GetStoreInt(kReleaseNumberId)));
    {
        std::lock_guard guard(store_->StoreLock());
        store_->controlBoardFirmwareValues = *saved;
    }
    return earlier ? 1 : 0;
}

int32_t CDriveSession::CompareTheProjectVersionAndTheDriveVersion()
{
    std::string project = store_->GetProjectVersionText();
    const std::string drive = store_->GetDriveVersionText();
    if (project.empty())
        project = drive;
    else
        project = ToUpper(project);
    return project == drive ? 1 : 0;
}

std::string CDriveSession::ReleaseFirmwareText(std::string firmwareText, const std::string& releaseText)
{
    // The release's version stands where the value migration reads the
    // version: the word after the last blank.
    if (const std::size_t nul = firmwareText.find('\0'); nul != std::string::npos)
        firmwareText.resize(nul);
    const std::size_t blank = firmwareText.rfind(' ');
    return blank == std::string::npos ? releaseText : firmwareText.substr(0, blank + 1) + releaseText;
}

char CDriveSession::ConvertProjectVersionTo(int32_t version)
{
    std::lock_guard storage(storageLock_);
    // A value beyond the table names no release.
    if (version < ProjectVersion_7_0 || version > ProjectVersionLatest)
        return 1;
    const Release& release = kReleases[version];
    const uint32_t number = ReleaseNumberOf(release.level);
    const auto current = static_cast<uint32_t>(GetStoreInt(kReleaseNumberId));
    if (version != ProjectVersionLatest && current >= number)
        return 1;

    std::string firmware;
    {
        std::lock_guard guard(store_->StoreLock());
        firmware = store_->controlBoardFirmwareValues.GetFirmwareVersion();
    }
    const std::string target = ReleaseFirmwareText(firmware, release.text);

    SetStoreInt(kReleaseNumberId, static_cast<int32_t>(number));
    SetStoreInt(kProjectVersionWordId, static_cast<int32_t>(number));
    char result = 0;
    if (store_->MigrateProjectData(store_->GetProjectVersionText(), target) == 0)
        result = 2;
    char numeric[64];
    std::snprintf(numeric, sizeof numeric, "%i %i %i %i", static_cast<int>(number), static_cast<int>(number),
                  static_cast<int>(GetStoreInt(kVariantId)), static_cast<int>(GetStoreInt(kConfigurationWordId)));
    store_->ApplyFirmwareVersion(numeric, false);
    {
        std::lock_guard guard(store_->StoreLock());
        store_->BroadcastResetValues(number);
    }
    store_->SetProjectVersionText(store_->GetDriveVersionText());
    return result;
}

int32_t CDriveSession::CompareCurrentProjectAndDriveProjectSignature()
{
    if (!IsAvailable(kTimeStampId))
        return -1;
    std::lock_guard storage(storageLock_);

    // The project's state, put back whatever the answer.
    uint32_t kept[std::size(kComparedValues)] = {};
    for (std::size_t i = 0; i < std::size(kComparedValues); ++i)
        kept[i] = static_cast<uint32_t>(GetStoreInt(kComparedValues[i]));
    std::optional<CDriveSignatureParameters> signatures;
    std::optional<CEncoderData> encoder;
    std::optional<CStoredUserUnits> userUnits;
    std::optional<CStoredMotorData2> motor2;
    std::optional<CStoredMotorData> motor;
    std::optional<CStoredSetupSoftwareData> setup;
    std::optional<CStoredUserParameters> userParameters;
    // The storage sizes are read from the drive, and a read of one value of
    // the control board block brings every value before it: the board
    // names the next project write checks against the drive's would become
    // the drive's own.
    std::optional<CControlBoardValues> controlBoard;
    {
        std::lock_guard guard(store_->StoreLock());
        controlBoard.emplace(store_->controlBoardValues);
        signatures.emplace(store_->driveSignatureParameters);
        encoder.emplace(store_->encoderData);
        userUnits.emplace(store_->storedUserUnits);
        motor2.emplace(store_->storedMotorData2);
        motor.emplace(store_->storedMotorData);
        setup.emplace(store_->storedSetupSoftwareData);
        userParameters.emplace(store_->storedUserParameters);
    }
    const std::vector<uint8_t> userStorage = userStorage_;
    const std::vector<uint8_t> motionEngineStorage = motionEngineStorage_;
    const bool userMemoryRead = userMemoryRead_;
    const bool motionEngineRead = motionEngineRead_;

    std::deque<uint32_t> tickets;
    for (const uint32_t block : kStoredSetBlocks) {
        uint32_t ticket = 0;
        if (QueueVerifiedRead(block, &ticket))
            tickets.push_back(ticket);
    }
    if (uint32_t ticket = 0; QueueVerifiedRead(kNonAxisSignatureId, &ticket))
        tickets.push_back(ticket);

    // The drive's user storage against the project's, as a project write
    // puts it into the drive: the area's bytes, zeros after the project's.
    bool storageEqual = true;
    const int32_t userSize = GetStoreInt(kFileStorageSizeId);
    if (HasStorageArea(kFileStorageSizeId) && userSize != 0 && IsStorageAreaSize(userSize)) {
        const auto size = static_cast<uint32_t>(userSize);
        std::vector<uint8_t> scratch(2 * std::size_t{size}, 0);
        if (GetStorage(UserStorage, size, scratch.data()) == 1) {
            std::vector<uint8_t> project(userStorage_.size(), 0);
            std::copy_n(userStorage.begin(), std::min(userStorage.size(), project.size()), project.begin());
            storageEqual = project == userStorage_;
        }
    }
    const int32_t motionSize = GetStoreInt(kMotionEngineStorageSizeId);
    if (HasStorageArea(kMotionEngineStorageSizeId) && IsStorageAreaSize(motionSize)) {
        std::vector<uint8_t> scratch(2 * static_cast<std::size_t>(motionSize), 0);
        GetStorage(MotionEngineStorage, static_cast<uint32_t>(motionSize), scratch.data());
    }

    // Sent after the reads above, the last read answers after them.
    bool confirmed = false;
    uint32_t last = 0;
    if (QueueVerifiedRead(kAxisSignatureId, &last)) {
        int32_t status = 0;
        const bool answered =
            manager_->WaitTicketStatusUntil(last, std::chrono::steady_clock::now() + kSignatureAnswerWait, &status);
        confirmed = answered && status == ticket_status::kSuccess;
        if (!answered)
            tickets.push_back(last);
    }
    // Their statuses decide nothing (a set the drive lacks is not sent);
    // only that each has ended, so that no answer comes after the restore.
    for (const uint32_t ticket : tickets) {
        int32_t status = 0;
        WaitFinalStatus(ticket, &status);
    }

    bool same = confirmed && storageEqual;
    for (std::size_t i = 0; same && i < std::size(kComparedValues); ++i)
        same = static_cast<uint32_t>(GetStoreInt(kComparedValues[i])) == kept[i];

    {
        std::lock_guard guard(store_->StoreLock());
        store_->controlBoardValues = *controlBoard;
        store_->driveSignatureParameters = *signatures;
        store_->encoderData = *encoder;
        store_->storedUserUnits = *userUnits;
        store_->storedMotorData2 = *motor2;
        store_->storedMotorData = *motor;
        store_->storedSetupSoftwareData = *setup;
        store_->storedUserParameters = *userParameters;
    }
    userStorage_ = userStorage;
    motionEngineStorage_ = motionEngineStorage;
    userMemoryRead_ = userMemoryRead;
    motionEngineRead_ = motionEngineRead;
    return same ? 1 : 0;
}
