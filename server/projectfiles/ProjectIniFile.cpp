#include "server/projectfiles/ProjectIniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include "platform/files/ProjectFileReplacement.h"
#include "server/params/ProjectValueText.h"
#include "server/projectfiles/ProjectFileOpen.h"

namespace {
namespace project_ini_file {

// Banners around the sections a user must not edit. A line feed is written
// as CR LF; the carriage return at the end of a begin banner and at the
// start of an end banner stays a lone CR in the file.
const std::string kReadOnlyBegin = ";******************************************;\n"
                                   ";* BEGIN READ-ONLY SECTIONS - DO NOT EDIT *;\n"
                                   ";******************************************;\n\r";
const std::string kReadOnlyEnd = "\n\r;**************************;\n"
                                 ";* END READ-ONLY SECTIONS *;\n"
                                 ";**************************;\n\r";
const std::string kInternalBegin = ";**************************************************;\n"
                                   ";* BEGIN INTERNAL USE ONLY SECTIONS - DO NOT EDIT *;\n"
                                   ";**************************************************;\n\r";
const std::string kInternalEnd = "\n\r;**********************************;\n"
                                 ";* END INTERNAL USE ONLY SECTIONS *;\n"
                                 ";**********************************;\n\r";

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool HasAny(std::string_view text, std::string_view bytes)
{
    return text.find_first_of(bytes) != std::string_view::npos;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace project_ini_file
}  // namespace

void CProjectIniFile::AppendWindowsText(std::string& out, std::string_view text)
{
    out.reserve(out.size() + text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
}

void CProjectIniFile::Open(const std::string& fileName)
{
    fileName_ = fileName;
}

void CProjectIniFile::Close()
{
    sections_.clear();
    fileName_.clear();
    loadMessages_.clear();
}

void CProjectIniFile::TakeLine(std::string& line, Section*& current)
{
    std::string_view body = line;
    if (!body.empty() && body.front() == '\r')
        body.remove_prefix(1);  // the lone CR a begin or end banner leaves
    if (body.empty() || body.front() == ';')
        return;
    if (body.front() == '[') {
        const std::size_t close = body.find(']');
        const std::string name(close == std::string_view::npos ? body.substr(1) : body.substr(1, close - 1));
        current = &sections_[name];
        current->lines.clear();  // a later section of the same name wins
        return;
    }
    if (current != nullptr)
        current->lines.push_back(std::move(line));
}

bool CProjectIniFile::Load()
{
    sections_.clear();
    loadMessages_.clear();
    const int fd = OpenProjectFileForReading(fileName_, loadMessages_);
    if (fd < 0)
        return false;
    Section* current = nullptr;
    std::string line;
    bool tooLong = false;
    uint32_t number = 0;
    const auto finish = [&] {
        ++number;
        if (!tooLong) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();  // the CR of the CR LF pair
            tooLong = line.size() > kMaxLineLength;
        }
        if (tooLong) {
            loadMessages_ += "Line " + std::to_string(number) + " of the project file is longer than " +
                             std::to_string(kMaxLineLength) + " characters and was skipped.\n";
        } else {
            TakeLine(line, current);
        }
        line.clear();
        tooLong = false;
    };
    std::vector<char> buffer(1u << 16);
    std::uint64_t total = 0;
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A file that grows past the limit while it is read is cut there.
        if (n <= 0 || (total += static_cast<std::uint64_t>(n)) > kMaxProjectFileBytes) {
            failed = n < 0 || total > kMaxProjectFileBytes;
            break;
        }
        const char* p = buffer.data();
        const char* const end = p + n;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* stop = lf != nullptr ? lf : end;
            const std::size_t add = static_cast<std::size_t>(stop - p);
            // One more than the limit keeps room for the CR of CR LF.
            if (!tooLong && line.size() + add <= kMaxLineLength + 1)
                line.append(p, add);
            else if (!tooLong) {
                tooLong = true;
                line.clear();
            }
            if (lf == nullptr)
                break;
            finish();
            p = lf + 1;
        }
    }
    ::close(fd);
    if (!line.empty() || tooLong)
        finish();  // a last line without a line end
    if (failed) {
        loadMessages_ += ProjectFileFailure(fileName_, "read completely", EIO);
        return false;
    }
    return true;
}

bool CProjectIniFile::SetValue(std::string section, std::string key, std::string value)
{
    // A name or key that would not read back as itself is refused.
    if (section.empty() || project_ini_file::HasAny(section, std::string_view("]\n\r\0", 4)))
        return false;
    if (key.empty() || project_ini_file::HasAny(key, std::string_view("=\n\r\0", 4)) || key.front() == '[' ||
        key.front() == ';' || key.back() == ' ')
        return false;
    std::string line = key + "=" + EncodeProjectValue(value);
    if (line.size() > kMaxLineLength)
        return false;
    sections_[section].lines.push_back(std::move(line));
    return true;
}

