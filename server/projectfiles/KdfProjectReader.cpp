/*
 * Turns a text project into block values, header records and library settings, gathering errors in
 * one message string that must stay empty for the open to succeed. OpenKdfProject drives the
 * sequence on a clone of the store: the version text comes first because it selects the layouts,
 * then the header, commutation, firmware and library sections, then the block sections with the
 * power board ahead of the others, and last the rule checks. Notices about board values travel in
 * a second string that does not fail the open. The caller's store is changed after all of this, by
 * adopting the clone.
 */
#include "server/projectfiles/KdfProjectReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <unistd.h>

#include "platform/files/OwnFile.h"

#include "server/blocks/ControlBoardFirmwareValues.h"
#include "server/blocks/ControlBoardValues.h"
#include "server/blocks/FirmwareFeatureTable.h"
#include "server/blocks/PowerBoardValues.h"
#include "server/params/ProjectValueText.h"
#include "server/params/TextUtilities.h"
#include "server/projectfiles/KdfProjectLayout.h"
#include "server/projectfiles/PowerBoardHeader.h"
#include "server/projectfiles/ProjectFileName.h"
#include "server/projectfiles/ProjectRules.h"

namespace {
namespace kdf_project_reader {

// The interval the communication thread uses when a project names an
// interface but not all of its library settings.
constexpr int32_t kDefaultSpoolerPollingInterval = 20;

void NotFound(std::string& messages, const std::string& section, const std::string& key)
{
    messages += section + ": parameter \"" + key + "\" was not found.\n";
}

// The key's value, or a "was not found" message.
bool Required(const CProjectIniFile& file, std::string& messages, const char* section, const char* key,
              std::string& value)
{
    if (file.GetValue(section, key, value))
        return true;
    NotFound(messages, section, key);
    return false;
}

// An unsigned 32-bit number as the writer puts it out ("%u"): the full
// range reads back; a minus sign wraps as an unsigned conversion does, and a
// larger magnitude stays at the largest number.
uint32_t Decimal(const std::string& text)
{
    const LeadingInteger n = ScanLeadingInteger(text);
    const uint32_t magnitude = n.magnitude > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n.magnitude);
    // Unsigned subtraction wraps: "-1" gives 4294967295. The clamp comes before the sign, so
    // "5000000000" gives 4294967295 and "-5000000000" gives 1.
    return n.negative ? 0u - magnitude : magnitude;
}

// Tells a named firmware text from a numeric one. The ranges are spelled out, so the answer does
// not depend on the locale.
bool HasLetter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// `known` is cleared for a version the store refuses, not for a missing key. A missing key leaves
// its message and lets the caller read on, so that one open reports the other missing keys as
// well.
void ReadVersion(std::string& messages, IKdfProjectStore& store, const CProjectIniFile& file,
                 const std::string& currentVersionText, bool& known)
{
    std::string version;
    if (!Required(file, messages, kdf::kHeaderSection, kdf::kConfigVersionKey, version))
        return;  // the layouts stay as they are
    // The numbers go into the firmware block before the version is applied, because a numeric
    // version selects its layouts by those words. In the other order the layouts would be chosen
    // by the words of whatever was there before.
    ParseConfigVersionNumbers(store, version);
    if (store.ApplyFirmwareVersion(version, false) < 0) {
        // Applies the caller's version again, so that the store is not left on the refused one.
        store.ApplyFirmwareVersion(currentVersionText, false);
        messages +=
            std::string(kdf::kHeaderSection) + ": parameter \"" + kdf::kConfigVersionKey + "\" unknown version.\n";
        known = false;
        return;
    }
    if (auto* firmware = KdfBlockOf<CControlBoardFirmwareValues>(store, IKdfProjectStore::kFirmwareValuesBlock)) {
        // For a numeric text this is the fourth number, parsed above: "5 20 0 7" passes on 7.
        store.SetProjectConfigurationWord(firmware->word0C);
        // A firmware text that names its release number (a name and an
        // integer version) gives the two version words a numeric text would:
        // left at 0 they make the project older than the firmware it was
        // saved from, and its next save drops what that firmware keeps.
        if (HasLetter(version)) {
            FirmwareFeatureTable table;
            BuildFirmwareFeatureTable(table);
            // A result of 0 or less means no usable release number, and both words stay as they
            // are.
            if (const int32_t number = GetVersionNumberOfText(table, version); number > 0) {
                firmware->word0A = static_cast<uint32_t>(number);
                firmware->releaseNumber = static_cast<uint32_t>(number);
            }
        }
    }
    // The version was applied in the spelling of the file; the stored text is upper case, the form
    // the writer also gives it before a save.
    MakeUpper(version);
    store.SetProjectVersionText(version);
}

void ReadHeader(std::string& messages, const CProjectIniFile& file, KdfProjectHeader& header)
{
    std::string value;
    for (const kdf::RatingKey& rating : kdf::kRatingKeys)
        if (Required(file, messages, kdf::kHeaderSection, rating.key, value))
            header.*rating.field = Decimal(value);
    // Keeps bit 1 of the configuration word: 2 and 3 give 1, while 0, 1 and 4 give 0. The writer
    // puts out the power board's whole word under this key, not this flag.
    if (Required(file, messages, kdf::kHeaderSection, kdf::kShuntConfigurationKey, value))
        header.externalShunt = static_cast<uint8_t>((Decimal(value) >> 1) & 1);
    if (Required(file, messages, kdf::kHeaderSection, kdf::kControlBoardKey, value))
        header.controlBoardName = value;
    if (Required(file, messages, kdf::kHeaderSection, kdf::kPowerBoardKey, value))
        header.powerBoardName = value;
}

void ReadAutoCommutation(std::string& messages, IKdfProjectStore& store, const CProjectIniFile& file)
{
    std::vector<uint8_t> bytes;
    // The first key wins when both are present. The writer puts out the second, which is also the
    // one named when neither is found.
    if (!file.GetByteArray(kdf::kAdditionalDataSection, kdf::kCommutationDataKey, bytes, 32767) &&
        !file.GetByteArray(kdf::kAdditionalDataSection, kdf::kCtnDataKey, bytes, 32767)) {
        NotFound(messages, kdf::kAdditionalDataSection, kdf::kCtnDataKey);
        return;
    }
    // A short value leaves the rest of the record zero.
    AutoCommutationBytes record{};
    // A longer value is cut after 217 bytes, the 216 of the record and the one behind it. That
    // last byte is taken as it stands; for releases up to 0x500 the writer computes it anew from
    // the sum of the others.
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
    store.SetAutoCommutation(record);
}

void ReadFirmwareTexts(std::string& messages, IKdfProjectStore& store, const CProjectIniFile& file)
{
    // Takes the values when the store has no firmware block, so that missing keys are still
    // reported and the code below needs no null checks.
    CControlBoardFirmwareValues fallback;
    auto* block = KdfBlockOf<CControlBoardFirmwareValues>(store, IKdfProjectStore::kFirmwareValuesBlock);
    CControlBoardFirmwareValues& firmware = block != nullptr ? *block : fallback;
    std::string value;
    if (Required(file, messages, kdf::kFirmwareSection, "Bootloader", value))
        firmware.SetBootLoaderVersion(value);
    if (Required(file, messages, kdf::kFirmwareSection, "FPGA", value))
        firmware.SetFpgaVersion(value);
    if (Required(file, messages, kdf::kFirmwareSection, "Main", value))
        firmware.SetFirmwareVersion(value);
    // From here on the keys are optional and add no message. Clearing the text keeps an absent
    // "MicroBlaze" from taking over the version read for "Main", and absent motion engine numbers
    // become 0 instead of keeping those cloned from the store.
    value.clear();
    file.GetValue(kdf::kFirmwareSection, "MicroBlaze", value);
    firmware.SetMicroBlazeVersion(value);
    firmware.motionEngineVersion =
        file.GetValue(kdf::kFirmwareSection, "Motion Engine Version", value) ? Decimal(value) : 0;
    firmware.motionEngineProgramPageSize =
        file.GetValue(kdf::kFirmwareSection, "Motion Engine Program Page Size", value) ? Decimal(value) : 0;
}

// Has three outcomes and adds no messages. Without an interface nothing is set and the store keeps
// its settings and interval; with an interface but any other key missing, just the default
// interval is set; with all keys present, both the settings text and the interval are set.
void ReadLibrarySettings(const CProjectIniFile& file, KdfHeaderReading& reading)
{
    std::string interface;
    if (!file.GetValue(kdf::kLibSection, "Interface", interface))
        return;
    const char* const keys[] = {
        "Port", "BaudRate", "PVT_Step_Size", "Lib_Polling_Interval", "Spooler_Polling_Interval", "Network_File_Path"};
    std::string values[std::size(keys)];
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        if (!file.GetValue(kdf::kLibSection, keys[i], values[i])) {
            reading.spoolerPollingInterval = kDefaultSpoolerPollingInterval;
            return;
        }
    }
    std::string settings;
    FormatText(settings, "-%i -%s -%s -%s -%s -%s -%s", ReadLeadingInt32(interface), values[0], values[1], values[2],
               values[3], values[4], values[5]);
    reading.librarySettings = settings;
    // Index 4 is "Spooler_Polling_Interval" in `keys`. Changing the order of that list changes
    // this value and the order of the settings text.
    reading.spoolerPollingInterval = ReadLeadingInt32(values[4]);
}

