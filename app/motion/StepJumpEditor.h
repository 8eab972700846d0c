/*
 * Offers a jump step's target as an enum field.
 */
#pragma once

#include "app/motion/ActionEditor.h"

namespace qvx_drive {
class StepJump;
}  // namespace qvx_drive

namespace kv_ii {

class StepJumpEditor : public ActionEditor {
public:
    enum : int { kFieldTarget = 1 };

    explicit StepJumpEditor(qvx_drive::StepJump* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 145; }

private:
    // The same object the base class gets, kept with its own type; it may be null, and no
    // destructor is declared here to free it.
    qvx_drive::StepJump* m_jump;
};

}  // namespace kv_ii
