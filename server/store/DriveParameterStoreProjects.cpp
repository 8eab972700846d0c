// Project files through the store: the choice of format when a project is
// saved or opened, and the fixed-width format's writer and reader.

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/files/ProjectFileReplacement.h"
#include "server/params/TextUtilities.h"
#include "server/projectfiles/DcfExport.h"
#include "server/projectfiles/KdfProjectReader.h"
#include "server/projectfiles/KdfProjectWriter.h"
#include "server/projectfiles/PowerBoardHeader.h"
#include "server/projectfiles/ProjectFileOpen.h"
#include "server/store/DriveParameterStore.h"
#include "server/store/LegacyProjectFile.h"
#include "server/store/StoreDcfSource.h"
#include "server/store/StoreKdfProject.h"

namespace {
namespace drive_parameter_store_projects {

// The drive's parameter-set signatures, read before every save; the first
// tells whether the firmware has them.
constexpr uint32_t kSignatureTimeStamp = 0x660000;
constexpr uint32_t kSignatureIds[] = {0x660001, 0x660002, 0x660003, 0x660004};

// The control board and project name that mark the default project of a
// drive whose firmware is chosen at its first connection.
constexpr std::string_view kDefaultProjectBoard = "SLW";
constexpr std::string_view kDefaultProjectName = "QVX_DefaultProject.xxx";

// The CANopen device configuration export of the store's values.
ProjectResult ExportDeviceConfiguration(CDriveParameterStore& store, const std::string& path)
{
    CStoreDcfSource source(store);
    return ExportDcfFile(source, path);
}

// The blocks whose byte images a fixed-width file carries, in ascending
// block index, with the image each packs under the active layouts: every
// block with a read and a write entry whose packed image has the size its
// read entry gives, and is not empty.
std::vector<std::pair<CParameterData*, ByteList>> FixedWidthImages(CDriveParameterStore& store)
{
    std::vector<std::pair<CParameterData*, ByteList>> images;
    const UnitScalingTable units = store.unitScaling.Table();
    for (uint32_t index = 0; index < CDriveParameterStore::kBlockTableSize; ++index) {
        CParameterData* block = store.BlockAt(index);
        if (block == nullptr || block->ReadEntryId() == 0 || block->WriteEntryId() == 0)
            continue;
        ByteList image = block->PackValues(block->WriteEntryId(), units);
        if (!image.empty() && image.size() == block->GetDataSize(block->ReadEntryId()))
            images.emplace_back(block, std::move(image));
    }
    return images;
}

// Up to `limit` bytes from the start of the file; false when it cannot be
// opened or read.
bool ReadFileStart(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes, std::string& report)
{
    std::string failure;
    const int fd = OpenProjectFileForReading(path, failure);
    if (fd < 0) {
        report += failure;
        return false;
    }
    bytes.resize(limit);
    std::size_t taken = 0;
    while (taken < limit) {
        const ssize_t n = ::read(fd, bytes.data() + taken, limit - taken);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            report += ProjectFileFailure(path, "read", errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        taken += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(taken);
    return true;
}

std::string FormatHex(uint32_t value)
{
    std::string text;
    FormatText(text, "0x%08X", value);
    return text;
}

uint32_t DecimalNumber(const std::string& text)
{
    uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace drive_parameter_store_projects
}  // namespace

ProjectSaveResult CDriveParameterStore::SaveProject(CProjectIniFile& file, int32_t checkForUpdate)
{
    if (GetRequestDescriptor(1, drive_parameter_store_projects::kSignatureTimeStamp).address != 0) {
        if (IStoreLink* link = link_.load())
            for (const uint32_t id : drive_parameter_store_projects::kSignatureIds)
                link->QueueParameterRead(id);
    }
    ProjectSaveResult save;
    save.format = ChooseProjectSaveFormat(projectFormat, file.FileName());
    switch (save.format) {
    case ProjectSaveFormat::FixedWidth:
        save.result = WriteLegacyProject(file.FileName(), checkForUpdate);
        break;
    case ProjectSaveFormat::DeviceConfiguration:
        save.result = drive_parameter_store_projects::ExportDeviceConfiguration(*this, file.FileName());
        break;
    case ProjectSaveFormat::Text:
        save.result = WriteKdfProject(file, checkForUpdate);
        break;
    }
    return save;
}

ProjectResult CDriveParameterStore::OpenProject(CProjectIniFile& file)
{
    ProjectResult result;
    std::string failure;
    switch (ClassifyProjectFile(file.FileName(), &failure)) {
    case ProjectFileContent::Unreadable:
        result = {false, failure};
        break;
    case ProjectFileContent::FixedWidth:
        result = ReadLegacyProject(file.FileName());
        if (result)
            projectFormat = kFixedWidthProjectFormat;
        break;
    case ProjectFileContent::Text: {
        // The text reader logs its own messages.
        CStoreKdfProject project(*this);
        result = OpenKdfProject(project, file);
        ReportProjectLogNotice(result.logNotice);
        if (result)
            ReportUnderivedFactors();
        return TakeNodeId(std::move(result));
    }
    }
    // Every notice of the fixed-width reader, also of an open that
    // succeeded, goes to the log beside the project as the text reader's do.
    if (!result.messages.empty())
        ReportProjectLogNotice(AppendProjectLog(file.FileName(), result.messages));
    // The adopted power board values may leave scale factors underived: said
    // as a drive reply's would be, now that the store lock is free.
    if (result)
        ReportUnderivedFactors();
    return TakeNodeId(std::move(result));
}

ProjectResult CDriveParameterStore::TakeNodeId(ProjectResult result)
{
    // The node id follows the drive address the project holds; after a
    // failed open that is the address the store kept.
    std::lock_guard guard(storeLock);
    canOpenParameters.nodeId = drive_parameter_store_projects::DecimalNumber(commTwoParameters.GetDriveAddressText());
    return result;
}

ProjectResult CDriveParameterStore::WriteKdfProject(CProjectIniFile& file, int32_t checkForUpdate)
{
    CStoreKdfProject project(*this);
    return SaveKdfProject(project, file, checkForUpdate);
}

ProjectResult CDriveParameterStore::WriteLegacyProject(const std::string& path, int32_t checkForUpdate)
{
    std::string keptDriveVersion = GetDriveVersionText();
    if (keptDriveVersion.empty())
        keptDriveVersion = GetDriveIdentification();
    std::string version;
    {
        std::lock_guard guard(storeLock);
        version = projectVersionText;
    }
    if (version.empty())
        version = keptDriveVersion;
    else
        MakeUpper(version);
    SetProjectVersionText(version);
    if (checkForUpdate != 0) {
        MigrateProjectData(version, keptDriveVersion);
        version = keptDriveVersion;
        SetProjectVersionText(version);
        std::lock_guard guard(storeLock);
        controlBoardFirmwareValues.SetFirmwareVersion(version);
    }

    // The images as the project's firmware lays them out, packed from a
    // copy: the store's own layouts never change for a save.
    const std::unique_ptr<CDriveParameterStore> copy = CStoreKdfProject::CopyOf(*this);
    ProjectResult result{true, {}};
    if (copy->ApplyFirmwareVersion(version, false) < 0) {
        result = {false, "The project version \"" + version + "\" names no known firmware: " + path +
                             " would not open again and was not written.\n"};
        return result;
    }
    CLegacyProjectFile content;
    content.versionText = version;
    {
        std::lock_guard guard(copy->storeLock);
        content.header = PowerBoardRatings(copy->powerBoardValues);
        content.header.controlBoardName = copy->controlBoardValues.GetName();
        content.header.powerBoardName = copy->powerBoardValues.GetName();
        content.shuntConfiguration = copy->powerBoardValues.shuntConfiguration;
        content.autoCommutation.emplace();
        std::memcpy(content.autoCommutation->data(), &copy->projectAutoCommutation, sizeof(AutoCommutationData));
        for (const auto& [block, image] : drive_parameter_store_projects::FixedWidthImages(*copy))
            content.blockImages.insert(content.blockImages.end(), image.begin(), image.end());
        CControlBoardFirmwareValues& firmware = copy->controlBoardFirmwareValues;
        content.firmwareTexts = CLegacyProjectFile::FirmwareTexts{
            firmware.GetBootLoaderVersion(), firmware.GetFpgaVersion(), firmware.GetFirmwareVersion()};
    }

    const std::vector<uint8_t> bytes = content.Encode(result.messages);
    const std::string failure =
        ReplaceProjectFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!failure.empty()) {
        result.ok = false;
        result.messages += failure;
    }
    return result;
}

ProjectResult CDriveParameterStore::ReadLegacyProject(const std::string& path)
{
    const std::string keptDriveVersion = GetDriveVersionText();
    ProjectResult result{false, {}};
    std::vector<uint8_t> bytes;
    if (!drive_parameter_store_projects::ReadFileStart(path, CLegacyProjectFile::kTextSize, bytes, result.messages))
        return result;
    const std::optional<std::string> version = CLegacyProjectFile::DecodeVersionText(bytes);
    if (!version) {
        result.messages += "The project file " + path + " ends inside its version text.\n";
        return result;
    }
    if (ApplyFirmwareVersion(*version, false) < 0) {
        ApplyFirmwareVersion(keptDriveVersion, false);
        result.messages +=
            "The version \"" + *version + "\" of the project file " + path + " names no known firmware.\n";
        return result;
    }

    // The whole file is read and checked before anything changes.
    std::vector<std::pair<CParameterData*, ByteList>> images;
    std::size_t imageSize = 0;
    {
        std::lock_guard guard(storeLock);
        images = drive_parameter_store_projects::FixedWidthImages(*this);
    }
    for (const auto& image : images)
        imageSize += image.second.size();
    CLegacyProjectFile content;
    const std::size_t limit = CLegacyProjectFile::kHeaderSize + imageSize + CLegacyProjectFile::kTrailerSize;
    if (!drive_parameter_store_projects::ReadFileStart(path, limit, bytes, result.messages) ||
        !content.Decode(bytes, imageSize, result.messages)) {
        ApplyFirmwareVersion(keptDriveVersion, false);
        result.messages = "The project file " + path + " is damaged; nothing was read from it.\n" + result.messages;
        return result;
    }

    std::string upperVersion = *version;
    MakeUpper(upperVersion);
    SetProjectVersionText(upperVersion);
    std::lock_guard guard(storeLock);
    // A fixed-width file carries no version words: an open leaves them 0.
    controlBoardFirmwareValues.word0A = 0;
    controlBoardFirmwareValues.releaseNumber = 0;
    CStoreKdfProject(*this).SetProjectHeader(content.header);
    if (content.autoCommutation)
        std::memcpy(&projectAutoCommutation, content.autoCommutation->data(), sizeof(AutoCommutationData));
    // The scale factors follow the project's ratings before the images are
    // unpacked with them. The control-board name stays in the header.
    TakePowerBoardHeader(powerBoardValues, content.header);
    if (content.header.ratedPeakCurrent == 0)
        result.messages += "Rated_Peak_Current is 0: the current scaling stays as it was.\n";

    const UnitScalingTable units = unitScaling.Table();
    const uint8_t* next = content.blockImages.data();
    for (const auto& [block, image] : images) {
        if (block->UnpackValues(ByteList(next, next + image.size()), block->ReadEntryId(), 0, units) ==
            kBlockChecksumFailed)
            result.messages += "The values of block " + drive_parameter_store_projects::FormatHex(block->BlockId()) +
                               " fail their checksum and were not taken.\n";
        next += image.size();
    }
    // The power board's image carries the shunt configuration too; it is
    // derived again from the values the images left.
    SettleShuntConfiguration(powerBoardValues, content.header.externalShunt, result.messages);
    CControlBoardFirmwareValues& firmware = controlBoardFirmwareValues;
    if (content.firmwareTexts) {
        firmware.SetBootLoaderVersion(content.firmwareTexts->bootLoader);
        firmware.SetFpgaVersion(content.firmwareTexts->fpga);
        firmware.SetFirmwareVersion(content.firmwareTexts->main);
    }
    if (controlBoardValues.GetName().find(drive_parameter_store_projects::kDefaultProjectBoard) != std::string::npos &&
        path.find(drive_parameter_store_projects::kDefaultProjectName) != std::string::npos)
        firmware.SetFirmwareVersion({});
    result.ok = true;
    return result;
}
