/*
 * Declares the editor for a relative index, which adds the distance to the fields of the common
 * index editor.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/motion/TypedIndexEditor.h"

namespace qvx_drive {
class RelativeIndex;
}  // namespace qvx_drive

namespace kv_ii {

class RelativeIndexEditor : public TypedIndexEditor<qvx_drive::RelativeIndex> {
public:
    explicit RelativeIndexEditor(qvx_drive::RelativeIndex* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
};

}  // namespace kv_ii
