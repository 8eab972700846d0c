/*
 * Declares the test editor for events, which replaces the bit field's handling because list
 * positions and mask bits are numbered differently; the other fields keep TestEditor's behaviour.
 */
#pragma once

#include "app/motion/ActionEditor.h"
#include "app/motion/TestEditor.h"

namespace qvx_drive {
class BitSetTest;
}  // namespace qvx_drive

namespace kv_ii {

class TestEventEditor : public TestEditor {
public:
    explicit TestEventEditor(qvx_drive::BitSetTest* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    int GetTemplateId() override { return 1063; }

protected:
    std::string SourceWord() override;
};

}  // namespace kv_ii
