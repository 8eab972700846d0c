#pragma once

#include "app/model/motion/Move.h"

namespace qvx_drive {

// What an index move goes by: target (or distance), speed and ramps.
struct IndexMoveData {
    double position = 0.0;
    double velocity = 0.0;
    double acceleration = 0.0;
    double deceleration = 0.0;
};

// An index move: absolute (0), relative (1), rotary (2) or registration
// (3). So far only its type and data, as the drive commanders use them.
class Index : public Move {
public:
    static constexpr int kAbsolute = 0;
    static constexpr int kRelative = 1;
    static constexpr int kRotary = 2;
    static constexpr int kRegistration = 3;

    Index(int indexType, const IndexMoveData& data) : m_indexType(indexType), m_data(data) {}

    int GetIndexType() const { return m_indexType; }
    const IndexMoveData& GetData() const { return m_data; }

    // A known type, finite values, and a speed and both ramps above 0.
    bool IsValid() const override;
    void Assign(const Move& other) override;

private:
    int m_indexType;
    IndexMoveData m_data;
};

}  // namespace qvx_drive
