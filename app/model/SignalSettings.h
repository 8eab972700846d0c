#pragma once

#include "app/model/SignalEntry.h"

#include <memory>

namespace qvx_drive {

// The scope signals the drive offers: an array of 99 entries, numbered 0 to
// 98. The record that reads the drive first creates and owns the array; the
// other model's record shares it and never deletes it. Trace channels and
// the trigger point into it.
class SignalSettings {
public:
    static constexpr int kEntryCount = 99;

    SignalSettings() = default;
    SignalSettings(const SignalSettings&) = delete;
    SignalSettings& operator=(const SignalSettings&) = delete;

    // Creates the array, entry i numbered i and all else 0, when the record
    // has none; a record with an array keeps it.
    void CreateEntries();
    // Shares the other's array when this record has none of its own or shared.
    void AdoptEntries(const SignalSettings& other);
    bool OwnsEntries() const { return m_owned != nullptr; }
    bool HasEntries() const { return m_entries != nullptr; }
    // Null without an array or outside 0 to 98.
    SignalEntry* GetEntry(int signal) const
    {
        return m_entries != nullptr && signal >= 0 && signal < kEntryCount ? &m_entries[signal] : nullptr;
    }

    // Both without an array, or both with one and all entries equal in order.
    bool Equals(const SignalSettings& other) const;
    // The entries' values, when both records have an array (the array itself
    // is shared through AdoptEntries).
    void CopyFrom(const SignalSettings& other);

private:
    std::unique_ptr<SignalEntry[]> m_owned;
    SignalEntry* m_entries = nullptr;
};

inline void SignalSettings::CreateEntries()
{
    if (m_entries != nullptr)
        return;
    m_owned = std::make_unique<SignalEntry[]>(kEntryCount);
    for (int i = 0; i < kEntryCount; ++i)
        m_owned[i].signalNumber = i;
    m_entries = m_owned.get();
}

inline void SignalSettings::AdoptEntries(const SignalSettings& other)
{
    if (m_owned == nullptr && m_entries == nullptr)
        m_entries = other.m_entries;
}

inline bool SignalSettings::Equals(const SignalSettings& other) const
{
    if (m_entries == nullptr || other.m_entries == nullptr)
        return m_entries == nullptr && other.m_entries == nullptr;
    for (int i = 0; i < kEntryCount; ++i) {
        if (!m_entries[i].Equals(other.m_entries[i]))
            return false;
    }
    return true;
}

inline void SignalSettings::CopyFrom(const SignalSettings& other)
{
    if (m_entries == nullptr || other.m_entries == nullptr || m_entries == other.m_entries)
        return;
    for (int i = 0; i < kEntryCount; ++i)
        m_entries[i] = other.m_entries[i];
}

}  // namespace qvx_drive