// The header values win over those of the board sections.
void MoveHeaderIntoBlocks(IKdfProjectStore& store, const KdfProjectHeader& header)
{
    store.SetProjectHeader(header);
    if (auto* power = KdfBlockOf<CPowerBoardValues>(store, IKdfProjectStore::kPowerBoardBlock))
        TakePowerBoardHeader(*power, header);
    if (auto* control = KdfBlockOf<CControlBoardValues>(store, IKdfProjectStore::kControlBoardBlock))
        control->boardName = header.controlBoardName;
}

// Every open starts from project version words of 0: a version text with
// letters leaves them so.
void ClearProjectVersionWords(IKdfProjectStore& store)
{
    if (auto* firmware = KdfBlockOf<CControlBoardFirmwareValues>(store, IKdfProjectStore::kFirmwareValuesBlock)) {
        firmware->word0A = 0;
        firmware->releaseNumber = 0;
    }
}

}  // namespace kdf_project_reader
}  // namespace

void ParseConfigVersionNumbers(IKdfProjectStore& store, const std::string& text)
{
    if (kdf_project_reader::HasLetter(text))
        return;
    // The numbers are gathered here first, so a text that breaks off halfway leaves the block's
    // words untouched.
    uint32_t numbers[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three numbers end at a blank, the fourth at the end of the text. "5 20 0 7"
        // gives word0A 5, releaseNumber 20, variant 0 and word0C 7. Two blanks in a row make an
        // empty part, and the whole text is then ignored.
        const std::size_t blank = i < 3 ? text.find(' ', start) : text.size();
        if (blank == std::string::npos)
            return;
        const std::string part = text.substr(start, blank - start);
        if (part.empty() || part.find_first_of("0123456789") == std::string::npos)
            return;
        numbers[i] = kdf_project_reader::Decimal(part);
        start = blank + 1;
    }
    if (auto* firmware = KdfBlockOf<CControlBoardFirmwareValues>(store, IKdfProjectStore::kFirmwareValuesBlock)) {
        firmware->word0A = numbers[0];
        firmware->releaseNumber = numbers[1];
        firmware->variant = numbers[2];
        firmware->word0C = numbers[3];
    }
}