bool CProjectIniFile::SetByteArray(const std::string& section, const std::string& key,
                                   const std::vector<uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return SetValue(section, key, std::move(text));
}

const CProjectIniFile::Section* CProjectIniFile::FindSection(const std::string& name, bool ignoreCase) const
{
    if (const auto found = sections_.find(name); found != sections_.end())
        return &found->second;
    if (ignoreCase)
        for (const auto& [other, section] : sections_)
            if (project_ini_file::EqualIgnoringCase(other, name))
                return &section;
    return nullptr;
}

const std::string* CProjectIniFile::FindLine(const Section& section, const std::string& key)
{
    for (const std::string& line : section.lines) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos ? line == key : std::string_view(line).substr(0, equals) == key)
            return &line;
    }
    return nullptr;
}

bool CProjectIniFile::GetValue(const std::string& section, const std::string& key, std::string& value) const
{
    const Section* s = FindSection(section, false);
    const std::string* line = s != nullptr ? FindLine(*s, key) : nullptr;
    if (line == nullptr)
        return false;
    const std::size_t equals = line->find('=');
    value = DecodeProjectValue(equals == std::string::npos ? *line : std::string_view(*line).substr(equals + 1));
    return true;
}

bool CProjectIniFile::HasSection(const std::string& section, std::vector<std::string>& lines) const
{
    const Section* s = FindSection(section, true);
    if (s == nullptr)
        return false;
    lines = s->lines;
    return true;
}

const std::vector<std::string>* CProjectIniFile::SectionLines(const std::string& section) const
{
    const Section* s = FindSection(section, true);
    return s != nullptr ? &s->lines : nullptr;
}

bool CProjectIniFile::GetByteArray(const std::string& section, const std::string& key, std::vector<uint8_t>& bytes,
                                   std::size_t count) const
{
    const Section* s = FindSection(section, true);
    const std::string* line = s != nullptr ? FindLine(*s, key) : nullptr;
    if (line == nullptr)
        return false;
    const std::size_t equals = line->find('=');
    const std::string value =
        DecodeProjectValue(equals == std::string::npos ? *line : std::string_view(*line).substr(equals + 1));
    const std::size_t pairsEnd = value.size() & ~std::size_t{1};
    bytes.clear();
    for (std::size_t at = 0; at < pairsEnd && bytes.size() < count; at += 2) {
        // Like a base-16 conversion of at most two characters: it stops at
        // the first character that is not a digit.
        const int high = project_ini_file::HexDigit(value[at]);
        const int low = project_ini_file::HexDigit(value[at + 1]);
        bytes.push_back(static_cast<uint8_t>(high < 0 ? 0 : low < 0 ? high : high * 16 + low));
    }
    return true;
}

std::vector<std::string> CProjectIniFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, section] : sections_)
        names.push_back(name);
    return names;
}

bool CProjectIniFile::AddSection(const std::string& name)
{
    sections_.try_emplace(name);
    return true;
}

bool CProjectIniFile::AddComment(const std::string& section, const std::string& text, bool trailing)
{
    Section& s = sections_[section];
    (trailing ? s.trailingComment : s.leadingComment) += text;
    return true;
}

void CProjectIniFile::SaveWithBanners()
{
    AddComment("Powerboard Section", project_ini_file::kReadOnlyBegin, false);
    AddComment("Controlboard Section", project_ini_file::kReadOnlyEnd, true);
    for (const char* internal : {"Functionality ID Values", "Additional Data"}) {
        AddComment(internal, project_ini_file::kInternalBegin, false);
        AddComment(internal, project_ini_file::kInternalEnd, true);
    }
}

void CProjectIniFile::AppendSection(std::string& out, const std::string& name, const Section& section)
{
    AppendWindowsText(out, section.leadingComment);
    out += "[" + name + "]\r\n";
    for (const std::string& line : section.lines) {
        out += line;
        out += "\r\n";
    }
    if (!section.trailingComment.empty())
        AppendWindowsText(out, std::string_view(section.trailingComment).substr(0, section.trailingComment.size() - 1));
    out += "\r\n";
}

ProjectResult CProjectIniFile::Save() const
{
    if (fileName_.empty())
        return {false, "The project has no file name.\n"};
    std::string out;
    for (const std::string_view known : kKnownSections) {
        const auto found = sections_.find(std::string(known));
        if (found != sections_.end() && !found->second.lines.empty())
            AppendSection(out, found->first, found->second);
    }
    for (const auto& [name, section] : sections_) {
        const bool known = std::find(kKnownSections.begin(), kKnownSections.end(), name) != kKnownSections.end();
        if (!known && !section.lines.empty())
            AppendSection(out, name, section);
    }
    std::string error = ReplaceProjectFile(fileName_, out);
    return {error.empty(), std::move(error)};
}
