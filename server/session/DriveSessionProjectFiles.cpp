// Project files through the session: the store's project readers and
// writers around the session's own two sections (the index sequence program
// and the user storage memory), and the project-file error events.

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "server/link/InterfaceSelector.h"
#include "server/projectfiles/KdfProjectReader.h"
#include "server/projectfiles/ProjectFileName.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "server/session/DriveSession.h"
#include "server/session/StorageAreaSizes.h"
#include "server/store/DriveParameterStore.h"
#include "server/store/ProjectFormatChoice.h"

namespace {

constexpr const char* kIndexSequenceSection = "Index Sequence Parameters";
constexpr const char* kIndexSequenceKey = "Index_Sequence_Program";
constexpr const char* kUserStorageSection = "User Storage Memory";
constexpr const char* kUserStorageKey = "User Storage";

constexpr uint32_t kSequenceDownloadAddressId = 0x6B0000;
constexpr uint32_t kProjectVersionWordId = 0x2C000A;
// Projects carry the user storage from this version word on.
constexpr int32_t kUserStorageVersion = 0x600;
// The user storage size assumed when the drive names none.
constexpr uint32_t kDefaultUserStorageSize = 8192;
// The drive's parameter-set signatures.
constexpr uint32_t kNonAxisSignatureId = 0x660003;
constexpr uint32_t kAxisSignatureId = 0x660004;
// The length in front of the user storage data.
constexpr std::size_t kLengthBytes = 4;

}  // namespace

bool CDriveSession::HoldsSignatures(const CProjectIniFile& file)
{
    std::string value;
    for (const uint32_t id : {kNonAxisSignatureId, kAxisSignatureId}) {
        const ParameterEntry entry = store_->GetRequestDescriptor(1, id);
        if (entry.address == 0 || entry.binding.section.empty() || entry.binding.keyNames.empty() ||
            !file.GetValue(std::string(entry.binding.section), std::string(entry.binding.keyNames.front()), value))
            return false;
    }
    return true;
}

bool CDriveSession::IsProjectFileName(const std::string& path)
{
    return LastComponentExtension(path) == ".kdf";
}

int32_t CDriveSession::OpenProject(const std::string& fileName)
{
    int32_t type = RS_232;
    GetLinkInterfaceType(link_.get(), &type);
    if (!IsProjectFileName(fileName)) {
        ErrorEventCallback(FILE_IS_NOT_A_PROJECT_FILE_EVENT, 0);
        return 0;
    }

    // The project's sections fill the storage caches.
    std::lock_guard storage(storageLock_);
    CProjectIniFile file;
    file.Open(fileName);
    bool opened = false;
    {
        // The store reads into a copy and takes it over only whole (the
        // text project), or reads the whole file before it changes anything
        // (the fixed-width one, told by its first line); either logs its
        // messages beside the project. A failed open changes nothing.
        std::lock_guard guard(parameterLock_);
        opened = store_->OpenProject(file).ok;
        // The project's parameter-set signatures are those it was saved
        // with, so that it is known again as the drive's; one that holds
        // none (or on firmware without the signature block) is no drive's.
        if (opened && !HoldsSignatures(file))
            store_->MarkParameterSetsChanged();
    }
    if (!opened) {
        ErrorEventCallback(UNABLE_TO_OPEN_FILE_EVENT, 0);
        return 0;
    }
    // The session's own sections, with the area sizes of the project just
    // read.
    ReadIndexSequenceSection(file);
    ReadUserStorageSection(file);
    projectFileName_ = fileName;

    std::string baudRate;
    {
        std::lock_guard guard(store_->StoreLock());
        switch (type) {
        case RS_232:
        case COMM_GATEWAY:
        case ETHERNET:
        case USB:
            baudRate = store_->rs232Data.GetRs232BaudRateText();
            break;
        case RS_485:
            baudRate = store_->rs232Data.GetRs485BaudRateText();
            break;
        default:
            // The fieldbus rate is kept in kbit/s.
            baudRate = std::to_string(store_->commTwoParameters.baudRate * 1000u);
            break;
        }
    }
    if (!manager_->IsConnected())
        manager_->SetBaudRate(baudRate);
    return 1;
}

