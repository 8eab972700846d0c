#pragma once

#include "app/motion/ActionEditor.h"

namespace qvx_drive {
class BitSetTest;
}  // namespace qvx_drive

namespace kv_ii {

class TestEditor : public ActionEditor {
public:
    enum : int { kFieldOutcome = 1, kFieldTarget = 2, kFieldBit = 3, kFieldState = 4 };

    // Gives the action a comparison with value 0 when it has none.
    explicit TestEditor(qvx_drive::BitSetTest* action, IStepEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;

protected:
    // The word of the leaf's source: "Event", "Input" or "Logic Bit".
    virtual std::string SourceWord() = 0;
    qvx_drive::BitSetTest* m_test;
};

}  // namespace kv_ii
