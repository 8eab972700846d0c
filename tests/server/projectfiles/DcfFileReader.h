#pragma once

// Reads a device configuration file back through the independent checker
// dcf_check.py (Python's configparser in strict mode and the rules of the
// data sheet format): its verdict, and the sections and keys it read, in
// file order. QVX_DCF_CHECK_SCRIPT names the script.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace dcffile {

struct Entry {
    std::string section;
    std::string key;
    std::string value;
};

inline std::string Run(const std::string& command, int& status)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    status = pipe != nullptr ? ::pclose(pipe) : -1;
    return out;
}

inline bool PythonAvailable()
{
    int status = 0;
    Run("'" QVX_PYTHON3 "' -c 'import configparser' 2>/dev/null", status);
    return status == 0;
}

// "OK\n" when the file passes; else one line per problem.
inline std::string Check(const std::string& path)
{
    int status = 0;
    return Run("'" QVX_PYTHON3 "' '" QVX_DCF_CHECK_SCRIPT "' '" + path + "' 2>&1", status);
}

// Every key as the strict reader sees it.
inline std::vector<Entry> Read(const std::string& path)
{
    int status = 0;
    const std::string out = Run("'" QVX_PYTHON3 "' '" QVX_DCF_CHECK_SCRIPT "' --dump '" + path + "' 2>/dev/null", status);
    std::vector<Entry> entries;
    if (status != 0)
        return entries;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            continue;
        entries.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
    }
    return entries;
}

// The section names in file order.
inline std::vector<std::string> Sections(const std::vector<Entry>& entries)
{
    std::vector<std::string> names;
    for (const Entry& e : entries)
        if (names.empty() || names.back() != e.section)
            names.push_back(e.section);
    return names;
}

inline std::optional<std::string> Value(const std::vector<Entry>& entries, const std::string& section,
                                        const std::string& key)
{
    for (const Entry& e : entries)
        if (e.section == section && e.key == key)
            return e.value;
    return std::nullopt;
}

inline bool HasSection(const std::vector<Entry>& entries, const std::string& section)
{
    for (const Entry& e : entries)
        if (e.section == section)
            return true;
    return false;
}

}  // namespace dcffile
