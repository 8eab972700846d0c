#pragma once

// The firmware feature table: it turns the drive's firmware name and version
// text into a feature level, by which every parameter block chooses the byte
// layout to apply. The table is a plain value that each user builds, asks and
// throws away; nothing here keeps state between calls.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Key of the table. Firmware that reports one integer version has it in
// versionNumber (major and minor 0); dotted versions such as 2.6 have
// versionNumber 0 and the dotted parts in major and minor.
struct FirmwareVersionKey {
    int32_t versionNumber = 0;
    int32_t major = 0;
    int32_t minor = 0;
};

// Order of the keys: by versionNumber (signed); dotted keys (versionNumber 0)
// among themselves by major, then minor. Keys with the same non-zero
// versionNumber are equivalent whatever their dotted parts. So every dotted
// version sorts before every positive version number.
struct FirmwareVersionKeyLess {
    bool operator()(const FirmwareVersionKey& a, const FirmwareVersionKey& b) const;
};

// Value of the table: the plain feature level and the four family levels
// that blocks in family level mode compare with.
struct FirmwareFeatureLevel {
    uint32_t level = 0;
    uint32_t familyLevelA = 0;  // family selector 1
    uint32_t familyLevelB = 0;  // family selector 5
    uint32_t familyLevelC = 0;  // family selector 2, 0 and every other selector
    uint32_t familyLevelD = 0;  // family selectors 3, 4 and 6
};

using FirmwareFeatureTable = std::map<FirmwareVersionKey, FirmwareFeatureLevel, FirmwareVersionKeyLess>;

// Level modes of a block (CParameterData's usesFamilyLevels).
constexpr int32_t kPlainLevelMode = 0;
constexpr int32_t kFamilyLevelMode = 1;

// Writes the 54 rows into the table (equal keys already present are
// overwritten).
void BuildFirmwareFeatureTable(FirmwareFeatureTable& table);

// The largest of the block's registered levels (ascending) that is not above
// the feature level the table gives the firmware text, in the block's level
// mode; 0 when the text is not known or no level fits. Out-of-order levels:
// the last qualifying element wins.
uint32_t GetFirmwareFeatureLevel(const FirmwareFeatureTable& table, std::vector<uint32_t> levels, int32_t levelMode,
                                 std::string firmwareText);

// The feature level the table gives the firmware text in `levelMode`: the
// highest registered level a block of that mode takes (0 for a mode the table
// does not know); none when the text is not known. GetFirmwareFeatureLevel
// is the largest of a block's levels not above it.
std::optional<uint32_t> GetFirmwareLevelLimit(const FirmwareFeatureTable& table, int32_t levelMode,
                                              std::string firmwareText);

// Whether the table gives the text a feature level; false for an empty text.
bool IsKnownFirmwareVersion(const FirmwareFeatureTable& table, std::string firmwareText);

// The version number a firmware text names when the table knows the text as
// a version-number text (a name and an integer version, such as
// "QVX300 2304.0 0"); 0 for a dotted version text and for a text the table
// does not know.
int32_t GetVersionNumberOfText(const FirmwareFeatureTable& table, std::string firmwareText);

// The version number of the first row (in key order) whose plain level equals
// the argument; 0 when none has it, and for the dotted rows.
int32_t GetMajorVersionOfLevel(const FirmwareFeatureTable& table, uint32_t level);
