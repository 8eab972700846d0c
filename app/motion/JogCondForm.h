#pragma once

#include <string>
#include <vector>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/motion/CalcSubscriber.h"
#include "app/motion/MoveConditionForm.h"

namespace kv_ii {
class JogCalculator;
class MoveCalculator;
}  // namespace kv_ii

class CJogCondForm : public CMoveConditionForm {
    DECLARE_MESSAGE_MAP()

public:
    explicit CJogCondForm(CWnd* parent);
    int GetTemplateId() override;
    void OnInitPane() override { ShowData(); }
    void ShowData() override;
    void SetCalculator(kv_ii::MoveCalculator* calculator) override;
    void ShowConditions() override { ShowData(); }
    void SetUnitTexts(const std::string&, const std::string&) override {}
    void OnKillFocusPlotTime();
    // Whether the user changed the plot time since it was last stored (the
    // plot time lives in the drive's user storage area only, which the jog
    // view stores when this is set).
    bool IsPlotTimeEdited() const { return m_plotTimeEdited; }
    void SetPlotTimeStored() { m_plotTimeEdited = false; }

private:
    kv_ii::JogCalculator* m_calculator = nullptr;
    bool m_plotTimeEdited = false;
};
