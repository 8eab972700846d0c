/*
 * Declares the common base of the wait editors, holding a plain pointer to the edited action.
 */
#pragma once

#include "app/motion/ActionEditor.h"

namespace qvx_drive {
class WaitLimiter;
}  // namespace qvx_drive

namespace kv_ii {

class WaitLimiterEditor : public ActionEditor {
public:
    // Derived editors number their own fields from 5, because they share this range. The numbers
    // differ from TestEditor's, where 3 is the bit and not the outcome.
    enum : int { kFieldTimeoutUsed = 1, kFieldTimeout = 2, kFieldOutcome = 3, kFieldTarget = 4 };

    explicit WaitLimiterEditor(qvx_drive::WaitLimiter* action, IStepEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;

protected:
    qvx_drive::WaitLimiter* m_limiter;
};

}  // namespace kv_ii
