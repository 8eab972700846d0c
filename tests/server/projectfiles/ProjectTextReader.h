#pragma once
// What the project-text tests of parameter blocks share: a block's values
// by id, and the keys of a saved project as an independent reader (Python's
// configparser, through read_ini.py) finds them. The test program defines
// QVX_READ_INI_SCRIPT as the reader's path.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "server/params/ParameterData.h"

#ifndef QVX_READ_INI_SCRIPT
#error "the test program defines QVX_READ_INI_SCRIPT"
#endif

namespace projecttext {

// Every value of a block by id, doubles as their bits.
inline std::map<uint32_t, uint64_t> Values(CParameterData& block)
{
    std::map<uint32_t, uint64_t> values;
    for (const auto& [id, entry] : block.Entries()) {
        double d = 0;
        uint32_t raw = 0;
        if (block.GetDoubleValue(id, d) == kBlockOk) {
            uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            values[id] = bits;
        } else if (block.GetRawValue(id, raw) == kBlockOk) {
            values[id] = raw;
        }
    }
    return values;
}

// "section<TAB>key" lines in file order as Python's configparser reads the
// file; `ran` false when python3 is absent.
inline std::vector<std::string> IndependentKeys(const std::string& path, bool& ran)
{
    ran = std::system("command -v '" QVX_PYTHON3 "' >/dev/null 2>&1") == 0;
    std::vector<std::string> keys;
    if (!ran)
        return keys;
    const std::string command = "'" QVX_PYTHON3 "' '" QVX_READ_INI_SCRIPT "' '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe == nullptr || ::pclose(pipe) != 0)
        keys.push_back("(the reader failed)");
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        keys.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return keys;
}

}  // namespace projecttext
