#pragma once

// One high-speed capture input: the signal it captures, its trigger edge and
// mode, and the last captured value, raw and for display. The device is
// looked up again at every call (the capture device of the input's
// function), so a device the transfer makes on Open is found later.

#include "app/editors/SettingEditor.h"

namespace qvx_drive {
class HighSpeedCapture;
}

class CaptureEditor : public SettingEditor {
public:
    enum Field : int {
        kCapturedSignal = 0,
        kTriggerEdge = 1,
        kTriggerMode = 2,
        kCapturedValue = 3,
        kDisplayValue = 4,
    };

    // `function`: the capture input's device function (0 to 2).
    CaptureEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int function);

    // Classes 8 and 6; reads class 6 into the edited model when it has no
    // capture device for the input yet.
    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetInt(int field, int& value) override;
    bool GetDouble(int field, double& value) override;
    // Trigger edges and modes; the captured signals are the page's.
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    // A captured signal with a number other than 0 and a trigger edge.
    bool Validate() override;
    // Class 6 read from the drive, not verified.
    bool Reload() override;
    // Class 6 parameter by parameter, not verified.
    bool Apply() override;
    void Cancel() override;
    // The captured value of field 4 in the unit of the captured signal's
    // kind: degrees for kind 1, the position (kind 2) or velocity (kind 3)
    // user unit of the drive values' conversion table; unchanged otherwise.
    double ToDisplay(int field, double value) override;

    qvx_drive::HighSpeedCapture* FindDevice() const;

private:
    int m_function;
};
