/*
 * Holds the board's counts and its list of signals, which are either built here or borrowed from
 * another record. SetIoCount and AddSignal turn the record into an owner, and CopyFrom replaces
 * the signal list only while it is not one. Lookups walk the raw pointer list, so they work the
 * same for owned and borrowed signals.
 */
#include "app/model/ControlBoardSettings.h"

#include "app/model/AnalogInput.h"
#include "app/model/AnalogOutput.h"
#include "app/model/DigitalInput.h"
#include "app/model/DigitalOutput.h"
#include "app/model/DigitalSignal.h"
#include "app/model/RecordFields.h"

#include <algorithm>

namespace qvx_drive {

namespace {

// Indexed by IoType, so the order must follow that enum.
constexpr std::array<int32_t, 4> kIoSignalKinds = {kSignalAnalogInput, kSignalAnalogOutput, kSignalDigitalInput,
                                                   kSignalDigitalOutput};

std::unique_ptr<ControlSignal> MakeIoSignal(int type, int32_t index)
{
    switch (type) {
    case ControlBoardSettings::kIoAnalogInputs:
        return std::make_unique<AnalogInput>(index);
    case ControlBoardSettings::kIoAnalogOutputs:
        return std::make_unique<AnalogOutput>(index);
    case ControlBoardSettings::kIoDigitalInputs:
        return std::make_unique<DigitalInput>(index);
    default:
        return std::make_unique<DigitalOutput>(index);
    }
}

}  // namespace

// Deletes the owned signals; a record that borrowed their pointers must not use them afterwards.
ControlBoardSettings::~ControlBoardSettings() = default;

bool ControlBoardSettings::Equals(const ControlBoardSettings& other) const
{
    for (const ControlSignal* signal : m_signals) {
        // Compares addresses, not contents: a separately built signal with the same kind and index
        // makes the records unequal.
        if (other.FindSignal(signal->GetKind(), signal->GetIndex()) != signal)
            return false;
    }
    return RecordEquals(*this, other, Fields());
}

void ControlBoardSettings::CopyFrom(const ControlBoardSettings& other)
{
    if (this == &other)
        return;
    RecordCopy(*this, other, Fields());
    // An owner keeps its own list, as taking the other's would drop its owned signals from every
    // lookup.
    if (!m_ownsSignals)
        m_signals = other.m_signals;
}

void ControlBoardSettings::SetIoCount(int type, int32_t count)
{
    if (!IsIndex(type))
        return;
    m_ownsSignals = true;
    m_ioCounts[static_cast<std::size_t>(type)] = count;
    const int32_t kind = kIoSignalKinds[static_cast<std::size_t>(type)];
    // The stored count is not clamped, only the number of signals made: a count of 100 is kept as
    // 100 but makes indexes 0 to 63. Going from 4 to 6 adds just 4 and 5, and a lower count
    // removes none.
    const int32_t made = std::clamp(count, 0, kMaxIoSignals);
    for (int32_t index = 0; index < made; ++index) {
        if (!FindSignal(kind, index))
            AddSignal(MakeIoSignal(type, index));
    }
}

int32_t ControlBoardSettings::GetIoCount(int type) const
{
    return IsIndex(type) ? m_ioCounts[static_cast<std::size_t>(type)] : 0;
}

void ControlBoardSettings::SetResourceCount(int index, int32_t value)
{
    if (IsIndex(index))
        m_resourceCounts[static_cast<std::size_t>(index)] = value;
}

int32_t ControlBoardSettings::GetResourceCount(int index) const
{
    return IsIndex(index) ? m_resourceCounts[static_cast<std::size_t>(index)] : 0;
}

void ControlBoardSettings::AddSignal(std::unique_ptr<ControlSignal> signal)
{
    // Set before the null check, so even a null signal marks the record as an owner.
    m_ownsSignals = true;
    if (!signal)
        return;
    // The raw pointer must be taken before the move empties signal.
    m_signals.push_back(signal.get());
    m_ownedSignals.push_back(std::move(signal));
}

ControlSignal* ControlBoardSettings::FindSignal(int32_t kind, int32_t index) const
{
    for (ControlSignal* signal : m_signals) {
        if (signal->GetKind() == kind && signal->GetIndex() == index)
            return signal;
    }
    return nullptr;
}

bool ControlBoardSettings::HasSignalKind(int32_t kind) const
{
    return std::any_of(m_signals.begin(), m_signals.end(),
                       [&](const ControlSignal* signal) { return signal->GetKind() == kind; });
}

int ControlBoardSettings::FindCaptureUsingInput(int input) const
{
    if (input >= m_ioCounts[kIoDigitalInputs])
        return kNoCapture;
    for (int capture = 0; capture < kNoCapture; ++capture) {
        // A missing capture signal gives null, which dynamic_cast passes through, so that capture
        // is skipped. kNoCapture is both the loop bound and the result for no match.
        const auto* signal = dynamic_cast<const DigitalSignal*>(FindSignal(kSignalCaptureInput, capture));
        if (signal && signal->FindAssignmentUsingInput(input) >= 0)
            return capture;
    }
    return kNoCapture;
}

}  // namespace qvx_drive
