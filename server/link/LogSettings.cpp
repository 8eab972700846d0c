#include "server/link/LogSettings.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace {

constexpr char kSizeText[] = "circular buffer size =";
// The size number starts this many characters after the start of kSizeText.
constexpr std::size_t kSizeOffset = 28;

struct Line {
    enum State { Whole, CutByEnd, TooLong, End } state = End;
    std::string text;
};

// One line, read at most kMaxLineLength characters far.
Line ReadLine(std::istream& in)
{
    Line line;
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) {
            line.state = line.text.empty() ? Line::End : Line::CutByEnd;
            return line;
        }
        if (c == '\n' || (c == '\r' && in.peek() == '\n')) {
            if (c == '\r')
                in.get();
            line.state = Line::Whole;
            return line;
        }
        if (line.text.size() == LogSettings::kMaxLineLength) {
            line.state = Line::TooLong;
            return line;
        }
        line.text.push_back(static_cast<char>(c));
    }
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal integer at the start of `text` after blanks, with an optional
// sign, held to the signed 32-bit range; 0 without digits.
std::int32_t LeadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), limit);
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The unsigned number at `from` after blanks; nothing when the line ends
// before it, it has no digits or it exceeds the signed 32-bit range.
std::optional<std::int32_t> RingSize(const std::string& text, std::size_t from)
{
    std::size_t i = from;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i >= text.size() || !IsDigit(text[i]))
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::uint8_t MessageIndex(const std::string& text)
{
    return static_cast<std::uint8_t>(LeadingInteger(text) & 0xFF);
}

std::string TooLongProblem(int lineNumber)
{
    return "LogData.txt: line " + std::to_string(lineNumber) + " is longer than " +
           std::to_string(LogSettings::kMaxLineLength) + " characters; the rest of the file is not read";
}

}  // namespace

LogSettings ParseLogSettings(std::istream& in)
{
    LogSettings settings;
    int lineNumber = 1;
    const Line first = ReadLine(in);
    if (first.state == Line::TooLong) {
        settings.problems.push_back(TooLongProblem(lineNumber));
        return settings;
    }
    std::string line = Lower(first.text);

    const std::size_t sizeAt = line.find(kSizeText);
    if (sizeAt != std::string::npos) {
        const std::optional<std::int32_t> size = RingSize(line, sizeAt + kSizeOffset);
        if (size)
            settings.ringCapacity = *size;
        else
            settings.problems.push_back("LogData.txt: the circular buffer size cannot be read; no messages are kept");

        ++lineNumber;
        const Line next = ReadLine(in);
        if (next.state == Line::TooLong) {
            settings.problems.push_back(TooLongProblem(lineNumber));
            return settings;
        }
        // A line that is not there counts as empty.
        line = next.text;
    }

    if (line.find("hex") != std::string::npos)
        settings.logHex = true;
    else
        settings.loggedIndexes.push_back(MessageIndex(line));

    for (;;) {
        ++lineNumber;
        const Line next = ReadLine(in);
        if (next.state == Line::TooLong) {
            settings.problems.push_back(TooLongProblem(lineNumber));
            break;
        }
        // A last line without its line break may have been cut short.
        if (next.state != Line::Whole)
            break;
        settings.loggedIndexes.push_back(MessageIndex(next.text));
    }
    return settings;
}
