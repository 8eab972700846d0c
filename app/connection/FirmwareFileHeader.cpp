#include "app/connection/FirmwareFileHeader.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kv_firmware {

namespace {

constexpr char kHeaderBegin[] = "[HEADER BEGIN]";
constexpr char kSegmentBegin[] = " BEGIN]";
constexpr char kHardwareRequirements[] = "HARDWARE REQUIREMENTS = ";
// The ids after the requirements marker fit in this many characters.
constexpr std::size_t kRequirementsWindow = 10;

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path)
{
    return File(std::fopen(path.c_str(), "rb"));
}

// One read of at most 1023 characters, up to and including a line feed. The
// text ends at its first NUL, as a line of a text file does. False at the end
// of the file.
bool ReadLine(std::FILE* file, std::string& line)
{
    char buffer[MaxFirmwareLineLength + 1];
    if (!std::fgets(buffer, sizeof buffer, file)) {
        line.clear();
        return false;
    }
    line.assign(buffer, std::strlen(buffer));
    // The file is opened in binary mode, so a carriage return before the line feed is still in the
    // text and has to be removed here.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return true;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The text split at "," and "."; empty pieces are kept.
std::vector<std::string> SplitIds(const std::string& text)
{
    // Starts with one empty piece, so the result has an element 0 even for an empty text; callers
    // rely on this. "12.3,4" gives "12", "3" and "4".
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == ',' || c == '.')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// Reads line 0 and n further lines; false when line 0 lacks " BEGIN]".
bool SkipToLine(std::FILE* file, int n, std::string& line)
{
    ReadLine(file, line);
    if (!Contains(line, kSegmentBegin))
        return false;
    // Reading past the end is no failure: the line is then empty and the result still true. With n
    // = 0 the first line itself is returned.
    for (int i = 0; i < n; ++i)
        ReadLine(file, line);
    return true;
}

}  // namespace

// Stops at the first character that is not a digit, so "  -12abc" gives -12. Values out of range
// are clamped to the limits of int.
int LeadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, which keeps the long long itself from overflowing.
        // "-2147483648" also leaves here, and INT_MIN is its exact value.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

int ReadFirmwareHeaderKind(const std::string& path)
{
    File file = Open(path);
    if (!file)
        return FirmwareFileUnreadable;
    std::string line;
    ReadLine(file.get(), line);
    // "[HEADER BEGIN]" also contains " BEGIN]", so the header test must come first, or each header
    // file would be taken for a segment file.
    if (Contains(line, kHeaderBegin))
        return FirmwareHeaderFile;
    if (Contains(line, kSegmentBegin))
        return FirmwareSegmentFile;
    return FirmwareFileUnknown;
}

int ReadFirmwareHeaderLine(const std::string& path, int n, std::string& line)
{
    const int kind = ReadFirmwareHeaderKind(path);
    if (kind != FirmwareSegmentFile && kind != FirmwareHeaderFile)
        return kind;
    File file = Open(path);
    if (!file)
        return FirmwareFileUnreadable;
    std::string read;
    if (!SkipToLine(file.get(), n, read))
        return FirmwareFileUnknown;
    // The caller's text is written only on success; the earlier returns leave it unchanged.
    line = read;
    return kind;
}

int ReadHardwareRequirements(const std::string& path, std::vector<int>& ids, int n)
{
    int result = ReadFirmwareHeaderKind(path);
    if (result != FirmwareSegmentFile && result != FirmwareHeaderFile)
        return result;
    File file = Open(path);
    if (!file)
        return FirmwareFileUnreadable;
    std::string line;
    if (!SkipToLine(file.get(), n, line))
        return FirmwareFileUnknown;

    std::string value;
    const std::size_t separator = line.find("= ");
    if (separator == std::string::npos)
        result = FirmwareFileUnknown;
    else
        value = line.substr(separator + 2);
    const std::vector<std::string> pieces = SplitIds(value);
    // Ids are appended, and the caller's earlier entries stay. The first is added even when line n
    // has no "= ", and is then 0. At most two come from this line: "X = 12.3,4" adds 12 and 3.
    ids.push_back(LeadingInteger(pieces[0]));
    if (pieces.size() > 1 && !pieces[1].empty())
        ids.push_back(LeadingInteger(pieces[1]));

    // The requirements sit in the second block of the rest that opens a
    // segment. A block is the bytes read, up to its first NUL.
    int blocksToGo = 2;
    char buffer[FirmwareBlockSize];
    for (;;) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get());
        if (count == 0)
            break;
        const std::string block(buffer, ::strnlen(buffer, count));
        // A block counts once however many segments open in it. The first such block only lowers
        // the count; the second is searched and ends the loop, whether or not it holds the marker.
        if (Contains(block, kSegmentBegin))
            --blocksToGo;
        if (blocksToGo == 0) {
            const std::size_t marker = block.find(kHardwareRequirements);
            if (marker != std::string::npos) {
                const std::size_t from = marker + std::strlen(kHardwareRequirements);
                // The window may reach into the next line, which does no harm: from "12,3", a line
                // end and more text, the second piece still reads as 3, because LeadingInteger
                // stops at the line end.
                const std::vector<std::string> more = SplitIds(block.substr(from, kRequirementsWindow));
                if (!more[0].empty())
                    ids.push_back(LeadingInteger(more[0]));
                if (more.size() > 1 && !more[1].empty())
                    ids.push_back(LeadingInteger(more[1]));
            }
            break;
        }
        if (count < sizeof buffer)
            break;
    }
    return result;
}

}  // namespace kv_firmware
