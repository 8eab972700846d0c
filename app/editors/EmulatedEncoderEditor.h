#pragma once

// The drive's encoder output (emulated or buffered): the divider and the
// index pulses. The editor remembers the index position and period the user
// entered; the device keeps them rounded to what it can emit.

#include <cstdint>

#include "app/editors/SettingEditor.h"

namespace qvx_drive {
class EmulatedEncoder;
}

class EmulatedEncoderEditor : public SettingEditor {
public:
    enum Field : int {
        kType = 0,
        kDivider = 1,
        kActualIndexPosition = 2,
        kActualIndexPeriod = 3,
        kMultipleIndices = 4,
        kIndexPosition = 5,
        kIndexPeriod = 6,
    };
    // The type value of the emulated encoder output.
    static constexpr int32_t kEmulatedOutput = 1;

    using SettingEditor::SettingEditor;

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    bool Apply() override;
    void Cancel() override;

private:
    qvx_drive::EmulatedEncoder* m_device = nullptr;
    int32_t m_indexPosition = 0;
    int32_t m_indexPeriod = 0;
    bool m_multipleIndices = false;
};
