/*
 * Editor that offers a start step's target as an enumerated field.
 */
#pragma once

#include "app/motion/ActionEditor.h"

namespace qvx_drive {
class SeqStart;
}  // namespace qvx_drive

namespace kv_ii {

class SeqStartEditor : public ActionEditor {
public:
    enum : int { kFieldTarget = 1 };

    explicit SeqStartEditor(qvx_drive::SeqStart* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    // ShowStepEditor passes this id to CreateActionEditPane to get the matching pane.
    int GetTemplateId() override { return 142; }

private:
    // Same object as the base class receives, kept under its concrete type to reach the target.
    qvx_drive::SeqStart* m_start;
};

}  // namespace kv_ii
