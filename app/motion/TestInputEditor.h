/*
 * Declares the test editor for inputs, which inherits TestEditor's constructors and its handling
 * of the stored bit.
 */
#pragma once

#include "app/motion/ActionEditor.h"
#include "app/motion/TestEditor.h"

namespace kv_ii {

class TestInputEditor : public TestEditor {
public:
    using TestEditor::TestEditor;

    bool GetEnumEntries(int field, EnumEntries& entries) override;
    int GetTemplateId() override { return 1054; }

protected:
    std::string SourceWord() override;
};

}  // namespace kv_ii
