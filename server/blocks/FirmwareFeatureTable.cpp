#include "server/blocks/FirmwareFeatureTable.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>
#include <tuple>
#include <utility>

#include "server/params/TextUtilities.h"

namespace {
namespace firmware_feature_table {

struct FeatureRow {
    uint32_t level;
    int32_t versionNumber;
    int32_t major;
    int32_t minor;
    uint32_t familyLevelA;
    uint32_t familyLevelB;
    uint32_t familyLevelC;
    uint32_t familyLevelD;
};

// One row per firmware generation, in order of the plain level. Version
// number 18 came out after 19 and 20, so it has the higher level 24.
constexpr FeatureRow kFeatureRows[] = {
    // level, versionNumber, major, minor, A, B, C, D
    {1, 0, 2, 0, 0, 0, 0, 0},          {2, 0, 2, 1, 0, 0, 0, 0},          {3, 0, 2, 3, 1, 0, 0, 0},
    {4, 0, 2, 4, 1, 0, 0, 0},          {5, 0, 2, 5, 1, 0, 0, 0},          {6, 0, 2, 6, 2, 0, 17, 0},
    {7, 0, 2, 8, 2, 0, 17, 0},         {8, 0, 3, 0, 2, 0, 17, 0},         {9, 0, 3, 1, 3, 0, 17, 0},
    {10, 2, 0, 0, 4, 0, 17, 0},        {11, 3, 0, 0, 4, 0, 17, 0},        {12, 4, 0, 0, 5, 0, 17, 0},
    {13, 5, 0, 0, 5, 0, 17, 0},        {14, 6, 0, 0, 5, 0, 17, 0},        {15, 7, 0, 0, 5, 0, 17, 0},
    {16, 8, 0, 0, 5, 0, 17, 0},        {17, 9, 0, 0, 5, 0, 17, 0},        {18, 11, 0, 0, 5, 0, 17, 0},
    {19, 12, 0, 0, 5, 0, 17, 0},       {20, 15, 0, 0, 5, 0, 17, 0},       {21, 17, 0, 0, 5, 0, 17, 0},
    {22, 19, 0, 0, 5, 0, 17, 0},       {23, 20, 0, 0, 5, 0, 17, 0},       {24, 18, 0, 0, 5, 0, 17, 0},
    {25, 22, 0, 0, 6, 0, 17, 0},       {26, 25, 0, 0, 7, 0, 17, 0},       {27, 27, 0, 0, 8, 0, 17, 0},
    {28, 29, 0, 0, 8, 0, 17, 0},       {29, 31, 0, 0, 8, 0, 17, 0},       {30, 33, 0, 0, 8, 0, 17, 0},
    {31, 35, 0, 0, 8, 0, 17, 0},       {32, 37, 0, 0, 8, 0, 17, 0},       {33, 38, 0, 0, 8, 0, 17, 0},
    {34, 39, 0, 0, 8, 0, 17, 0},       {35, 41, 0, 0, 9, 0, 17, 0},       {36, 43, 0, 0, 10, 0, 17, 19},
    {37, 45, 0, 0, 11, 14, 17, 20},    {38, 47, 0, 0, 11, 15, 17, 21},    {39, 49, 0, 0, 12, 16, 17, 22},
    {40, 51, 0, 0, 12, 16, 17, 22},    {41, 52, 0, 0, 12, 16, 17, 22},    {42, 54, 0, 0, 12, 16, 17, 22},
    {43, 56, 0, 0, 12, 16, 17, 22},    {44, 58, 0, 0, 12, 16, 17, 22},    {45, 0x100, 0, 0, 12, 16, 17, 22},
    {46, 0x200, 0, 0, 13, 16, 17, 22}, {47, 0x300, 0, 0, 13, 16, 17, 22}, {48, 0x400, 0, 0, 13, 16, 17, 22},
    {49, 0x500, 0, 0, 13, 16, 17, 22}, {50, 0x600, 0, 0, 13, 16, 17, 23}, {51, 0x601, 0, 0, 13, 16, 17, 23},
    {52, 0x700, 0, 0, 13, 16, 17, 23}, {53, 0x800, 0, 0, 13, 16, 17, 23}, {54, 0x900, 0, 0, 13, 16, 17, 23},
};
static_assert(std::size(kFeatureRows) == 54);

// Letter codes that mark a dotted-version firmware text.
constexpr std::string_view kDottedFamilyCodes[] = {"SL", "TK", "SM", "ST", "SN", "SV", "SW"};
// Codes that give family selector 1, tested in this order.
constexpr std::string_view kFamilyOneCodes[] = {"SSL", "TKSL", "ST", "SN", "SV"};

bool Contains(const std::string& text, std::string_view code)
{
    return text.find(code) != std::string::npos;
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The start of a number as the C library's atoi/atof see it: leading white
// space skipped, one '+' allowed. Empty when a '+' is followed by a '-'.
std::string_view NumberStart(std::string_view s)
{
    while (!s.empty() && IsCSpace(s.front()))
        s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-')
            return {};
    }
    return s;
}

// Integer value of the token's leading digits (0 when there are none). Sets
// fits to false when the value does not fit a signed 32-bit number.
int32_t LeadingInt(std::string_view token, bool& fits)
{
    const std::string_view s = NumberStart(token);
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)ptr;
    fits = true;
    if (ec == std::errc::invalid_argument)
        return 0;
    if (ec == std::errc::result_out_of_range || value < INT32_MIN || value > INT32_MAX) {
        fits = false;
        return 0;
    }
    return static_cast<int32_t>(value);
}

// Floating value of the token's leading number, independent of the locale
// (0 when there is none; NaN when it is out of range).
double LeadingDouble(std::string_view token)
{
    const std::string_view s = NumberStart(token);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)ptr;
    if (ec == std::errc::invalid_argument)
        return 0.0;
    if (ec == std::errc::result_out_of_range)
        return std::nan("");
    return value;
}

