#pragma once

#include "app/model/motion/DynMove.h"

#include <string>

namespace qvx_drive {

// A point-to-point move: absolute (0), relative (1), rotary (2) or
// registration (3), numbered by its sequence in area 0, with a dwell after
// it and the names the index editor writes.
class Index : public DynMove {
public:
    static constexpr uint32_t kAbsolute = 0;
    static constexpr uint32_t kRelative = 1;
    static constexpr uint32_t kRotary = 2;
    static constexpr uint32_t kRegistration = 3;

    Index(uint32_t indexType, int32_t number) : DynMove(kIndexMove, number), m_indexType(indexType) {}

    bool Equals(const Move& other) const override;
    // Takes the values of an index of the same type; nothing otherwise.
    void Assign(const Move& other) override;
    // A dwell of 0 or more and the speed and ramp rule.
    bool IsValid() const override;

    uint32_t GetIndexType() const { return m_indexType; }
    double GetDwell() const { return m_dwell; }
    // Refuses a negative (or not finite) dwell.
    bool SetDwell(double seconds);
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& GetSecondName() const { return m_secondName; }
    void SetSecondName(std::string name) { m_secondName = std::move(name); }

protected:
    // The other move as an index this one may copy from or equal: same
    // move kind and index type; null otherwise.
    const Index* SameType(const Move& other) const;
    void CopyIndex(const Index& other);
    bool IndexEqual(const Index& other) const;

private:
    uint32_t m_indexType;
    double m_dwell = 0.0;
    std::string m_name;
    std::string m_secondName;
};

}  // namespace qvx_drive
