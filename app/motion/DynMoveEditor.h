#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/motion/MoveEditor.h"

class FixedPointFormat;

namespace qvx_drive {
class DynMove;
class Move;
}  // namespace qvx_drive

namespace kv_ii {

// Velocity, acceleration, deceleration and jerk (fields 0 to 3).
class DynMoveEditor : public MoveEditor {
public:
    explicit DynMoveEditor(qvx_drive::DynMove* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    const FixedPointFormat* GetFieldFormat(int field) override;
    void SetMove(qvx_drive::Move* move) override;

protected:
    // The scale s of a dynamic field (0 for other fields).
    virtual double DynamicScale(int field);
    qvx_drive::DynMove* m_dynMove = nullptr;
};

}  // namespace kv_ii
