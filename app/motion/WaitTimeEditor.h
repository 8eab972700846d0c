#pragma once

#include "app/motion/ActionEditor.h"

namespace qvx_drive {
class WaitTime;
}  // namespace qvx_drive

namespace kv_ii {

// Field 1: the wait in milliseconds. The step always continues.
class WaitTimeEditor : public ActionEditor {
public:
    enum : int { kFieldTime = 1 };

    // Sets the outcome to continue, without targets.
    explicit WaitTimeEditor(qvx_drive::WaitTime* action, IStepEditorContext* context = nullptr);

    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 138; }

private:
    qvx_drive::WaitTime* m_time;
};

}  // namespace kv_ii
