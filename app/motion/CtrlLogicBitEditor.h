/*
 * Declares the editor of an action that sets or clears one logic bit, offering the bit and its
 * state as enum fields.
 */
#pragma once

#include "app/motion/ActionEditor.h"

namespace qvx_drive {
class BitSetUnary;
}  // namespace qvx_drive

namespace kv_ii {

class CtrlLogicBitEditor : public ActionEditor {
public:
    // Numbering starts at 1 because 0 is the comment field of ActionEditor.
    enum : int { kFieldBit = 1, kFieldState = 2 };

    explicit CtrlLogicBitEditor(qvx_drive::BitSetUnary* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 140; }

private:
    qvx_drive::BitSetUnary* m_unary;
};

}  // namespace kv_ii
