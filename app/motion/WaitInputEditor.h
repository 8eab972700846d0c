/*
 * Completes WaitBitEditor for inputs by giving it the input count and the word used in both entry
 * names and step text.
 */
#pragma once

#include "app/motion/ActionEditor.h"
#include "app/motion/WaitBitEditor.h"

namespace kv_ii {

class WaitInputEditor : public WaitBitEditor {
public:
    using WaitBitEditor::WaitBitEditor;
    int GetTemplateId() override { return 139; }

protected:
    int BitCount() override { return GetInputCount(); }
    std::string BitWord() override { return "Input"; }
};

}  // namespace kv_ii
