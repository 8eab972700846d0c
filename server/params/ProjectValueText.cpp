#include "server/params/ProjectValueText.h"

#include <optional>

namespace {

bool Quoted(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

bool NeedsQuotes(std::string_view value)
{
    return value.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos ||
           (!value.empty() && value.front() == ' ') || Quoted(value);
}

// The text between the quotes with its pairs undone; none when a backslash
// starts no known pair.
std::optional<std::string> Unescape(std::string_view inner)
{
    std::string out;
    out.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\') {
            out += inner[i];
            continue;
        }
        if (++i == inner.size())
            return std::nullopt;
        switch (inner[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string EncodeProjectValue(std::string_view value)
{
    if (!NeedsQuotes(value))
        return std::string(value);
    std::string out = "\"";
    for (const char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out += c; break;
        }
    }
    out += '"';
    return out;
}

std::string DecodeProjectValue(std::string_view written)
{
    if (Quoted(written))
        if (std::optional<std::string> inner = Unescape(written.substr(1, written.size() - 2)))
            return *inner;
    return std::string(written);
}
