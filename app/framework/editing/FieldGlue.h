#pragma once

// Field-to-control steps that edit panes and edit views share: one
// implementation of moving a field between an editor and a control of the
// pane or view whose tracker is given, so that both hosts behave alike.
//
// Everything here runs on the user-interface thread.

#include <string>

#include "app/framework/editing/QVXDataEditor.h"

class CComboBox;
class EditTracker;

namespace field_glue {

// The value rounded to `digits` significant digits, formatted with the
// printf-like `format` ("%g", "%.3f" ...), blanks, trailing zeros and the
// exponent's leading zeros trimmed.
std::string FormatFieldDouble(double value, int digits, const char* format);
// Selects the item whose data is the field's value; none otherwise.
void SelectEnum(QVXDataEditor& editor, int field, CComboBox& combo);
// Fills the combo box with the field's choices in the given order.
void FillEnum(QVXDataEditor& editor, int field, CComboBox& combo, int order);

// ---- input steps; a null editor or a missing control does nothing ----

// When the editor holds a notice: marks the editor modified, takes the notice
// and shows it at the control in the balloon "Data Modified".
void ShowNotice(QVXDataEditor* editor, EditTracker& tracker, int controlId);
// Takes the editor's error text and shows it at the control.
void ShowEditorError(QVXDataEditor* editor, EditTracker& tracker, const std::string& title, int controlId);
// What follows a change of `field` shown by `controlId`: an accepted change
// shows the editor's notice (and an edit's text becomes the remembered one);
// a refused one goes to ShowRefusal.
void AfterChange(QVXDataEditor& editor, EditTracker& tracker, bool accepted, int field, int controlId);
// A refused change, with or without a reason: the control shows the editor's
// value again (a tracked edit its remembered text, a combo box the editor's
// choice, another control the editor's string) and the reason, when there is
// one, appears at that control at once under "Input Error". The reason is
// taken, so nothing waits in the editor to show up at a later refusal.
void ShowRefusal(QVXDataEditor& editor, EditTracker& tracker, int field, int controlId);
// Kill-focus of a numeric edit: a changed number goes to ChangeDouble /
// ChangeInt; text that is not a number is refused with "Please enter a
// valid number.".
void ApplyDoubleEdit(QVXDataEditor* editor, EditTracker& tracker, int field, int controlId);
void ApplyIntEdit(QVXDataEditor* editor, EditTracker& tracker, int field, int controlId);
// A text that differs (case-sensitive) from the field's string goes to
// ChangeString.
void ApplyStringEdit(QVXDataEditor* editor, EditTracker& tracker, int field, int controlId);
// The selected item's data goes to ChangeEnum; with `onlyWhenChanged` only
// when it differs from the field's value. No selection does nothing.
void ApplyComboSelection(QVXDataEditor* editor, EditTracker& tracker, int field, int comboId, bool onlyWhenChanged);
// A failed commit: the editor's error text, when it gave one, in an error
// box. The text is taken.
void ShowApplyError(QVXDataEditor& editor);

}  // namespace field_glue
