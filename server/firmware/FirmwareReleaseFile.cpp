/*
 * Turns the text parts of a firmware file into layouts, kinds, lists and numbers. The functions
 * share no state, and only ReadFirmwareLine touches the stream, whose position and failed state
 * carry over from one call to the next. A line keeps its carriage return until GetLineValue cuts
 * it off, so values should pass through there before they are parsed: ParseImageByteCount rejects
 * a count with a carriage return behind it.
 */
#include "server/firmware/FirmwareReleaseFile.h"

#include <limits>

int32_t FirmwareImageChunkSize(int32_t kind)
{
    return (kind == IMAGE_KIND_FPGA || kind == IMAGE_KIND_COPROC || kind == IMAGE_KIND_APPLICATION) ? 136 : 72;
}

uint16_t FirmwareImageKindBits(int32_t kind)
{
    // Indexed by kind, so the order must match the enum. CORE is 0x06, which is 0x02 for MAIN with
    // 0x04 for DRIVER.
    static constexpr std::array<uint16_t, 8> bits{0x01, 0x02, 0x04, 0x08, 0x06, 0x10, 0x01, 0x20};
    return (kind >= 0 && kind < IMAGE_KIND_NONE) ? bits[static_cast<std::size_t>(kind)] : 0;
}

int32_t FindImageKindAtStart(std::string_view imageType)
{
    for (std::size_t i = 0; i < FirmwareImageKindNames.size(); ++i)
        if (imageType.starts_with(FirmwareImageKindNames[i]))
            return static_cast<int32_t>(i);
    return IMAGE_KIND_NONE;
}

int32_t FindImageKindAnywhere(std::string_view imageType)
{
    // Table order decides, not the position in the text: "DOWNGRADE BOOTLOADER" gives BOOTLOADER
    // here, while FindImageKindAtStart gives DOWNGRADE.
    for (std::size_t i = 0; i < FirmwareImageKindNames.size(); ++i)
        if (imageType.find(FirmwareImageKindNames[i]) != std::string_view::npos)
            return static_cast<int32_t>(i);
    return IMAGE_KIND_NONE;
}

FirmwareFileLayout ClassifyFirmwareFirstLine(std::string_view line)
{
    // Must be tested first, because "[HEADER BEGIN]" also contains the "BEGIN]" of the next test.
    if (line.find("[HEADER BEGIN]") != std::string_view::npos)
        return FIRMWARE_LAYOUT_RELEASE;
    if (line.find("BEGIN]") != std::string_view::npos)
        return FIRMWARE_LAYOUT_SINGLE_SEGMENT;
    if (line.find("HARDWARE REQUIREMENTS") != std::string_view::npos)
        return FIRMWARE_LAYOUT_HARDWARE_REQUIREMENTS;
    return FIRMWARE_LAYOUT_NONE;
}

std::string ReadFirmwareLine(std::istream& stream)
{
    // getline stores at most size - 1 bytes and fails the stream when a
    // line does not end within them; a failed stream reads nothing.
    std::array<char, kMaxFirmwareLineLength + 1> buffer{};
    stream.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()), '\n');
    std::streamsize length = stream.gcount();
    // The count includes the line feed when one was taken: the stream has
    // then neither failed nor ended. An over-long line keeps the bytes
    // stored before the stream failed.
    if (!stream.fail() && !stream.eof() && length > 0)
        length -= 1;
    if (length < 0)
        length = 0;
    if (length > static_cast<std::streamsize>(kMaxFirmwareLineLength))
        length = static_cast<std::streamsize>(kMaxFirmwareLineLength);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string GetLineValue(std::string_view line)
{
    const std::size_t equals = line.find('=');
    // In "KEY = 12" the equals sign is at 4, so the value starts at 6 and is "12".
    const std::size_t start = (equals == std::string_view::npos) ? 1 : equals + 2;
    if (start >= line.size())
        return {};
    const std::size_t cr = line.find('\r');
    // Without this test, end - start would wrap around to a huge unsigned length.
    if (cr != std::string_view::npos && cr < start)
        return {};
    const std::size_t end = (cr == std::string_view::npos) ? line.size() : cr;
    return std::string(line.substr(start, end - start));
}

// For example, "C10, X20, 30" gives C10, XC10 and 30, and returns 3.
int32_t SplitCommaList(std::string_view text, std::vector<std::string>& list)
{
    list.clear();
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t comma = text.find(',', position);
        const std::size_t end = (comma == std::string_view::npos) ? text.size() : comma;
        const std::string_view entry = text.substr(position, end - position);
        if (!entry.empty() && entry[0] != 'X' && entry[0] != 'x') {
            list.emplace_back(entry);
            if (entry[0] == 'C' || entry[0] == 'c')
                list.push_back("X" + std::string(entry));
        }
        if (comma == std::string_view::npos)
            break;
        // After a trailing comma this lies past the end, and the loop condition stops before
        // substr is called.
        position = comma + 2;
    }
    return static_cast<int32_t>(list.size());
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

bool ParseImageByteCount(std::string_view text, std::streamoff& count)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const std::size_t firstDigit = i;
    std::streamoff value = 0;
    constexpr std::streamoff limit = std::numeric_limits<std::streamoff>::max();
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        const int digit = text[i] - '0';
        // Tests before multiplying, so the signed value cannot overflow. If the limit were 127, a
        // value of 12 would accept the digit 7, as 120 / 10 is 12, and refuse 8, as 119 / 10 is
        // 11.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
        ++i;
    }
    if (i == firstDigit)
        return false;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // Anything left after the trailing blanks rejects the text, and count is then left untouched.
    if (i != text.size())
        return false;
    count = value;
    return true;
}

uint32_t ParseHexIdentifier(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        // Older digits are shifted out at the top: 0x123456789 ends as 0x23456789.
        value = (value << 4) | digit;
    }
    return value;
}
