#pragma once

// What the homing, phase detection, limit, quick stop, position loop and
// limit switch editors share on top of the setting-editor base: their field
// tables (label, unit kind, parameter code), the family's read and set of a
// field through the transfer manager, the conversions through the drive's
// working units, and the family's reload of one transfer class.

#include <cstddef>
#include <span>
#include <string>

#include "app/editors/SettingEditor.h"

class MotionSettingEditor : public SettingEditor {
public:
    using SettingEditor::SettingEditor;

    // How a field's unit text is found.
    enum class Units { kNone, kPosition, kVelocity, kAcceleration, kLiteral };

    // One row of a member's field table.
    struct FieldRow {
        int id;
        const char* label;
        Units units;
        const char* literal;  // the unit text of kLiteral
        int code;             // 0: the field has no drive parameter
    };

    // Where a double field of a record is kept.
    template <class Record>
    struct Member {
        int field;
        double (Record::*get)() const;
        void (Record::*set)(double);
    };
    // The member row of `field`, or null.
    template <class Record>
    static const Member<Record>* FindMember(std::span<const Member<Record>> table, int field)
    {
        for (const Member<Record>& row : table) {
            if (row.field == field) {
                return &row;
            }
        }
        return nullptr;
    }

protected:
    // The row of `id`, or null.
    static const FieldRow* FindField(std::span<const FieldRow> table, int id);
    // The row's parameter code; 0 for an unknown id.
    static int CodeOf(std::span<const FieldRow> table, int id);
    // The label and unit text of a row; false (texts emptied) for an unknown id.
    static bool LabelOf(std::span<const FieldRow> table, int id, std::string& text);
    bool UnitsOf(std::span<const FieldRow> table, int id, std::string& text);

    // The family's read: the edited value of the field's parameter from its
    // transfer, converted by the display factor ToDisplay(field, 1) and
    // quantised to the parameter's resolution.
    bool ReadDisplayed(int field, double& value);
    // The family's set up to the store: FromDisplay, then the transfer's range
    // check (its message on a refusal); `value` is in engineering units.
    bool TakeDisplayed(int field, double display, double& value);

    // ToUserUnits and FromUserUnits of the drive-values conversion table
    // (q 0 position, 1 velocity); the value unchanged without a table.
    double ToUser(int q, double value);
    double FromUser(int q, double value);
    // A position rate of the position feedback source to the user's velocity
    // and back: the translation's rate conversion of the value divided by
    // (times) the source's scale.
    double RateToDisplay(double value);
    double RateFromDisplay(double value);

    // WriteTransfer (cls, perParameter, not verified); false without a
    // manager, and false with the server's message as the error text when a
    // server call fails.
    bool WriteClass(int cls, bool perParameter = true);
    // The family's reload: the class read into the drive-values model, the
    // edits reverted, the server's image refreshed. `modelRead` and
    // `driveRead` tell which of the two reads succeeded.
    void ReloadClass(int cls, bool& modelRead, bool& driveRead);
    bool ReloadClass(int cls);
};
