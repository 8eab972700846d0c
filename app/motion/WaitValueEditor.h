#pragma once

#include "app/motion/ActionEditor.h"
#include "app/motion/WaitLimiterEditor.h"

namespace qvx_drive {
class RegisterWait;
}  // namespace qvx_drive

namespace kv_ii {

// Fields 5 the value source (1 position measured, 2 position target), 6
// the comparison code, 7 the compare value in the user's units.
class WaitValueEditor : public WaitLimiterEditor {
public:
    enum : int { kFieldSource = 5, kFieldCompare = 6, kFieldValue = 7 };

    // Gives the action a comparison when it has none.
    explicit WaitValueEditor(qvx_drive::RegisterWait* action, IStepEditorContext* context = nullptr);

    bool GetFieldUnits(int field, std::string& text) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 1053; }
    // Between the drive's and the user's units for a position source;
    // unchanged otherwise.
    virtual double ToDisplay(double value);
    virtual double FromDisplay(double value);

private:
    bool IsPositionSource();

    qvx_drive::RegisterWait* m_wait;
};

}  // namespace kv_ii
