#pragma once

#include <cstdint>

namespace qvx_drive {

// An operator on a bit set: a modification (class 0), a transition (class 1) or a comparison (class 2).
// Owned by the action that holds it.
class BitSetOperator {
public:
    BitSetOperator(const BitSetOperator&) = delete;
    BitSetOperator& operator=(const BitSetOperator&) = delete;
    virtual ~BitSetOperator() = default;

    // Same operator class and kind.
    virtual bool Equals(const BitSetOperator& other) const;

    uint32_t GetOperatorClass() const { return m_operatorClass; }
    uint32_t GetKind() const { return m_kind; }
    // Refuses a kind beyond the class's range (its none value included).
    bool SetKind(uint32_t kind);

protected:
    BitSetOperator(uint32_t operatorClass, uint32_t kind, uint32_t lastKind)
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
