#pragma once

// The editor of the CANopen protocol settings of a drive on a CAN-based
// network (transfer class 5): the initial mode of operation, the cyclic mode
// period, and the node-guard settings with the two option flags, which only a
// CANopen network uses.

#include <string>

#include "app/framework/editing/TransferEditor.h"
#include "app/model/ParameterCodes.h"

namespace qvx_drive {
class CANOpenSettings;
}

class CANProtocolEditor : public TransferEditor {
public:
    enum Field {
        kModeField = 0,
        kCyclicPeriodField = 1,
        kGuardTimeField = 2,
        kLifetimeFactorField = 3,
        kAutomaticRecoveryField = 4,
        kCobIdFilteringField = 5,
    };

    static constexpr int kTransferClass = 5;
    static constexpr int kDriveConfigurationClass = 13;
    static constexpr int kGuardTimeCode = qvx_drive::codes::kGuardTime;
    static constexpr int kLifetimeFactorCode = qvx_drive::codes::kLifetimeFactor;

    CANProtocolEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);

    // Makes sure transfer 5 exists and binds the edited model's record.
    bool Open() override;
    // Writes transfer 5 to the drive, parameter by parameter, not verified.
    bool Apply() override;
    void Cancel() override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    // The guard time is held in seconds and shown in milliseconds.
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;

    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;

private:
    qvx_drive::CANOpenSettings* m_record = nullptr;
};
