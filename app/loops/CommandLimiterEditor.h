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
    CommandLimiterEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int configuration);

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
