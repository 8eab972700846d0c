#pragma once
// What the tests of the stored user units and the stored set-up data share:
// the wire order of a block, a project text held in memory, and a CRC-16
// written out here so that the tests do not rely on the code they check.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server/params/ParameterData.h"
#include "server/params/ProjectTextFile.h"
#include "server/params/ProjectValueText.h"

namespace storedset {

// The ids that have an address, in wire order (ascending sub-index, then
// id), written by their low byte.
inline std::vector<uint32_t> WireOrder(const CParameterData& block)
{
    std::vector<std::pair<uint32_t, uint32_t>> bySub;
    for (const auto& [id, entry] : block.Entries())
        if (entry.address != 0)
            bySub.emplace_back(entry.subIndex, id & 0xFF);
    std::sort(bySub.begin(), bySub.end());
    std::vector<uint32_t> ids;
    for (const auto& [sub, id] : bySub)
        ids.push_back(id);
    return ids;
}

// Low bytes first..last, both included.
inline std::vector<uint32_t> Span(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

inline std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts)
{
    std::vector<uint32_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A project text in memory: its lines by section, in the written form.
class MemoryProject : public IProjectTextFile {
public:
    bool SetValue(std::string section, std::string key, std::string value) override
    {
        keys.push_back(key);
        sections[section].push_back(key + "=" + EncodeProjectValue(value));
        return true;
    }
    bool HasSection(const std::string& section, std::vector<std::string>& lines) const override
    {
        const auto found = sections.find(section);
        if (found == sections.end())
            return false;
        lines = found->second;
        return true;
    }
    // The written value of the first line of a key, empty when none.
    std::string Value(const std::string& section, const std::string& key) const
    {
        const auto found = sections.find(section);
        if (found == sections.end())
            return {};
        for (const std::string& line : found->second)
            if (line.compare(0, key.size() + 1, key + "=") == 0)
                return line.substr(key.size() + 1);
        return {};
    }

    std::vector<std::string> keys;
    std::map<std::string, std::vector<std::string>> sections;
};

inline uint16_t Crc16(const ByteList& bytes, std::size_t count)
{
    uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= static_cast<uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

}  // namespace storedset
