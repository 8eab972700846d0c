#pragma once

// The editors of a command configuration's limiter (transfer class 7): the
// slope of a current command, the accelerations of a velocity command by the
// sign of the velocity, and the velocity and accelerations of a position
// command's accel/decel profile. They edit the limiter of the edited model's
// configuration 0 or 1; Apply writes every changed rate by its own code.

#include <string>

#include "app/framework/editing/TransferEditor.h"

class CUserUnitsTranslation;

namespace qvx_drive {
class CommandLimiter;
}

class CommandLimiterEditor : public TransferEditor {
public:
    CommandLimiterEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager, int configuration);

    int GetConfiguration() const { return m_configuration; }
    // The limiter of the edited model's configuration; null when it has none.
    qvx_drive::CommandLimiter* GetLimiter();

    // Makes sure classes 7 and 50 exist and reads class 7 into the edited
    // model.
    bool Open() override;
    bool Apply() override;
    // The drive values of class 7 over the edited ones.
    bool Revert() override;
    bool Validate() override { return true; }
    bool Reload() override { return false; }
    bool Snapshot() override { return false; }
    int GetTransferId(int field) override;

    // The field's value in display units, quantised to its drive format.
    bool GetDouble(int field, double& value) override;
    // Converted to drive units and refused outside the transfer's range (a
    // value that is not finite included); else stored in the limiter.
    bool SetDouble(int field, double value) override;

protected:
    // The fields the getter and the setter take.
    virtual int ReadableFields() const = 0;
    virtual int WritableFields() const = 0;
    // Stores a drive value into the limiter's rate of the field.
    virtual bool StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value) = 0;

    int m_configuration;
    CUserUnitsTranslation* m_translation;
};

// A current loop's limiter: the positive and the negative slope in A/s, shown
// as the drive holds them.
class CurrentFDRLEditor : public CommandLimiterEditor {
public:
    using CommandLimiterEditor::CommandLimiterEditor;

    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int MapFieldToCode(int field) override;

protected:
    int ReadableFields() const override { return 2; }
    int WritableFields() const override { return 2; }
    bool StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value) override;
};

// A velocity loop's limiter: acceleration and deceleration while the velocity
// is positive (fields 0 and 1) and while it is negative (2 and 3), in the
// working units' velocity quantity.
class VelocityFDRLEditor : public CommandLimiterEditor {
public:
    VelocityFDRLEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager, int configuration);

    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int MapFieldToCode(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;

protected:
    int ReadableFields() const override { return 4; }
    int WritableFields() const override { return 4; }
    bool StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value) override;

private:
    std::string m_accelerationLabel;
};

// A position loop's accel/decel profile: the maximum velocity, acceleration
// and deceleration, through the working units' position quantity and the
// user's units.
class PositionSCLEditor : public CommandLimiterEditor {
public:
    PositionSCLEditor(kv_drive::COMDriveAdapter* adapter, qvx_drive::TransferManager* manager, int configuration);

    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int MapFieldToCode(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;

protected:
    int ReadableFields() const override { return 4; }
    int WritableFields() const override { return 3; }
    bool StoreRate(qvx_drive::CommandLimiter& limiter, int field, double value) override;

private:
    std::string m_velocityLabel;
    std::string m_accelerationLabel;
};
