#pragma once

#include "app/model/transfer/ClassTransfer.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace qvx_drive {

enum class FieldType { kInt, kDouble };

// A fixed-point format as data; `present` false for a code without one.
struct FieldFormat {
    bool present = false;
    bool isSigned = false;
    int totalBits = 0;
    int fractionBits = 0;
};

constexpr FieldFormat Format(bool isSigned, int totalBits, int fractionBits)
{
    return FieldFormat{true, isSigned, totalBits, fractionBits};
}

// One row of a transfer's field table: the parameter code, how the value
// travels (integer or floating point), the record's accessors and the
// code's fixed-point format. Integer fields travel as 32-bit ints.
template <class Record>
struct TransferField {
    int code;
    FieldType type;
    double (*get)(const Record&);
    void (*set)(Record&, double);
    FieldFormat format;
};

namespace table_detail {
template <auto Getter, class Record>
double Get(const Record& record)
{
    return static_cast<double>((record.*Getter)());
}
template <auto Setter, class Record, class Value>
void Set(Record& record, double value)
{
    (record.*Setter)(static_cast<Value>(value));
}
template <class Record, class Value>
Record RecordOf(void (Record::*)(Value));
template <class Record, class Value>
Value ValueOf(void (Record::*)(Value));
}  // namespace table_detail

// A row from a record's getter and setter: MakeField<&R::GetGain, &R::SetGain>(code, type, format).
template <auto Getter, auto Setter>
constexpr auto MakeField(int code, FieldType type, FieldFormat format = {})
{
    using Record = decltype(table_detail::RecordOf(Setter));
    using Value = std::decay_t<decltype(table_detail::ValueOf(Setter))>;
    return TransferField<Record>{code, type, &table_detail::Get<Getter, Record>,
                                 &table_detail::Set<Setter, Record, Value>, format};
}

// The common algorithms of a transfer that moves settings, driven by its
// field tables: write, read, revert, request, the range and the value.
// A derived transfer binds its record pairs with their tables in its
// constructor, names its whole parameter classes and single codes, and
// overrides only where it departs (scales, derived fields, results).
class TableTransfer : public ClassTransfer {
public:
    // What ReadIntoModel answers: whether a drive-values record now differs
    // from its edited record, or true after every read.
    enum class ReadResult { kWhenDiffers, kAlways };

    bool WriteToDrive(bool perParameter, bool verified) override;
    bool ReadIntoModel(int select) override;
    bool ReadFromDrive(bool verified) override;
    void RevertEdits() override;
    double GetValue(int code, double displayFactor) override;
    const FixedPointFormat* GetFormat(int code) override;

protected:
    TableTransfer(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);

    // Binds a record of each model with the table of its fields, in the
    // order they are written. The table must outlive the transfer.
    template <class Record, std::size_t N>
    void Bind(Record* driveRecord, Record* editedRecord, const std::array<TransferField<Record>, N>& fields)
    {
        m_bindings.push_back(std::make_unique<Binding<Record>>(driveRecord, editedRecord, fields.data(), N));
    }
    // Whole parameter classes written and requested as blocks.
    void SetParameterClasses(std::vector<int> classes) { m_parameterClasses = std::move(classes); }
    // Single codes of other classes written and requested after the blocks.
    void SetSingleCodes(std::vector<int> codes) { m_singleCodes = std::move(codes); }
    void SetReadResult(ReadResult rule) { m_readResult = rule; }

    // After the last field of a write or read; nothing in the base.
    virtual void UpdateDerivedFields() {}
    // The block writes of a write in block mode: every class, then every
    // single code; true when all of them succeeded.
    virtual bool WriteBlocks(bool verified);
    // The drive request: every class, then every single code; true when all
    // of them succeeded.
    virtual bool RequestBlocks(bool verified);

    // The edited model's value of a field given by its code; false when no
    // bound field has that code.
    bool FindEditedValue(int code, double* value) const;
    // The value GetValue quantises: the edited field's value; false (GetValue
    // answers 0) for a code without a field. Transfers that use the display
    // factor for such codes override it.
    virtual bool GetModelValue(int code, double displayFactor, double* value);

private:
    class BindingBase {
    public:
        virtual ~BindingBase() = default;
        virtual int Count() const = 0;
        virtual int Code(int i) const = 0;
        virtual FieldType Type(int i) const = 0;
        virtual const FieldFormat& Format(int i) const = 0;
        virtual double Get(int model, int i) const = 0;
        virtual void Set(int model, int i, double value) = 0;
        virtual bool SameRecords() const = 0;
        virtual bool RecordsEqual() const = 0;
        virtual void Revert() = 0;
    };

    template <class Record>
    class Binding : public BindingBase {
    public:
        Binding(Record* drive, Record* edited, const TransferField<Record>* fields, std::size_t count)
            : m_records{drive, edited},
              m_fields(fields),
              m_count(static_cast<int>(count))
        {
        }
        int Count() const override { return m_count; }
        int Code(int i) const override { return m_fields[i].code; }
        FieldType Type(int i) const override { return m_fields[i].type; }
        const FieldFormat& Format(int i) const override { return m_fields[i].format; }
        double Get(int model, int i) const override { return m_fields[i].get(*m_records[model]); }
        void Set(int model, int i, double value) override { m_fields[i].set(*m_records[model], value); }
        bool SameRecords() const override { return m_records[0] == m_records[1]; }
        bool RecordsEqual() const override { return m_records[0]->Equals(*m_records[1]); }
        void Revert() override
        {
            if (m_records[0] != m_records[1])
                m_records[1]->CopyFrom(*m_records[0]);
        }

    private:
        Record* m_records[2];
        const TransferField<Record>* m_fields;
        int m_count;
    };

    bool WriteField(BindingBase& binding, int i, bool perParameter, bool verified, bool* sendFailed);
    void ReadField(BindingBase& binding, int i, int model);

    std::vector<std::unique_ptr<BindingBase>> m_bindings;
    std::vector<int> m_parameterClasses;
    std::vector<int> m_singleCodes;
    ReadResult m_readResult = ReadResult::kWhenDiffers;
};

}  // namespace qvx_drive