bool ReadKdfProject(std::string& messages, IKdfProjectStore& store, const CProjectIniFile& file,
                    const std::string& currentVersionText, KdfHeaderReading& reading)
{
    bool known = true;
    kdf_project_reader::ReadVersion(messages, store, file, currentVersionText, known);
    if (!known)
        return false;
    kdf_project_reader::ReadHeader(messages, file, reading.header);
    kdf_project_reader::ReadAutoCommutation(messages, store, file);
    kdf_project_reader::ReadFirmwareTexts(messages, store, file);
    kdf_project_reader::ReadLibrarySettings(file, reading);
    // The settings text goes into the store passed in, here the clone. The polling interval is
    // server-wide and goes back in `reading` instead, for the caller to set once the project is
    // accepted.
    if (reading.librarySettings)
        store.SetLibrarySettings(*reading.librarySettings);
    return true;
}

bool ReadKdfBlockSections(std::string& messages, IKdfProjectStore& store, const CProjectIniFile& file,
                          std::string* notices)
{
    std::string* boardNotices = notices != nullptr ? notices : &messages;
    // Remembers the version the layouts were chosen by, so they can be put back after the sections
    // are read. It also serves for the reading when the store holds no project version.
    const std::string kept = store.GetCurrentVersionText();
    const std::string project = store.GetProjectVersionText();
    store.ApplyFirmwareVersion(project.empty() ? kept : project, true);
    const UnitScalingTable units = store.UnitScaling();
    bool accepted = true;
    // A key that two blocks write into one section has a line per block,
    // in block order: each block takes its own line back.
    CParameterData::TextKeyReads keyReads;
    // The power board first: its factors scale the values of the others.
    CParameterData* power = store.BlockAt(IKdfProjectStore::kPowerBoardBlock);
    if (power != nullptr && kdf::CarriesSection(*power, IKdfProjectStore::kPowerBoardBlock, units)) {
        accepted = power->ReadTextEntries(file, messages, units, &keyReads, boardNotices);
        power->OnValuesUpdated();
    }
    for (uint32_t index = 0; index < store.BlockSlotCount(); ++index) {
        CParameterData* block = store.BlockAt(index);
        // The writer picks its sections by the same test, so a block that a save leaves out is not
        // looked for. The power board was already read above.
        if (block == nullptr || block == power || !kdf::CarriesSection(*block, index, units))
            continue;
        // Inside the loop this pointer hides the version text of the same name, which is used
        // again after the loop. Blocks other than the control board pass null here.
        std::string* kept = index == IKdfProjectStore::kControlBoardBlock ? boardNotices : nullptr;
        // A failure does not end the loop, so the later blocks still report their own messages.
        if (!block->ReadTextEntries(file, messages, units, &keyReads, kept))
            accepted = false;
    }
    store.ApplyFirmwareVersion(kept, false);
    return accepted;
}

