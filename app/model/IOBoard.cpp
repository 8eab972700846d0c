/*
 * Keeps an I/O board's module counts and the signal objects that those modules provide. Limits,
 * module counts and signal counts are arrays indexed by a slot, which SlotOf derives from the
 * signal type. The signal list is either owned or borrowed from another board, and m_ownsSignals
 * decides whether this board may delete its entries. SetModuleCount therefore takes ownership
 * before it rebuilds one type's signals, while UpdateUsedSignals derives the extender bus lines in
 * use from the module counts.
 */
#include "app/model/IOBoard.h"

#include "app/model/AnalogInput.h"
#include "app/model/AnalogOutput.h"
#include "app/model/DigitalInput.h"
#include "app/model/DigitalOutput.h"

#include <algorithm>

namespace qvx_drive {

namespace {

// The order here fixes the slot numbers; SlotOf, MakeSignal, the table below and the count arrays
// have to follow it.
constexpr int32_t kSlotKinds[4] = {kSignalAnalogInput, kSignalAnalogOutput, kSignalDigitalInput, kSignalDigitalOutput};
constexpr int32_t kSignalsPerModule[4] = {IOBoard::kAnalogInputsPerModule, IOBoard::kAnalogOutputsPerModule,
                                          IOBoard::kDigitalInputsPerModule, IOBoard::kDigitalOutputsPerModule};

}  // namespace

IOBoard::IOBoard() : Device(kDeviceIOBoard) {}

IOBoard::~IOBoard()
{
    ReleaseSignals();
}

int IOBoard::SlotOf(int32_t type)
{
    switch (type) {
    case kSignalAnalogInput:
        return 0;
    case kSignalAnalogOutput:
        return 1;
    case kSignalDigitalInput:
        return 2;
    case kSignalDigitalOutput:
        return 3;
    default:
        return -1;
    }
}

// Returns a raw pointer that the caller must put in an owned list. Any slot other than 0 to 2
// makes a digital output, so the slot has to be valid already.
ControlSignal* IOBoard::MakeSignal(int slot, int32_t index)
{
    switch (slot) {
    case 0:
        return new AnalogInput(index);
    case 1:
        return new AnalogOutput(index);
    case 2:
        return new DigitalInput(index);
    default:
        return new DigitalOutput(index);
    }
}

int32_t IOBoard::GetMaximumModules(int32_t type) const
{
    const int slot = SlotOf(type);
    return slot < 0 ? 0 : m_maximumModules[slot];
}

int32_t IOBoard::GetModuleCount(int32_t type) const
{
    const int slot = SlotOf(type);
    return slot < 0 ? 0 : m_moduleCounts[slot];
}

int32_t IOBoard::GetSignalCount(int32_t type) const
{
    const int slot = SlotOf(type);
    return slot < 0 ? 0 : m_signalCounts[slot];
}

void IOBoard::SetMaximumModules(int32_t type, int32_t count)
{
    const int slot = SlotOf(type);
    if (slot >= 0)
        m_maximumModules[slot] = count;
}

void IOBoard::TakeOwnership()
{
    if (m_ownsSignals)
        return;
    // The list holds another board's signals: they stay with that board, and
    // this board builds its own of the same kinds and indexes.
    m_signals.clear();
    for (int slot = 0; slot < 4; ++slot) {
        // Bounds the count to what the module limit permits, so a negative count builds nothing.
        const int32_t count = std::clamp(m_signalCounts[slot], 0, kModuleLimit * kSignalsPerModule[slot]);
        for (int32_t index = 0; index < count; ++index)
            m_signals.push_back(MakeSignal(slot, index));
        m_signalCounts[slot] = count;
    }
    m_ownsSignals = true;
}

void IOBoard::SetModuleCount(int32_t type, int32_t count)
{
    const int slot = SlotOf(type);
    if (slot < 0)
        return;
    // The unsigned comparison also rejects negative counts: -1 becomes 4294967295, above any
    // non-negative maximum.
    if (static_cast<uint32_t>(count) > static_cast<uint32_t>(m_maximumModules[slot]) || count > kModuleLimit)
        return;
    // Must come before the removal below, which deletes signals and may only do so with this
    // board's own.
    TakeOwnership();
    m_moduleCounts[slot] = count;

    const int32_t kind = kSlotKinds[slot];
    // Deleting inside the predicate works because remove_if applies it exactly once to each
    // element; the leftover tail is then erased without being dereferenced.
    auto kept = std::remove_if(m_signals.begin(), m_signals.end(), [kind](ControlSignal* signal) {
        if (signal->GetKind() != kind)
            return false;
        delete signal;
        return true;
    });
    m_signals.erase(kept, m_signals.end());

    const int32_t signals = count * kSignalsPerModule[slot];
    // The new signals go to the end of the list, so its order depends on which type was set last.
    for (int32_t index = 0; index < signals; ++index)
        m_signals.push_back(MakeSignal(slot, index));
    m_signalCounts[slot] = signals;
}

bool IOBoard::Equals(const Device& other) const
{
    if (!Device::Equals(other))
        return false;
    const auto* board = dynamic_cast<const IOBoard*>(&other);
    if (board == nullptr)
        return false;
    if (m_maximumModules != board->m_maximumModules || m_moduleCounts != board->m_moduleCounts ||
        m_signalCounts != board->m_signalCounts)
        return false;
    // Matches by kind and index because list order can differ between boards with the same
    // modules.
    for (const ControlSignal* signal : m_signals) {
        const bool found =
            std::any_of(board->m_signals.begin(), board->m_signals.end(), [signal](const ControlSignal* candidate) {
                return candidate->GetKind() == signal->GetKind() && candidate->GetIndex() == signal->GetIndex();
            });
        if (!found)
            return false;
    }
    return true;
}

void IOBoard::AssignFrom(const Device& other)
{
    const auto* board = dynamic_cast<const IOBoard*>(&other);
    // Compares only the device part; the virtual Equals would reject boards whose modules differ,
    // which are the ones worth copying.
    if (board != nullptr && Device::Equals(other))
        CopyFrom(*board);
}

void IOBoard::CopyFrom(const IOBoard& other)
{
    if (&other == this)
        return;
    Device::AssignFrom(other);
    m_maximumModules = other.m_maximumModules;
    m_moduleCounts = other.m_moduleCounts;
    m_signalCounts = other.m_signalCounts;
    if (!m_ownsSignals)
        m_signals = other.m_signals;
}

void IOBoard::UpdateUsedSignals()
{
    // Without a signal of its own the board leaves the used marks untouched.
    if (GetOwnSignal() == nullptr)
        return;
    SetSignalUsed(kSignalExtenderBus, 3, m_moduleCounts[2] > 0 || m_moduleCounts[3] > 0);
    SetSignalUsed(kSignalExtenderBus, 1, m_moduleCounts[0] > 0);
    SetSignalUsed(kSignalExtenderBus, 2, m_moduleCounts[1] > 0);
}

void IOBoard::ReleaseSignals()
{
    // The counts are cleared even for borrowed signals, whose objects are left for their owner to
    // delete.
    m_signalCounts = {};
    if (!m_ownsSignals)
        return;
    for (ControlSignal* signal : m_signals)
        delete signal;
    m_signals.clear();
    m_ownsSignals = false;
}

}  // namespace qvx_drive
