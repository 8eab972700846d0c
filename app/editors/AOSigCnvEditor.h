#pragma once

// The signal conversion of one analog output: the drive signal it outputs
// (an id of the signal catalog, 0 for none), its offset in volts and its
// scale in source units per volt, and the live output voltage. It reads and
// writes the drive-access server's values directly (the stored set-up word
// 0x240004 and the analog-output view 0x8001xxxx), not through a transfer.

#include <string>

#include "app/framework/editing/QVXDataEditor.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"

class AOSigCnvEditor : public QVXDataEditor {
public:
    enum Field : int { kSource = 0, kOffset = 1, kScale = 2, kOutput = 3, kScaled = 4 };

    // Channel 0 for analog output 1, 1 for output 2; the server through the
    // application's editing services.
    explicit AOSigCnvEditor(int channel);

    // The server's cached source, gain and offset.
    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    bool GetDouble(int field, double& value) override;
    bool GetString(int field, std::string& text) override;
    bool GetInt(int field, int& value) override;
    // A new source resets offset and scale to 0.
    bool SetInt(int field, int value) override;
    bool SetDouble(int field, double value) override;
    // The four values into the server, then the set-up word and the analog
    // output block to the drive. A value the server refuses puts the values
    // it took back and writes nothing: the drive keeps its output as it was.
    bool Apply() override;
    // The live output voltage, and a request of the next one.
    bool ReadOutput();

    int GetChannel() const { return m_channel; }
    int GetSourceSignal() const { return m_sourceSignal; }
    int GetSourceCode() const { return m_sourceCode; }

private:
    CComPtr<IPellix> Server() const;
    // The stored scale in the user's units of the source, and back.
    double ScaleToDisplay(double scale) const;
    double ScaleFromDisplay(double scale) const;
    int SourceKind() const;

    int m_channel;
    int m_sourceSignal = 0;
    int m_sourceCode = 0;
    double m_offset = 0.0;
    double m_scale = 0.0;
    double m_output = 0.0;
};
