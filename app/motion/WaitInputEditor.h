#pragma once

#include "app/motion/ActionEditor.h"
#include "app/motion/WaitBitEditor.h"

namespace qvx_drive {
class BitSetTest;
class BitSetUnary;
class BitSetWait;
class RegisterWait;
class SeqStart;
class StepJump;
class StepLabel;
class WaitLimiter;
class WaitTime;
}  // namespace qvx_drive

class FixedPointFormat;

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
