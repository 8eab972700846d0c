#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/motion/DynMoveEditor.h"

class FixedPointFormat;

namespace qvx_drive {
class Index;
class Move;
}  // namespace qvx_drive

namespace kv_ii {

class IndexEditor : public DynMoveEditor {
public:
    explicit IndexEditor(qvx_drive::Index* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool GetString(int field, std::string& text) override;
    bool SetString(int field, const std::string& text) override;
    const FixedPointFormat* GetFieldFormat(int field) override;
    void SetMove(qvx_drive::Move* move) override;

protected:
    // A position field's value in user units, as the drive would hold it.
    bool ShowPosition(double stored, double& value);
    // x' of a position entry (entry / (c p)) and the stored value it makes.
    double PositionUnits(double entry);
    double StoredPosition(double units);

    qvx_drive::Index* m_index = nullptr;
};

}  // namespace kv_ii
