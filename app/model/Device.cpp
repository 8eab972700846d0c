/*
 * Keeps track of which board signals a device can use and which it uses now, and finds the one
 * that clashes with a given signal. Available signals are entered by AddSignal; SetSignalUsed then
 * copies pointers from that list into the used list, so a signal has to be available before it can
 * be marked used. FindConflictingSignal and GetUsedSignals first call UpdateUsedSignals, which
 * lets a derived class refresh the used list, whereas IsSignalUsed reads the list as it stands.
 */
#include "app/model/Device.h"

#include "app/model/DigitalSignal.h"

#include <algorithm>

namespace qvx_drive {

namespace {

bool SameKindAndIndex(const ControlSignal* a, int32_t kind, int32_t index)
{
    return a && a->GetKind() == kind && a->GetIndex() == index;
}

// Digital signals are judged by their pins, the others by kind and index; a digital and a
// non-digital signal never conflict.
bool Conflicts(const ControlSignal& candidate, const ControlSignal& signal)
{
    if (candidate.IsDigital() != signal.IsDigital())
        return false;
    if (!candidate.IsDigital())
        return candidate.GetKind() == signal.GetKind() && candidate.GetIndex() == signal.GetIndex();
    // A signal without pins (kind none) conflicts with nothing.
    const auto* a = dynamic_cast<const DigitalSignal*>(&candidate);
    const auto* b = dynamic_cast<const DigitalSignal*>(&signal);
    return a && b && !a->IsCompatibleWith(*b);
}

}  // namespace

bool Device::Equals(const Device& other) const
{
    for (const ControlSignal* signal : m_availableSignals) {
        if (!other.HasSignal(signal->GetKind(), signal->GetIndex()))
            return false;
    }
    if (m_kind != other.m_kind)
        return false;
    if (!m_ownSignal || !other.m_ownSignal) {
        if (m_ownSignal || other.m_ownSignal)
            return false;
    } else if (!m_ownSignal->Equals(*other.m_ownSignal)) {
        return false;
    }
    return SensorCount() == other.SensorCount();
}

void Device::AssignFrom(const Device& other)
{
    if (this == &other)
        return;
    // m_kind is not copied, so a device assigned from one of another kind still differs from it in
    // Equals.
    m_ownSignal = other.m_ownSignal;
    m_availableSignals = other.m_availableSignals;
    m_usedSignals = other.m_usedSignals;
}

ControlSignal* Device::GetSignal() const
{
    if (m_ownSignal)
        return m_ownSignal;
    return m_availableSignals.empty() ? nullptr : m_availableSignals.front();
}

ControlSignal* Device::FindAvailable(int32_t kind, int32_t index) const
{
    for (ControlSignal* signal : m_availableSignals) {
        if (SameKindAndIndex(signal, kind, index))
            return signal;
    }
    return nullptr;
}

bool Device::HasSignal(int32_t kind, int32_t index) const
{
    return FindAvailable(kind, index) != nullptr;
}

void Device::AddSignal(ControlSignal* signal)
{
    if (!signal || std::find(m_availableSignals.begin(), m_availableSignals.end(), signal) != m_availableSignals.end())
        return;
    m_availableSignals.push_back(signal);
}

void Device::SetSignalUsed(int32_t kind, int32_t index, bool used)
{
    auto usedEntry = std::find_if(m_usedSignals.begin(), m_usedSignals.end(),
                                  [&](const ControlSignal* s) { return SameKindAndIndex(s, kind, index); });
    ControlSignal* available = FindAvailable(kind, index);
    if (used) {
        // A signal already in the used list is not added twice, and a kind and index that is not
        // available is ignored.
        if (usedEntry == m_usedSignals.end() && available)
            m_usedSignals.push_back(available);
    } else if (available && usedEntry != m_usedSignals.end()) {
        m_usedSignals.erase(usedEntry);
    }
}

bool Device::IsSignalUsed(int32_t kind, int32_t index) const
{
    const ControlSignal* available = FindAvailable(kind, index);
    return available && std::find(m_usedSignals.begin(), m_usedSignals.end(), available) != m_usedSignals.end();
}

ControlSignal* Device::FindConflictingSignal(const ControlSignal& signal)
{
    UpdateUsedSignals();
    // The own signal is tested before the used ones, so it is the one reported when both conflict.
    // The result can be `signal` itself, which CollectConflicts filters out.
    if (m_ownSignal && Conflicts(*m_ownSignal, signal))
        return m_ownSignal;
    for (ControlSignal* candidate : m_usedSignals) {
        if (candidate && Conflicts(*candidate, signal))
            return candidate;
    }
    return nullptr;
}

void Device::GetUsedSignals(std::vector<ControlSignal*>& out)
{
    UpdateUsedSignals();
    // Whatever out held before is replaced.
    out = m_usedSignals;
    if (m_ownSignal)
        out.push_back(m_ownSignal);
}

}  // namespace qvx_drive
