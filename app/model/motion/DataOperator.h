#pragma once

#include <cstdint>

namespace qvx_drive {

// An operator on a register value: a comparison (class 0) or a modification (class 1).
// Owned by the action that holds it.
class DataOperator {
public:
    DataOperator(const DataOperator&) = delete;
    DataOperator& operator=(const DataOperator&) = delete;
    virtual ~DataOperator() = default;

    // Same operator class and kind.
    virtual bool Equals(const DataOperator& other) const;

    uint32_t GetOperatorClass() const { return m_operatorClass; }
    uint32_t GetKind() const { return m_kind; }
    // Refuses a kind beyond the class's range (its none value included).
    bool SetKind(uint32_t kind);

protected:
    DataOperator(uint32_t operatorClass, uint32_t kind, uint32_t lastKind)
        : m_operatorClass(operatorClass),
          m_kind(kind),
          m_lastKind(lastKind)
    {
    }

private:
    uint32_t m_operatorClass;
    uint32_t m_kind;
    uint32_t m_lastKind;
};

}  // namespace qvx_drive
