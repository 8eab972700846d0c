#pragma once

#include "app/motion/ActionEditor.h"
#include "app/motion/WaitLimiterEditor.h"

namespace qvx_drive {
class BitSetWait;
}  // namespace qvx_drive

namespace kv_ii {

// Input and user-bit waits (fields 5 the bit, 6 the state).
class WaitBitEditor : public WaitLimiterEditor {
public:
    enum : int { kFieldBit = 5, kFieldState = 6 };

    // Gives the action a comparison with value 0 when it has none.
    explicit WaitBitEditor(qvx_drive::BitSetWait* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;

protected:
    // The bit entries' count and word.
    virtual int BitCount() = 0;
    virtual std::string BitWord() = 0;
    qvx_drive::BitSetWait* m_wait;
};

}  // namespace kv_ii
