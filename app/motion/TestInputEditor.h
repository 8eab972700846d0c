#pragma once

#include "app/motion/ActionEditor.h"
#include "app/motion/TestEditor.h"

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

class TestInputEditor : public TestEditor {
public:
    using TestEditor::TestEditor;

    bool GetEnumEntries(int field, EnumEntries& entries) override;
    int GetTemplateId() override { return 1054; }

protected:
    std::string SourceWord() override;
};

}  // namespace kv_ii
