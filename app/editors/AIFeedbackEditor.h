#pragma once

// The signal conversion of an analog input serving as position-loop or
// velocity-loop feedback (kinds 0 and 2), on the shared list.

#include <memory>
#include <string>

#include "app/editors/AISigCnvEditor.h"

class AIFeedbackEditor : public AISigCnvEditor {
public:
    enum FeedbackType : int { kRotary = 0, kLinear = 1, kUndecided = 2 };

    AIFeedbackEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int input, int kind);

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool GetEnum(int field, int& value) override;
    bool SetDouble(int field, double value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    std::unique_ptr<qvx_drive::Device> CreateRoleDevice() override;
    std::string GetScaledUnitsLabel() override;

    int GetFeedbackType() const { return m_feedbackType; }
    // The first sensor's quantities and units for the type and this kind,
    // then the counts sensor derived again.
    void ApplyFeedbackType(qvx_drive::Device& device, int type);

private:
    // The feedback slot of the kind: 3 position, 4 velocity.
    int Slot() const;

    int m_feedbackType = kUndecided;
};
