#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXDataEditor.h"

class FixedPointFormat;

namespace qvx_drive {
class Move;
}  // namespace qvx_drive

namespace kv_ii {

class IMoveEditorContext;

// The field numbers the panes bind to.
enum MoveField : int {
    kFieldVelocity = 0,
    kFieldAcceleration = 1,
    kFieldDeceleration = 2,
    kFieldJerk = 3,
    kFieldJogSpeed0 = 4,  // to 7: jog speeds 0 to 3
    kFieldPosition = 8,
    kFieldDistance = 9,
    kFieldDwell = 10,
    kFieldWindowStart = 11,
    kFieldWindowEnd = 12,
    kFieldOffset = 13,
    kFieldDirection = 15,
    kFieldCaptureInput = 16,
    kFieldWindowStatus = 17,
    kFieldName = 18,
    kFieldSecondName = 19,
};

class MoveEditor : public QVXDataEditor {
public:
    // The move is not owned; a null context means the application's.
    explicit MoveEditor(qvx_drive::Move* move, IMoveEditorContext* context = nullptr);

    bool Open() override { return false; }
    bool Reload() override { return false; }
    bool Apply() override { return false; }
    bool Snapshot() override { return false; }
    // Marks the motion program modified.
    void OnModified() override;

    // The format the drive holds the field in; null for a field without one.
    virtual const FixedPointFormat* GetFieldFormat(int field);
    // Rebinds the editor and clears its modified flag.
    virtual void SetMove(qvx_drive::Move* move);
    qvx_drive::Move* GetMove() const { return m_move; }
    IMoveEditorContext& GetContext() const { return *m_context; }

protected:
    // Sets the error text "<prefix>%s and %s." with both bounds at three
    // significant digits.
    void SetRangeError(const char* prefix, double low, double high);
    // The same with both bounds printed by "%f".
    void SetFixedRangeError(const char* prefix, double low, double high);

    IMoveEditorContext* m_context;

private:
    qvx_drive::Move* m_move = nullptr;
};

}  // namespace kv_ii
