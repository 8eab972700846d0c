/*
 * Declares the condition form of an absolute index, whose single start position comes from the
 * calculator handed to SetCalculator.
 */
#pragma once

#include <string>
#include <vector>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/motion/CalcSubscriber.h"
#include "app/motion/MoveConditionForm.h"

namespace kv_ii {
class AbsoluteIndexCalculator;
class MoveCalculator;
}  // namespace kv_ii

class CAbsIdxCondForm : public CMoveConditionForm {
    DECLARE_MESSAGE_MAP()

public:
    explicit CAbsIdxCondForm(CWnd* parent);
    int GetTemplateId() override;
    void OnInitPane() override { ShowData(); }
    void ShowData() override;
    void SetCalculator(kv_ii::MoveCalculator* calculator) override;
    void SetUnitTexts(const std::string& position, const std::string& velocity) override;
    void OnKillFocusStart();

private:
    // Borrowed, not deleted here. Null until SetCalculator is given an absolute index calculator.
    kv_ii::AbsoluteIndexCalculator* m_calculator = nullptr;
};
