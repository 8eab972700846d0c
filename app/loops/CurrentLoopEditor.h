#pragma once

// The editors of the current loop's gains. One editor serves one loop, the
// torque loop (0) or the flux loop (1), in one of two forms chosen by the
// user: the drive's Kp and Ki, or the total gain with the motor-pole
// frequency. Every accepted value goes into the edited model and is written
// to the drive at once (transfer class 11, parameter by parameter); the
// views keep the values of their first load and restore them on revert.
//
// Fields: 0 Kp (or the total gain), 1 Ki (or the pole in hertz), and for the
// flux editors 2 the field-weakening threshold speed, shown as a motor speed
// in the drive's velocity unit.
//
// No windows: the editors hold no values of their own, everything lives in
// the drive models.

#include <map>
#include <memory>
#include <string>

#include "app/framework/editing/TransferEditor.h"
#include "app/model/ParameterCodes.h"

class CUserUnitsTranslation;
class LogScaleTable;

namespace qvx_drive {
class CurrentLoopSettings;
}

class CurrentLoopEditor : public TransferEditor {
public:
    static constexpr int kTransferClass = 11;
    enum Loop { kTorqueLoop = 0, kFluxLoop = 1 };
    enum Method { kMethodKpKi = 0, kMethodMotorPole = 1 };
    enum Field { kGainField = 0, kLagField = 1, kFieldWeakeningField = 2 };

    // Parameter codes of the current-loop block.
    static constexpr int kTorqueKpCode = qvx_drive::codes::kTorqueProportional;
    static constexpr int kTorqueKiCode = qvx_drive::codes::kTorqueIntegral;
    static constexpr int kFluxKpCode = qvx_drive::codes::kFluxProportional;
    static constexpr int kFluxKiCode = qvx_drive::codes::kFluxIntegral;
    static constexpr int kFieldWeakeningCode = qvx_drive::codes::kFieldWeakeningSpeed;
    // The drive's nominal bus voltage, read for the gain calculation.
    static constexpr int kNominalBusVoltageCode = 0x240000;

    CurrentLoopEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int loop);
    ~CurrentLoopEditor() override;

    // ---- the editor's own operations ----
    // The caption of a field: "Ki:" or "Hz:" for field 1, empty otherwise.
    virtual std::string GetFieldLabel(int field) = 0;
    virtual void GetRange(int field, double& resolution, double& minimum, double& maximum) = 0;
    // Refuses (false, nothing changed) a value outside the field's range or
    // one that is not a finite number; otherwise stores it and answers the
    // write of the current loop.
    virtual bool SetValue(int field, double value) = 0;
    virtual double GetValue(int field) = 0;
    // What the view shows of a field.
    virtual double GetDisplayValue(int field) = 0;
    // Whether the gains cannot be calculated from a typed value because the
    // drive's switching frequency is not above 0 (a refusal the view reports
    // as a failed calculation, not as a value out of range).
    virtual bool LacksSwitchingFrequency() { return false; }

    // ---- the data editor's contract ----
    using TransferEditor::GetFieldLabel;
    bool GetFieldLabel(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;

    // Writes every current-loop setting in which the edited model differs
    // from the drive values, each by its own code, not verified.
    bool WriteCurrentLoop();
    // Takes the server's cached current-loop values into the drive-values
    // model; when they now differ from the edited values they replace them
    // and the answer is true.
    bool ReloadFromDrive();
    // Asks the server to read the current loop from the drive.
    bool RequestDriveRead();
    // Puts the saved gains and field-weakening speed (not the motor type)
    // into the edited model and writes them. Null does nothing.
    void RestoreSettings(const qvx_drive::CurrentLoopSettings* saved);
    // The field-weakening speed of the model (electrical cycles per second)
    // times this factor is the motor speed in the drive's velocity unit; 0
    // when it cannot be told (no pole pairs, no drive unit).
    double GetSpeedFactor();
    // The slider scale of a field, from its resolution up to its maximum.
    void BuildSliderTable(int field, LogScaleTable& table, int count);

    int GetLoop() const { return m_loop; }
    // The translation that names the drive's velocity unit; the
    // application's unless one is set.
    void SetUserUnitsTranslation(CUserUnitsTranslation* translation) { m_translation = translation; }
    // The drive-values model's current-loop settings, null without a model.
    const qvx_drive::CurrentLoopSettings* GetDriveValues() const;
    // The code of a loop's field, 0 for a field it does not have.
    static int ParameterCode(int loop, int field);

protected:
    qvx_drive::CurrentLoopSettings* Edited() const;
    // The raw Kp (field 0) or Ki (field 1) of this editor's loop in the
    // edited model; 0 for another field.
    double RawGain(int field) const;
    bool SetRawGain(int field, double value);
    // The switching frequency of the drive's power board, in hertz.
    double SwitchingFrequency() const;
    // The field-weakening speed as the flux editors handle it.
    void FieldWeakeningRange(double& resolution, double& minimum, double& maximum);
    double FieldWeakeningDisplay();
    bool SetFieldWeakening(double value);
    // The transfer's range of a code.
    void TransferRange(int code, double& resolution, double& minimum, double& maximum);

private:
    int m_loop;
    CUserUnitsTranslation* m_translation = nullptr;
};

// Total gain and motor-pole frequency from Kp and Ki at switching frequency
// fsw, and back.
struct GainAndPole {
    double total = 0.0;
    double pole = 0.0;
};
GainAndPole GainsToPole(double kp, double ki, double fsw);
void PoleToGains(double total, double pole, double fsw, double& kp, double& ki);
