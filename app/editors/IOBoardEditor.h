#pragma once

// The banks of the I/O extension board: how many banks of analog inputs,
// analog outputs, digital inputs and digital outputs are in use, each an
// enumeration up to what the board offers.

#include "app/editors/SettingEditor.h"

namespace qvx_drive {
class IOBoard;
}

class IOBoardEditor : public SettingEditor {
public:
    enum Field : int { kAnalogInputs = 0, kAnalogOutputs = 1, kDigitalInputs = 2, kDigitalOutputs = 3 };

    using SettingEditor::SettingEditor;

    // Finds the edited model's board, or makes one with the bank counts the
    // control board's firmware offers and adds it to the shared devices.
    bool Open() override;
    int GetTransferId(int field) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    bool Validate() override;
    bool Apply() override;
    void Cancel() override;

    qvx_drive::IOBoard* GetBoard() const { return m_board; }

private:
    qvx_drive::IOBoard* m_board = nullptr;
};
