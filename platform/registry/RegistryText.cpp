/*
 * Converts a registry tree to its line-based text and back. format walks the tree depth first and
 * writes a path line for a key, followed by its values; parse reads line by line and puts each
 * value into the key named by the latest path line. The append helpers and the read and parse
 * helpers mirror each other, so a change to an escape or a type prefix on one side needs the same
 * change on the other. A failed parse can leave the tree partly filled, and the caller has to
 * discard it.
 */
#include "platform/registry/RegistryText.h"

#include "platform/registry/Registry.h"

#include <charconv>
#include <cstdio>

namespace qvx::registry {

namespace {

constexpr std::string_view kHeader = "QUIVEX REGISTRY 1";
constexpr std::string_view kEnd = "END";
constexpr char kHex[] = "0123456789abcdef";

// Bytes from 0x80 up do not count as control bytes, so UTF-8 text passes through unescaped.
bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

void appendHexByte(std::string& out, unsigned char c)
{
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// Returns -1 for a character that is not a hex digit. Upper case is accepted on reading although
// appendHexByte writes lower case.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Escaping line breaks is what keeps a value on one line, since parse splits the text at '\n'
// before it looks at quotes. A byte 0x01 becomes \x01.
void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char ch : text) {
        // The unsigned copy is needed because a plain char may be negative, which would make bytes
        // above 0x7F look smaller than 0x20.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (isControl(c)) {
                out += "\\x";
                appendHexByte(out, c);
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// '%' is escaped as well because it starts an escape: the name 50% is written as 50%25. Brackets
// stay as they are, since parse strips just the first and last character of a key line.
void appendKeyName(std::string& out, std::string_view name)
{
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (isControl(c) || ch == '%') {
            out += '%';
            appendHexByte(out, c);
        } else {
            out += ch;
        }
    }
}

// Walks from the last byte to the first, so the most significant digits come first: the bytes 2a
// 00 00 00 give 0000002a. parseFixedHex reverses this.
std::string uintHex(std::string_view data)
{  // little-endian bytes as a fixed-width number
    std::string out;
    for (std::size_t i = data.size(); i-- > 0;)
        appendHexByte(out, static_cast<unsigned char>(data[i]));
    return out;
}

// Picks the most readable form that keeps the data exact. A REG_DWORD or REG_QWORD whose data has
// an unexpected length falls through to the hex(type) form, which keeps both its type and its
// bytes.
void appendValue(std::string& out, const RegistryValue& v)
{
    // '@' stands for the unnamed value; parseValueLine rejects an empty quoted name, so there is
    // one spelling for it.
    if (v.name.empty())
        out += '@';
    else
        appendQuoted(out, v.name);
    out += '=';
    if (v.type == REG_SZ) {
        appendQuoted(out, v.data);
    } else if (v.type == REG_EXPAND_SZ) {
        out += "expand:";
        appendQuoted(out, v.data);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        out += "dword:" + uintHex(v.data);
    } else if (v.type == REG_QWORD && v.data.size() == 8) {
        out += "qword:" + uintHex(v.data);
    } else {
        if (v.type == REG_BINARY) {
            out += "hex:";
        } else {
            char buf[24];
            std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
            out += buf;
        }
        for (std::size_t i = 0; i < v.data.size(); ++i) {
            if (i)
                out += ',';
            appendHexByte(out, static_cast<unsigned char>(v.data[i]));
        }
    }
    out += '\n';
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
bool readQuoted(std::string_view line, std::size_t& pos, std::string& out)
{
    // Appends to out without clearing it, so callers pass an empty string. On failure, out and pos
    // may already have moved on. Running out of text before the closing quote is a failure, as is
    // an unknown escape.
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    while (pos < line.size()) {
        char ch = line[pos++];
        if (ch == '"')
            return true;
        if (ch != '\\') {
            out += ch;
            continue;
        }
        if (pos >= line.size())
            return false;
        char esc = line[pos++];
        switch (esc) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Both digits must lie inside the line; without this test a text cut off after \x
            // would be read past its end.
            if (pos + 2 > line.size())
                return false;
            const int hi = hexDigit(line[pos]), lo = hexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

enum class PathResult { Ok, Malformed, TooDeep };

// Splits at backslashes and decodes %HH within each part, so A%25B\C gives the two names A%B and
// C. An empty part is malformed, which rules out leading, trailing and doubled backslashes. The
// caller handles the empty path of the root itself.
PathResult parseKeyPath(std::string_view text, KeyPath& path)
{
    std::string part;
    // The loop runs one step past the end so that the last part is stored by the same code as the
    // others.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\\') {
            if (part.empty())
                return PathResult::Malformed;
            // Tested before the push, so a path of exactly kMaxKeyDepth names is still accepted.
            if (path.size() == kMaxKeyDepth)
                return PathResult::TooDeep;
            path.push_back(std::move(part));
            part.clear();
            continue;
        }
        if (text[i] == '%') {
            // With %41 at the very end, i + 2 is the index of the last character and passes; %4 is
            // one short and is refused.
            if (i + 2 >= text.size())
                return PathResult::Malformed;
            const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return PathResult::Malformed;
            // No key name holds a backslash: every path given to the registry splits there, so
            // such a key could never be reached, and saving it would write a different path.
            if (hi * 16 + lo == '\\')
                return PathResult::Malformed;
            part += static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the loop's own increment skips the '%'.
            i += 2;
        } else {
            part += text[i];
        }
    }
    return PathResult::Ok;
}

// Requires exactly two digits per byte, so leading zeros cannot be dropped. The first pair goes to
// the last byte: 0000002a becomes 2a 00 00 00.
bool parseFixedHex(std::string_view digits, std::size_t bytes, std::string& data)
{
    if (digits.size() != bytes * 2)
        return false;
    data.assign(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) {
        const int hi = hexDigit(digits[2 * i]), lo = hexDigit(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        data[bytes - 1 - i] = static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// An empty list is valid and means no data. Each step covers two digits and a comma: in 01,ff the
// pairs start at 0 and 3, and the list ends right after ff. A trailing comma fails because another
// pair must follow it.
bool parseHexList(std::string_view list, std::string& data)
{
    if (list.empty())
        return true;
    for (std::size_t i = 0;; i += 3) {
        if (i + 2 > list.size())
            return false;
        const int hi = hexDigit(list[i]), lo = hexDigit(list[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        data += static_cast<char>(hi * 16 + lo);
        if (i + 2 == list.size())
            return true;
        if (list[i + 2] != ',')
            return false;
    }
}

// Reads the name, then '=', then chooses the type by the prefix of what remains. v must arrive
// empty, because the quoted and hex list readers append to it; on failure it may be partly filled.
bool parseValueLine(std::string_view line, RegistryValue& v)
{
    std::size_t pos = 0;
    if (line.starts_with('@')) {
        pos = 1;
    } else if (!readQuoted(line, pos, v.name) || v.name.empty()) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    std::string_view rest = line.substr(pos + 1);
    // Nothing may follow the closing quote, so trailing text makes the line invalid instead of
    // being dropped.
    auto quotedOnly = [&](std::string_view q) {
        std::size_t p = 0;
        return readQuoted(q, p, v.data) && p == q.size();
    };
    if (rest.starts_with('"')) {
        v.type = REG_SZ;
        return quotedOnly(rest);
    }
    if (rest.starts_with("expand:")) {
        v.type = REG_EXPAND_SZ;
        return quotedOnly(rest.substr(7));
    }
    if (rest.starts_with("dword:")) {
        v.type = REG_DWORD;
        return parseFixedHex(rest.substr(6), 4, v.data);
    }
    if (rest.starts_with("qword:")) {
        v.type = REG_QWORD;
        return parseFixedHex(rest.substr(6), 8, v.data);
    }
    if (rest.starts_with("hex:")) {
        v.type = REG_BINARY;
        return parseHexList(rest.substr(4), v.data);
    }
    if (rest.starts_with("hex(")) {
        const std::size_t close = rest.find("):");
        // The digits start at index 4, so a close of 4 means hex(): with no type number in it.
        if (close == std::string_view::npos || close <= 4)
            return false;
        const auto digits = rest.substr(4, close - 4);
        // from_chars reports a number too large for the type field, and the pointer test rejects
        // leftovers: for 4z it stops at z, short of the end.
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v.type, 16);
        if (ec != std::errc() || p != digits.data() + digits.size())
            return false;
        return parseHexList(rest.substr(close + 2), v.data);
    }
    return false;
}

}  // namespace

std::string RegistryText::format(const RegistryKeyNode& root, std::string_view rootName)
{
    std::string out;
    out += kHeader;
    out += "\n; ";
    out += rootName;
    out += " of the Quivex programs; rewritten whole on every change.\n";
    // Keys in depth-first order, each with its whole path; an explicit stack instead of
    // recursion, so the depth of the tree never matters to the stack.
    struct Pending {
        const RegistryKeyNode* node;
        std::string path;
    };
    std::vector<Pending> pending;
    pending.push_back({&root, {}});
    while (!pending.empty()) {
        Pending key = std::move(pending.back());
        pending.pop_back();
        // A key without values still gets its line, or it would vanish on the next load. The root
        // exists anyway, so its [] line is written only when it has values.
        if (key.node != &root || !root.values().empty()) {
            out += '[' + key.path + "]\n";
            for (const auto& v : key.node->values())
                appendValue(out, v);
        }
        const auto& subkeys = key.node->subkeys();
        // Pushed in reverse because the stack hands back the last entry first; the subkeys thus
        // come out in their stored order.
        for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) {
            std::string subPath = key.path;
            if (key.node != &root)
                subPath += '\\';
            appendKeyName(subPath, (*it)->name());
            pending.push_back({it->get(), std::move(subPath)});
        }
    }
    out += kEnd;
    out += '\n';
    return out;
}

// Expects the header, then keys and values, then END, and stops at the first fault with its line
// number in error.
bool RegistryText::parse(std::string_view text, RegistryKeyNode& root, std::string& error)
{
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    bool sawHeader = false, sawEnd = false;
    // Values that come before any key line go to the root.
    RegistryKeyNode* current = &root;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        // Accepts files saved with CRLF line ends; just one '\r' is removed.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!sawHeader) {
            if (line != kHeader)
                return fail("not a registry file (the first line is not \"QUIVEX REGISTRY 1\")");
            sawHeader = true;
            continue;
        }
        // Empty lines are tolerated after END, but even a comment there is an error.
        if (sawEnd) {
            if (!line.empty())
                return fail("text after the END line");
            continue;
        }
        if (line.empty() || line.starts_with(';'))
            continue;
        if (line == kEnd) {
            sawEnd = true;
            continue;
        }
        if (line.starts_with('[')) {
            if (!line.ends_with(']'))
                return fail("a key line does not end with ']'");
            const auto inner = line.substr(1, line.size() - 2);
            KeyPath path;
            // [] is a valid line that leads back to the root, but parseKeyPath would call its
            // empty text malformed.
            const PathResult parsed = inner.empty() ? PathResult::Ok : parseKeyPath(inner, path);
            if (parsed == PathResult::Malformed)
                return fail("bad key path");
            if (parsed == PathResult::TooDeep)
                return fail("a key path with more than " + std::to_string(kMaxKeyDepth) + " levels");
            current = &root.obtainPath(path);
            continue;
        }
        RegistryValue v;
        if (!parseValueLine(line, v))
            return fail("bad value line");
        // A repeated name is refused, since storing it would silently choose one of two
        // conflicting values.
        if (current->findValue(v.name))
            return fail("the value \"" + v.name + "\" appears twice in one key");
        current->setValue(v.name, v.type, std::move(v.data));
    }
    if (!sawHeader) {
        lineNo = 1;
        return fail("the file is empty");
    }
    if (!sawEnd)
        return fail("the file ends before its END line (cut short?)");
    return true;
}

}  // namespace qvx::registry
