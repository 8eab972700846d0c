#pragma once

// The editor of drive settings: each field is one drive parameter (a code)
// owned by one transfer class of the drive model. Values are read from and
// written to the edited model; ranges come from the transfer that owns the
// parameter; commits go through the drive's TransferManager.
//
// The commit protocol every concrete editor follows:
//   Open      EnsureTransfer for every class the editor uses;
//   get       TransferManager::GetValue from the edited model, then ToDisplay;
//   set       FromDisplay, CheckValueInRange, the editor's own rules, then
//             into the edited model (nothing reaches the drive);
//   Validate  cross-field rules, then ApproveChange of the watched class;
//   Apply     WriteTransfer of each class in a fixed order, stopping at the
//             first failure;
//   Cancel    RevertTransfer of each class (drive values over the edits);
//   Reload    ReadTransfer (false, true), then ReadFromDrive.

#include <initializer_list>
#include <string>

#include "app/framework/editing/IDriveAdapter.h"
#include "app/framework/editing/QVXDataEditor.h"

namespace qvx_drive {
class DriveModel;
class TransferManager;
class UnitConversionTable;
class WorkingUnitSettings;
}  // namespace qvx_drive

class TransferEditor : public QVXDataEditor {
public:
    // Fetches the adapter's drive-values model (0) and edited model (1),
    // which are made on first use.
    TransferEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);

    // ---- appended to the data editor's operations ----
    // Discards the edits of this editor.
    virtual void Cancel();
    // The transfer class (0 to 50) that owns the field's parameter.
    virtual int GetTransferId(int field) = 0;
    // The field's parameter code; by default the field itself.
    virtual int MapFieldToCode(int field);
    // Engineering units to the value shown, and back.
    virtual double ToDisplay(int field, double value);
    virtual double FromDisplay(int field, double value);

    // The transfer's bounds of the field's parameter, each through ToDisplay
    // (not reordered); false when GetDouble fails.
    bool GetFieldRange(int field, double& minimum, double& maximum) override;
    // GetDouble, FromDisplay, then CheckValueInRange.
    bool CheckDoubleRange(int field) override;
    // GetInt, then CheckValueInRange with the integer (no conversion).
    bool CheckIntRange(int field) override;

    // Both bounds allowed; a value that is not a number passes. A refusal
    // stores "Allowed range is <low> <= <label> <= <high> <units>." as the
    // error text.
    bool CheckValueInRange(int field, double value);

    // Whether the drive the editor writes to (its manager's parameter
    // access, the adapter's own) reports a connection; false without either.
    bool IsConnected();
    qvx_drive::WorkingUnitSettings* GetWorkingUnitSettings();
    qvx_drive::UnitConversionTable* GetUnitConversionTable();

protected:
    // The shared steps of the commit protocol, by class number.
    // EnsureTransfer for every class.
    void EnsureTransfers(std::initializer_list<int> classes);
    // WriteTransfer of every class in the order given (by default each class
    // as one block, not verified); stops at the first failure and answers it.
    bool WriteTransfers(std::initializer_list<int> classes, bool perParameter = false, bool verified = false);
    // RevertTransfer for every class: the drive values over the edits.
    void RevertTransfers(std::initializer_list<int> classes);
    // ReadTransfer (class, 0) and (class, 1), then ReadFromDrive (class, false);
    // true when all of them succeeded.
    bool ReloadTransfer(int cls);

    IDriveAdapter* adapter;
    qvx_drive::TransferManager* transferManager;
    qvx_drive::DriveModel* driveModel;
    qvx_drive::DriveModel* editedModel;
};
