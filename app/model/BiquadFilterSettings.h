/*
 * Holds the filter sections by value and hands out pointers into its own array, so such a pointer
 * is good only while the settings object lives. Comparing and copying both run over that array
 * through the shared record helpers.
 */
#pragma once

#include "app/model/BiquadFilter.h"
#include "app/model/RecordFields.h"

#include <array>
#include <tuple>

namespace qvx_drive {

// The six bi-quad filter sections of the control loops.
class BiquadFilterSettings {
public:
    static constexpr int kSectionCount = 6;

    BiquadFilterSettings() = default;
    BiquadFilterSettings(const BiquadFilterSettings&) = delete;
    BiquadFilterSettings& operator=(const BiquadFilterSettings&) = delete;

    bool Equals(const BiquadFilterSettings& other) const;
    void CopyFrom(const BiquadFilterSettings& other);

    // Null for a section outside 0 to 5.
    BiquadFilter* GetFilter(int section)
    {
        return section >= 0 && section < kSectionCount ? &m_filters[section] : nullptr;
    }
    const BiquadFilter* GetFilter(int section) const
    {
        return section >= 0 && section < kSectionCount ? &m_filters[section] : nullptr;
    }

private:
    // A field added to the class has to be listed here, or Equals and CopyFrom will both pass over
    // it.
    static constexpr auto Fields() { return std::tuple{&BiquadFilterSettings::m_filters}; }

    std::array<BiquadFilter, kSectionCount> m_filters;
};

inline bool BiquadFilterSettings::Equals(const BiquadFilterSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void BiquadFilterSettings::CopyFrom(const BiquadFilterSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