ProjectResult OpenKdfProject(IKdfProjectStore& store, CProjectIniFile& file)
{
    std::string messages;
    file.Load();
    // A message from loading counts like one from reading: it alone makes the open fail.
    messages += file.LoadMessages();

    std::unique_ptr<IKdfProjectStore> copy = store.CloneForProject();
    kdf_project_reader::ClearProjectVersionWords(*copy);
    KdfHeaderReading reading;
    std::string notices;
    if (ReadKdfProject(messages, *copy, file, copy->GetCurrentVersionText(), reading)) {
        ReadKdfBlockSections(messages, *copy, file, &notices);
        // Runs before the header values are moved, while the board blocks still hold what their
        // own sections gave them. After the move the two could no longer be told apart.
        ValidateDriveConfigurationSection(*copy, reading.header, messages);
        kdf_project_reader::MoveHeaderIntoBlocks(*copy, reading.header);
        // These rules run after the move, on the merged values, and just when nothing was
        // reported. After a missing key they would judge values left over from the clone.
        if (messages.empty())
            ValidateProject(*copy, messages);
    }
    // The third member carries the log writer's notice, which is empty when the log was written. A
    // log failure does not change the outcome of the open.
    if (!messages.empty())
        return {false, messages + notices, AppendProjectLog(file.FileName(), messages + notices)};
    store.AdoptProject(*copy);
    // The format and the interval are set on the real store, not on the clone. An unset interval
    // leaves the store's own in force.
    store.SetProjectFormat(0);
    if (reading.spoolerPollingInterval)
        store.SetSpoolerPollingInterval(*reading.spoolerPollingInterval);
    if (!notices.empty())
        return {true, notices, AppendProjectLog(file.FileName(), notices)};
    return {true, {}};
}

std::string ProjectLogName(const std::string& projectName)
{
    // The extension is counted with its dot and sought in the last component alone:
    // "dir.v2/motor.kdf" and "dir.v2/motor" both give "dir.v2/motor.log".
    const std::size_t extension = LastComponentExtension(projectName).size();
    return projectName.substr(0, projectName.size() - extension) + ".log";
}

std::string AppendProjectLog(const std::string& projectName, const std::string& messages)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    char clock[16];
    std::strftime(date, sizeof date, "%m/%d/%y", &local);
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    const std::string logName = ProjectLogName(projectName);
    std::string why;
    const int fd = qvx::files::OpenOwnFile(logName, qvx::files::OwnFileMode::CreateAppend, &why);
    if (fd < 0)
        return "The project log " + logName + " is not written: " + why + ".";
    std::string text;
    // The leading line break sets the block apart from an earlier one, and the stamp stands on a
    // line of its own after a semicolon.
    CProjectIniFile::AppendWindowsText(text, "\n;" + std::string(date) + " " + clock + "\n" + messages);
    std::string_view rest = text;
    // A write may take fewer bytes than offered, so the loop goes on with the rest. An interrupted
    // call is repeated, and a result of 0 counts as a failure, since retrying it could loop
    // forever.
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The reason is taken before the close, which may change errno.
            const std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
            ::close(fd);
            return "The project log " + logName + " is not written whole: " + reason;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {};
}
