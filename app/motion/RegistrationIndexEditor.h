/*
 * Declares the editor that adds distance, window, offset and capture fields to the common index
 * fields.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/motion/TypedIndexEditor.h"

namespace qvx_drive {
class RegistrationIndex;
}  // namespace qvx_drive

namespace kv_ii {

class RegistrationIndexEditor : public TypedIndexEditor<qvx_drive::RegistrationIndex> {
public:
    // The move and the context are passed on to TypedIndexEditor; the context may be omitted and
    // is then null.
    explicit RegistrationIndexEditor(qvx_drive::RegistrationIndex* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
};

}  // namespace kv_ii
