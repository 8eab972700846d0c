/*
 * Keeps the firmware's version text and its parsed numbers in step, and guards access to the
 * feature bits and resource counts. Every text change goes through SetVersionText, which
 * CompareVersion and GetVersionNumber rely on for their numbers. Out-of-range bits, number
 * positions and resource types are ignored or read as 0 or false.
 */
#include "app/model/ControlBoardFirmwareSettings.h"

#include "app/model/RecordFields.h"

#include <charconv>
#include <string_view>

namespace qvx_drive {

namespace {

// A decimal number with leading spaces allowed; anything else reads 0.
int32_t ReadField(std::string_view field)
{
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    int32_t value = 0;
    const char* end = field.data() + field.size();
    // from_chars skips no spaces itself, and the ptr check rejects trailing characters: " 12"
    // reads 12, while "12b", an empty field or an overflowing number reads 0.
    const auto [ptr, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || ptr != end || field.empty())
        return 0;
    return value;
}

}  // namespace

bool ControlBoardFirmwareSettings::Equals(const ControlBoardFirmwareSettings& other) const
{
    return RecordEquals(*this, other, Fields()) && m_versionText == other.m_versionText;
}

void ControlBoardFirmwareSettings::CopyFrom(const ControlBoardFirmwareSettings& other)
{
    if (this == &other)
        return;
    // Fields() leaves out the parsed numbers, so the text must go through the setter to rebuild
    // them.
    SetVersionText(other.m_versionText);
    RecordCopy(*this, other, Fields());
}

void ControlBoardFirmwareSettings::SetVersionText(const std::string& text)
{
    m_versionText = text;
    m_version = {};
    const std::string_view view(m_versionText);
    const std::size_t lastDot = view.rfind('.');
    if (lastDot == std::string_view::npos)
        return;
    const std::size_t space = view.rfind(' ', lastDot);
    if (space == std::string_view::npos)
        return;
    std::size_t start = space + 1;
    // With "FW 2.5.1.B" the fields 2, 5 and 1 are read; start then passes lastDot and the fourth
    // number stays 0.
    for (std::size_t number = 0; number < m_version.size() && start <= lastDot; ++number) {
        const std::size_t dot = view.find('.', start);
        m_version[number] = ReadField(view.substr(start, dot - start));
        start = dot + 1;
    }
}

int32_t ControlBoardFirmwareSettings::GetVersionNumber(int number) const
{
    return number >= 0 && number < 4 ? m_version[static_cast<std::size_t>(number)] : 0;
}

int ControlBoardFirmwareSettings::CompareVersion(int32_t major, int32_t minor, int32_t build, int32_t revision) const
{
    const std::array<int32_t, 4> wanted = {major, minor, build, revision};
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (m_version[i] != wanted[i])
            return m_version[i] > wanted[i] ? 1 : -1;
    }
    return 0;
}

void ControlBoardFirmwareSettings::SetFeatureMissing(int bit)
{
    // The range check comes first because shifting a 32-bit value by a negative count or by 32 or
    // more is undefined.
    if (bit >= 0 && bit < 32)
        m_missingFeatures |= 1u << bit;
}

bool ControlBoardFirmwareSettings::LacksFeature(int bit) const
{
    return bit >= 0 && bit < 32 && (m_missingFeatures & (1u << bit)) != 0;
}

int ControlBoardFirmwareSettings::ResourceSlot(int type)
{
    // Packs the sparse types into the four array slots, so type 6 lands in slot 2; -1 tells both
    // callers to leave the array alone.
    switch (type) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 6:
        return 2;
    case 7:
        return 3;
    default:
        return -1;
    }
}

void ControlBoardFirmwareSettings::SetResourceCount(int type, int32_t value)
{
    const int slot = ResourceSlot(type);
    if (slot >= 0)
        m_resourceCounts[static_cast<std::size_t>(slot)] = value;
}

int32_t ControlBoardFirmwareSettings::GetResourceCount(int type) const
{
    const int slot = ResourceSlot(type);
    return slot >= 0 ? m_resourceCounts[static_cast<std::size_t>(slot)] : 0;
}

}  // namespace qvx_drive