bool CDriveSession::SaveProject(const std::string& fileName, int32_t checkForUpdate)
{
    // The project's sections read the storage caches.
    std::lock_guard storage(storageLock_);
    CProjectIniFile file;
    file.Open(fileName);
    ProjectSaveResult save;
    {
        // The store picks the format by the name; only the text project
        // goes through the container, with the session's own sections.
        std::lock_guard guard(parameterLock_);
        save = store_->SaveProject(file, checkForUpdate);
    }
    ProjectResult saved = save.result;
    if (saved.ok && save.format == ProjectSaveFormat::Text) {
        if (IsProjectFileName(fileName)) {
            WriteIndexSequenceSection(file);
            if (GetStoreInt(kProjectVersionWordId) >= kUserStorageVersion)
                WriteUserStorageSection(file);
        }
        const ProjectResult written = file.Save();
        saved.ok = written.ok;
        saved.messages += written.messages;
    }
    // Every notice of the save (values cut to the format's fields, why it
    // failed) goes to the log beside the project.
    if (!saved.messages.empty()) {
        if (const std::string notice = AppendProjectLog(fileName, saved.messages); !notice.empty())
            manager_->LogText(notice);
    }
    if (!saved.ok) {
        // The project was not written: it still differs from every file.
        store_->MarkParameterSetsChanged();
        ErrorEventCallback(UNABLE_TO_OPEN_FILE_EVENT, 0);
        return false;
    }
    projectFileName_ = fileName;
    return true;
}

void CDriveSession::WriteIndexSequenceSection(CProjectIniFile& file)
{
    std::lock_guard storage(storageLock_);
    if (!IsAvailable(kSequenceDownloadAddressId) || !HasStorageArea(kMotionEngineStorageSizeId))
        return;
    std::vector<uint8_t> area(static_cast<uint32_t>(GetStoreInt(kMotionEngineStorageSizeId)), 0);
    std::copy_n(motionEngineStorage_.begin(), std::min(area.size(), motionEngineStorage_.size()), area.begin());
    file.SetByteArray(kIndexSequenceSection, kIndexSequenceKey, area);
}

void CDriveSession::ReadIndexSequenceSection(const CProjectIniFile& file)
{
    const int32_t size = GetStoreInt(kMotionEngineStorageSizeId);
    if (!IsAvailable(kSequenceDownloadAddressId) || !IsStorageAreaSize(size))
        return;
    std::lock_guard storage(storageLock_);
    std::vector<uint8_t> bytes;
    // The project's program is no longer the drive's.
    motionEngineStorage_.clear();
    motionEngineRead_ = false;
    if (file.GetByteArray(kIndexSequenceSection, kIndexSequenceKey, bytes, static_cast<uint32_t>(size)))
        motionEngineStorage_ = std::move(bytes);
}

void CDriveSession::WriteUserStorageSection(CProjectIniFile& file)
{
    std::lock_guard storage(storageLock_);
    const int32_t size = GetStoreInt(kFileStorageSizeId);
    if (!IsStorageAreaSize(size)) {
        file.SetByteArray(kUserStorageSection, kUserStorageKey, {});
        return;
    }
    const auto areaSize = static_cast<uint32_t>(size);
    if (userStorage_.empty() && manager_->IsConnected()) {
        uint32_t length = 0;
        if (GetStorageLength(UserStorage, &length) == 1) {
            const uint32_t n = std::max(std::min(length, kMaxStorageAreaSize), areaSize);
            // GetStorage counts 16-bit words: room for two bytes each.
            std::vector<uint8_t> value(kLengthBytes + 2 * std::size_t{n}, 0);
            if (GetStorage(UserStorage, n, value.data() + kLengthBytes) == 1) {
                value.resize(kLengthBytes + n);
                for (std::size_t i = 0; i < kLengthBytes; ++i)
                    value[i] = static_cast<uint8_t>(n >> (8 * i));
                file.SetByteArray(kUserStorageSection, kUserStorageKey, value);
                return;
            }
        }
    }
    // The cache holds the length and the data: as much as a project reads
    // back of it.
    const std::size_t kept = std::min<std::size_t>(userStorage_.size(), kLengthBytes + areaSize);
    file.SetByteArray(kUserStorageSection, kUserStorageKey,
                      std::vector<uint8_t>(userStorage_.begin(), userStorage_.begin() + kept));
}

void CDriveSession::ReadUserStorageSection(const CProjectIniFile& file)
{
    const int32_t size = GetStoreInt(kFileStorageSizeId);
    const uint32_t areaSize = IsStorageAreaSize(size) ? static_cast<uint32_t>(size) : kDefaultUserStorageSize;
    std::lock_guard storage(storageLock_);
    // The project's user storage is no longer the drive's.
    userStorage_.clear();
    userMemoryRead_ = false;
    std::vector<uint8_t> bytes;
    if (file.GetByteArray(kUserStorageSection, kUserStorageKey, bytes, kLengthBytes + areaSize))
        userStorage_ = std::move(bytes);
}
