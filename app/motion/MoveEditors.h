#pragma once

// The field-based editors of one move of the motion program: an index of one
// of the four types or a jog. Panes bind their controls to the field numbers
// below; the editors convert between the drive units the move holds and the
// user units shown, quantise every entry to the fixed-point format the drive
// holds it in, refuse entries out of range with a message that names both
// bounds, and mark the motion program modified after every accepted change.

#include <memory>
#include <string>

#include "app/framework/editing/QVXDataEditor.h"

class FixedPointFormat;

namespace qvx_drive {
class AbsoluteIndex;
class DynMove;
class Index;
class Jog;
class JoggingSettings;
class Move;
class RegistrationIndex;
class RelativeIndex;
class RotaryIndex;
}  // namespace qvx_drive

namespace kv_ii {

class IMoveEditorContext;

// The field numbers the panes bind to.
enum MoveField : int {
    kFieldVelocity = 0,
    kFieldAcceleration = 1,
    kFieldDeceleration = 2,
    kFieldJerk = 3,
    kFieldJogSpeed0 = 4,  // to 7: jog speeds 0 to 3
    kFieldPosition = 8,
    kFieldDistance = 9,
    kFieldDwell = 10,
    kFieldWindowStart = 11,
    kFieldWindowEnd = 12,
    kFieldOffset = 13,
    kFieldDirection = 15,
    kFieldCaptureInput = 16,
    kFieldWindowStatus = 17,
    kFieldName = 18,
    kFieldSecondName = 19,
};

class MoveEditor : public QVXDataEditor {
public:
    // The move is not owned; a null context means the application's.
    explicit MoveEditor(qvx_drive::Move* move, IMoveEditorContext* context = nullptr);

    bool Open() override { return false; }
    bool Reload() override { return false; }
    bool Apply() override { return false; }
    bool Snapshot() override { return false; }
    // Marks the motion program modified.
    void OnModified() override;

    // The format the drive holds the field in; null for a field without one.
    virtual const FixedPointFormat* GetFieldFormat(int field);
    // Rebinds the editor and clears its modified flag.
    virtual void SetMove(qvx_drive::Move* move);
    qvx_drive::Move* GetMove() const { return m_move; }
    IMoveEditorContext& GetContext() const { return *m_context; }

protected:
    // Sets the error text "<prefix>%s and %s." with both bounds at three
    // significant digits.
    void SetRangeError(const char* prefix, double low, double high);
    // The same with both bounds printed by "%f".
    void SetFixedRangeError(const char* prefix, double low, double high);

    IMoveEditorContext* m_context;

private:
    qvx_drive::Move* m_move = nullptr;
};

// Velocity, acceleration, deceleration and jerk (fields 0 to 3).
class DynMoveEditor : public MoveEditor {
public:
    explicit DynMoveEditor(qvx_drive::DynMove* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    const FixedPointFormat* GetFieldFormat(int field) override;
    void SetMove(qvx_drive::Move* move) override;

protected:
    // The scale s of a dynamic field (0 for other fields).
    virtual double DynamicScale(int field);
    qvx_drive::DynMove* m_dynMove = nullptr;
};

class IndexEditor : public DynMoveEditor {
public:
    explicit IndexEditor(qvx_drive::Index* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool GetString(int field, std::string& text) override;
    bool SetString(int field, const std::string& text) override;
    const FixedPointFormat* GetFieldFormat(int field) override;
    void SetMove(qvx_drive::Move* move) override;

protected:
    // A position field's value in user units, as the drive would hold it.
    bool ShowPosition(double stored, double& value);
    // x' of a position entry (entry / (c p)) and the stored value it makes.
    double PositionUnits(double entry);
    double StoredPosition(double units);

    qvx_drive::Index* m_index = nullptr;
};

// An index editor of one kind of index: keeps the index as its kind beside
// the base's pointer, null after SetMove with an index of another kind.
template <typename TIndex>
class TypedIndexEditor : public IndexEditor {
public:
    void SetMove(qvx_drive::Move* move) override;

protected:
    TypedIndexEditor(TIndex* move, IMoveEditorContext* context);

    TIndex* m_typed = nullptr;
};

class AbsoluteIndexEditor : public TypedIndexEditor<qvx_drive::AbsoluteIndex> {
public:
    explicit AbsoluteIndexEditor(qvx_drive::AbsoluteIndex* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
};

class RelativeIndexEditor : public TypedIndexEditor<qvx_drive::RelativeIndex> {
public:
    explicit RelativeIndexEditor(qvx_drive::RelativeIndex* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
};

class RotaryIndexEditor : public TypedIndexEditor<qvx_drive::RotaryIndex> {
public:
    explicit RotaryIndexEditor(qvx_drive::RotaryIndex* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
};

class RegistrationIndexEditor : public TypedIndexEditor<qvx_drive::RegistrationIndex> {
public:
    explicit RegistrationIndexEditor(qvx_drive::RegistrationIndex* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
};

class JogEditor : public DynMoveEditor {
public:
    explicit JogEditor(qvx_drive::Jog* move, IMoveEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    const FixedPointFormat* GetFieldFormat(int field) override;
    void SetMove(qvx_drive::Move* move) override;

    // The jog's speed count, speeds and ramps from the drive's jogging
    // record, and its plot time from the user storage area (loaded first).
    void LoadSettings(const qvx_drive::JoggingSettings& settings);
    // The speeds and ramps into the record (not the speed count); the plot
    // time into the storage-area image when it differs from the one there.
    void StoreSettings(qvx_drive::JoggingSettings& settings);
    // The plot time kept in the storage-area image; 0 without one.
    double ReadJogPlotTime();

protected:
    double DynamicScale(int field) override;

private:
    qvx_drive::Jog* m_jog = nullptr;
};

// A new editor for the move (owned by the caller), or null for a move no
// editor edits.
std::unique_ptr<MoveEditor> CreateMoveEditor(qvx_drive::Move* move, IMoveEditorContext* context = nullptr);
// "Home", "Index" (count 16, true), "Jog", "Halt"; empty otherwise. Only
// the index kind answers true and a count.
bool GetMoveKindText(int kind, std::string& text, int& count);
// "Absolute", "Relative", "Rotary", "Registration"; false for an empty text.
bool GetIndexTypeText(int type, std::string& text);

}  // namespace kv_ii
