#pragma once

// The small forms for the conditions that exist only for a move
// calculation: the start position of an absolute index, the plot time of a
// jog and the capture distance of a registration index. Each edits the
// value its move keeps for display and tells its calculation subscribers.

#include <string>
#include <vector>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/motion/CalcSubscriber.h"

namespace kv_ii {
class IMoveEditorContext;
class MoveCalculator;
}  // namespace kv_ii

class CMoveConditionForm : public CQVXSetupPane {
public:
    CMoveConditionForm(UINT templateId, CWnd* parent);

    bool Validate() override { return true; }
    bool Apply() override { return true; }

    // Adopts a calculator of the form's kind, shows the value and tells the
    // subscribers.
    virtual void SetCalculator(kv_ii::MoveCalculator* calculator) = 0;
    // Shows the condition again (a calculator's Prepare may fill in a
    // default); nothing in the base.
    virtual void ShowConditions() {}
    virtual void SetUnitTexts(const std::string& position, const std::string& velocity) = 0;

    // Added once; told at once.
    void AddCalcSubscriber(kv_ii::ICalcSubscriber* subscriber);
    void RemoveCalcSubscriber(kv_ii::ICalcSubscriber* subscriber);
    void NotifyCalcSubscribers();

    // The motion cache marked by a changed start position or capture
    // distance; null means the application's.
    void SetContext(kv_ii::IMoveEditorContext* context) { m_context = context; }

protected:
    // The control's number: false with the current value for a text that
    // is no number ("Invalid Input" balloon) or that equals it; otherwise
    // the text is shown as read, the project is marked and the answer is
    // true.
    bool ReadChangedNumber(int controlId, double current, double& value);
    // Shows a value with three decimals at most.
    void ShowNumber(int controlId, double value);
    // Tells the owner that something changed (WM_APP+9, 1).
    void SendChanged();
    void MarkMotionCache();

private:
    std::vector<kv_ii::ICalcSubscriber*> m_subscribers;
    kv_ii::IMoveEditorContext* m_context = nullptr;
};
