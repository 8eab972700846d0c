/*
 * Specialises the bit-wait editor for user bits by overriding its template id, bit count and the
 * word used for a bit.
 */
#pragma once

#include "app/motion/ActionEditor.h"
#include "app/motion/WaitBitEditor.h"

namespace kv_ii {

class WaitUserBitEditor : public WaitBitEditor {
public:
    using WaitBitEditor::WaitBitEditor;
    int GetTemplateId() override { return 809; }

protected:
    int BitCount() override { return GetBitCount(); }
    std::string BitWord() override { return "User Bit"; }
};

}  // namespace kv_ii
