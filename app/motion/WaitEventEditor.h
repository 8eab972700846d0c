#pragma once

#include "app/motion/ActionEditor.h"
#include "app/motion/WaitLimiterEditor.h"

namespace qvx_drive {
class BitSetWait;
}  // namespace qvx_drive

namespace kv_ii {

// Field 5: one of eight event rows, each an event and an operator value.
class WaitEventEditor : public WaitLimiterEditor {
public:
    enum : int { kFieldEvent = 5 };

    explicit WaitEventEditor(qvx_drive::BitSetWait* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 810; }

private:
    qvx_drive::BitSetWait* m_wait;
};

}  // namespace kv_ii
