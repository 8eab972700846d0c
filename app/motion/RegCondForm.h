/*
 * Declares the condition form for a registration index, which edits one distance through a
 * calculator it is given.
 */
#pragma once

#include <string>
#include <vector>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/motion/CalcSubscriber.h"
#include "app/motion/MoveConditionForm.h"

namespace kv_ii {
class MoveCalculator;
class RegistrationIndexCalculator;
}  // namespace kv_ii

class CRegCondForm : public CMoveConditionForm {
    DECLARE_MESSAGE_MAP()

public:
    explicit CRegCondForm(CWnd* parent);
    int GetTemplateId() override;
    void OnInitPane() override { ShowData(); }
    void ShowData() override;
    void SetCalculator(kv_ii::MoveCalculator* calculator) override;
    void SetUnitTexts(const std::string& position, const std::string& velocity) override;
    void OnKillFocusDistance();

private:
    // Not owned. Null until SetCalculator receives a registration calculator, and null again after
    // it receives another kind.
    kv_ii::RegistrationIndexCalculator* m_calculator = nullptr;
};
