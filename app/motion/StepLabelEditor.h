#pragma once

#include "app/motion/ActionEditor.h"

namespace qvx_drive {
class StepLabel;
}  // namespace qvx_drive

namespace kv_ii {

class StepLabelEditor : public ActionEditor {
public:
    enum : int { kFieldLabel = 1 };

    explicit StepLabelEditor(qvx_drive::StepLabel* action, IStepEditorContext* context = nullptr);

    bool GetString(int field, std::string& text) override;
    // Trims the text; refuses one with nothing left.
    bool SetString(int field, const std::string& text) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 144; }

private:
    qvx_drive::StepLabel* m_label;
};

}  // namespace kv_ii