// The version number of a version-number text: the integer value of the token
// when its floating value is exactly that integer, else 0 (1536.5 and 1E3 give 0).
int32_t ParseVersionNumber(const std::string& token)
{
    bool fits = true;
    const int32_t n = LeadingInt(token, fits);
    const double x = LeadingDouble(token);
    return fits && x == static_cast<double>(n) ? n : 0;
}

FirmwareVersionKey ParseDottedVersion(const std::string& token)
{
    const double v = LeadingDouble(token);
    // A value whose integer part does not fit the key cannot name a row.
    if (!std::isfinite(v) || v <= -2147483648.0 || v >= 2147483648.0)
        return {};
    const int32_t major = static_cast<int32_t>(v);
    const int32_t minor = static_cast<int32_t>((v - major) * 10.0 + 0.5);
    return {0, major, minor};
}

struct ParsedFirmwareText {
    FirmwareVersionKey key;
    int32_t familySelector = 0;
};

ParsedFirmwareText ParseFirmwareText(const std::string& text)
{
    ParsedFirmwareText parsed;
    std::size_t cursor = 0;
    bool dotted = false;
    for (std::string_view code : kDottedFamilyCodes)
        dotted = dotted || Contains(text, code);

    // Tokens are read at a cursor that is stepped past the blank before each
    // further read; stepping from npos wraps to 0, so reading beyond the last
    // token starts over at the beginning of the text ("1536" is every token).
    SplitString(text, " ", cursor);  // the name part
    ++cursor;
    const std::string version = SplitString(text, " ", cursor);
    if (!dotted) {
        parsed.key = {ParseVersionNumber(version), 0, 0};
        ++cursor;
        bool fits = true;
        parsed.familySelector = LeadingInt(SplitString(text, " ", cursor), fits);
        return parsed;
    }
    parsed.key = ParseDottedVersion(version);
    for (std::string_view code : kFamilyOneCodes)
        if (Contains(text, code)) {
            parsed.familySelector = 1;
            return parsed;
        }
    parsed.familySelector = Contains(text, "SW") ? 2 : 0;
    return parsed;
}

uint32_t ComparisonLevel(const FirmwareFeatureLevel& row, int32_t levelMode, int32_t familySelector)
{
    if (levelMode == kPlainLevelMode)
        return row.level;
    if (levelMode != kFamilyLevelMode)
        return 0;
    switch (familySelector) {
    case 1:
        return row.familyLevelA;
    case 5:
        return row.familyLevelB;
    case 3:
    case 4:
    case 6:
        return row.familyLevelD;
    default:
        return row.familyLevelC;
    }
}

}  // namespace firmware_feature_table
}  // namespace

bool FirmwareVersionKeyLess::operator()(const FirmwareVersionKey& a, const FirmwareVersionKey& b) const
{
    if (a.versionNumber != b.versionNumber)
        return a.versionNumber < b.versionNumber;
    if (a.versionNumber != 0)
        return false;
    return std::tie(a.major, a.minor) < std::tie(b.major, b.minor);
}

void BuildFirmwareFeatureTable(FirmwareFeatureTable& table)
{
    for (const firmware_feature_table::FeatureRow& row : firmware_feature_table::kFeatureRows) {
        table[{row.versionNumber, row.major, row.minor}] = {row.level, row.familyLevelA, row.familyLevelB,
                                                            row.familyLevelC, row.familyLevelD};
    }
}

std::optional<uint32_t> GetFirmwareLevelLimit(const FirmwareFeatureTable& table, int32_t levelMode,
                                              std::string firmwareText)
{
    MakeUpper(firmwareText);
    const firmware_feature_table::ParsedFirmwareText parsed = firmware_feature_table::ParseFirmwareText(firmwareText);
    const auto row = table.find(parsed.key);
    if (row == table.end())
        return std::nullopt;
    return firmware_feature_table::ComparisonLevel(row->second, levelMode, parsed.familySelector);
}

uint32_t GetFirmwareFeatureLevel(const FirmwareFeatureTable& table, std::vector<uint32_t> levels, int32_t levelMode,
                                 std::string firmwareText)
{
    const std::optional<uint32_t> found = GetFirmwareLevelLimit(table, levelMode, std::move(firmwareText));
    if (!found)
        return 0;
    const uint32_t limit = *found;
    uint32_t result = 0;
    for (uint32_t level : levels)
        if (level <= limit)
            result = level;
    return result;
}

bool IsKnownFirmwareVersion(const FirmwareFeatureTable& table, std::string firmwareText)
{
    if (firmwareText.empty())
        return false;
    return GetFirmwareFeatureLevel(table, {1}, kPlainLevelMode, std::move(firmwareText)) != 0;
}

int32_t GetMajorVersionOfLevel(const FirmwareFeatureTable& table, uint32_t level)
{
    for (const auto& [key, value] : table)
        if (value.level == level)
            return key.versionNumber;
    return 0;
}

int32_t GetVersionNumberOfText(const FirmwareFeatureTable& table, std::string firmwareText)
{
    MakeUpper(firmwareText);
    const firmware_feature_table::ParsedFirmwareText parsed = firmware_feature_table::ParseFirmwareText(firmwareText);
    if (parsed.key.versionNumber <= 0 || table.find(parsed.key) == table.end())
        return 0;
    return parsed.key.versionNumber;
}
