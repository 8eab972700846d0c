#pragma once

#include "app/model/transfer/ClassTransfer.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/TableTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <cmath>

namespace qvx_drive {

// A transfer that brings live values the drive measures into one record of
// the drive-values model: every read goes to the drive-values record,
// whatever model the caller names; nothing is ever written. The record holds
// its values by index in the order of the transfer's rows.
template <class Record>
class StatusRecordTransfer : public ClassTransfer {
public:
    // One value: its code, whether the server's value is read as an integer,
    // and its fixed-point format.
    struct Row {
        int code;
        bool readAsInt;
        FieldFormat format;
    };

    int GetDependencies(const int** classes) override { return GetTransferClassDependencies(m_class, classes); }

    // The drive only reports these values.
    bool WriteToDrive(bool, bool) override { return false; }

    bool ReadIntoModel(int) override
    {
        selectEdited = 0;
        for (int i = 0; i < m_rowCount; ++i) {
            const Row& row = m_rows[i];
            double value = 0.0;
            if (row.readAsInt) {
                int whole = 0;
                if (!paramTransfer->GetParameterValueInt(row.code, whole))
                    continue;
                value = whole;
            } else if (!paramTransfer->GetParameterValueDouble(row.code, value)) {
                continue;
            }
            const double factor = ReadFactor(row.code);
            if (!std::isfinite(factor))
                continue;
            m_drive->SetValue(i, value * factor);
        }
        return !m_drive->Equals(*m_edited);
    }

    bool ReadFromDrive(bool verified) override
    {
        return paramTransfer->ReadParameterFromDrive(WholeClassCode(m_parameterClass), verified);
    }

    void RevertEdits() override { m_edited->CopyFrom(*m_drive); }

    const FixedPointFormat* GetFormat(int code) override
    {
        const int index = RowIndex(code);
        if (index < 0 || !m_rows[index].format.present)
            return nullptr;
        const FieldFormat& f = m_rows[index].format;
        return GetFixedPointFormat(f.isSigned, f.totalBits, f.fractionBits);
    }

    // The drive-values record's value quantised for display; the selector is
    // left as it is.
    double GetValue(int code, double displayFactor) override
    {
        const int index = RowIndex(code);
        const FixedPointFormat* format = GetFormat(code);
        const double scale = GetScale(code);
        if (index < 0 || format == nullptr || !IsUsableFactor(scale))
            return 0.0;
        return format->QuantizeScaled(m_drive->GetValue(index), scale, displayFactor);
    }

protected:
    StatusRecordTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_,
                         Record* drive, Record* edited, const Row* rows, int rowCount, int parameterClass,
                         int transferClass)
        : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
          m_drive(drive),
          m_edited(edited),
          m_rows(rows),
          m_rowCount(rowCount),
          m_parameterClass(parameterClass),
          m_class(transferClass)
    {
    }

    // The factor from the server's value to the value the record stores; a
    // value whose factor is not finite is not stored.
    virtual double ReadFactor(int code) = 0;

    // The row of the code, -1 for a code the transfer does not move.
    int RowIndex(int code) const
    {
        for (int i = 0; i < m_rowCount; ++i) {
            if (m_rows[i].code == code)
                return i;
        }
        return -1;
    }

    Record* m_drive;
    Record* m_edited;

private:
    const Row* m_rows;
    int m_rowCount;
    int m_parameterClass;
    int m_class;
};

}  // namespace qvx_drive
