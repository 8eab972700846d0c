#pragma once

// The step editors of the sequence editor, one per palette leaf: Set/Clear
// of an output or a logic bit, start of a sequence, jump and label, the
// If/Then tests of an event, an input or a logic bit, and the waits for an
// event, an input, a user bit, a value or a time. Enumerated numbers are
// 0-based; the texts of inputs, outputs and user bits count from 1, those
// of logic bits from 0. State fields are 1 "Set" and 0 "Clear".

#include "app/motion/ActionEditor.h"

namespace qvx_drive {
class BitSetTest;
class BitSetUnary;
class BitSetWait;
class RegisterWait;
class SeqStart;
class StepJump;
class StepLabel;
class WaitLimiter;
class WaitTime;
}  // namespace qvx_drive

class FixedPointFormat;

namespace kv_ii {

// ---- Set/Clear (fields 1 the bit, 2 the state) ----

class CtrlOutputEditor : public ActionEditor {
public:
    enum : int { kFieldBit = 1, kFieldState = 2 };

    // Gives the action a Set operator when it has none.
    explicit CtrlOutputEditor(qvx_drive::BitSetUnary* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 141; }

private:
    qvx_drive::BitSetUnary* m_unary;
};

class CtrlLogicBitEditor : public ActionEditor {
public:
    enum : int { kFieldBit = 1, kFieldState = 2 };

    explicit CtrlLogicBitEditor(qvx_drive::BitSetUnary* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 140; }

private:
    qvx_drive::BitSetUnary* m_unary;
};

// ---- Start, jump and label (field 1) ----

class SeqStartEditor : public ActionEditor {
public:
    enum : int { kFieldTarget = 1 };

    explicit SeqStartEditor(qvx_drive::SeqStart* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 142; }

private:
    qvx_drive::SeqStart* m_start;
};

class StepJumpEditor : public ActionEditor {
public:
    enum : int { kFieldTarget = 1 };

    explicit StepJumpEditor(qvx_drive::StepJump* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 145; }

private:
    qvx_drive::StepJump* m_jump;
};

class StepLabelEditor : public ActionEditor {
public:
    enum : int { kFieldLabel = 1 };

    explicit StepLabelEditor(qvx_drive::StepLabel* action, IStepEditorContext* context = nullptr);

    bool GetString(int field, std::string& text) override;
    // Trims the text; refuses one with nothing left.
    bool SetString(int field, const std::string& text) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 144; }

private:
    qvx_drive::StepLabel* m_label;
};

// ---- If/Then (fields 1 outcome, 2 target, 3 the bit, 4 the state) ----

class TestEditor : public ActionEditor {
public:
    enum : int { kFieldOutcome = 1, kFieldTarget = 2, kFieldBit = 3, kFieldState = 4 };

    // Gives the action a comparison with value 0 when it has none.
    explicit TestEditor(qvx_drive::BitSetTest* action, IStepEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;

protected:
    // The word of the leaf's source: "Event", "Input" or "Logic Bit".
    virtual std::string SourceWord() = 0;
    qvx_drive::BitSetTest* m_test;
};

class TestEventEditor : public TestEditor {
public:
    explicit TestEventEditor(qvx_drive::BitSetTest* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    int GetTemplateId() override { return 1063; }

protected:
    std::string SourceWord() override;
};

class TestInputEditor : public TestEditor {
public:
    using TestEditor::TestEditor;

    bool GetEnumEntries(int field, EnumEntries& entries) override;
    int GetTemplateId() override { return 1054; }

protected:
    std::string SourceWord() override;
};

class TestLogicBitEditor : public TestEditor {
public:
    using TestEditor::TestEditor;

    bool GetEnumEntries(int field, EnumEntries& entries) override;
    int GetTemplateId() override { return 1061; }

protected:
    std::string SourceWord() override;
};

// ---- Waits with a time-out (fields 1 used, 2 milliseconds, 3 outcome,
// 4 target; from 5 the leaf's) ----

class WaitLimiterEditor : public ActionEditor {
public:
    enum : int { kFieldTimeoutUsed = 1, kFieldTimeout = 2, kFieldOutcome = 3, kFieldTarget = 4 };

    explicit WaitLimiterEditor(qvx_drive::WaitLimiter* action, IStepEditorContext* context = nullptr);

    bool IsFieldEnabled(int field) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;

protected:
    qvx_drive::WaitLimiter* m_limiter;
};

// Input and user-bit waits (fields 5 the bit, 6 the state).
class WaitBitEditor : public WaitLimiterEditor {
public:
    enum : int { kFieldBit = 5, kFieldState = 6 };

    // Gives the action a comparison with value 0 when it has none.
    explicit WaitBitEditor(qvx_drive::BitSetWait* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;

protected:
    // The bit entries' count and word.
    virtual int BitCount() = 0;
    virtual std::string BitWord() = 0;
    qvx_drive::BitSetWait* m_wait;
};

class WaitInputEditor : public WaitBitEditor {
public:
    using WaitBitEditor::WaitBitEditor;
    int GetTemplateId() override { return 139; }

protected:
    int BitCount() override { return GetInputCount(); }
    std::string BitWord() override { return "Input"; }
};

class WaitUserBitEditor : public WaitBitEditor {
public:
    using WaitBitEditor::WaitBitEditor;
    int GetTemplateId() override { return 809; }

protected:
    int BitCount() override { return GetBitCount(); }
    std::string BitWord() override { return "User Bit"; }
};

// Field 5: one of eight event rows, each an event and an operator value.
class WaitEventEditor : public WaitLimiterEditor {
public:
    enum : int { kFieldEvent = 5 };

    explicit WaitEventEditor(qvx_drive::BitSetWait* action, IStepEditorContext* context = nullptr);

    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 810; }

private:
    qvx_drive::BitSetWait* m_wait;
};

// Fields 5 the value source (1 position measured, 2 position target), 6
// the comparison code, 7 the compare value in the user's units.
class WaitValueEditor : public WaitLimiterEditor {
public:
    enum : int { kFieldSource = 5, kFieldCompare = 6, kFieldValue = 7 };

    // Gives the action a comparison when it has none.
    explicit WaitValueEditor(qvx_drive::RegisterWait* action, IStepEditorContext* context = nullptr);

    bool GetFieldUnits(int field, std::string& text) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 1053; }
    // Between the drive's and the user's units for a position source;
    // unchanged otherwise.
    virtual double ToDisplay(double value);
    virtual double FromDisplay(double value);

private:
    bool IsPositionSource();

    qvx_drive::RegisterWait* m_wait;
};

// Field 1: the wait in milliseconds. The step always continues.
class WaitTimeEditor : public ActionEditor {
public:
    enum : int { kFieldTime = 1 };

    // Sets the outcome to continue, without targets.
    explicit WaitTimeEditor(qvx_drive::WaitTime* action, IStepEditorContext* context = nullptr);

    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    void GetStepText(std::string& text) override;
    int GetTemplateId() override { return 138; }

private:
    qvx_drive::WaitTime* m_time;
};

}  // namespace kv_ii
