/*
 * Declares the field editor for an absolute index, which handles the position field itself and
 * leaves the remaining fields to its base classes.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/motion/TypedIndexEditor.h"

namespace qvx_drive {
class AbsoluteIndex;
}  // namespace qvx_drive

namespace kv_ii {

class AbsoluteIndexEditor : public TypedIndexEditor<qvx_drive::AbsoluteIndex> {
public:
    explicit AbsoluteIndexEditor(qvx_drive::AbsoluteIndex* move, IMoveEditorContext* context = nullptr);

    // Reports the position as enabled even when no move is set; GetDouble and SetDouble then
    // return false.
    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
};

}  // namespace kv_ii
