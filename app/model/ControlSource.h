#pragma once

#include <cstdint>

namespace qvx_drive {

enum SourceKind : int32_t {
    kSourceNone = 0,
    kSourceAnalogInput = 1,
    kSourceAuxiliaryEncoder = 2,
    kSourceHallSensors = 3,
    kSourceUnused = 4,
    kSourceCurrentSense = 5,
    kSourceMotorFeedback = 6,
    kSourceCommunicationChannel = 7,
    kSourceLibraryCommand = 8,
    kSourcePwmAndDirection = 9,
    kSourceInterfaceInput = 10,
    kSourceStepAndDirection = 11,
    kSourceDefault = 12,  // a source built without arguments; serves nothing
};

// Where a command or feedback input comes from: a source kind and which
// source of that kind. Copying copies both.
class ControlSource {
public:
    // Kind 12, index 0.
    ControlSource() = default;
    ControlSource(int32_t kind, int32_t index) : m_kind(kind), m_index(index) {}
    ControlSource(const ControlSource&) = default;
    ControlSource& operator=(const ControlSource&) = default;
    virtual ~ControlSource() = default;

    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }

    // Same kind and index.
    bool Equals(const ControlSource& other) const { return m_kind == other.m_kind && m_index == other.m_index; }

private:
    int32_t m_kind = kSourceDefault;
    int32_t m_index = 0;
};

}  // namespace qvx_drive
