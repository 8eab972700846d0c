#pragma once

// The editor behind the User Units page: the torque (or force) and
// temperature units, the load kind, the feedback-to-load ratios with their
// units and the optional custom load units, all in the working-unit settings
// of the edited drive model, written to the drive's user-units block by
// transfer class 50. After a write the application's translation reads the
// drive's units again and every open view is refreshed in the new units.
//
// Fields: 0 torque or force unit, 1 temperature unit, 2 and 4 the position
// and velocity feedback units, 3 and 5 their feedback amounts, 6 the load
// kind (0 rotary, 1 linear), 7 and 9 the position and velocity load units,
// 8 and 10 their load amounts, 11 custom units on (1) or off (0), 12 to 14
// the position custom scaling (load amount, custom amount, name), 15 to 17
// the velocity one. The unit fields' values are unit registry ids.

#include <functional>

#include "app/framework/editing/TransferEditor.h"

class CUserUnitsTranslation;

class UserUnitsEditor : public TransferEditor {
public:
    static constexpr int kTransferClass = 50;

    enum Field : int {
        kTorqueUnit = 0,
        kTemperatureUnit = 1,
        kPositionFeedbackUnit = 2,
        kPositionFeedbackAmount = 3,
        kVelocityFeedbackUnit = 4,
        kVelocityFeedbackAmount = 5,
        kLoadKind = 6,
        kPositionLoadUnit = 7,
        kPositionLoadAmount = 8,
        kVelocityLoadUnit = 9,
        kVelocityLoadAmount = 10,
        kCustomUnits = 11,
        kPositionCustomLoadAmount = 12,
        kPositionCustomAmount = 13,
        kPositionCustomName = 14,
        kVelocityCustomLoadAmount = 15,
        kVelocityCustomAmount = 16,
        kVelocityCustomName = 17,
    };

    UserUnitsEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);

    // The translation Apply locks and re-initialises (default: the
    // application's) and what refreshes every open view (default: every
    // document of the application).
    void SetTranslation(CUserUnitsTranslation* translation) { m_translation = translation; }
    void SetUpdateAllDocuments(std::function<void()> update) { m_updateAllDocuments = std::move(update); }

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetFieldUnits(int field, std::string& text) override;
    bool GetDouble(int field, double& value) override;
    bool GetEnum(int field, int& value) override;
    bool GetString(int field, std::string& text) override;
    bool Validate() override;
    bool Reload() override;
    bool Apply() override;
    bool Snapshot() override;
    bool SetDouble(int field, double value) override;
    bool SetEnum(int field, int value) override;
    bool SetString(int field, const std::string& text) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void Cancel() override;
    int GetTransferId(int field) override;

private:
    // The edited model's working units and table (looked up on every call:
    // a read of the transfer replaces the table).
    qvx_drive::WorkingUnitSettings* EditedUnits();
    qvx_drive::UnitConversionTable* EditedTable();
    void ChangeLoadKind(int kind);
    void UpdateAllDocuments();

    CUserUnitsTranslation* m_translation = nullptr;
    std::function<void()> m_updateAllDocuments;
};
