#pragma once

// The auxiliary encoder as position feedback: its type (rotary or linear),
// its unit, its line count, its index activation and whether its index is
// used. The device is looked up again at every call (the encoder on the
// auxiliary encoder input, signal 8/1, of the shared device list), so a
// device the transfer makes on Open is found later; without one every get
// and set fails.

#include "app/editors/SettingEditor.h"

namespace qvx_drive {
class Encoder;
}

class AuxFeedbackDeviceEditor : public SettingEditor {
public:
    enum Field : int {
        kType = 0,
        kScale = 1,
        kResolution = 2,
        kIndexActivation = 3,
        kIndexEnabled = 4,
    };
    enum Type : int { kRotary = 0, kLinear = 1 };

    using SettingEditor::SettingEditor;

    // Classes 8, 31 and 3; reads class 3 into the edited model when it has
    // no auxiliary encoder yet.
    bool Open() override;
    // The index check box only on a board with the auxiliary index signal.
    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    // Type: rotary and linear; scale: "Lines/rev" for a rotary encoder, one
    // "Lines/<unit>" per length unit for a linear one; index activation:
    // inverted and standard.
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    // Class 3 as one block, not verified.
    bool Apply() override;
    void Cancel() override;

    // The edited model's auxiliary encoder; null when it has none.
    qvx_drive::Encoder* FindDevice() const;
};
