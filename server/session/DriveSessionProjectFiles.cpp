// Project files through the session: the store's project readers and
// writers around the session's own two sections (the index sequence program
// and the user storage memory), and the project-file error events.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "server/link/InterfaceSelector.h"
#include "server/link/TicketStatus.h"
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
// The control board block: the connection reads only its first values (a
// read of one value brings those before it), the save writes all of them.
constexpr uint32_t kControlBoardBlock = 0x40230000;
// The drive's parameter-set signatures: a save writes the drive's own.
constexpr uint32_t kSignatureTimeStampId = 0x660000;
constexpr uint32_t kSignatureIds[] = {0x660001, 0x660002, 0x660003, 0x660004};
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

// What a save of a connected project reads from the drive before it takes
// the copy it writes: the whole control board block and the parameter-set
// signatures (when the firmware has them).
std::vector<uint32_t> ValuesASaveReads(CDriveParameterStore& store)
{
    std::vector<uint32_t> ids;
    {
        std::lock_guard guard(store.StoreLock());
        if (const CParameterData* block = store.BlockAt((kControlBoardBlock >> 16) & 0xFFF);
            block != nullptr && block->ReadEntryId() != 0)
            ids.push_back(block->ReadEntryId());
    }
    if (store.GetRequestDescriptor(1, kSignatureTimeStampId).address != 0)
        ids.insert(ids.end(), std::begin(kSignatureIds), std::end(kSignatureIds));
    return ids;
}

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
        FileErrorEvent(FILE_IS_NOT_A_PROJECT_FILE_EVENT, {});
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
        FileErrorEvent(UNABLE_TO_OPEN_FILE_EVENT, {});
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
    // What the save needs from a connected drive is read before the copy
    // the file is written from is taken: a value read after it would reach
    // the store and not the file, which would hold the block's defaults
    // where the connection read the block only in part.
    std::string unread;
    if (manager_->IsConnected()) {
        const std::vector<uint32_t> ids = ValuesASaveReads(*store_);
        std::vector<uint32_t> tickets(ids.size(), 0);
        for (std::size_t i = 0; i < ids.size(); ++i)
            QueueVerifiedRead(ids[i], &tickets[i]);
        // Every read is waited for, also after one that failed.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            int32_t status = 0;
            const bool answered = tickets[i] != 0 && WaitForTicket(tickets[i], &status);
            // A drive without the value has nothing of it to save.
            if ((answered && (status == ticket_status::kSuccess || status == ticket_status::kNotSent)) ||
                !unread.empty())
                continue;
            char id[16];
            std::snprintf(id, sizeof id, "0x%X", ids[i]);
            unread = std::string("The drive's values of ") + id + " could not be read" +
                     (answered ? " (status " + std::to_string(status) + ")" : std::string()) +
                     ": the project was not written.\n";
        }
    }
    if (!unread.empty()) {
        save.result = {false, unread};
    } else {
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
        // A log that cannot be written there (a link planted on the way,
        // say) leaves the notices to the communication log.
        if (const std::string notice = AppendProjectLog(fileName, saved.messages); !notice.empty())
            manager_->LogText(notice + "\n" + saved.messages);
    }
    if (!saved.ok) {
        // The project was not written: it still differs from every file.
        store_->MarkParameterSetsChanged();
        // The event says the file was not written; the reason goes with it
        // (the user is told why, not only the logs).
        FileErrorEvent(UNABLE_TO_OPEN_FILE_EVENT, saved.messages.empty()
                                                      ? std::string("The file " + fileName + " was not written.\n")
                                                      : saved.messages);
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
