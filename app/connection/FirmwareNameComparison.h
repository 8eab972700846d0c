#pragma once
// Comparisons of firmware release names and the compatibility of a firmware
// file with the connected drive. A release name is normally itself a file name:
// family prefix, parts separated by "-", the version after the last "-" and
// ".kff". The comparisons are textual by design: the first version field is the
// single character before the first "." after the first "-", and the fields of
// CompareFirmwareNames are compared as byte strings.

#include <functional>
#include <string>

namespace kv_firmware {

// The program's own version, fields separated by ",".
inline constexpr char ProgramVersionText[] = "7,3,2,0";
// Where CompareVersionStrings starts the search for the newest release.
inline constexpr char OldestReleaseName[] = "-0.0.0.0";

// Of two release names, the one with the higher version (a when equal).
std::string CompareVersionStrings(const std::string& a, const std::string& b);

// 1 when the release is newer than the program, -1 when older, 0 when equal
// over the compared fields (2 with twoFields, else 3); -1 when the name holds
// no "-".
int CompareWithProgramVersion(const std::string& name, bool twoFields,
                              const std::string& programVersion = ProgramVersionText);

// "Unavailable" and "Undefined" stand for a release that is not known.
bool IsPlaceholderName(const std::string& name);

// 0 when the two names cannot be evaluated, else 1 with `order` negative when
// the candidate is older than the reference, 0 when of the same version and
// positive when newer or the same release. `twoFields` is handed on to
// CompareWithProgramVersion. Against a placeholder reference a candidate newer
// than the program is ordered by `compareWithLastRecommended` when given.
int CompareFirmwareNames(const std::string& candidate, const std::string& reference, int& order, bool twoFields,
                         const std::function<int(const std::string&)>& compareWithLastRecommended = {});

// What the compatibility of a file depends on besides its name.
struct FirmwareDriveIdentity {
    std::string firmwareName;  // stored firmware name of the drive
    int hardwareType = 0;      // 0x2C000B
    int firmwareType = 0;      // 0x2C0009
    bool engineeringMode = false;
    bool listEverything = false;
};

// Whether firmware types of the "pveant" set run on the drive.
bool IsPveantFirmwareType(int firmwareType);

// Whether the file (a full path) may be offered for the drive.
bool IsFirmwareFileCompatible(const std::string& path, const FirmwareDriveIdentity& drive);

// The last component of a path.
std::string FileNameOf(const std::string& path);
// The text after the last "\" (names that come from files and from the drive).
std::string AfterLastBackslash(const std::string& name);
std::string Lowered(const std::string& text);

}  // namespace kv_firmware
