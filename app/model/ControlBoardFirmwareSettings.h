#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

namespace qvx_drive {

// The control board's firmware: its version text with the version numbers
// read from it, the network kind, the mode word, the features it lacks, the
// interface input count and the resource counts of types 0, 1, 6 and 7.
class ControlBoardFirmwareSettings {
public:
    ControlBoardFirmwareSettings() = default;
    ControlBoardFirmwareSettings(const ControlBoardFirmwareSettings&) = delete;
    ControlBoardFirmwareSettings& operator=(const ControlBoardFirmwareSettings&) = delete;

    // The resource counts, the text and the four words.
    bool Equals(const ControlBoardFirmwareSettings& other) const;
    // The text (read again for its numbers), the four words and the resource
    // counts.
    void CopyFrom(const ControlBoardFirmwareSettings& other);

    // Stores the text and reads the version numbers from it: after the last
    // space before the last ".", each field ended by a "." is one number (at
    // most four; a field that is not a decimal number reads 0); the field
    // after the last "." and the numbers left over are 0. Without such a
    // space every number is 0.
    void SetVersionText(const std::string& text);
    const std::string& GetVersionText() const { return m_versionText; }
    // Number 0 to 3 (major, minor, build, revision); others read 0.
    int32_t GetVersionNumber(int number) const;
    // 1, 0 or -1 as the parsed version is above, equal to or below the
    // arguments, compared in order.
    int CompareVersion(int32_t major, int32_t minor, int32_t build, int32_t revision) const;

    int32_t GetNetworkKind() const { return m_networkKind; }
    void SetNetworkKind(int32_t value) { m_networkKind = value; }
    int32_t GetModeWord() const { return m_modeWord; }
    void SetModeWord(int32_t value) { m_modeWord = value; }
    bool IsModeTwoOrThree() const { return m_modeWord == 2 || m_modeWord == 3; }
    bool IsModeZeroOrThree() const { return m_modeWord == 0 || m_modeWord == 3; }
    uint32_t GetMissingFeatures() const { return m_missingFeatures; }
    void SetMissingFeatures(uint32_t bits) { m_missingFeatures = bits; }
    // Bits 0 to 31; others are ignored and never missing.
    void SetFeatureMissing(int bit);
    bool LacksFeature(int bit) const;
    int32_t GetInterfaceInputCount() const { return m_interfaceInputCount; }
    void SetInterfaceInputCount(int32_t value) { m_interfaceInputCount = value; }

    // Resource types 0, 1, 6 and 7; others are ignored and read 0.
    void SetResourceCount(int type, int32_t value);
    int32_t GetResourceCount(int type) const;

private:
    // The fields Equals and CopyFrom treat alike; the text is handled by hand.
    static constexpr auto Fields()
    {
        return std::tuple{&ControlBoardFirmwareSettings::m_networkKind, &ControlBoardFirmwareSettings::m_modeWord,
                          &ControlBoardFirmwareSettings::m_missingFeatures,
                          &ControlBoardFirmwareSettings::m_interfaceInputCount,
                          &ControlBoardFirmwareSettings::m_resourceCounts};
    }
    static int ResourceSlot(int type);

    std::string m_versionText;
    int32_t m_networkKind = 0;
    int32_t m_modeWord = 0;
    uint32_t m_missingFeatures = 0;
    int32_t m_interfaceInputCount = 0;
    std::array<int32_t, 4> m_resourceCounts{};
    std::array<int32_t, 4> m_version{};
};

}  // namespace qvx_drive
