#pragma once

#include "app/motion/ActionEditor.h"

namespace qvx_drive {
class BitSetUnary;
}  // namespace qvx_drive

namespace kv_ii {

class CtrlOutputEditor : public ActionEditor {
public:
    enum : int { kFieldBit = 1, kFieldState = 2 };

    // Gives the action a Set operator when it has none.
    explicit CtrlOutputEditor(qvx_drive::BitSetUnary* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 141; }

private:
    qvx_drive::BitSetUnary* m_unary;
};

}  // namespace kv_ii
