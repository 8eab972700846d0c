/*
 * Ranks firmware names against each other and decides whether a firmware file suits a drive,
 * working on names alone without opening a file. CompareFirmwareNames sends placeholder names to
 * CompareWithProgramVersion; other names are brought to dotted lower-case form by Normalise and
 * compared over up to three fields. CompareVersionStrings is a separate ranking on four numbers.
 * IsFirmwareFileCompatible looks for family marks in the file's name.
 */
#include "app/connection/FirmwareNameComparison.h"

#include "app/connection/FirmwareFileHeader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

namespace kv_firmware {

namespace {

constexpr char kUnavailable[] = "Unavailable";
constexpr char kUndefined[] = "Undefined";

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Non-empty pieces of the text between separators.
std::vector<int> IntegerFields(const std::string& text, char separator)
{
    std::vector<int> fields;
    std::size_t start = 0;
    // Empty pieces are dropped and later numbers move up: "2,,3" gives 2 and 3. A start equal to
    // the size is still allowed and adds nothing; the next step puts it past the end and stops the
    // loop.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            fields.push_back(LeadingInteger(text.substr(start, end - start)));
        start = end + 1;
    }
    return fields;
}

// Field 1 is the single character before the first "." after the first "-";
// fields 2 to 4 the texts between the following dots.
std::array<int, 4> VersionFields(const std::string& name)
{
    // Fields that are not found stay 0. "x-1.2.3.4.kff" gives 1, 2, 3, 4, but "x-1.2.3" gives 1,
    // 2, 0, 0, because a field after the first counts only when a further dot closes it.
    std::array<int, 4> fields{};
    const std::size_t dash = name.find('-');
    std::size_t dot = name.find('.', dash == std::string::npos ? 0 : dash);
    if (dot == std::string::npos)
        return fields;
    if (dot > 0)
        fields[0] = LeadingInteger(std::string(1, name[dot - 1]));
    for (int i = 1; i < 4 && dot != std::string::npos; ++i) {
        const std::size_t next = name.find('.', dot + 1);
        if (next == std::string::npos)
            break;
        fields[i] = LeadingInteger(name.substr(dot + 1, next - dot - 1));
        dot = next;
    }
    return fields;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement is not scanned again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The text between the first "-" and ".kff"; empty without ".kff".
std::string ReleaseText(const std::string& name)
{
    const std::size_t kff = name.find(".kff");
    if (kff == std::string::npos)
        return {};
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos || dash > kff)
        return {};
    return name.substr(dash + 1, kff - dash - 1);
}

// Brings a name to dotted fields. False when it cannot be evaluated.
bool Normalise(std::string& name, bool isCandidate)
{
    name = Lowered(AfterLastBackslash(name));
    const auto dots = std::count(name.begin(), name.end(), '.');
    if (dots == 0 && isCandidate) {
        if (!Contains(name, ","))
            return false;
        std::replace(name.begin(), name.end(), ',', '.');
    } else if (dots == 1) {
        name.erase(name.find('.'));
    } else if (dots == 0) {
        name.clear();
    }
    ReplaceAll(name, ".kff", "");
    ReplaceAll(name, ".dff", "");
    const std::size_t pm = name.find("-pm-");
    if (pm != std::string::npos) {
        name.erase(pm, 4);
    } else {
        if (!name.empty() && name.front() == '-')
            name.erase(0, 1);
        std::replace(name.begin(), name.end(), '-', '.');
    }
    while (name.size() < 7)
        name = name.empty() ? std::string("0.0.0.0") : name + ".0";
    return true;
}

// The next field from `pos` up to the next "."; false when there is none.
bool NextField(const std::string& name, std::size_t& pos, std::string& field)
{
    const std::size_t dot = name.find('.', pos);
    if (dot == std::string::npos)
        return false;
    field = name.substr(pos, dot - pos);
    pos = dot + 1;
    return true;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

}  // namespace

std::string Lowered(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AfterLastBackslash(const std::string& name)
{
    const std::size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The first field that differs decides, and the name with the larger number is returned as given.
// On a tie it is the first argument.
std::string CompareVersionStrings(const std::string& a, const std::string& b)
{
    const std::array<int, 4> fa = VersionFields(a);
    const std::array<int, 4> fb = VersionFields(b);
    for (int i = 0; i < 4; ++i) {
        if (fa[i] < fb[i])
            return b;
        if (fa[i] > fb[i])
            return a;
    }
    return a;
}

// Gives 1 when the name's release is newer than the program, -1 when it is older or the name has
// no usable dash, and 0 when the compared fields agree. For program "2,3,1,0" and "x-2.4.0.1.kff",
// the 2s are equal and 3 < 4 gives 1.
int CompareWithProgramVersion(const std::string& name, bool twoFields, const std::string& programVersion)
{
    const std::vector<int> program = IntegerFields(programVersion, ',');
    std::string version;
    const std::size_t kff = name.find(".kff");
    if (kff != std::string::npos) {
        // With an extension the release starts after the last dash before it, so dashes inside the
        // product part do no harm. Without one, the first dash counts.
        const std::size_t dash = name.rfind('-', kff);
        if (dash == std::string::npos)
            return -1;
        version = name.substr(dash + 1, kff - dash - 1);
    } else {
        const std::size_t dash = name.find('-');
        if (dash == std::string::npos)
            return -1;
        version = name.substr(dash + 1);
    }
    const std::vector<int> release = IntegerFields(version, '.');
    // The shortest list sets the limit, which keeps the index valid in both. If either list is
    // empty, nothing is compared and the result is 0.
    const std::size_t fields = std::min({std::size_t(twoFields ? 2 : 3), program.size(), release.size()});
    for (std::size_t i = 0; i < fields; ++i) {
        if (program[i] < release[i])
            return 1;
        if (program[i] > release[i])
            return -1;
    }
    return 0;
}

bool IsPlaceholderName(const std::string& name)
{
    return name == kUnavailable || name == kUndefined;
}

// The return value says whether the names could be evaluated (1) or not (0); the ranking is in
// order, positive when the candidate ranks higher. On 0 order is left untouched, so callers must
// test the return value first.
int CompareFirmwareNames(const std::string& candidate, const std::string& reference, int& order, bool twoFields,
                         const std::function<int(const std::string&)>& compareWithLastRecommended)
{
    if (IsPlaceholderName(candidate)) {
        // Neither placeholder text has a dash, so order is -1 here.
        order = CompareWithProgramVersion(candidate, twoFields);
        return 1;
    }
    if (IsPlaceholderName(reference)) {
        order = CompareWithProgramVersion(candidate, twoFields);
        // The callback has the last word only on a candidate newer than the program; an empty
        // function leaves the order as it is.
        if (order > 0 && compareWithLastRecommended)
            order = compareWithLastRecommended(candidate);
        return 1;
    }

    std::string c = candidate;
    std::string r = reference;
    if (!Normalise(c, true) || !Normalise(r, false))
        return 0;
    // The release texts come from the names as given: normalising has taken
    // ".kff" and the dashes away.
    const std::string candidateRelease = ReleaseText(candidate);
    const std::string referenceRelease = ReleaseText(reference);

    std::size_t pc = c.find('-');
    pc = pc == std::string::npos ? 0 : pc + 1;
    std::size_t pr = r.find('-');
    pr = pr == std::string::npos ? 0 : pr + 1;
    for (int field = 0; field < 3; ++field) {
        std::string fc;
        std::string fr;
        if (!NextField(c, pc, fc) || !NextField(r, pr, fr))
            return 0;
        // Both texts stay the same throughout the loop, so equality shows in the first round. It
        // is tested only after both names have yielded a field.
        if (candidateRelease == referenceRelease) {
            order = 1;
            return 1;
        }
        const int difference = std::strcmp(fc.c_str(), fr.c_str());
        if (difference != 0) {
            order = Sign(difference);
            return 1;
        }
    }
    // Reached when three fields agree although the release texts differ: "x-1.2.3.4.kff" and
    // "x-1.2.3.5.kff" are compared on x, 1 and 2.
    order = 0;
    return 1;
}

bool IsPveantFirmwareType(int firmwareType)
{
    switch (firmwareType) {
    case 51:
    case 52:
    case 54:
    case 56:
    case 58:
        return true;
    default:
        return false;
    }
}

bool IsFirmwareFileCompatible(const std::string& path, const FirmwareDriveIdentity& drive)
{
    // The path is cut at the last slash and then at the last backslash, so folder names in either
    // style cannot match a family.
    const std::string name = Lowered(AfterLastBackslash(FileNameOf(path)));
    const std::string driveName = Lowered(drive.firmwareName);
    if (drive.engineeringMode || drive.listEverything)
        return true;
    // The drive's name and its firmware type must both agree. Such a drive is decided by this one
    // mark and does not reach the family table.
    const bool pveantDrive = Contains(driveName, "pveant") && IsPveantFirmwareType(drive.firmwareType);
    if (pveantDrive)
        return Contains(name, "pveant");

    // Indexed by hardware type, so the rows must keep their places. The empty row 2 holds the
    // place of a type that matches no file. A mark may stand anywhere in the name, not just at its
    // start.
    static const std::vector<std::vector<const char*>> kFamilies = {
        {"pmr", "pvxr", "pvr"},         // 0
        {"pmc", "pvxc", "pvc", "pnc"},  // 1
        {},                             // 2
        {"pmp", "pvxp", "pvp"},         // 3
        {"pmp", "pvxp", "pvp"},         // 4
        {"pms", "pvxs", "pvs"},         // 5
        {"pme", "pvxe", "pve"},         // 6
    };
    // Must precede the cast below, which would turn a negative type into a huge index.
    if (drive.hardwareType < 0 || drive.hardwareType >= static_cast<int>(kFamilies.size()))
        return false;
    for (const char* prefix : kFamilies[static_cast<std::size_t>(drive.hardwareType)]) {
        if (Contains(name, prefix))
            return true;
    }
    return false;
}

}  // namespace kv_firmware
